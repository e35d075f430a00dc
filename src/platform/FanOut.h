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

// Runs `step` on the global thread pool while the calling thread calls `turn` every few
// milliseconds (without one, it lets its events run) until the step ends: for one long
// step, such as a large read or a commit, that the window's events must not wait for.
// Rethrows what the step threw.
void RunWithEvents(const std::function<void()>& step, const std::function<void()>& turn = {});

}  // namespace platform
