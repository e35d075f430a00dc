#pragma once

#include <QString>

namespace engine {

// The "file:" URL of a native path, percent-encoded, as track timing takes locations.
QString fileURL(const QString& path);

// Lets the library load reduce each track's length by its trims and overlap
// (FormatSegment::GetInOutReduction); called once at start-up.
void registerLibraryHooks();

}  // namespace engine
