#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "StationFiles.h"
#include "log/Logging.h"
#include "store/Module1.h"
#include "store/ProgramSet.h"
#include "window/ProgramList.h"

// The main window offscreen on a generated station (300 program files, a 1,450-line
// on-screen log): making it with its ten pages, its first Open (the program list filled),
// showing it, and the Programs page's first paint; target 500 ms in all for the first, cold
// window of the process, as a station opens it. Each phase and the window's widget count are
// printed, and the median of the warm windows after it. No other tool opens this window, so
// there is no peer to time beside it.
namespace {

constexpr double kTargetMs = 500;
constexpr int kPrograms = 300;
constexpr int kLogLines = 1450;
constexpr int kRuns = 5;

// Counts the paints of one widget.
class PaintWatch : public QObject {
 public:
  bool painted = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return QObject::eventFilter(watched, event);
  }
};

double msSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

struct Run {
  double made = 0, opened = 0, shown = 0, painted = 0, total = 0;
  int widgets = 0;
};

Run openOnce() {
  Run run;
  QElapsedTimer timer;
  timer.start();
  ProgramList& window = ProgramList::makeUnopened();
  run.made = msSince(timer);
  window.Open();
  run.opened = msSince(timer) - run.made;
  const double beforeShow = msSince(timer);
  window.show();
  run.shown = msSince(timer) - beforeShow;
  PaintWatch watch;
  QWidget* programs = window.PagePanel1->widget(0);
  programs->installEventFilter(&watch);
  const double beforePaint = msSince(timer);
  while (!watch.painted && msSince(timer) < 10000) QApplication::processEvents();
  run.painted = msSince(timer) - beforePaint;
  run.total = msSince(timer);
  programs->removeEventFilter(&watch);
  run.widgets = int(window.findChildren<QWidget*>().size()) + 1;
  ProgramList::destroyInstance();
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir root;
  if (!root.isValid()) return 1;
  qputenv("QUILLSTONE_HOME", root.path().toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::mt19937 random(13);
  bench::writePrograms(root.path() + "/Music/Quillstone", kPrograms,
                       {"SMTWTFS", "_MTWTF_", "S_____S", "SMTWTFSE", "SMTWTFS1"},
                       {bench::scriptLine("pick", "", "", "Station IDs"),
                        bench::scriptLine("fill", "12:00", "16:00", "Current Hits")},
                       "Program & <%1>", random);
  Module1::ReadFormatSegmentSettings();
  Module1::BuildTimeArrays();
  for (int n = 0; n < kLogLines; ++n)
    Logging::LogIt(QString("  10:%1:%2 AM Line %3 of this run's log")
                       .arg(n / 60 % 60, 2, 10, QChar('0'))
                       .arg(n % 60, 2, 10, QChar('0'))
                       .arg(n));

  std::vector<Run> runs;
  for (int i = 0; i < kRuns; ++i) runs.push_back(openOnce());
  std::printf("window_open: %zu programs, %d on-screen log lines, %d windows in one process\n",
              Module1::FormatSet.size(), kLogLines, kRuns);
  std::printf("  (no other tool opens this window: there is no peer to time beside it)\n");
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Run& run = runs[i];
    std::printf(
        "  %s made %7.2f ms  first Open %6.2f ms  shown %6.2f ms  first paint of "
        "Programs %7.2f ms  total %7.2f ms  %d widgets\n",
        i == 0 ? "cold" : "warm", run.made, run.opened, run.shown, run.painted, run.total,
        run.widgets);
  }
  const Run& cold = runs.front();
  std::printf(
      "the first, cold window up to the Programs page's first paint: %.1f ms (target "
      "%.0f ms) %s\n",
      cold.total, kTargetMs, cold.total <= kTargetMs ? "met" : "MISSED");
  std::vector<double> totals;
  for (std::size_t i = 1; i < runs.size(); ++i) totals.push_back(runs[i].total);
  std::sort(totals.begin(), totals.end());
  if (!totals.empty())
    std::printf("median of the %zu warm windows after it: %.1f ms\n", totals.size(),
                totals[totals.size() / 2]);
  return 0;
}
