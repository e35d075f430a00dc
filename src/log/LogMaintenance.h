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
// Loads "Last Scheduler Log" into the on-screen log, when there is one. A file that is
// there but cannot be read (or is no regular file) is logged and not saved over this run,
// so its text is not lost; false then.
bool ReadLog();

// The log's banner line for an event ("started on", "quit on"...): the product's own name
// whatever the instance, its version and build, the event and the moment.
QString Banner(const QString& event);

// Forgets that the saved log could not be read (through Logging::ResetState, for tests).
void ResetSavedLogState();
// Counts the saved log as unread until the next read works, so that no save puts this
// run's log alone over it (start-up, before its read).
void MarkSavedLogUnread();

// $XDG_CONFIG_HOME/<KVFolder>/Last Scheduler Log (the Preferences folder).
QString SavedLogPath();

}  // namespace Logging

namespace Module1 {

// Saves the on-screen log to "Last Scheduler Log", replacing it whole; at quit the quit
// banner is logged first so it ends the saved text. The old file stays if the save fails.
// False, logged, when the save failed or was refused because the saved log could not be
// read this run (that refusal is logged once).
bool SaveLog();

}  // namespace Module1
