/*
 * Splits the range 0 to n into batches that global pool threads claim one at a time from shared
 * state under a mutex. Without a waiting callback the calling thread works through batches too;
 * with one, it calls that back between short waits and can end the handing out early. Either way
 * the call returns only once no batch is running.
 */
#include "platform/FanOut.h"

#include <QThreadPool>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

#include "platform/DoEvents.h"

namespace platform {

namespace {

// The batches of one fan-out. A pool job that starts once every batch is taken takes none
// and never touches the work, so the state outlives the call only as far as such jobs.
struct Batches {
  const std::function<void(size_t, size_t)>* work = nullptr;
  size_t n = 0, batch = 1, next = 0, inFlight = 0;
  bool stopped = false;
  std::mutex mutex;
  std::condition_variable ended;

  // Counting the batch in flight under the same lock that claims it leaves no moment when over()
  // could miss it.
  bool take(size_t& begin) {
    const std::lock_guard<std::mutex> lock(mutex);
    if (stopped || next >= n) return false;
    begin = next;
    next += batch;
    ++inFlight;
    return true;
  }
  void runAll() {
    for (size_t begin = 0; take(begin);) {
      (*work)(begin, std::min(n, begin + batch));
      const std::lock_guard<std::mutex> lock(mutex);
      --inFlight;
      ended.notify_all();
    }
  }
  // Under the lock: no batch is running and none will start.
  bool over() const { return (stopped || next >= n) && inFlight == 0; }
};

}  // namespace

bool FanOut(size_t n, size_t batch, const std::function<void(size_t, size_t)>& work,
            const std::function<bool()>& waiting) {
  if (n == 0) return true;
  auto batches = std::make_shared<Batches>();
  batches->work = &work;
  batches->n = n;
  batches->batch = std::max<size_t>(batch, 1);
  // Rounded up: n = 10 with batch = 4 gives 3 batches, 0-4, 4-8 and 8-10.
  const size_t count = (n + batches->batch - 1) / batches->batch;
  QThreadPool* pool = QThreadPool::globalInstance();
  const size_t jobs =
      std::min<size_t>(size_t(std::max(pool->maxThreadCount(), 1)), waiting ? count : count - 1);
  for (size_t j = 0; j < jobs; ++j) pool->start([batches] { batches->runAll(); });
  if (!waiting) batches->runAll();
  bool going = true;
  std::unique_lock<std::mutex> lock(batches->mutex);
  while (!batches->over()) {
    if (!waiting) {
      batches->ended.wait(lock);
      continue;
    }
    batches->ended.wait_for(lock, std::chrono::milliseconds(4));
    if (batches->over()) break;
    // Unlocked because jobs need the mutex to claim and finish batches while the callback runs.
    lock.unlock();
    const bool go = going && waiting();
    lock.lock();
    if (going && !go) {
      going = false;
      // Batches already running are still waited for, since they use the caller's work.
      batches->stopped = true;
    }
  }
  return going;
}

void RunWithEvents(const std::function<void()>& step, const std::function<void()>& turn) {
  std::exception_ptr failure;
  FanOut(
      1, 1,
      [&](size_t, size_t) {
        try {
          step();
        } catch (const std::exception&) {
          // Kept here to be rethrown on the calling thread.
          failure = std::current_exception();
        }
      },
      [&turn] {
        if (turn)
          turn();
        else
          DoEvents();
        return true;
      });
  if (failure) std::rethrow_exception(failure);
}

}  // namespace platform
