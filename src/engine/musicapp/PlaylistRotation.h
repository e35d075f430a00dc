#pragma once

#include <optional>

#include "platform/MusicApp.h"

namespace engine {

// Brings every synced program whose playlist rotation has the same root into the
// position of program `index`, which has just stepped (only when that one is synced).
void RotatedPlaylistSync(int index);

// How the last playlist start ended; none while it runs, or when no start was made.
std::optional<platform::StartOutcome> LastPlaylistStart();

}  // namespace engine
