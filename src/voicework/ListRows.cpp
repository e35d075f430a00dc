#include "voicework/ListRows.h"

#include <QThreadPool>
#include <memory>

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

}  // namespace

void ReleaseLater(std::shared_ptr<void> owner) {
  // The texts' counts are atomic, so a text still shared with the main thread is safe.
  QThreadPool::globalInstance()->start(new Release(std::move(owner)));
}

void ReleaseRows(std::vector<ListRow> rows) {
  // A few rows cost less to free than to hand over.
  constexpr size_t kFreedHere = 1000;
  if (rows.size() <= kFreedHere) return;
  ReleaseLater(std::make_shared<std::vector<ListRow>>(std::move(rows)));
}

}  // namespace Voicework
