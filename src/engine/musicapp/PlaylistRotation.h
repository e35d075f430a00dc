#pragma once

namespace engine {

// Brings every synced program whose playlist rotation has the same root into the
// position of program `index`, which has just stepped (only when that one is synced).
void RotatedPlaylistSync(int index);

}  // namespace engine
