/*
 * Registers one callback that passes the library load's program and start flag on to
 * StartiTunesPlaylist.
 */
#include "engine/output/OutputHooks.h"

#include "library/LibraryLoad.h"
#include "store/FormatSegment.h"

namespace engine {

void registerBuildHooks() {
  Library::setStartPlaylistHook(
      [](FormatSegment& program, bool start) { return program.StartiTunesPlaylist(start); });
}

}  // namespace engine
