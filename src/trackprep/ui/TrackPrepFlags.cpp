/*
 * Holds the guard flag at file level and registers a function that lowers it with the store's
 * resets.
 */
#include "trackprep/ui/TrackPrepFlags.h"

#include "store/StateReset.h"

namespace Module1 {

bool TrackPrepPresetsChanging = false;

namespace {

void resetTrackPrepFlags() { TrackPrepPresetsChanging = false; }

// Initialising this constant is what performs the registration; nothing reads its value.
[[maybe_unused]] const bool kRegistered =
    store::RegisterReset(store::ResetRank::Window, "track prep flags", &resetTrackPrepFlags);

}  // namespace

}  // namespace Module1
