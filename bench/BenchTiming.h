#pragma once

// Timing helpers the window benchmarks share: wall and CPU milliseconds, medians and the
// verdict printed beside each target.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

namespace bench {

inline double msSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// The process's CPU time so far, in milliseconds: on a shared machine wall times also hold
// the waits for a core.
inline double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

inline double timed(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return msSince(timer);
}

inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

inline double worst(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

inline const char* verdict(double value, double target) {
  return value <= target ? "met" : "MISSED";
}

// How long the window's thread went without turning its event loop, measured by the loop
// itself: a 1 ms timer that fires at every turn once it is due; the longest gap between
// two firings is the longest the window was blocked. Run the work through the event loop
// (a queued call or the page's own signals) while one of these lives.
class LoopGap {
 public:
  LoopGap() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] { mark(); });
    restart();
  }
  void restart() {
    longest_ = 0;
    since_.start();
    timer_.start();
  }
  // The longest gap so far, the wait since the last firing included.
  double longestMs() const { return std::max(longest_, msSince(since_)); }

 private:
  void mark() {
    longest_ = std::max(longest_, msSince(since_));
    since_.restart();
  }
  QTimer timer_;
  QElapsedTimer since_;
  double longest_ = 0;
};

}  // namespace bench
