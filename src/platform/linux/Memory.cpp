#include "platform/Memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void GrowHeapsInLargeSteps() {
#if defined(__GLIBC__)
  // Each growth of a heap (and what a trim leaves at its top) is at least 8 MB.
  static const bool set = mallopt(M_TOP_PAD, 8 * 1024 * 1024) == 1;
  (void)set;
#endif
}

}  // namespace platform
