#include "store/ProgramSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include "platform/Folders.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/ProgramFile.h"

using platform::Folders;
using platform::SpecialFolder;

namespace {

constexpr QDir::Filters kEveryEntry =
    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
const QString kIncomingPrefix = QStringLiteral(".incoming-");
const QString kPreviousPrefix = QStringLiteral(".previous-");

QString musicDataFolder() { return Folders::data(SpecialFolder::Music, Module1::KVFolder); }

// Removes every item of the Schedule folder that the save did not write, last first.
// A folder is removed only when empty: it is not ours to empty.
void removeStaleItems(const QString& folder, const QSet<QString>& written) {
  const QFileInfoList entries = QDir(folder).entryInfoList(kEveryEntry, QDir::Name);
  for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
    if (written.contains(it->fileName())) continue;
    const bool removed = it->isDir() && !it->isSymLink() ? QDir().rmdir(it->filePath())
                                                         : QFile::remove(it->filePath());
    if (!removed)
      LogHook::LogError(
          QStringLiteral("Could not remove \"%1\" from the Schedule folder").arg(it->filePath()));
  }
}

void readScheduleFolder(const QString& folder) {
  const QDir dir(folder);
  if (!dir.isReadable()) {
    Module1::FormatSetReadFailed = true;
    LogHook::LogError(QStringLiteral("Programs not loaded: cannot read the folder %1").arg(folder));
    return;
  }
  std::vector<Module1::LaterProgram> later;
  const QFileInfoList entries = dir.entryInfoList(kEveryEntry, QDir::Name);
  for (const QFileInfo& entry : entries) {
    // Sub-folders, pipes and sockets are no program files (a pipe would block the read).
    if (entry.isDir() || (entry.exists() && !entry.isFile())) continue;
    if (Module1::ReadSegmentFile(-1, entry.filePath(), &later) == Module1::SegmentRead::Failed)
      Module1::FormatSetReadFailed = true;
  }
  // A second file with a number already read keeps its program, at the end of the set.
  for (const Module1::LaterProgram& extra : later) {
    extra.record->myIndex = static_cast<int>(Module1::FormatSet.size());
    Module1::FormatSet.push_back(extra.record);
    LogHook::LogError(QStringLiteral("Program file \"%1\": its number is taken or too large; "
                                     "the program is loaded as number %2")
                          .arg(extra.filePath)
                          .arg(Module1::FormatSet.size()));
  }
}

// Copies a folder with its content. A link to a folder is copied as a link, so a loop of
// links cannot make the copy endless; a link to a file is copied as the file.
bool copyFolder(const QString& source, const QString& target) {
  if (!QDir().mkpath(target)) {
    LogHook::LogError(QStringLiteral("Backup: could not create %1").arg(target));
    return false;
  }
  const QFileInfoList entries = QDir(source).entryInfoList(kEveryEntry, QDir::Name);
  for (const QFileInfo& entry : entries) {
    const QString to = target + u'/' + entry.fileName();
    bool copied = true;
    if (entry.isSymLink() && entry.isDir())
      copied = QFile::link(entry.symLinkTarget(), to);
    else if (entry.isDir())
      copied = copyFolder(entry.filePath(), to);
    else if (entry.isFile() || entry.isSymLink())
      copied = QFile::copy(entry.filePath(), to);
    if (!copied) {
      LogHook::LogError(QStringLiteral("Backup: could not copy %1").arg(entry.filePath()));
      return false;
    }
  }
  return true;
}

// Moves the named items from one folder to another; on a failure moves back what it
// moved and says false.
bool moveItems(const QStringList& names, const QString& from, const QString& to) {
  QStringList moved;
  for (const QString& name : names) {
    if (QDir(from).rename(name, to + u'/' + name)) {
      moved << name;
      continue;
    }
    LogHook::LogError(QStringLiteral("Backup: could not move %1/%2 to %3").arg(from, name, to));
    for (const QString& back : moved) QDir(to).rename(back, from + u'/' + back);
    return false;
  }
  return true;
}

QStringList presentItems(const QString& folder, const QStringList& names) {
  QStringList present;
  for (const QString& name : names)
    if (QFileInfo::exists(folder + u'/' + name) || QFileInfo(folder + u'/' + name).isSymLink())
      present << name;
  return present;
}

// Work folders that an interrupted backup left behind.
void removeLeftovers(const QString& backups) {
  const QFileInfoList entries = QDir(backups).entryInfoList(kEveryEntry);
  for (const QFileInfo& entry : entries) {
    const QString name = entry.fileName();
    if (entry.isDir() && (name.startsWith(kIncomingPrefix) || name.startsWith(kPreviousPrefix)))
      QDir(entry.filePath()).removeRecursively();
  }
}

}  // namespace

