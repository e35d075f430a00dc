#include "log/Logging.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QRecursiveMutex>
#include <QSet>
#include <QSysInfo>
#include <cmath>
#include <cstdio>

#include "log/LogMaintenance.h"
#include "log/OnScreenLog.h"
#include "log/VisibleText.h"
#include "platform/Calendar.h"
#include "platform/Folders.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/SafeFile.h"
#include "store/StateReset.h"

namespace Module1 {

double logtimecache = 0;

namespace {

void resetLogTimeCache() { logtimecache = 0; }

[[maybe_unused]] const bool kTimeCacheRegistered =
    store::RegisterReset(store::ResetRank::Log, "log time cache", &resetLogTimeCache);

}  // namespace

}  // namespace Module1

namespace Logging {

namespace {

constexpr int kColumn = 12;

struct State {
  QString shortVersion;
  int nonReleaseVersion = 0;
  std::function<QDateTime()> clock;
};

State& state() {
  static State s;
  return s;
}

// Calls arrive on the main thread; the lock only keeps a stray caller on another thread
// from interleaving with it.
QRecursiveMutex& lock() {
  static QRecursiveMutex mutex;
  return mutex;
}

QString padded(QString text) {
  if (text.size() < kColumn) text += QString(kColumn - text.size(), u' ');
  return text;
}

// The version that start-up put in Module1::CurrentOSVersion; the system's own name
// for lines logged before start-up has set it.
QString systemName() {
  if (!Module1::CurrentOSVersion.isEmpty()) return Module1::CurrentOSVersion;
  static const QString name = QSysInfo::prettyProductName();
  return name;
}

double clockSeconds(const QDateTime& now) { return static_cast<double>(now.toSecsSinceEpoch()); }

QString secondsText(double seconds) {
  if (std::floor(seconds) == seconds && std::fabs(seconds) < 1e15)
    return QString::number(static_cast<qint64>(seconds));
  return QString::number(seconds, 'f', 3);
}

// Paths of logs that could not be opened and have been reported, so each is said once.
QSet<QString>& reportedLogs() {
  static QSet<QString> paths;
  return paths;
}

// A log that cannot be opened (a FIFO or folder in its place, a full disk) has no log to
// be reported in: standard error gets one line per path, and the line is dropped.
void reportUnopenedLog(const QString& path, const QString& why) {
  if (reportedLogs().contains(path)) return;
  reportedLogs().insert(path);
  std::fprintf(stderr, "The log %s cannot be written and is skipped: %s\n",
               QFile::encodeName(path).constData(), why.toUtf8().constData());
}

// A log line that could not be written (a full disk) is said once a run, on standard
// error and in the window, naming the folder: the lines after it are lost as well.
bool& lostLinesReported() {
  static bool reported = false;
  return reported;
}

void reportLostLine(const QFile& file) {
  if (lostLinesReported()) return;
  lostLinesReported() = true;
  const QString notice =
      QStringLiteral(
          "The logs in %1 cannot be written (%2: %3); lines are "
          "shown here but not kept until it has room.")
          .arg(LogsFolder(), QFileInfo(file.fileName()).fileName(), file.errorString());
  std::fprintf(stderr, "%s\n", notice.toUtf8().constData());
  OnScreen().appendLine(notice);
}

bool writeLine(QFile& file, const QString& line) {
  const QByteArray bytes = line.toUtf8() + '\n';
  if (file.write(bytes) == bytes.size()) return true;
  reportLostLine(file);
  return false;
}

// Opens a log to append to, as a regular file only: a FIFO in its place would otherwise
// hold the application until something read it.
bool openLog(QFile& file, const QString& folder, const QString& path) {
  file.setFileName(path);
  QString why = QStringLiteral("its folder cannot be made");
  if (platform::Folders::ensure(folder) && store::openRegularFileToAppend(file, &why)) return true;
  reportUnopenedLog(path, why);
  return false;
}

bool appendLine(const QString& folder, const QString& path, const QString& line) {
  QFile file;
  if (!openLog(file, folder, path)) return false;
  return writeLine(file, line);
}

// The file at `path` now, or none (-1 as its inode).
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = ino_t(-1);
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity identityOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return {};
  return {info.st_dev, info.st_ino};
}

// The day's scheduler log stays open between lines: a build logs many lines a second.
// It is reopened when the day changes or when the file at its path is no longer the one
// open (moved, removed or replaced).
bool appendDailyLine(const QString& folder, const QString& path, const QString& line) {
  static QFile file;
  static QString openPath;  // a file opened through its descriptor keeps no name
  static FileIdentity opened;
  if (file.isOpen() && (openPath != path || identityOf(path) != opened)) file.close();
  if (!file.isOpen()) {
    if (!openLog(file, folder, path)) return false;
    struct stat info {};
    openPath = path;
    opened = ::fstat(file.handle(), &info) == 0 ? FileIdentity{info.st_dev, info.st_ino}
                                                : FileIdentity{};
  }
  if (writeLine(file, line)) return true;
  file.close();
  return false;
}

}  // namespace

