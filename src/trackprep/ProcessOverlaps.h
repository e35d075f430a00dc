#pragma once

#include <QString>
#include <vector>

// The state that track preparation's operations share: the settings text of the run in
// progress, the cancel request, the ramp of a set-ramp run and the samples of the span
// the level analysis read last.
namespace ProcessOverlaps {

// The settings text of the current run.
extern QString ProcessSetting;
// The user asked the run in progress to stop.
extern bool cancelling;
// The ramp to set, in tenths of a second; -1 after the ramp dialog was cancelled.
extern int ramp;
// Length in seconds of the file last read by the level analysis.
extern double duration;
// Length in tenths of a second of the span last read by the level analysis.
extern int ChunkLenthInTenths;
// Left and right samples of that span (channel 1 repeats channel 0 for a mono file).
extern std::vector<float> memFloatL;
extern std::vector<float> memFloatR;
// The preset Save button's enabled state, kept across a run.
extern bool TrackPrepPresetWasNotSaved;

// Back to the start-up values (tests).
void ResetState();

}  // namespace ProcessOverlaps
