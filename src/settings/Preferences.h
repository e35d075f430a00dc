#pragma once

#include <QString>
#include <QStringList>

namespace Preferences {

// ~/Library/Preferences/<KVFolder>/Quillstone Scheduler Preferences.
QString FilePath();

// The keys written, in order: the 32 settings, then the extra settings of this port.
QStringList WrittenKeys();

}  // namespace Preferences

namespace Module1 {

// Reads the preferences file (key=value lines) into the Module1 settings and
// Preferences::Window(), applying each line as it is read. A missing file leaves the
// defaults; a file that cannot be read (or is no regular file) is logged and the
// defaults stay for the rest.
void ReadPreferences();

// Rewrites the whole preferences file from the settings. Written to a temporary file and
// renamed, so a failure leaves the previous file as it was; a failure is logged, the
// caller is not told. Line breaks are dropped from every value.
void WritePreferences();

}  // namespace Module1
