#pragma once

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "library/LibraryLoad.h"

namespace Library {

// Reads the track properties of many files on the application's thread pool, in the order
// asked; the load takes each result on the main thread in that order. Files are handed
// over in batches, read by a few pool jobs that each take the waiting batches in turn, so
// the load and the jobs meet once a batch and not once a file, and the load's own thread
// keeps its share of a busy machine; each result is published on its own, so the load
// takes it at once.
class TrailerReader {
 public:
  explicit TrailerReader(SizedInOutReductionHook hook);
  ~TrailerReader();
  TrailerReader(const TrailerReader&) = delete;
  TrailerReader& operator=(const TrailerReader&) = delete;

  void submit(const QString& url, qint64 fileSize);
  bool oldestDone() const;
  // The oldest job's result; waits for it, adding the wait to `waited` (milliseconds).
  // An empty result: the hook failed for that file, for the reason in `failure`.
  InOutReduction takeOldest(double& waited, std::string& failure);
  // The jobs' reading time so far, summed over the threads, in milliseconds.
  double readTime() const { return double(readNanoseconds_.load()) / 1e6; }

 private:
  static constexpr size_t kBatch = 64;

  struct Batch {
    std::vector<QString> urls;
    std::vector<qint64> sizes;
    std::vector<InOutReduction> results;
    std::vector<std::string> failures;  // why the hook failed, for an empty result
    std::unique_ptr<std::atomic<bool>[]> finished;
    bool published = false;  // handed to a job; from then on only it fills the results
  };

  void publish(Batch& batch);
  // One pool job: reads the waiting batches until none is left.
  void work();
  void read(Batch& batch);

  SizedInOutReductionHook hook_;
  std::mutex mutex_;
  std::condition_variable done_;
  // The load's side: the batches whose results are still to be taken, oldest first, and
  // how many of the oldest one's it took.
  std::deque<std::unique_ptr<Batch>> batches_;
  size_t taken_ = 0;
  std::deque<Batch*> pending_;  // published batches that no job took yet; guarded by mutex_
  int running_ = 0;             // jobs started and not ended; guarded by mutex_
  std::atomic<bool> loadWaits_ = false;  // the load waits for a result
  std::atomic<qint64> readNanoseconds_ = 0;
};

}  // namespace Library
