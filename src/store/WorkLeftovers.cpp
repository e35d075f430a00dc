#include "store/WorkLeftovers.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/DoEvents.h"
#include "platform/Processes.h"
#include "store/LogHook.h"

namespace store {
namespace {

// An hour without a change: no live build leaves its work entries so long untouched.
constexpr qint64 kIdleSeconds = 3600;

// Removes a folder's entries one by one from the last to the first, then the folder.
bool removeFlatFolder(const QString& folder) {
  const QFileInfoList entries = QDir(folder).entryInfoList(
      QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
  for (qsizetype i = entries.size() - 1; i >= 0; --i) {
    const QByteArray native = QFile::encodeName(entries[i].absoluteFilePath());
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode))
      ::rmdir(native.constData());
    else
      ::unlink(native.constData());
    platform::DoEvents();
  }
  return ::rmdir(QFile::encodeName(folder).constData()) == 0;
}

// True when no live process owns the entry: the owner its name gives has ended or is this
// process, or the entry has not changed for an hour.
bool isLeftover(const QRegularExpressionMatch& match, const struct stat& info, qint64 now) {
  if (info.st_mtime < now - kIdleSeconds) return true;
  const QString owner = match.captured(QStringLiteral("owner"));
  if (owner.isEmpty()) return false;
  bool isNumber = false;
  const qint64 pid = owner.toLongLong(&isNumber);
  if (!isNumber) return false;
  return pid == qint64(::getpid()) || !platform::Processes::isAlive(pid);
}

}  // namespace

QString WorkOwnerMark() { return QString::number(::getpid()); }

bool RemoveFlatEntry(const QString& path) {
  struct stat info {};
  const QByteArray native = QFile::encodeName(path);
  if (::lstat(native.constData(), &info) != 0) return errno == ENOENT;
  if (S_ISDIR(info.st_mode)) return removeFlatFolder(path);
  return ::unlink(native.constData()) == 0;
}

int RemoveWorkLeftovers(const QString& folder, const QRegularExpression& pattern, WorkEntry kind,
                        const QString& what) {
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  // The names that match, gathered before anything is removed. A walk of the folder, not
  // a list of every entry's details: a voice folder holds thousands of files, and this
  // runs before each Add.
  std::vector<std::pair<QString, QRegularExpressionMatch>> matching;
  if (DIR* dir = ::opendir(QFile::encodeName(folder).constData())) {
    while (const dirent* entry = ::readdir(dir)) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      const QString name = QFile::decodeName(entry->d_name);
      QRegularExpressionMatch match = pattern.match(name);
      if (match.hasMatch()) matching.emplace_back(name, std::move(match));
    }
    ::closedir(dir);
  }
  int removed = 0;
  int failed = 0;
  for (const auto& [name, match] : matching) {
    const QString path = folder + u'/' + name;
    struct stat info {};
    // The entry itself is judged: a link of a matching name is never one of ours.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) continue;
    const bool ofKind = kind == WorkEntry::Folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
    if (!ofKind || !isLeftover(match, info, now)) continue;
    if (RemoveFlatEntry(path))
      ++removed;
    else
      ++failed;
  }
  if (removed > 0)
    LogHook::LogIt(QStringLiteral("Removed %1 %2 of builds that did not finish from %3")
                       .arg(QString::number(removed), what, folder));
  if (failed > 0)
    LogHook::LogBoth(QStringLiteral("Unable to remove %1 %2 of builds that did not finish from %3")
                         .arg(QString::number(failed), what, folder));
  return removed;
}

}  // namespace store
