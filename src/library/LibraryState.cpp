#include <SQLiteCpp/Database.h>

#include "library/LibraryLoad.h"
#include "library/LibraryThreads.h"
#include "library/PlaylistList.h"
#include "library/SchedulingDatabase.h"

namespace Library {

void ResetState() {
  // Threads still running finish first, so no run outlives the state it writes.
  if (ThreadsMod::GetPLThreadA) ThreadsMod::GetPLThreadA->wait();
  if (ThreadsMod::GetITL1) ThreadsMod::GetITL1->wait();
  if (ThreadsMod::GetPLItemsThreadA) ThreadsMod::GetPLItemsThreadA->wait();
  ThreadsMod::GetPLThreadA.reset();
  ThreadsMod::GetITL1.reset();
  ThreadsMod::GetPLItemsThreadA.reset();
  Module1::iTunesLibraryO.reset();
  Module1::CloseDatabase();
  setInOutReductionHook({});
  setStartPlaylistHook({});
}

}  // namespace Library
