#pragma once

namespace platform {

// Lets the memory heaps of the process grow and shrink in steps of several megabytes,
// not a page or so at a time. Threads that make many small objects at once (the feed
// parse threads) otherwise each ask the system for more heap every few kilobytes, and
// every such call locks the address space of the whole process: the other threads, the
// event loop among them, wait at their page faults meanwhile. Memory is only taken into
// use as it is written, so the steps cost address space, not resident memory. Calling it
// again does nothing more.
void GrowHeapsInLargeSteps();

}  // namespace platform
