#pragma once

#include <QString>

class FormatSegment;

namespace engine {

// The "file:" URL of a native path, percent-encoded, as track timing takes locations.
QString fileURL(const QString& path);

// Lets the library load reduce each track's length by its trims and overlap
// (FormatSegment::GetInOutReduction); called once at start-up.
void registerLibraryHooks();

// `length` seconds of the audio file at the native path `file` less its trims and overlap
// (FormatSegment::GetInOutReduction), the reduction bounded to 0 ... length: a damaged
// trailer or preference set never makes a track count less than nothing or more than
// itself. A bound is logged to the error log once per file.
double PlayedLength(FormatSegment& program, const QString& file, double length,
                    bool withDefaultOverlap);

// Forgets which files' bounds were logged (for tests).
void ResetTrackTiming();

}  // namespace engine
