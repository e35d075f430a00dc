#include "library/TrailerReader.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

namespace Library {

namespace {

// Jobs at once: enough to hide the files' latency, few enough to leave the load its share.
int maxJobs() { return std::clamp(QThread::idealThreadCount(), 2, 4); }

}  // namespace

TrailerReader::TrailerReader(SizedInOutReductionHook hook) : hook_(std::move(hook)) {}

// The jobs fill the batches and call the hook: none may outlive the reader. Batches no job
// took yet are not read.
TrailerReader::~TrailerReader() {
  std::unique_lock lock(mutex_);
  pending_.clear();
  done_.wait(lock, [this] { return running_ == 0; });
}

void TrailerReader::submit(const QString& url, qint64 fileSize) {
  if (batches_.empty() || batches_.back()->published || batches_.back()->urls.size() >= kBatch)
    batches_.push_back(std::make_unique<Batch>());
  Batch& batch = *batches_.back();
  batch.urls.push_back(url);
  batch.sizes.push_back(fileSize);
  if (batch.urls.size() == kBatch) publish(batch);
}

bool TrailerReader::oldestDone() const {
  const Batch& batch = *batches_.front();
  return batch.published && batch.finished[taken_].load(std::memory_order_acquire);
}

InOutReduction TrailerReader::takeOldest(double& waited, std::string& failure) {
  Batch& batch = *batches_.front();
  // A batch not full yet is handed over now: without it the wait would never end.
  if (!batch.published) publish(batch);
  std::atomic<bool>& finished = batch.finished[taken_];
  if (!finished.load(std::memory_order_acquire)) {
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    loadWaits_.store(true);
    done_.wait(lock, [&] { return finished.load(); });
    loadWaits_.store(false);
    waited += MillisecondsSince(start);
  }
  InOutReduction result = std::move(batch.results[taken_]);
  failure = std::move(batch.failures[taken_]);
  if (++taken_ == batch.urls.size()) {
    batches_.pop_front();
    taken_ = 0;
  }
  return result;
}

void TrailerReader::publish(Batch& batch) {
  batch.results.resize(batch.urls.size());
  batch.failures.resize(batch.urls.size());
  batch.finished = std::make_unique<std::atomic<bool>[]>(batch.urls.size());
  batch.published = true;
  std::lock_guard lock(mutex_);
  pending_.push_back(&batch);
  if (running_ >= maxJobs()) return;
  ++running_;
  QThreadPool::globalInstance()->start([this] { work(); });
}

void TrailerReader::work() {
  for (;;) {
    Batch* batch;
    {
      std::lock_guard lock(mutex_);
      if (pending_.empty()) {
        --running_;
        done_.notify_all();
        return;
      }
      batch = pending_.front();
      pending_.pop_front();
    }
    read(*batch);
  }
}

// The batch's files in order. The load frees a batch once it took its last result, so the
// batch is not touched after that result is published.
void TrailerReader::read(Batch& batch) {
  const size_t count = batch.urls.size();
  const auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < count; ++i) {
    InOutReduction result;
    // A file the hook cannot read leaves its result empty and its reason; the load fails
    // on it.
    try {
      result = hook_(batch.urls[i], true, batch.sizes[i]);
    } catch (const std::exception& error) {
      batch.failures[i] = error.what();
    }
    batch.results[i] = std::move(result);
    if (i + 1 == count)
      readNanoseconds_ += std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count();
    batch.finished[i].store(true);
    if (loadWaits_.load()) {
      std::lock_guard lock(mutex_);
      done_.notify_all();
    }
  }
}

}  // namespace Library
