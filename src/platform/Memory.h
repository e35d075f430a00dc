#pragma once

#include <cstddef>

namespace platform {

// Readies the memory heap of the calling thread for making many small objects at once (a
// feed parse thread: thousands of texts per feed), once per thread; later calls return at
// once. The system's allocator otherwise grows such a thread's heap a page or so at a
// time, and every growth locks the address space of the whole process: the other
// threads, the event loop among them, wait at their page faults meanwhile. The heap is
// made `bytes` large in one go and given back at once, which leaves it free to grow that
// far again without the lock; heaps also keep 8 MB free at their top when they shrink.
// The room costs address space, not memory: pages are taken into use as they are written.
void PrepareThreadHeap(std::size_t bytes);

}  // namespace platform
