#include "store/ProgramSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <optional>

#include "platform/Folders.h"
#include "store/FileSet.h"
#include "store/FolderCopy.h"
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

// A number this far past the highest number below it starts the numbers that do not grow
// the set: one stray file name must not make thousands of programs.
constexpr int kMaxNumberGap = 999;

// What the last load found in the Schedule folder.
struct ScheduleFiles {
  // Items the load read, and those a save wrote since: a save may remove them when stale.
  QSet<QString> owned;
  // Program files that could not be read: never written over or removed.
  QSet<QString> unreadable;
  // The default programs that hold the slots of unreadable files: never saved.
  struct Placeholder {
    std::weak_ptr<FormatSegment> record;
    Module1::UnreadProgramFile file;
  };
  std::vector<Placeholder> placeholders;
};

ScheduleFiles& scheduleFiles() {
  static ScheduleFiles files;
  return files;
}

// The unreadable file whose slot the program holds, or none.
std::optional<QString> placeholderFile(const std::shared_ptr<FormatSegment>& program) {
  if (const auto unread = Module1::UnreadFileOf(*program)) return unread->fileName;
  return std::nullopt;
}

struct FolderEntry {
  QString path;
  QString name;
  Module1::ProgramFileRead read;
};

// The highest number that still takes its own slot: numbers in order, each at most
// kMaxNumberGap past the one before (the first past 0).
int highestSlotNumber(const std::vector<FolderEntry>& entries) {
  std::vector<int> numbers;
  for (const FolderEntry& entry : entries)
    if (entry.read.outcome != Module1::SegmentRead::PassedOver)
      numbers.push_back(std::min(entry.read.title->number, Module1::kMaxProgramNumber + 1));
  std::sort(numbers.begin(), numbers.end());
  int highest = 0;
  for (int number : numbers) {
    if (number > Module1::kMaxProgramNumber || number > highest + kMaxNumberGap) break;
    highest = number;
  }
  return highest;
}

