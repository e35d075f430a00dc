/*
 * Writes the silence log: each message becomes one time-stamped line appended to the file, which
 * is opened anew for it, or the file is emptied on request. The outcome of either goes through one
 * shared flag that limits error reports. Lines are also passed to an optional observer.
 */
#include <QFile>
#include <QFileInfo>

#include "log/Logging.h"
#include "platform/Calendar.h"
#include "platform/Folders.h"
#include "silence/SilenceSense.h"
#include "store/SafeFile.h"

namespace SilenceSense {

namespace {

// An unwritable log is reported once, not at every line; a line written again re-arms it.
bool& failureReported() {
  static bool reported = false;
  return reported;
}

// Three failures, a success and another failure give two reports: the first failure and the one
// after the success.
void noteResult(bool ok, const QString& why) {
  if (ok) {
    failureReported() = false;
    return;
  }
  if (failureReported()) return;
  failureReported() = true;
  Logging::LogError(QStringLiteral("The silence log \"%1\" cannot be written: %2")
                        .arg(Logging::SilenceLogPath(), why));
}

bool appendLine(const QString& path, const QByteArray& line, QString* why) {
  if (!platform::Folders::ensure(QFileInfo(path).absolutePath())) {
    *why = QStringLiteral("its folder cannot be made");
    return false;
  }
  QFile file(path);
  if (!store::openRegularFileToAppend(file, why)) return false;
  if (file.write(line) != line.size()) {
    *why = file.errorString();
    return false;
  }
  return true;
}

std::function<void(const QString&)>& lineObserver() {
  static std::function<void(const QString&)> f;
  return f;
}

}  // namespace

void ResetLogState() {
  failureReported() = false;
  lineObserver() = nullptr;
}

void SetLogObserver(std::function<void(const QString&)> f) { lineObserver() = std::move(f); }

void LogSilence(const QString& message, bool clear) {
  const QString path = Logging::SilenceLogPath();
  QString why;
  if (clear) {
    // When the folder cannot be made the write is skipped and `why` stays empty, which is how the
    // next line picks its text.
    const bool ok = platform::Folders::ensure(QFileInfo(path).absolutePath()) &&
                    store::writeFileSafely(path, QByteArray(), &why);
    noteResult(ok, why.isEmpty() ? QStringLiteral("its folder cannot be made") : why);
    return;
  }
  const QString line = platform::sqlDateTimeText(Logging::Now()) + u' ' + message;
  // `why` is taken by reference, so noteResult sees the text that appendLine has put there.
  noteResult(appendLine(path, (line + u'\n').toUtf8(), &why), why);
  // Kept even if the append failed, with the time stamp but without the line break.
  if (message.startsWith(QStringLiteral("!!! Audio"))) LastSilenceMsg = line;
  if (lineObserver()) lineObserver()(line);
}

// For problems that belong in both the silence log and the general error log; the latter gets the
// text without this function's time stamp.
void LogProblem(const QString& line) {
  LogSilence(line, false);
  Logging::LogError(line);
}

}  // namespace SilenceSense
