#include "store/LockFiles.h"

#include <sys/stat.h>

#include <QFile>
#include <QThread>

#include "store/SafeFile.h"

namespace store {

namespace {

// A lock file's contents are written just after it is made: one that is read in between
// is read again after this long before it counts as no lock file.
constexpr int kHalfWrittenLockMs = 200;

}  // namespace

std::optional<LockOwner> readLockOwner(const QString& path) {
  QFile file(path);
  if (!openRegularFile(file)) return std::nullopt;
  // A lock file is a few short lines; a large file is something else.
  const QList<QByteArray> lines = file.read(4096).split('\n');
  bool isNumber = false;
  LockOwner owner;
  owner.pid = lines.value(0).trimmed().toLongLong(&isNumber);
  if (!isNumber || owner.pid <= 0) return std::nullopt;
  owner.application = QString::fromUtf8(lines.value(1));
  owner.host = QString::fromUtf8(lines.value(2));
  return owner;
}

QString lockFileObstacle(const QString& path) {
  struct stat info {};
  const QByteArray native = QFile::encodeName(path);
  if (::stat(native.constData(), &info) != 0)
    return ::lstat(native.constData(), &info) == 0 ? QStringLiteral("a link to nothing")
                                                   : QString();
  if (S_ISDIR(info.st_mode)) return QStringLiteral("a folder");
  if (!S_ISREG(info.st_mode)) return QStringLiteral("a FIFO, device or socket");
  if (readLockOwner(path)) return {};
  QThread::msleep(kHalfWrittenLockMs);
  if (readLockOwner(path) || !QFile::exists(path)) return {};
  return QStringLiteral("a file that is not a lock file");
}

}  // namespace store
