#pragma once

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "library/LibraryLoad.h"

namespace Library {

// Reads the track properties of many files on a few worker threads, in the order asked;
// the load takes each result on the main thread in that order. Files are handed over in
// batches, each read by one worker, so the load and the workers meet once a batch and
// not once a file; each result is published on its own, so the load takes it at once.
class TrailerReader {
 public:
  explicit TrailerReader(SizedInOutReductionHook hook);
  ~TrailerReader();
  TrailerReader(const TrailerReader&) = delete;
  TrailerReader& operator=(const TrailerReader&) = delete;

  void submit(const QString& url, qint64 fileSize);
  bool oldestDone() const;
  // The oldest job's result; waits for it, adding the wait to `waited` (milliseconds).
  // An empty result: the hook failed for that file.
  InOutReduction takeOldest(double& waited);
  // The workers' reading time so far, summed over the threads, in milliseconds.
  double readTime() const { return double(readNanoseconds_.load()) / 1e6; }

 private:
  static constexpr size_t kBatch = 64;

  struct Batch {
    std::vector<QString> urls;
    std::vector<qint64> sizes;
    std::vector<InOutReduction> results;
    std::unique_ptr<std::atomic<bool>[]> finished;
    bool published = false;  // handed to the workers; from then on only they fill it
  };

  void publish(Batch& batch);
  void work();

  SizedInOutReductionHook hook_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  // The load's side: the batches whose results are still to be taken, oldest first, and
  // how many of the oldest one's it took.
  std::deque<std::unique_ptr<Batch>> batches_;
  size_t taken_ = 0;
  std::deque<Batch*> pending_;  // published batches that no worker took yet
  bool stopping_ = false;
  std::atomic<bool> loadWaits_ = false;  // the load waits for a result
  std::atomic<qint64> readNanoseconds_ = 0;
  std::vector<std::thread> threads_;
};

}  // namespace Library
