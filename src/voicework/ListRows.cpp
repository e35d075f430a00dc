#include "voicework/ListRows.h"

#include <QThreadPool>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "voicework/Parallel.h"

namespace Voicework {

namespace {

// Owns what it frees, so that the last reference ends on the pool thread.
class Release : public QRunnable {
 public:
  explicit Release(std::shared_ptr<void> owner) : owner_(std::move(owner)) {}
  void run() override { owner_.reset(); }

 private:
  std::shared_ptr<void> owner_;
};

// The memory of the rows released last, emptied: two sets at most, as many as the list
// and a search's rows take. A list emptied (as an import begins) leaves its memory beside
// the set kept, for the import's search and the sort after it. Never destroyed: a pool
// thread may still hand rows in while the process ends.
struct Recycled {
  static constexpr size_t kSets = 2;
  std::mutex mutex;
  std::vector<std::vector<ListRow>> sets;
  // Releases still emptying their rows, and the signal that one has ended.
  int pending = 0;
  std::condition_variable returned;
};
Recycled& recycled() {
  static auto* kept = new Recycled;
  return *kept;
}

}  // namespace

void ReleaseLater(std::shared_ptr<void> owner) {
  // The texts' counts are atomic, so a text still shared with the main thread is safe.
  QThreadPool::globalInstance()->start(new Release(std::move(owner)));
}

void ReleaseRows(std::vector<ListRow> rows) {
  // A few rows cost less to free than to hand over.
  constexpr size_t kFreedHere = 1000;
  constexpr size_t kEmptiedAtATime = 4096;
  if (rows.size() <= kFreedHere) return;
  Recycled& kept = recycled();
  {
    const std::lock_guard<std::mutex> lock(kept.mutex);
    ++kept.pending;
  }
  QThreadPool::globalInstance()->start([&kept, rows = std::move(rows)]() mutable {
    // Shared out among worker threads: a search may be waiting for this memory.
    ForEachInParallel(rows.size(), kEmptiedAtATime, [&rows](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) rows[i] = ListRow();
    });
    // The larger sets are kept, another freed here.
    const std::lock_guard<std::mutex> lock(kept.mutex);
    kept.sets.push_back(std::move(rows));
    if (kept.sets.size() > Recycled::kSets) {
      auto smallest = std::min_element(
          kept.sets.begin(), kept.sets.end(),
          [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
      rows = std::move(*smallest);
      kept.sets.erase(smallest);
    }
    --kept.pending;
    kept.returned.notify_all();
  });
}

std::vector<ListRow> RecycledRows(size_t count) {
  std::vector<ListRow> rows;
  {
    // Rows being emptied are waited for a while: emptying them takes less than coming by
    // as much new memory.
    Recycled& kept = recycled();
    std::unique_lock<std::mutex> lock(kept.mutex);
    kept.returned.wait_for(lock, std::chrono::milliseconds(40),
                           [&kept] { return kept.pending == 0; });
    // The smallest set that holds them, else the largest.
    const auto better = [count](const std::vector<ListRow>& a, const std::vector<ListRow>& b) {
      const bool aHolds = a.capacity() >= count;
      if (aHolds != (b.capacity() >= count)) return aHolds;
      return aHolds ? a.capacity() < b.capacity() : a.capacity() > b.capacity();
    };
    const auto best = std::min_element(kept.sets.begin(), kept.sets.end(), better);
    if (best != kept.sets.end()) {
      rows = std::move(*best);
      kept.sets.erase(best);
    }
  }
  rows.resize(count);
  return rows;
}

}  // namespace Voicework
