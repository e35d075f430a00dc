#pragma once

#include <QString>

namespace Logging {

// Trimmed files larger than this are deleted instead.
inline constexpr qint64 kMaxLogBytes = 1000000;
// A file of kTrimFromPieces or more LF-separated pieces keeps only its last kKeptPieces.
inline constexpr int kTrimFromPieces = 5100;
inline constexpr int kKeptPieces = 4999;

// The midnight step: logs the new-log-file banner, then trims "Errors.log" and
// "Silence Sensor.log" (deleting either when over kMaxLogBytes).
void RollLog();
// Moves daily log files that lie loose in the "Scheduler" folder into their year folders.
void OrganizeLogsByYear();
// Loads "Last Scheduler Log" into the on-screen log, when there is one.
void ReadLog();

// ~/Library/Preferences/<KVFolder>/Last Scheduler Log.
QString SavedLogPath();

}  // namespace Logging

namespace Module1 {

// Saves the on-screen log to "Last Scheduler Log", replacing it whole; at quit the quit
// banner is logged first so it ends the saved text. The old file stays if the save fails.
void SaveLog();

}  // namespace Module1
