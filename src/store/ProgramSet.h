#pragma once

#include <QString>
#include <optional>

class FormatSegment;

// Moves the whole program set between Module1::FormatSet and the Schedule folder, and
// keeps one generation of backups of the Schedule and Traffic folders.
namespace Module1 {

// The last ReadFormatSegmentSettings could not read the Schedule folder itself; the
// folder is then never saved over, so what could not be read is not lost. A single
// program file that cannot be read does not set this: it is kept as it is and its number
// stays taken, and every other program is still saved.
extern bool FormatSetReadFailed;

// Writes one file per program (numbered by slot), then removes the program files that
// the last load read or a save wrote and that this save did not write again. Files the
// load did not take (unreadable program files, other items) are never removed or
// written over. True when every program was written; failures are logged.
bool SaveSettings();

// Loads every program file of the Schedule folder into the (empty) set and fills the
// gaps with new programs. Items that are no program files are logged and left alone.
// A number more than 999 past the highest other program's number (or above
// kMaxProgramNumber) does not grow the set: that program goes to the end, logged.
// False when the Schedule folder itself could not be read (FormatSetReadFailed).
bool ReadFormatSegmentSettings();

// A program file that the last load could not read (a dangling link, say): its number
// is held by a default program that is never saved.
struct UnreadProgramFile {
  QString fileName;
  QString reason;
};
// The unread file whose number `program` holds; none for a program read from its file.
std::optional<UnreadProgramFile> UnreadFileOf(const FormatSegment& program);

// Sets every program's myIndex to its index in FormatSet, as after each insert, removal,
// reorder and restore, so a rotation synced by myIndex never reaches another program.
void RenumberMyIndex();

// Forgets what the last load read (for tests, through Module1::ResetState).
void ResetProgramSetState();

// Replaces Backups/Schedule and Backups/Traffic under Application Support with fresh
// copies, and logs one line. userInitiated: from the File menu, else daily maintenance.
// An entry that cannot be read is logged and left out; a link that leads nowhere is
// copied as a link. The previous backup is replaced only when everything readable was
// copied.
void BackupProgramsAndTraffic(bool userInitiated);

}  // namespace Module1
