#pragma once

#include <QString>

#include "trackprep/BackupDisplay.h"

// Restoring track properties from a snapshot: each row's properties written back as the
// trailer of the file it names, or of the same file under the other of mp3 and m4a.
namespace SaveRestoreResources {

// A whole restore from the snapshot at `path`, opened read-only, without a dialog. Only
// audio files that open as audio are written, and no row whose values hold "|". False
// when the snapshot could not be read or the run failed.
bool RestoreTrackProperties(const QString& path, BackupDisplay& display);

// The open dialog, then a restore on the current display. Nothing happens when the
// dialog is cancelled.
void LoadTrackPropertiesSnapshot();

}  // namespace SaveRestoreResources
