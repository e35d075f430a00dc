#pragma once

#include <QString>
#include <QStringList>

namespace Preferences {

// $XDG_CONFIG_HOME/<KVFolder>/Quillstone Scheduler Preferences (the Preferences folder).
QString FilePath();

// The keys written, in order: the 32 settings, then the extra settings of this port.
QStringList WrittenKeys();

// Forgets that the file could not be read (through Preferences::ResetState, for tests).
void ResetFileState();
// Counts the file as unread until the next read works, so that no write puts defaults
// over it (start-up, before its read).
void MarkFileUnread();

}  // namespace Preferences

namespace Module1 {

// Reads the preferences file (key=value lines) into the Module1 settings and
// Preferences::Window(), applying each line as it is read. The lead time of automatic
// builds and the track-preparation sliders are kept within their bounds; a value outside
// them is logged and the nearest bound used (and written back). A missing file leaves the
// defaults; a file that exists but cannot be read (or is no regular file) is logged, the
// defaults stay for the rest, and the file is not rewritten until a later read succeeds,
// so the settings in it are not lost. False in that case. Work files that ended saves left
// in the folder are removed first (only those: other stores share the folder).
bool ReadPreferences();

// Rewrites the whole preferences file from the settings. Written to a temporary file and
// renamed, so a failure leaves the previous file as it was. A setting that still holds what
// the last read gave it is written with the value as read (an empty SpotCategories stays
// empty); one put right on reading (bounds, window place, slider steps) as it now stands.
// Line breaks are dropped from every value. False, logged, when the write failed or was
// refused because the file could not be read (that refusal is logged once).
bool WritePreferences();

}  // namespace Module1
