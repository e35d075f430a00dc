#pragma once

#include "engine/builder/BuildRun.h"

// The five phases of one build, in the order FormatSegment::ScheduleMe runs them. Each
// sets run.end when it ends the build; ScheduleMe then stops calling phases.
namespace engine::builder {

// Header, pre-build script, the DJ, its queue, the base time.
void Prepare(BuildRun& run);
// Recent artists and the script's playlists into the scheduling database.
void LoadLibrary(BuildRun& run);
// Counts the spot lines' spots and the qualifying flights.
void SpotPrePass(BuildRun& run);
// Walks the script lines and hands each to its command.
void RunInterpreter(BuildRun& run);
// Writes the program, records the build, post-build script, footer.
void Complete(BuildRun& run);

}  // namespace engine::builder
