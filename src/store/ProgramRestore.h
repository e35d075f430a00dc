#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The file work of putting programs back from the last backup
// (<Application Support>/<KVFolder>/Backups/Schedule). The caller asks for confirmation
// between the check and the restore, alerts the outcome's text, and reads the programs
// again from the store.
namespace ProgramRestore {

enum class Outcome {
  NoDataFolder,  // no data folder under Application Support: nothing happens, no message
  NoBackup,      // "No backup found."
  Failed,        // "Unable to restore from backup."; the store is as it was
  Ready,         // the check passed: ask for confirmation
  Restored,
};

// The alert for an outcome; empty for those that show none.
QString AlertText(Outcome outcome);

QString BackupsFolder();

// The backup's time as the confirmation shows it: "2024-05-06 13:45:00".
QString BackupTimeText(const QDateTime& time);

// Restore All. The check: Ready with the Backups folder's modification time in `time`.
// Only the checks answer NoDataFolder or NoBackup; the restores, which run after the
// confirmation, answer Restored or Failed.
Outcome CheckAll(QDateTime* time = nullptr);
// Copies the backup's program files (regular files only) into a hidden staging folder of
// the Music data folder, swaps it in for Schedule by renaming, then removes the old
// files; what cannot be removed stays in a hidden folder, logged. Any failure before the
// swap leaves the store as it was.
Outcome RestoreAll();

// Restore Selected: the program at `row` (from 0) named `name`. The check: Ready with the
// backup file's modification time in `time`.
Outcome CheckSelected(int row, const QString& name, QDateTime* time = nullptr);
// Writes the backup's copy over the store's file (through a temporary file, so the old
// file stays on failure); Restored with the store's file in `restoredFile`.
Outcome RestoreSelected(int row, const QString& name, QString* restoredFile = nullptr);

}  // namespace ProgramRestore
