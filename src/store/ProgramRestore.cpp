/*
 * Puts program files from the backup back into the live Schedule folder, either the whole folder
 * or one file. Each way has a check that changes nothing and a restore that tests the folders
 * again, since they can vanish between the two calls. The full restore copies into a work folder,
 * swaps folders by renaming and then deletes the old store; the single restore reads one file into
 * memory and writes it over its namesake. Failures are logged through one helper and returned as
 * an outcome. No state is kept between calls.
 */
#include "store/ProgramRestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/Folders.h"
#include "store/FolderCopy.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/ProgramFile.h"
#include "store/SafeFile.h"

using platform::Folders;
using platform::SpecialFolder;

namespace ProgramRestore {
namespace {

const QString kSchedule = QStringLiteral("Schedule");
const QString kLog = QStringLiteral("Restore");

QString supportFolder() {
  return Folders::data(SpecialFolder::ApplicationSupport, Module1::KVFolder);
}
QString musicDataFolder() { return Folders::data(SpecialFolder::Music, Module1::KVFolder); }
QString backupSchedule() { return BackupsFolder() + u'/' + kSchedule; }

void logError(const QString& text) { LogHook::LogError(kLog + QStringLiteral(": ") + text); }

// A backup file is offered only when it is a regular file, not a link.
bool isRegularFile(const QString& path) {
  // isFile follows a link to its target, so a link to a regular file passes it and needs the
  // second test.
  const QFileInfo info(path);
  return info.isFile() && !info.isSymLink();
}

// Removes the old store's items one by one, then its folder and the work folder; what
// cannot be removed stays in the hidden work folder, logged.
void removeOldStore(const QString& aside, const QString& staging) {
  const QFileInfo old(aside);
  // A link to a folder also counts as a folder here. Listing it would delete the contents of its
  // target, so a link goes to the other branch, where only the link itself is removed.
  if (old.isDir() && !old.isSymLink()) {
    const QFileInfoList entries = QDir(aside).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                            QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
      const bool removed = entry.isDir() && !entry.isSymLink()
                               ? QDir(entry.filePath()).removeRecursively()
                               : QFile::remove(entry.filePath());
      if (!removed)
        logError(QStringLiteral("could not remove the old %1; it is kept in %2")
                     .arg(entry.fileName(), staging));
    }
    // rmdir removes only an empty folder. If an item above stayed, this fails quietly, the work
    // folder is not empty either, and the last rmdir logs where the rest is kept.
    QDir().rmdir(aside);
  } else if (old.exists() || old.isSymLink()) {
    QFile::remove(aside);
  }
  if (!QDir().rmdir(staging))
    logError(
        QStringLiteral("the old programs that could not be removed are kept in %1").arg(staging));
}

}  // namespace

QString AlertText(Outcome outcome) {
  switch (outcome) {
    case Outcome::NoBackup: return QStringLiteral("No backup found.");
    case Outcome::Failed: return QStringLiteral("Unable to restore from backup.");
    default: return {};
  }
}

QString BackupsFolder() { return supportFolder() + QStringLiteral("/Backups"); }