void readScheduleFolder(const QString& folder) {
  using Module1::FormatSet;
  using Module1::SegmentRead;
  const QDir dir(folder);
  if (!dir.isReadable()) {
    Module1::FormatSetReadFailed = true;
    LogHook::LogError(QStringLiteral("Programs not loaded: cannot read the folder %1").arg(folder));
    return;
  }
  store::FinishInterruptedSave(folder, QStringLiteral("programs"));
  std::vector<FolderEntry> entries;
  for (const QFileInfo& info : dir.entryInfoList(kEveryEntry, QDir::Name)) {
    if (store::IsSaveWorkFile(folder, info.fileName())) continue;
    FolderEntry entry{info.filePath(), info.fileName(), Module1::ReadProgramFile(info.filePath())};
    switch (entry.read.outcome) {
      case SegmentRead::PassedOver:
        LogHook::LogError(QStringLiteral("\"%1\" in the Schedule folder is no program file (%2); "
                                         "it is left as it is")
                              .arg(entry.path, entry.read.reason));
        break;
      case SegmentRead::Failed:
        scheduleFiles().unreadable.insert(entry.name);
        LogHook::LogError(QStringLiteral("Program file \"%1\" not read: %2; it is kept as it is "
                                         "and its number stays taken")
                              .arg(entry.path, entry.read.reason));
        break;
      case SegmentRead::Read: scheduleFiles().owned.insert(entry.name); break;
    }
    entries.push_back(std::move(entry));
  }

  // Each program takes the slot of its number; a second file with a number already read
  // and a number past the highest slot number keep their programs, at the end of the set.
  const int highest = highestSlotNumber(entries);
  std::vector<std::pair<const FolderEntry*, QString>> later;
  for (const FolderEntry& entry : entries) {
    if (entry.read.outcome != SegmentRead::Read) continue;
    const int number = entry.read.title->number;
    const size_t slot = size_t(number) - 1;
    if (number > highest) {
      later.emplace_back(&entry, QStringLiteral("its number is more than %1 past the highest "
                                                "other program number or above %2")
                                     .arg(kMaxNumberGap)
                                     .arg(Module1::kMaxProgramNumber));
    } else if (slot < FormatSet.size() && FormatSet[slot]) {
      later.emplace_back(&entry, QStringLiteral("its number is taken"));
    } else {
      if (slot >= FormatSet.size()) FormatSet.resize(slot + 1);
      FormatSet[slot] = entry.read.record;
    }
  }
  // An unreadable file keeps its number: its slot holds a default program that is never saved.
  for (const FolderEntry& entry : entries) {
    if (entry.read.outcome != SegmentRead::Failed || entry.read.title->number > highest) continue;
    const size_t slot = size_t(entry.read.title->number) - 1;
    if (slot < FormatSet.size() && FormatSet[slot]) continue;
    if (slot >= FormatSet.size()) FormatSet.resize(slot + 1);
    FormatSet[slot] = std::make_shared<FormatSegment>();
    FormatSet[slot]->name = entry.read.title->name;
    scheduleFiles().placeholders.push_back({FormatSet[slot], {entry.name, entry.read.reason}});
  }
  for (const auto& [entry, reason] : later) {
    FormatSet.push_back(entry->read.record);
    LogHook::LogError(QStringLiteral("Program file \"%1\": %2; the program is loaded as number %3")
                          .arg(entry->path, reason)
                          .arg(FormatSet.size()));
  }
  for (size_t slot = 0; slot < FormatSet.size(); ++slot)
    if (FormatSet[slot]) FormatSet[slot]->myIndex = static_cast<int>(slot);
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

  // The whole set is written in one step; stale files go only when every program has its
  // new file, since an old file may be the only copy of a program whose write failed.
  std::vector<store::FileSetWrite> writes;
  QSet<QString> written;
  int failures = 0;
  int keptUnread = 0;
  for (size_t i = 0; i < FormatSet.size(); ++i) {
    const std::shared_ptr<FormatSegment>& program = FormatSet[i];
    if (!program) continue;
    const int number = static_cast<int>(i) + 1;
    if (const std::optional<QString> unread = placeholderFile(program)) {
      ++keptUnread;
      LogHook::LogError(QStringLiteral("Program %1 \"%2\" not saved: its file \"%3\" could not be "
                                       "read when the programs were loaded and is kept as it is")
                            .arg(number)
                            .arg(program->name, *unread));
      continue;
    }
    const QString fileName = ProgramFileName(number, program->name);
    if (scheduleFiles().unreadable.contains(fileName)) {
      ++failures;
      LogHook::LogError(QStringLiteral("Program %1 not saved: \"%2\" could not be read when the "
                                       "programs were loaded and is not written over")
                            .arg(number)
                            .arg(fileName));
      continue;
    }
    writes.push_back({fileName, program->FileBytes(), std::nullopt});
    written.insert(fileName);
  }
  QStringList stale;
  if (failures == 0)
    for (const QString& name : std::as_const(scheduleFiles().owned))
      if (!written.contains(name)) stale << name;
  const store::FileSetResult saved = store::SaveFileSet(folder, writes, stale);
  if (!saved.ok) {
    LogHook::LogError(QStringLiteral("Programs not saved: \"%1\" could not be written in %2: %3; "
                                     "the program files are kept as they were")
                          .arg(saved.failedName, folder, saved.error));
    scheduleFiles().owned.unite(written);
    return false;
  }
  if (failures > 0) {
    LogHook::LogError(QStringLiteral("%1 program(s) could not be saved; the old program files "
                                     "in %2 are kept until a save succeeds")
                          .arg(failures)
                          .arg(folder));
    scheduleFiles().owned.unite(written);
    return false;
  }
  scheduleFiles().owned = written;
  return keptUnread == 0;
}

std::optional<UnreadProgramFile> UnreadFileOf(const FormatSegment& program) {
  for (const auto& placeholder : scheduleFiles().placeholders)
    if (placeholder.record.lock().get() == &program) return placeholder.file;
  return std::nullopt;
}

void ResetProgramSetState() {
  FormatSetReadFailed = false;
  scheduleFiles() = ScheduleFiles{};
}

bool ReadFormatSegmentSettings() {
  ResetProgramSetState();
  const QString dataFolder = musicDataFolder();
  if (!Folders::ensure(dataFolder)) {
    // The folder may only be out of reach for now: do not let a save empty it later.
    FormatSetReadFailed = true;
    LogHook::LogError(
        QStringLiteral("Programs not loaded: could not create the folder %1").arg(dataFolder));
    return false;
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
  return !FormatSetReadFailed;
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
    if (!store::copyFolder(source, incoming.path() + u'/' + item, store::FolderCopy::Everything,
                           QStringLiteral("Backup"))) {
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

void RenumberMyIndex() {
  for (size_t i = 0; i < FormatSet.size(); ++i)
    if (FormatSet[i]) FormatSet[i]->myIndex = static_cast<int>(i);
}

}  // namespace Module1
