#include "platform/Memory.h"

// glibc's own allocator only: a sanitizer's allocator grows its memory in its own way.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define QS_GLIBC_HEAPS 1
#include <malloc.h>
#endif

#include <cstdlib>
#include <vector>

namespace platform {

void PrepareThreadHeap(std::size_t bytes) {
#if defined(QS_GLIBC_HEAPS)
  static const bool padded = mallopt(M_TOP_PAD, 8 * 1024 * 1024) == 1;
  (void)padded;
  thread_local const bool grown = [bytes] {
    // Blocks below the size that glibc maps on their own, so they come from this thread's
    // heap; freed together, they leave it grown (its pages given back).
    constexpr std::size_t kBlock = 64000;
    std::vector<void*> blocks;
    blocks.reserve(bytes / kBlock);
    for (std::size_t made = 0; made < bytes; made += kBlock) {
      void* block = std::malloc(kBlock);
      if (!block) break;
      blocks.push_back(block);
    }
    for (void* block : blocks) std::free(block);
    return true;
  }();
  (void)grown;
#else
  (void)bytes;
#endif
}

}  // namespace platform