QString BackupTimeText(const QDateTime& time) {
  return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

Outcome CheckAll(QDateTime* time) {
  if (!QFileInfo(supportFolder()).isDir()) return Outcome::NoDataFolder;
  const QFileInfo backups(BackupsFolder());
  if (!backups.isDir()) return Outcome::NoBackup;
  // Set only when the answer is Ready; on the other outcomes the caller's value is untouched.
  if (time) *time = backups.lastModified();
  return Outcome::Ready;
}

Outcome RestoreAll() {
  // Asked after the confirmation: a data folder or backup gone since is a failed restore.
  if (CheckAll() != Outcome::Ready) {
    logError(QStringLiteral("the backup is gone; the programs are kept"));
    return Outcome::Failed;
  }
  const QString source = backupSchedule();
  if (!QFileInfo(source).isDir()) {
    logError(QStringLiteral("%1 is no folder; the programs are kept").arg(source));
    return Outcome::Failed;
  }
  const QString dataFolder = musicDataFolder();
  if (!Folders::ensure(dataFolder)) {
    logError(QStringLiteral("could not create %1; the programs are kept").arg(dataFolder));
    return Outcome::Failed;
  }

  // Copy first, so a failed copy leaves the store whole; the work folder goes with it.
  QTemporaryDir staging(dataFolder + QStringLiteral("/.restore-XXXXXX"));
  // The work folder lies inside the data folder so that the swap below can be plain renames beside
  // the live store rather than a second copy.
  if (!staging.isValid()) {
    logError(QStringLiteral("no work folder in %1; the programs are kept").arg(dataFolder));
    return Outcome::Failed;
  }
  const QString incoming = staging.path() + u'/' + kSchedule;
  int leftOut = 0;
  // A copy that succeeds but left something out also counts as failed: swapping it in would drop
  // those programs from the store.
  if (!store::copyFolder(source, incoming, store::FolderCopy::RegularFilesOnly, kLog, &leftOut) ||
      leftOut > 0) {
    logError(QStringLiteral("the backup could not be copied; the programs are kept"));
    return Outcome::Failed;
  }

  // Swap by renaming: the old store goes aside into the work folder, the copy takes its place.
  const QString live = dataFolder + u'/' + kSchedule;
  const QString aside = staging.path() + QStringLiteral("/previous");
  // exists follows links and is false for a broken one, yet such a link still occupies the name,
  // so it is tested for separately. With no store at all, the move aside is skipped.
  const bool hadStore = QFileInfo::exists(live) || QFileInfo(live).isSymLink();
  if (hadStore && !QDir().rename(live, aside)) {
    logError(QStringLiteral("could not move %1 aside; the programs are kept").arg(live));
    return Outcome::Failed;
  }
  // QDir::rename does not replace an existing target, so the old store has to be out of the way
  // before this step.
  if (!QDir().rename(incoming, live)) {
    if (hadStore) QDir().rename(aside, live);
    logError(
        QStringLiteral("could not put the backup in place of %1; the programs are kept").arg(live));
    return Outcome::Failed;
  }
  // The old store now lies in the work folder. Automatic removal is turned off so that
  // removeOldStore can delete item by item and log what stays.
  staging.setAutoRemove(false);
  removeOldStore(aside, staging.path());
  return Outcome::Restored;
}

Outcome CheckSelected(int row, const QString& name, QDateTime* time) {
  if (!QFileInfo(supportFolder()).isDir()) return Outcome::NoDataFolder;
  if (!QFileInfo(BackupsFolder()).isDir() || !QFileInfo(backupSchedule()).isDir())
    return Outcome::NoBackup;
  // Rows count from 0 and file numbers from 1: row 4 named "Rock/Pop Hour" looks for "005 -
  // Rock:Pop Hour". A program renamed or moved to another row since the backup therefore finds no
  // file under its present name and number.
  const QString file = backupSchedule() + u'/' + Module1::ProgramFileName(row + 1, name);
  if (!isRegularFile(file)) return Outcome::NoBackup;
  if (time) *time = QFileInfo(file).lastModified();
  return Outcome::Ready;
}

Outcome RestoreSelected(int row, const QString& name, QString* restoredFile) {
  if (!QFileInfo(supportFolder()).isDir()) {
    logError(QStringLiteral("the data folder is gone; the program is kept"));
    return Outcome::Failed;
  }
  const QString store = Module1::ScheduleFolder();
  if (!Folders::ensure(store)) {
    logError(QStringLiteral("could not create %1").arg(store));
    return Outcome::Failed;
  }
  const QString fileName = Module1::ProgramFileName(row + 1, name);
  const QString from = backupSchedule() + u'/' + fileName;
  // The backup file may have gone while the confirmation was shown.
  QFile source(from);
  QString why;
  if (!isRegularFile(from) || !store::openRegularFile(source, &why)) {
    logError(QStringLiteral("could not read %1 %2").arg(from, why));
    return Outcome::Failed;
  }
  const QByteArray bytes = source.readAll();
  // readAll returns the bytes it got even when reading breaks off, so only the error state tells a
  // short read from a complete one. Without this test a cut file could replace the good one.
  if (source.error() != QFileDevice::NoError) {
    logError(QStringLiteral("could not read %1 (%2)").arg(from, source.errorString()));
    return Outcome::Failed;
  }
  // The file keeps its backup name, so only a store file with the same number and name is
  // replaced.
  const QString to = store + u'/' + fileName;
  if (!store::writeFileSafely(to, bytes, &why)) {
    logError(QStringLiteral("could not write %1: %2").arg(to, why));
    return Outcome::Failed;
  }
  if (restoredFile) *restoredFile = to;
  return Outcome::Restored;
}

}  // namespace ProgramRestore
