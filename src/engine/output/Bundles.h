#pragma once

#include <QString>

class FormatSegment;

namespace engine {

// Sets up a bundle build when the program's output file ends in ".kvppb": the items are
// copied into a new hidden folder beside the chosen name, and the program is written
// there as "program.kvprg"; the old bundle stays until FinishBundle swaps the new one
// in. False, logged to both logs, when that folder cannot be made; nothing old is
// touched then. Any other output file leaves bundling off and returns true. Hidden
// folders that killed bundle builds left beside the chosen name are removed first.
bool PrepareBundle(FormatSegment& program);

// Ends the bundle of a build, whatever way the build ended. When `written` (its
// "program.kvprg" was written), the new folder takes the chosen name and the old
// bundle's files are removed one by one; otherwise the new folder goes and the old bundle
// stays as it was. Returns the bundle's program file when the new bundle is in place,
// else empty. Does nothing when no bundle is being built.
QString FinishBundle(FormatSegment& program, bool written);

// The name a loaded bundle copy had before its number: leading digits and the "-" after
// them dropped ("004-Song.mp3", "1000-Song.mp3" → "Song.mp3"); any other name unchanged.
QString WithoutCopyNumber(const QString& name);

// The bundle copy name of copy `number` of a file named `name`: the number with at
// least three digits, "-" and the name, cut in its stem to 255 UTF-8 bytes.
QString BundleCopyName(int number, const QString& name);

}  // namespace engine
