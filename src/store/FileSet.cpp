#include "store/FileSet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <cstring>

#include "platform/Processes.h"
#include "store/LogHook.h"
#include "store/SafeFile.h"

namespace store {
namespace {

const QString kJournal = QStringLiteral(".qs-save-journal");
const QByteArray kJournalHeader = "quillstone-save 1 ";
// No save leaves its work files an hour untouched while its process lives.
constexpr qint64 kIdleSeconds = 3600;

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QByteArray native(const QString& path) { return QFile::encodeName(path); }

QByteArray folderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  return slash < 0 ? QByteArray(".") : path.left(slash > 0 ? slash : 1);
}

// One step of a committed save: a work file renamed over its target, or a stale record
// removed.
struct JournalStep {
  bool rename = false;
  QByteArray from;  // the work file (rename) or the file removed
  QByteArray to;
};

struct Journal {
  qint64 owner = 0;
  std::vector<JournalStep> steps;
};

QByteArray journalText(const std::vector<JournalStep>& steps) {
  QByteArray text = kJournalHeader + QByteArray::number(::getpid()) + '\n';
  for (const JournalStep& step : steps) {
    // Percent-encoded, so that any byte of a name (a TAB, a line end) survives.
    if (step.rename)
      text += "R " + step.from.toPercentEncoding() + ' ' + step.to.toPercentEncoding() + '\n';
    else
      text += "D " + step.from.toPercentEncoding() + '\n';
  }
  return text + "end\n";
}

// The journal's steps; none when it is not a whole journal of this kind.
std::optional<Journal> parseJournal(QByteArrayView bytes) {
  const QList<QByteArray> lines = bytes.toByteArray().split('\n');
  if (lines.size() < 3 || !lines[0].startsWith(kJournalHeader) ||
      lines[lines.size() - 2] != "end" || !lines.last().isEmpty())
    return std::nullopt;
  Journal journal;
  bool isNumber = false;
  journal.owner = lines[0].mid(kJournalHeader.size()).toLongLong(&isNumber);
  if (!isNumber) return std::nullopt;
  for (qsizetype i = 1; i < lines.size() - 2; ++i) {
    const QList<QByteArray> fields = lines[i].split(' ');
    if (fields.size() == 3 && fields[0] == "R")
      journal.steps.push_back({true, QByteArray::fromPercentEncoding(fields[1]),
                               QByteArray::fromPercentEncoding(fields[2])});
    else if (fields.size() == 2 && fields[0] == "D")
      journal.steps.push_back({false, QByteArray::fromPercentEncoding(fields[1]), {}});
    else
      return std::nullopt;
  }
  return journal;
}

// Carries the steps out. Each may have been done already by a run that was killed, so a
// missing work file or a file already removed is no failure. False, with `error` naming the
// file, at the first step that fails.
bool applySteps(const std::vector<JournalStep>& steps, QString* failedPath, QString* error) {
  QSet<QByteArray> folders;
  for (const JournalStep& step : steps) {
    folders.insert(folderOf(step.rename ? step.to : step.from));
    if (step.rename) {
      if (::rename(step.from.constData(), step.to.constData()) == 0 || errno == ENOENT) continue;
      *failedPath = QFile::decodeName(step.to);
    } else {
      struct stat info {};
      if (::lstat(step.from.constData(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
      if (::unlink(step.from.constData()) == 0 || errno == ENOENT) continue;
      *failedPath = QFile::decodeName(step.from);
    }
    *error = errnoText(errno);
    return false;
  }
  for (const QByteArray& folder : std::as_const(folders)) syncFolder(QFile::decodeName(folder));
  return true;
}

// Removes the journal once its steps are done, durably, so that a later save's files are
// never touched by an old journal's replay.
void dropJournal(const QString& folder) {
  ::unlink(native(folder + u'/' + kJournal).constData());
  syncFolder(folder);
}

// Whether `path` already is a regular file with exactly `bytes` (and `mode`, when given).
bool holdsAlready(const QString& path, const QByteArray& bytes, std::optional<mode_t> mode) {
  if (mode) return fileHolds(path, bytes, *mode);
  QFile file(path);
  if (QFileInfo(path).isSymLink() || !openRegularFile(file)) return false;
  if (file.size() != bytes.size()) return false;
  return file.read(bytes.size() + 1) == bytes;
}

// A work file written whole and synced, not yet renamed.
struct StagedFile {
  QByteArray work;
  QByteArray target;
};

void discard(const std::vector<StagedFile>& staged) {
  for (const StagedFile& file : staged) ::unlink(file.work.constData());
}

// Writes `bytes` into a new work file beside `target`; empty `error` on success.
std::optional<StagedFile> stage(const QByteArray& target, const QByteArray& bytes,
                                std::optional<mode_t> mode, QString* error) {
  mode_t createMode = 0666;
  ModeFrom from = ModeFrom::Umask;
  struct stat info {};
  if (mode) {
    createMode = *mode;
    from = ModeFrom::Given;
  } else if (::stat(target.constData(), &info) == 0 && S_ISREG(info.st_mode)) {
    createMode = info.st_mode & 07777;
    from = ModeFrom::Given;
  }
  const qsizetype slash = target.lastIndexOf('/');
  StagedFile staged;
  staged.target = target;
  if (!writeWorkFile(folderOf(target), target.mid(slash + 1), bytes, createMode, from, &staged.work,
                     error))
    return std::nullopt;
  return staged;
}

// Where a record's bytes go: through a link to a regular file, so the link stays.
QString writeTarget(const QString& path) {
  const QFileInfo info(path);
  return info.isSymLink() && info.isFile() ? info.canonicalFilePath() : path;
}

// Why `path` cannot take a new file; empty when it can.
QString inTheWay(const QString& path) {
  struct stat info {};
  if (::lstat(native(path).constData(), &info) != 0) return {};
  if (S_ISDIR(info.st_mode)) return QStringLiteral("a folder of that name is in the way");
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
    return QStringLiteral("an item of that name that is not a file is in the way");
  return {};
}

// The process id a work name carries.
qint64 workOwner(const QString& name) {
  const qsizetype start = name.indexOf(u'-') + 1;
  return name.mid(start, name.indexOf(u'-', start) - start).toLongLong();
}

// When this process started, near enough: work files of its own id older than that were
// left by an ended process that had the same id.
const qint64 kStartedAt = QDateTime::currentSecsSinceEpoch();

bool ownerLives(qint64 pid) {
  return pid > 0 && pid != qint64(::getpid()) && platform::Processes::isAlive(pid);
}

bool workFileLives(const QString& name, const struct stat& info, qint64 now) {
  if (info.st_mtime < now - kIdleSeconds) return false;
  const qint64 owner = workOwner(name);
  if (owner == qint64(::getpid())) return info.st_mtime >= kStartedAt;
  return ownerLives(owner);
}

// An older version's "<name>.XXXXXX" beside the file it was replacing. Its six characters
// were random: six letters that make a word ("backup", "BACKUP", "Backup") are taken for a
// name someone gave, never for a work file.
bool isOldWorkFile(const QString& folder, const QString& name) {
  static const QRegularExpression pattern(QStringLiteral("^(.+)\\.([A-Za-z0-9]{6})$"));
  static const QRegularExpression word(QStringLiteral("^([a-z]{6}|[A-Z]{6}|[A-Z][a-z]{5})$"));
  const QRegularExpressionMatch match = pattern.match(name);
  return match.hasMatch() && !word.match(match.captured(2)).hasMatch() &&
         QFileInfo(folder + u'/' + match.captured(1)).isFile();
}

// Whether an older version's work file `name` was replacing one of `records`.
bool isBeside(const QString& name, const QStringList& records) {
  for (const QString& record : records)
    if (name.size() == record.size() + 7 && name.startsWith(record + u'.')) return true;
  return false;
}

void finishJournal(const QString& folder, const QString& what) {
  const QString path = folder + u'/' + kJournal;
  struct stat info {};
  if (::lstat(native(path).constData(), &info) != 0) return;
  RegularFileBytes bytes;
  QString why;
  if (!bytes.load(path, &why)) {
    LogHook::LogError(QStringLiteral("The save journal %1 could not be read: %2").arg(path, why));
    return;
  }
  const std::optional<Journal> journal = parseJournal(bytes.bytes());
  if (!journal) {
    // Only ever renamed into place whole: this is no journal of ours.
    LogHook::LogError(QStringLiteral("%1 is not a save journal; it is left as it is").arg(path));
    return;
  }
  if (ownerLives(journal->owner)) return;
  QString failed;
  if (!applySteps(journal->steps, &failed, &why)) {
    LogHook::LogError(QStringLiteral("The interrupted save of the %1 in %2 could not be "
                                     "finished: %3: %4")
                          .arg(what, folder, failed, why));
    return;
  }
  dropJournal(folder);
  LogHook::LogIt(QStringLiteral("Finished the interrupted save of the %1 in %2").arg(what, folder));
}

}  // namespace

QString SaveJournalName() { return kJournal; }

namespace {

// A name free of the entries already in `folder`: "name", "name 2", "name 3", …
QString freeName(const QDir& folder, const QString& name) {
  QString candidate = name;
  for (int n = 2; QFileInfo::exists(folder.filePath(candidate)) ||
                  QFileInfo(folder.filePath(candidate)).isSymLink();
       ++n)
    candidate = name + u' ' + QString::number(n);
  return candidate;
}

}  // namespace

QStringList MoveRefusedAside(const QString& folder, const QStringList& names, const QString& aside,
                             const QString& what) {
  if (names.isEmpty()) return {};
  const QString asideFolder = folder + u'/' + aside;
  if (!QDir().mkpath(asideFolder)) {
    LogHook::LogError(QStringLiteral("The folder \"%1\" could not be made; the %2s not read "
                                     "stay where they are")
                          .arg(asideFolder, what.toLower()));
    return names;
  }
  const QDir asideDir(asideFolder);
  QStringList kept;
  for (const QString& name : names) {
    const QString from = folder + u'/' + name;
    if (!QFileInfo::exists(from) && !QFileInfo(from).isSymLink()) continue;
    const QString to = asideDir.filePath(freeName(asideDir, name));
    if (QFile::rename(from, to)) {
      LogHook::LogIt(QStringLiteral("%1 \"%2\", which could not be read, is moved to \"%3\"")
                         .arg(what, from, to));
    } else {
      LogHook::LogError(
          QStringLiteral("%1 \"%2\" could not be moved to \"%3\"").arg(what, from, to));
      kept << name;
    }
  }
  return kept;
}

bool IsSaveWorkFile(const QString& folder, const QString& name) {
  return name == kJournal || isWorkFileName(native(name)) || isOldWorkFile(folder, name);
}

FileSetResult SaveFileSet(const QString& folder, const std::vector<FileSetWrite>& writes,
                          const QStringList& removes) {
  finishJournal(folder, QStringLiteral("files"));
  FileSetResult result;
  auto failed = [&](const QString& name, const QString& why) {
    result.ok = false;
    result.failedName = name;
    result.error = why;
    return result;
  };

  // Whatever is in the way is found before anything is written.
  QSet<QString> written;
  for (const FileSetWrite& write : writes) {
    written.insert(write.name);
    const QString why = inTheWay(folder + u'/' + write.name);
    if (!why.isEmpty()) return failed(write.name, why);
  }

  std::vector<StagedFile> staged;
  for (const FileSetWrite& write : writes) {
    const QString target = writeTarget(folder + u'/' + write.name);
    if (holdsAlready(target, write.bytes, write.mode)) continue;
    QString why;
    std::optional<StagedFile> file = stage(native(target), write.bytes, write.mode, &why);
    if (!file) {
      discard(staged);
      return failed(write.name, why);
    }
    staged.push_back(*file);
  }

  std::vector<JournalStep> steps;
  for (const StagedFile& file : staged) steps.push_back({true, file.work, file.target});
  for (const QString& name : removes) {
    if (written.contains(name)) continue;
    const QByteArray path = native(folder + u'/' + name);
    struct stat info {};
    if (::lstat(path.constData(), &info) == 0 && !S_ISDIR(info.st_mode))
      steps.push_back({false, path, {}});
  }
  if (steps.empty()) return result;

  QString failedPath, why;
  // One rename alone is already all or nothing.
  if (steps.size() == 1 && steps.front().rename) {
    if (!applySteps(steps, &failedPath, &why)) {
      discard(staged);
      return failed(QFileInfo(failedPath).fileName(), why);
    }
    return result;
  }
  if (!writeFileSafely(folder + u'/' + kJournal, journalText(steps), 0600, &why)) {
    discard(staged);
    return failed(kJournal, why);
  }
  // From here the new set is the store: a step that fails now is done at the next start.
  if (!applySteps(steps, &failedPath, &why)) return failed(QFileInfo(failedPath).fileName(), why);
  dropJournal(folder);
  return result;
}

void FinishInterruptedSave(const QString& folder, const QString& what) {
  FinishInterruptedSave(folder, what, std::nullopt);
}

void FinishInterruptedSave(const QString& folder, const QString& what,
                           const std::optional<QStringList>& records) {
  finishJournal(folder, what);
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
  int removed = 0;
  int kept = 0;
  for (const QString& name : names) {
    const bool ours = isWorkFileName(native(name));
    if (!ours && !(isOldWorkFile(folder, name) && (!records || isBeside(name, *records)))) continue;
    const QByteArray path = native(folder + u'/' + name);
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (ours && workFileLives(name, info, now)) continue;
    if (::unlink(path.constData()) == 0)
      ++removed;
    else
      ++kept;
  }
  if (removed > 0)
    LogHook::LogIt(QStringLiteral("Removed %1 work file(s) of saves of the %2 that did not "
                                  "finish from %3")
                       .arg(QString::number(removed), what, folder));
  if (kept > 0)
    LogHook::LogError(QStringLiteral("Unable to remove %1 work file(s) of saves of the %2 from %3")
                          .arg(QString::number(kept), what, folder));
}

}  // namespace store
