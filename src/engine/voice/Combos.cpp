#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/voice/VoiceInserts.h"
#include "log/Logging.h"
#include "platform/DoEvents.h"
#include "platform/FileLabels.h"
#include "platform/Folders.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/WorkLeftovers.h"

namespace {

constexpr int kSoxLimitMs = 60000;
constexpr qsizetype kMaxStemBytes = 255 - 4;  // room for ".aif"

QString combosFolder() {
  return platform::Folders::data(platform::SpecialFolder::Music, Module1::KVFolder) +
         QStringLiteral("/Combos");
}

// The part of a combo's name one input gives: its file name without ".aiff" and ".aif".
QString nameStem(const QString& path) {
  QString name = QFileInfo(path).fileName();
  name.remove(QStringLiteral(".aiff"));
  name.remove(QStringLiteral(".aif"));
  return name;
}

// Cut to `bytes` bytes of UTF-8 without splitting a character.
QString cutToBytes(QString text, qsizetype bytes) {
  while (text.toUtf8().size() > bytes) {
    text.chop(1);
    if (!text.isEmpty() && text.back().isHighSurrogate()) text.chop(1);
  }
  return text;
}

}  // namespace

namespace engine::voice {

bool RunSox(const QString& sox, const QStringList& arguments, const QString& output) {
  QProcess process;
  process.start(sox, arguments);
  if (!process.waitForStarted(5000)) {
    Logging::LogError(QStringLiteral("sox could not be started: ") + process.errorString());
    return false;
  }
  QElapsedTimer clock;
  clock.start();
  while (!process.waitForFinished(10)) {
    if (process.state() == QProcess::NotRunning) break;
    platform::DoEvents();
    if (clock.elapsed() > kSoxLimitMs) {
      process.kill();
      process.waitForFinished(5000);
      engine::voice::LogBoth(QStringLiteral("sox took more than 60 seconds making ") +
                             QFileInfo(output).fileName() + QStringLiteral(" and was stopped"));
      return false;
    }
  }
  const bool ran = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
  // sox ends with 0 after some write errors (a full disk) and says "FAIL" instead.
  const qsizetype fail = errors.indexOf(QLatin1String("sox FAIL"));
  if (ran && fail < 0 && QFileInfo(output).size() > 0) return true;
  const QString firstLine = errors.mid(std::max<qsizetype>(fail, 0)).section(u'\n', 0, 0).trimmed();
  Logging::LogError(QStringLiteral("sox could not make ") + QFileInfo(output).fileName() +
                    QStringLiteral(": ") +
                    (firstLine.isEmpty() ? QStringLiteral("no output") : firstLine));
  return false;
}

}  // namespace engine::voice

namespace {

// A unique hidden work file in the folder, removed when it goes out of scope. Its name
// carries this process's mark, so a later build can remove it when the process was killed.
std::unique_ptr<QTemporaryFile> workFile(const QString& folder, const char* stem) {
  auto file =
      std::make_unique<QTemporaryFile>(folder + u'/' + QLatin1String(stem) + u'-' +
                                       store::WorkOwnerMark() + QStringLiteral("-XXXXXX.aif"));
  if (!file->open()) return nullptr;
  file->close();
  return file;
}

// The work files that killed builds left in the Combos folder, once in each build (those
// of earlier versions carry no owner's mark).
void removeLeftoverWorkFiles(const QString& folder) {
  static const QRegularExpression name(
      QStringLiteral("^\\.(?:concTemp|combo)-(?:(?<owner>[0-9]+)-)?[A-Za-z0-9]+\\.aif$"));
  if (engine::voice::FirstTimeThisBuild(QStringLiteral("combo work files")))
    store::RemoveWorkLeftovers(folder, name, store::WorkEntry::File,
                               QStringLiteral("combo work files"));
}

}  // namespace

QString FormatSegment::GetOutroIntroCombo(const QString& first, const QString& second,
                                          const QString& middle) {
  // What is not on disk is left out; one input left plays by itself. A middle input
  // alone is no combo.
  auto there = [](const QString& input) { return !input.isEmpty() && QFileInfo(input).isFile(); };
  if (!there(first) && !there(second)) return {};
  QStringList inputs;
  for (const QString& input : {first, middle, second})
    if (there(input)) inputs.append(QFileInfo(input).absoluteFilePath());
  if (inputs.isEmpty()) return {};
  if (inputs.size() == 1) return inputs.first();

  const QString folder = combosFolder();
  if (!platform::Folders::ensure(folder)) {
    engine::voice::LogBoth(QStringLiteral("The Combos folder could not be created: ") + folder);
    return {};
  }
  const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
  if (sox.isEmpty()) {
    if (engine::voice::FirstTimeThisBuild(QStringLiteral("sox")))
      Logging::LogError(QStringLiteral("sox was not found, no combos are made"));
    return {};
  }
  const QString name =
      cutToBytes(nameStem(first) + QStringLiteral(" + ") + nameStem(second), kMaxStemBytes) +
      QStringLiteral(".aif");
  const QString combo = folder + u'/' + name;

  // Work files get unique names, so overlapping builds never share one, and go
  // whatever the outcome.
  removeLeftoverWorkFiles(folder);
  std::vector<std::unique_ptr<QTemporaryFile>> converted;
  QStringList joinArguments;
  for (const QString& input : inputs) {
    auto work = workFile(folder, ".concTemp");
    if (!work) {
      engine::voice::LogBoth(QStringLiteral("No work file could be made in ") + folder);
      return {};
    }
    const QString path = work->fileName();
    if (!engine::voice::RunSox(sox, {input, "-b", "24", path, "channels", "2", "rate", "44.1k"},
                               path)) {
      engine::voice::LogBoth(name + QStringLiteral(" was reported not to exist after creating."));
      return {};
    }
    joinArguments.append(path);
    converted.push_back(std::move(work));
  }
  auto joined = workFile(folder, ".combo");
  if (!joined) {
    engine::voice::LogBoth(QStringLiteral("No work file could be made in ") + folder);
    return {};
  }
  joinArguments.append(joined->fileName());
  // The finished file replaces the old combo in one step: a reader of the old one keeps it.
  if (!engine::voice::RunSox(sox, joinArguments, joined->fileName()) ||
      std::rename(QFile::encodeName(joined->fileName()).constData(),
                  QFile::encodeName(combo).constData()) != 0) {
    engine::voice::LogBoth(name + QStringLiteral(" was reported not to exist after creating."));
    return {};
  }
  joined->setAutoRemove(false);
  platform::FileLabels::setLabel(combo, 7);
  return combo;
}

namespace Module1 {

void PruneCombosFolder() {
  try {
    const QString folder = combosFolder();
    if (!platform::Folders::ensure(folder)) return;
    const qint64 cutoff = QDateTime::currentSecsSinceEpoch() - 604800;
    const QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
      const QString path = folder + u'/' + entries[i];
      struct stat info {};
      // The entry itself is judged, not what a link points at.
      if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && info.st_mtime < cutoff) {
        // A folder goes only when it is empty.
        if (S_ISDIR(info.st_mode))
          QDir().rmdir(path);
        else
          QFile::remove(path);
        platform::DoEvents();
      }
      QThread::yieldCurrentThread();
    }
  } catch (const std::exception& error) {
    Logging::LogQuietFailure(QStringLiteral("Pruning the Combos folder"), error);
  }
}

}  // namespace Module1