namespace Module1 {

bool FormatSetReadFailed = false;

bool SaveSettings() {
  if (FormatSetReadFailed) {
    LogHook::LogError(
        QStringLiteral("Programs not saved: the Schedule folder could not be read "
                       "when the programs were loaded, so its files are kept"));
    return false;
  }
  const QString dataFolder = musicDataFolder();
  if (!Folders::ensure(dataFolder)) {
    LogHook::LogError(
        QStringLiteral("Programs not saved: could not create the folder %1").arg(dataFolder));
    return false;
  }
  const QString folder = ScheduleFolder();
  const QFileInfo info(folder);
  if (info.exists() && !info.isDir()) {
    LogHook::LogError(QStringLiteral("Programs not saved: %1 is not a folder").arg(folder));
    return false;
  }
  if (!info.exists() && !QDir().mkdir(folder)) {
    LogHook::LogError(QStringLiteral("Programs not saved: could not create %1").arg(folder));
    return false;
  }

  // New files first; stale ones go only when every program has its new file, since an
  // old file may be the only copy of a program whose write failed.
  QSet<QString> written;
  int failures = 0;
  for (size_t i = 0; i < FormatSet.size(); ++i) {
    const std::shared_ptr<FormatSegment>& program = FormatSet[i];
    if (!program) continue;
    const int number = static_cast<int>(i) + 1;
    if (program->SaveSettings(number))
      written.insert(ProgramFileName(number, program->name));
    else
      ++failures;
  }
  if (failures > 0) {
    LogHook::LogError(QStringLiteral("%1 program(s) could not be saved; the old program files "
                                     "in %2 are kept until a save succeeds")
                          .arg(failures)
                          .arg(folder));
    return false;
  }
  removeStaleItems(folder, written);
  return true;
}

void ReadFormatSegmentSettings() {
  FormatSetReadFailed = false;
  const QString dataFolder = musicDataFolder();
  if (!Folders::ensure(dataFolder)) {
    // The folder may only be out of reach for now: do not let a save empty it later.
    FormatSetReadFailed = true;
    LogHook::LogError(
        QStringLiteral("Programs not loaded: could not create the folder %1").arg(dataFolder));
    return;
  }
  const QString folder = ScheduleFolder();
  const QFileInfo info(folder);
  if (info.isDir()) {
    readScheduleFolder(folder);
  } else if (info.exists()) {
    FormatSetReadFailed = true;
    LogHook::LogError(QStringLiteral("Programs not loaded: %1 is not a folder").arg(folder));
  }
  for (size_t slot = 0; slot < FormatSet.size(); ++slot) {
    if (FormatSet[slot]) continue;
    FormatSet[slot] = std::make_shared<FormatSegment>();
    FormatSet[slot]->myIndex = static_cast<int>(slot);
  }
}

void BackupProgramsAndTraffic(bool userInitiated) {
  const QString backups =
      Folders::data(SpecialFolder::ApplicationSupport, KVFolder) + QStringLiteral("/Backups");
  const QString dataFolder = musicDataFolder();
  if (!Folders::ensure(backups) || !Folders::ensure(dataFolder)) {
    LogHook::LogError(
        QStringLiteral("Backup not made: could not create %1 or %2").arg(backups, dataFolder));
    return;
  }

  // Copy into a work folder first, so a failed copy leaves the previous backup whole.
  const QStringList kItems{QStringLiteral("Schedule"), QStringLiteral("Traffic")};
  QTemporaryDir incoming(backups + u'/' + kIncomingPrefix + QStringLiteral("XXXXXX"));
  QTemporaryDir previous(backups + u'/' + kPreviousPrefix + QStringLiteral("XXXXXX"));
  if (!incoming.isValid() || !previous.isValid()) {
    LogHook::LogError(QStringLiteral("Backup not made: no work folder in %1").arg(backups));
    return;
  }
  for (const QString& item : kItems) {
    const QString source = dataFolder + u'/' + item;
    if (!QFileInfo(source).isDir()) continue;
    if (!copyFolder(source, incoming.path() + u'/' + item)) {
      LogHook::LogError(QStringLiteral("Backup not made; the previous backup is kept"));
      return;
    }
  }

  // Swap the generations by renaming; the old one is removed with the work folder.
  const QStringList oldItems = presentItems(backups, kItems);
  if (!moveItems(oldItems, backups, previous.path())) return;
  if (!moveItems(presentItems(incoming.path(), kItems), incoming.path(), backups)) {
    moveItems(oldItems, previous.path(), backups);
    return;
  }
  removeLeftovers(backups);

  LogHook::LogIt(
      QStringLiteral("<time>") +
      (userInitiated ? QStringLiteral("User initiated") : QStringLiteral("Daily maintenance")) +
      QStringLiteral(": Backed-up Schedule and Traffic to ") + backups + u'/');
}

}  // namespace Module1
