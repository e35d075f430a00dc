/*
 * Defines the variables that track preparation's operations share and registers the function that
 * puts them back to their start-up values; a variable added here needs a line in ResetState too,
 * or its value survives a reset.
 */
#include "trackprep/ProcessOverlaps.h"

#include "store/StateReset.h"

namespace ProcessOverlaps {

QString ProcessSetting;
bool cancelling = false;
int ramp = 0;
double duration = 0;
int ChunkLenthInTenths = 0;
std::vector<float> memFloatL;
std::vector<float> memFloatR;
bool TrackPrepPresetWasNotSaved = false;

void ResetState() {
  ProcessSetting.clear();
  cancelling = false;
  ramp = 0;
  duration = 0;
  ChunkLenthInTenths = 0;
  memFloatL = {};
  memFloatR = {};
  TrackPrepPresetWasNotSaved = false;
}

}  // namespace ProcessOverlaps

namespace {

[[maybe_unused]] const bool kStateResetRegistered =
    store::RegisterReset(store::ResetRank::Records, "track prep", &ProcessOverlaps::ResetState);

}  // namespace
