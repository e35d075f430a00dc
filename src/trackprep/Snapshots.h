#pragma once

#include <QString>

#include "trackprep/BackupDisplay.h"

// Track-properties snapshots: one SQLite file holding the track properties of every
// audio file of the music library, written on the main thread with the Track Properties
// Backup page showing progress.
namespace SaveRestoreResources {

// The snapshot's one table.
inline constexpr char kSnapshotTableStatement[] =
    "create table library( filepath TEXT UNIQUE, ramp TEXT, start TEXT, stop TEXT, fadein "
    "TEXT, fade TEXT, chain TEXT, endnote TEXT, badge TEXT, process TEXT )";

// Where the library's files come from: the library XML, or the music library framework.
enum class SnapshotRoad { LibraryXml, MusicFramework };
// The road Module1::UseMusicAPI chooses.
SnapshotRoad SnapshotRoadInUse();

// A whole snapshot into `path`, without a dialog. The database is written into a work
// file beside `path` and renamed over it when the run finishes or is cancelled; a run
// that fails (reported on the page and in the log) or is refused leaves an earlier file
// as it was. Work files that killed snapshots left in the folder go first (logged). True
// when the snapshot is in place.
bool SnapshotTrackProperties(const QString& path, SnapshotRoad road, BackupDisplay& display);

// The save dialog, then a snapshot on the current display by the library XML road, or
// by the framework road (M). Nothing happens when the dialog is cancelled.
void SaveTrackPropertiesSnapshot();
void SaveTrackPropertiesSnapshotM();

}  // namespace SaveRestoreResources
