#include <SQLiteCpp/Database.h>

#include "library/LibraryLoad.h"
#include "library/LibraryThreads.h"
#include "library/LoadFrame.h"
#include "library/PlaylistList.h"
#include "library/SchedulingDatabase.h"
#include "store/StateReset.h"

namespace Library {

void ResetState() {
  // Threads still running finish first, so no run outlives the state it writes.
  StopThreads();
  Module1::iTunesLibraryO.reset();
  Module1::CloseDatabase();
  setInOutReductionHook({});
  setStartPlaylistHook({});
  ForgetLibraryScan();
}

}  // namespace Library

// Nothing else calls into this file, so every link keeps it by this name (src/CMakeLists.txt)
// and the library's reset is registered wherever the library is linked.
extern "C" const bool qs_library_reset_registered =
    store::RegisterReset(store::ResetRank::Library, "library load", &Library::ResetState);