QString ExpandTags(const QString& message, int lineNumber, const QDateTime& now) {
  static const QString timeBegin = QStringLiteral("<timebegin>");
  static const QString timeEnd = QStringLiteral("<timeend>");
  static const QString time = QStringLiteral("<time>");
  static const QString line = QStringLiteral("<line>");
  QString text = message;
  if (text.contains(timeBegin)) {
    Module1::logtimecache = clockSeconds(now);
    return text.replace(timeBegin, platform::abbreviatedDateText(now.date()) +
                                       QStringLiteral(" at ") + platform::longTimeText(now.time()));
  }
  if (text.contains(timeEnd)) {
    Module1::logtimecache = clockSeconds(now) - Module1::logtimecache;
    return text.replace(timeEnd, platform::longTimeText(now.time()) + QStringLiteral(" (") +
                                     secondsText(Module1::logtimecache) +
                                     QStringLiteral(" seconds)"));
  }
  if (text.contains(time)) return text.replace(time, padded(platform::longTimeText(now.time())));
  if (text.contains(line))
    return text.replace(line, padded(QStringLiteral("Line ") + QString::number(lineNumber)));
  if (text.startsWith(u'(')) return text;
  return QString(kColumn, u' ') + text;
}

QString ErrorLine(const QString& message, const QDateTime& now) {
  return platform::sqlDateTimeText(now) + QStringLiteral(" Scheduler ") + state().shortVersion +
         QStringLiteral(" (") + QString::number(state().nonReleaseVersion) +
         QStringLiteral(") macOS ") + systemName() + QStringLiteral(" : ") + message;
}

void LogIt(const QString& message) {
  try {
    LogIt1(message, Module1::CurrentScriptLine);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "A log line could not be written: %s\n", error.what());
  }
}

void LogIt1(const QString& message, int lineNumber) {
  QMutexLocker locker(&lock());
  const QDateTime now = Now();
  const QString expanded = ExpandTags(message, lineNumber, now);
  // The day's file comes first, so a line reaches it whether or not anything shows it.
  const QString year = QString::number(now.date().year());
  appendDailyLine(SchedulerFolder() + u'/' + year, DailyLogPath(now.date()), expanded);
  OnScreen().appendLine(expanded);
}

void LogError(const QString& message) {
  try {
    LogError1(message);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "A log line could not be written: %s\n", error.what());
  }
}

void LogQuietFailure(const QString& what, const std::exception& error) {
  LogError(what + QStringLiteral(" failed: ") + VisibleText(QString::fromLocal8Bit(error.what())));
}

void LogError1(const QString& message) {
  QMutexLocker locker(&lock());
  appendLine(LogsFolder(), ErrorLogPath(), ErrorLine(message, Now()));
}

void SetVersion(const QString& shortVersion, int nonReleaseVersion) {
  state().shortVersion = shortVersion;
  state().nonReleaseVersion = nonReleaseVersion;
}

QString ShortVersion() { return state().shortVersion; }
int NonReleaseVersion() { return state().nonReleaseVersion; }

void SetClock(std::function<QDateTime()> clock) { state().clock = std::move(clock); }

QDateTime Now() { return state().clock ? state().clock() : QDateTime::currentDateTime(); }

QString LogsFolder() {
  return platform::Folders::data(platform::SpecialFolder::Logs, Module1::KVFolder);
}

QString SchedulerFolder() { return LogsFolder() + QStringLiteral("/Scheduler"); }

QString DailyLogPath(const QDate& date) {
  return SchedulerFolder() + u'/' + QString::number(date.year()) + u'/' +
         platform::sqlDateText(date) + QStringLiteral(".log");
}

QString ErrorLogPath() { return LogsFolder() + QStringLiteral("/Errors.log"); }
QString SilenceLogPath() { return LogsFolder() + QStringLiteral("/Silence Sensor.log"); }

OnScreenLog& OnScreen() {
  static OnScreenLog log;
  return log;
}

void Install() {
  LogHook::Install([](const QString& message) { LogIt(message); },
                   [](const QString& message) { LogError(message); });
  LogHook::InstallClock([] { return Now(); });
}

void ResetState() {
  QMutexLocker locker(&lock());
  state() = State{};
  OnScreen().setText(QString());
  reportedLogs().clear();
  lostLinesReported() = false;
  ResetSavedLogState();
}

}  // namespace Logging

namespace {

[[maybe_unused]] const bool kStateResetRegistered =
    store::RegisterReset(store::ResetRank::Log, "log", &Logging::ResetState);

}  // namespace
