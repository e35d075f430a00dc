#include "log/LogMaintenance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "platform/DoEvents.h"
#include "platform/Folders.h"
#include "store/FileSet.h"
#include "store/Module1.h"
#include "store/SafeFile.h"

namespace Logging {

QString Banner(const QString& event) {
  return QStringLiteral("----------- Quillstone Scheduler ") + ShortVersion() +
         QStringLiteral(" (") + QString::number(NonReleaseVersion()) + QStringLiteral(") ") +
         event + QStringLiteral(" <timebegin> -----------");
}

namespace {

struct SavedLogState {
  bool readFailed = false;
  bool refusalLogged = false;
};

SavedLogState& savedLog() {
  static SavedLogState s;
  return s;
}

QString preferencesFolder() {
  return platform::Folders::data(platform::SpecialFolder::Preferences, Module1::KVFolder);
}

// Keeps the last kKeptPieces of the LF-separated pieces, servicing the event loop about
// every half second while it works. False when the file could not be read or written.
bool trimByLines(const QString& path) {
  QFile file(path);
  if (!store::openRegularFile(file)) return false;
  const QByteArray content = file.readAll();
  file.close();
  const qsizetype pieces = content.count('\n') + 1;
  if (pieces < kTrimFromPieces) return true;

  qsizetype toDrop = pieces - kKeptPieces;
  qsizetype cut = 0;
  QElapsedTimer sinceEvents;
  sinceEvents.start();
  while (toDrop > 0) {
    cut = content.indexOf('\n', cut) + 1;
    --toDrop;
    if (sinceEvents.elapsed() >= 500) {
      platform::DoEvents();
      sinceEvents.restart();
    }
  }
  return store::writeFileSafely(path, content.mid(cut) + '\n');
}

// One file of the nightly trim; false ends the routine for the night.
bool trimLogFile(const QString& path, const QString& name) {
  if (!platform::Folders::ensure(LogsFolder())) return false;
  const QFileInfo info(path);
  if (!info.exists()) return true;
  // A FIFO or folder in the log's place is no log to trim; its writer reports it.
  if (!info.isFile()) return true;
  if (info.size() > kMaxLogBytes) {
    if (!QFile::remove(path)) return false;
    LogIt(name + QStringLiteral(" too big, deleting"));
    return true;
  }
  return trimByLines(path);
}

// The year that a daily log file's name begins with, or 0 when it does not begin with one.
int yearOfName(const QString& name) {
  const QString head = name.left(4);
  bool ok = false;
  const int year = head.size() == 4 ? head.toInt(&ok) : 0;
  if (!ok || year <= 1999 || year >= 3000) return 0;
  for (QChar c : head)
    if (!c.isDigit()) return 0;
  return year;
}

QFileInfoList schedulerItems(const QDir& folder) {
  return folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

bool organize(const QString& schedulerPath) {
  if (!platform::Folders::ensure(schedulerPath)) return false;
  const QDir folder(schedulerPath);
  const QFileInfoList first = schedulerItems(folder);
  for (qsizetype i = first.size() - 1; i >= 0; --i) {
    if (first[i].isDir()) continue;
    const int year = yearOfName(first[i].fileName());
    if (year && !platform::Folders::ensure(folder.filePath(QString::number(year)))) return false;
  }
  const QFileInfoList second = schedulerItems(folder);
  for (qsizetype i = second.size() - 1; i >= 0; --i) {
    if (second[i].isDir()) continue;
    const int year = yearOfName(second[i].fileName());
    if (!year) continue;
    // A move within the folder: the file is either still in place or in its year folder.
    const QString target = folder.filePath(QString::number(year) + u'/' + second[i].fileName());
    if (!QFile::rename(second[i].filePath(), target)) return false;
  }
  return true;
}

}  // namespace

QString SavedLogPath() { return preferencesFolder() + QStringLiteral("/Last Scheduler Log"); }

void RollLog() {
  LogIt(Banner(QStringLiteral("new log file")));
  LogIt(QStringLiteral("<time>Daily maintenance: Trimming Errors.log, Silence Sensor.log"));
  if (!trimLogFile(ErrorLogPath(), QStringLiteral("Errors.log"))) return;
  trimLogFile(SilenceLogPath(), QStringLiteral("Silence Sensor.log"));
}

void OrganizeLogsByYear() {
  if (!organize(SchedulerFolder()))
    LogError(QStringLiteral("Exception at attempting to organize logs"));
}

bool ReadLog() {
  ResetSavedLogState();
  // A trim of a log killed before its rename left a work file beside the log.
  // The logs folder holds other files too: an older version's work file only beside a log.
  store::FinishInterruptedSave(
      LogsFolder(), QStringLiteral("logs"),
      QStringList{QStringLiteral("Errors.log"), QStringLiteral("Silence Sensor.log")});
  if (!platform::Folders::ensure(preferencesFolder())) return true;
  const QString path = SavedLogPath();
  if (!QFileInfo::exists(path)) return true;
  QFile file(path);
  QString error;
  QByteArray content;
  if (store::openRegularFile(file, &error)) {
    content = file.readAll();
    if (file.error() != QFileDevice::NoError) error = file.errorString();
  }
  if (!error.isEmpty()) {
    savedLog().readFailed = true;
    LogError(QStringLiteral("The last scheduler log could not be read (") + error +
             QStringLiteral("); ") + path + QStringLiteral(" is kept as it is this run"));
    return false;
  }
  OnScreen().setText(QString::fromUtf8(content));
  return true;
}

void ResetSavedLogState() { savedLog() = SavedLogState{}; }

void MarkSavedLogUnread() { savedLog().readFailed = true; }

}  // namespace Logging

namespace Module1 {

bool SaveLog() {
  const QString folder = platform::Folders::data(platform::SpecialFolder::Preferences, KVFolder);
  if (!platform::Folders::ensure(folder)) return false;
  if (IsQuitting) {
    Logging::LogIt(Logging::Banner(QStringLiteral("quit on")));
  }
  Logging::SavedLogState& state = Logging::savedLog();
  if (state.readFailed) {
    if (!state.refusalLogged)
      Logging::LogError(QStringLiteral("The scheduler log was not saved this run: ") +
                        Logging::SavedLogPath() +
                        QStringLiteral(" could not be read, so it is kept as it is"));
    state.refusalLogged = true;
    return false;
  }
  // A save that fails keeps the previous saved log whole.
  QString error;
  if (store::writeFileSafely(Logging::SavedLogPath(), Logging::OnScreen().text().toUtf8(), &error))
    return true;
  Logging::LogError(QStringLiteral("The scheduler log was not saved, the previous one is kept: ") +
                    error);
  return false;
}

}  // namespace Module1
