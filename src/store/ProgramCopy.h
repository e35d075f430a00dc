#pragma once

#include <QString>
#include <memory>

#include "store/FormatSegment.h"

// The records behind the program list's "+" button: a new program with fixed values, and
// the copy of a selected program. Pure functions; the caller puts the record into the set.
namespace ProgramCopy {

// The row texts of a new program; they stay until the row's cells are next rewritten.
inline const QString kNewProgramName = QStringLiteral("Program");
inline const QString kNewProgramLength = QStringLiteral("60 Mins");
inline const QString kNewProgramTimes = QStringLiteral("_______ 12:00 AM");

// A fresh record named "Program" with one start at slot 0, no day, 60 minutes, no
// preference set, and myIndex = index.
std::shared_ptr<FormatSegment> NewProgram(int index);

// The copy is made in three stages so the list row can be made between them.
// Days, length (0 becomes 60), name, start times, start and stop dates.
void CopyTimes(const FormatSegment& source, FormatSegment& copy);
// Script, separations, preference set, program-file copy, output target, colour,
// enabled and display flags.
void CopySettings(const FormatSegment& source, FormatSegment& copy);
// The music-application playlist, its global flag and the notes.
void CopyPlaylistAndNotes(const FormatSegment& source, FormatSegment& copy);

// A fresh record with every stage copied. The DJ voice, the pre- and post-build scripts,
// the silence profile, rotated playback and myIndex keep a fresh record's values.
std::shared_ptr<FormatSegment> CopyOf(const FormatSegment& source);

}  // namespace ProgramCopy
