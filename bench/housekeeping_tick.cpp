#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "StationFiles.h"
#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "store/Module1.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Controls.h"
#include "ui/log/LogPage.h"
#include "window/ProgramList.h"

// The main window's housekeeping tick on a station with a 10 MB "Errors.log" and a 1 MB
// "Silence Sensor.log": an ordinary tick (target 0.1 ms, median of 1,000), the tick that
// finds a 200-byte line appended (target 2 ms, reading only the new bytes), the whole
// reload after the file was replaced; then 5,000 lines of the run's log with its view
// shown (target 0.2 ms a line, the cuts of the oldest lines included).
namespace {

constexpr double kOrdinaryTargetMs = 0.1;
constexpr double kAppendTargetMs = 2.0;
constexpr double kLineTargetMs = 0.2;
constexpr int kOrdinaryTicks = 1000;
constexpr int kOnScreenLines = 5000;

// Lines as the error log holds them, about 100 bytes each, up to `bytes`.
QByteArray errorLines(qint64 bytes, const char* what) {
  QByteArray text;
  text.reserve(bytes + 200);
  for (int i = 0; text.size() < bytes; ++i)
    text += "2026-12-17 09:00:00 Scheduler 1.0 (1) macOS Linux : " + QByteArray(what) + " " +
            QByteArray::number(i) + " of the station's day, padded to length\n";
  return text;
}

// Bytes this process has read so far (the kernel's count of read calls).
qint64 bytesRead() {
  QFile io(QStringLiteral("/proc/self/io"));
  if (!io.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : io.readAll().split('\n'))
    if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
  return -1;
}

double tickMs(ProgramList& window) {
  QElapsedTimer clock;
  clock.start();
  QMetaObject::invokeMethod(window.LogTimer, "timeout");
  return double(clock.nsecsElapsed()) / 1e6;
}

void onScreenLines(ProgramList& window, int linesPerYield) {
  // The window on its Log page, its first tab shown, as a build fills it.
  window.ShowLogPage();
  LogPage* page = window.logPage();
  page->LogTabPanel->setCurrentIndex(0);
  QApplication::processEvents();
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < kOnScreenLines; ++i) {
    Logging::LogIt(
        QStringLiteral("<time>Track %1: Artist Name - A Title of Some Length (3:45)").arg(i));
    if (i % linesPerYield == 0) QApplication::processEvents();
  }
  // Until the view shows the last line.
  while (!page->LogField1->document()->lastBlock().text().contains(
      QStringLiteral("Track %1:").arg(kOnScreenLines - 1)))
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const double perLine = double(clock.nsecsElapsed()) / 1e6 / kOnScreenLines;
  std::printf(
      "on-screen log: %d lines with LogField1 shown, the event loop served every %d "
      "lines: %.4f ms a line (target %.1f ms) %s\n",
      kOnScreenLines, linesPerYield, perLine, kLineTargetMs,
      perLine <= kLineTargetMs ? "ok" : "MISSED");
  std::printf("  the view holds %d lines\n", page->LogField1->blockCount());
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir root;
  if (!root.isValid()) return 1;
  qputenv("QUILLSTONE_HOME", root.path().toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Module1::KVFolder = QStringLiteral("Quillstone");
  const QString errorLog = Logging::ErrorLogPath();
  const QString silenceLog = Logging::SilenceLogPath();
  if (!bench::writeFile(errorLog, errorLines(10 * 1000 * 1000, "error")) ||
      !bench::writeFile(silenceLog, errorLines(1000 * 1000, "silence")))
    return 1;

  ProgramList& window = ProgramList::instance();
  window.LogTimer->stop();
  window.Timer1W->stop();
  window.show();
  // A build yields to the event loop between script lines, each logging a few lines; the
  // second run serves it after every line.
  onScreenLines(window, 25);
  onScreenLines(window, 1);
  LogPage* page = window.logPage();

  QElapsedTimer first;
  first.start();
  for (int i = 0; i < 4; ++i) tickMs(window);
  std::printf("first load of both logs (4 ticks): %.1f ms, error view %d lines\n",
              double(first.nsecsElapsed()) / 1e6, page->ErrorsLogField->blockCount());

  std::vector<double> ticks;
  ticks.reserve(kOrdinaryTicks);
  for (int i = 0; i < kOrdinaryTicks; ++i) ticks.push_back(tickMs(window));
  std::sort(ticks.begin(), ticks.end());
  const double median = ticks[ticks.size() / 2];
  std::printf("ordinary tick, nothing changed: median %.4f ms, max %.4f ms (target %.1f ms) %s\n",
              median, ticks.back(), kOrdinaryTargetMs,
              median <= kOrdinaryTargetMs ? "ok" : "MISSED");

  // One 200-byte line appended; the next tick looks at the error log.
  const QByteArray line = QByteArray(199, 'x') + '\n';
  {
    QFile file(errorLog);
    file.open(QIODevice::WriteOnly | QIODevice::Append);
    file.write(line);
  }
  window.ErrorLogTimerSkip = 3;
  // What reading the kernel's count itself adds to the count.
  const qint64 probe = bytesRead();
  const qint64 probeCost = bytesRead() - probe;
  const qint64 before = bytesRead();
  const double appendMs = tickMs(window);
  const qint64 read = bytesRead() - before - probeCost;
  std::printf(
      "tick that finds a 200-byte line appended: %.4f ms, %lld bytes read (target %.1f "
      "ms) %s\n",
      appendMs, static_cast<long long>(read), kAppendTargetMs,
      appendMs <= kAppendTargetMs && read == line.size() ? "ok" : "MISSED");

  // The midnight trim writes a new file in its place.
  bench::writeFile(errorLog + ".new", errorLines(10 * 1000 * 1000, "replaced"));
  QFile::remove(errorLog);
  QFile::rename(errorLog + ".new", errorLog);
  window.ErrorLogTimerSkip = 3;
  const qint64 beforeReload = bytesRead();
  const double reloadMs = tickMs(window);
  std::printf("tick that reloads the replaced 10 MB log whole: %.1f ms, %lld bytes read\n",
              reloadMs, static_cast<long long>(bytesRead() - beforeReload - probeCost));
  ProgramList::destroyInstance();
  return 0;
}
