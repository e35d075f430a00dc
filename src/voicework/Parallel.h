#pragma once

#include <cstddef>
#include <functional>

namespace Voicework {

// Runs work(begin, end) over [0, n) in batches of `batch` on up to eight threads, the
// calling one among them unless it has `waiting` to do: that is then called on it every
// few milliseconds until the workers end, and stops them at their next batch by returning
// false. False when it stopped them. The work of one batch touches nothing another does.
bool ForEachInParallel(size_t n, size_t batch, const std::function<void(size_t, size_t)>& work,
                       const std::function<bool()>& waiting = {});

}  // namespace Voicework
