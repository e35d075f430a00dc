#pragma once

#include <cstddef>
#include <functional>

namespace platform {

// Runs work(begin, end) over [0, n) in batches of `batch` on the global thread pool. Without
// `waiting` the calling thread takes batches too; with it, the calling thread only calls
// it every few milliseconds until the batches end, and a false from it stops the batches
// not yet begun. False when stopped. The work of one batch touches nothing another does,
// and throws nothing.
bool FanOut(size_t n, size_t batch, const std::function<void(size_t, size_t)>& work,
            const std::function<bool()>& waiting = {});

}  // namespace platform
