#pragma once

#include <QString>

struct TrackProperties;

// Track properties that older files keep as nine "STR " resources of their resource fork
// (platform::ResourceFork), read when a file has no trailer and never written.
namespace SaveRestoreResources {

// Reads the nine resources into `values`: true when the file has a fork and it was
// read. False, with `values` untouched, for a file without a fork; a fork that cannot be
// read or does not parse counts as none, logged.
bool ReadResource(const QString& path, TrackProperties& values);

// Deletes the file's whole fork; true when it was deleted. False for a file without a
// fork or when the deletion failed.
bool EraseResourceFork(const QString& path);

}  // namespace SaveRestoreResources

namespace ProcessOverlaps {

// Removes the resources numbered 2002 to 2006 and 2008 (the trims, fades and overlap;
// the ramp, end note and badge stay) with one rewrite of the fork. True when the file
// has a fork and it was rewritten; false for a file without one, or a failed rewrite
// (logged).
bool RemoveTPResources(const QString& path);

// Loads the file's stored properties into `values` (the trailer, else the fork) and
// answers whether the file needs processing with the settings text `setting`: not when
// it was processed with the same settings (letter case ignored), nor when it carries an
// overlap that no run set (an overlap without a settings text). A trailer that cannot
// be read gives false with the reason in `error`.
bool ResourceQualifies(const QString& path, const QString& setting, TrackProperties& values,
                       QString* error = nullptr);

}  // namespace ProcessOverlaps
