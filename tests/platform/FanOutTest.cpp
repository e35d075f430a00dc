#include <gtest/gtest.h>

#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <vector>

#include "platform/FanOut.h"

// Every index is worked on once, by the pool's threads and the caller, whatever the batch.
TEST(FanOut, worksOnEveryIndexOnce) {
  for (const size_t n : {size_t(0), size_t(1), size_t(999), size_t(10000)}) {
    std::vector<std::atomic<int>> seen(n);
    EXPECT_TRUE(platform::FanOut(n, 64, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) ++seen[i];
    }));
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(seen[i], 1) << n << " " << i;
  }
}

// The waiting caller's false stops the fan-out, and a fan-out started from inside the
// wait ends even while every pool thread holds a batch of the first one.
TEST(FanOut, theWaitingCallerStopsItAndMayFanOutMeanwhile) {
  const int threads = QThreadPool::globalInstance()->maxThreadCount();
  std::atomic<bool> stopAsked{false};
  std::atomic<size_t> begun{0};
  int waits = 0;
  int nested = 0;
  const bool finished = platform::FanOut(
      size_t(threads) * 1000, 1,
      [&](size_t, size_t) {
        if (stopAsked) return;
        ++begun;
        while (!stopAsked) QThread::yieldCurrentThread();
      },
      [&] {
        if (++waits == 1) {
          std::atomic<int> ran{0};
          platform::FanOut(100, 1, [&](size_t, size_t) { ++ran; });
          nested = ran;
        }
        stopAsked = true;
        return false;
      });
  EXPECT_FALSE(finished);
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(nested, 100);
  // One batch at a time on each pool thread; the caller only waits.
  EXPECT_LE(begun, size_t(threads));
}
