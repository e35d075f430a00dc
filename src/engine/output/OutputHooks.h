#pragma once

namespace engine {

// Lets the library load resolve "•Rotated Playlist" by the program's playlist rotation
// (FormatSegment::StartiTunesPlaylist without a start); called once at start-up.
void registerBuildHooks();

}  // namespace engine
