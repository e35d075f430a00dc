/*
 * Threads claim batches from one shared atomic counter, so a slow batch holds up only its own
 * thread, and all threads are joined before a normal return.
 */
#include "voicework/Parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Voicework {

bool ForEachInParallel(size_t n, size_t batch, const std::function<void(size_t, size_t)>& work,
                       const std::function<bool()>& waiting) {
  if (n == 0) return true;
  batch = std::max<size_t>(batch, 1);
  // Rounded up to count a short last batch: n = 10 and batch = 4 give 3 batches, so at most 3
  // threads.
  const size_t batches = (n + batch - 1) / batch;
  // hardware_concurrency may return 0, which the clamp turns into one thread.
  const size_t threads =
      std::min<size_t>(std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8), batches);
  std::atomic<size_t> next{0};
  std::atomic<bool> stop{false};
  auto worker = [&] {
    for (;;) {
      const size_t first = next.fetch_add(batch);
      if (first >= n || stop) return;
      work(first, std::min(n, first + batch));
    }
  };
  if (!waiting) {
    std::vector<std::thread> others;
    others.reserve(threads - 1);
    for (size_t t = 1; t < threads; ++t) others.emplace_back(worker);
    worker();
    for (std::thread& other : others) other.join();
    return true;
  }
  std::mutex mutex;
  std::condition_variable ended;
  size_t running = threads;
  std::vector<std::thread> workers;
  workers.reserve(threads);
  for (size_t t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      worker();
      const std::lock_guard<std::mutex> lock(mutex);
      if (--running == 0) ended.notify_all();
    });
  bool go = true;
  {
    std::unique_lock<std::mutex> lock(mutex);
    while (running > 0) {
      ended.wait_for(lock, std::chrono::milliseconds(4));
      // Unlocked during the callback, or ending workers could not count themselves down.
      lock.unlock();
      // Once it returns false it is not called again, but the loop still waits for batches in
      // hand.
      if (go && !waiting()) {
        go = false;
        stop = true;
      }
      lock.lock();
    }
  }
  for (std::thread& w : workers) w.join();
  // False even if the refusal came after the last batch was done.
  return go;
}

}  // namespace Voicework
