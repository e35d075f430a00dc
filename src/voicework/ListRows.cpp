#include "voicework/ListRows.h"

#include <QThreadPool>

namespace Voicework {

void ReleaseLater(std::shared_ptr<void> owner) {
  if (!owner) return;
  // The texts' counts are atomic, so a text still shared with the main thread is safe.
  QThreadPool::globalInstance()->start([owner = std::move(owner)]() mutable { owner.reset(); });
}

}  // namespace Voicework
