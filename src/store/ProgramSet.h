#pragma once

// Moves the whole program set between Module1::FormatSet and the Schedule folder, and
// keeps one generation of backups of the Schedule and Traffic folders.
namespace Module1 {

// The last ReadFormatSegmentSettings could not read the folder or a program file; the
// folder is then never saved over, so what could not be read is not lost.
extern bool FormatSetReadFailed;

// Writes one file per program (numbered by slot), then removes the folder's stale
// items. True when every program was written; failures are logged.
bool SaveSettings();

// Loads every program file of the Schedule folder into the (empty) set and fills the
// gaps with new programs.
void ReadFormatSegmentSettings();

// Replaces Backups/Schedule and Backups/Traffic under Application Support with fresh
// copies, and logs one line. userInitiated: from the File menu, else daily maintenance.
void BackupProgramsAndTraffic(bool userInitiated);

}  // namespace Module1
