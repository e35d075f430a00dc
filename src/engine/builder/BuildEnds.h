#pragma once

#include <QString>

#include "engine/builder/BuildRun.h"

// The ways a build ends that several phases share.
namespace engine::builder {

// The completion path: writes the program when `writeProgram` is set, closes the
// database, records the last build, runs the post-build script, logs the footer and
// clears the run state. Early ends (suppressed, covered, library gave up) pass false.
void FinishBuild(BuildRun& run, bool writeProgram);

// The user's cancel: FormatSegment::Cancel, and the run marked as cancelled.
void CancelBuild(BuildRun& run);

// True when the script line's command needs the music library: "play", "pick", "fill",
// "month" or "twin" in any letter case, or any command holding "date" in lower case.
bool IsTrackLine(const QString& line);

}  // namespace engine::builder
