#include <SQLiteCpp/Database.h>

#include "library/LibraryLoad.h"
#include "library/LibraryThreads.h"
#include "library/LoadFrame.h"
#include "library/PlaylistList.h"
#include "library/SchedulingDatabase.h"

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
