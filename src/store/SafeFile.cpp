#include "store/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

namespace store {

namespace {

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// fsync reports errors that the writes could not (a delayed allocation on a full disk, a
// failed network write). File systems that cannot sync at all are no error.
bool syncedToDisk(int fd, QString* why) {
  if (fd < 0 || ::fsync(fd) == 0) return true;
  if (errno == EINVAL || errno == EROFS || errno == ENOTSUP) return true;
  *why = errnoText(errno);
  return false;
}

}  // namespace

bool writeFileSafely(const QString& path, QByteArrayView bytes, QString* error) {
  auto failed = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  // Unbuffered, so that a short write (a full disk) shows in write()'s count: a buffered
  // QSaveFile only sees it at commit() and may then rename a cut file over the good one.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return failed(file.errorString());
  qsizetype written = 0;
  while (written < bytes.size()) {
    const qint64 n = file.write(bytes.data() + written, bytes.size() - written);
    if (n <= 0) {
      const QString why = file.errorString();
      file.cancelWriting();
      return failed(why.isEmpty() ? QStringLiteral("short write") : why);
    }
    written += n;
  }
  QString why;
  if (!syncedToDisk(file.handle(), &why)) {
    file.cancelWriting();
    return failed(why);
  }
  if (!file.commit()) return failed(file.errorString());
  return true;
}

bool openRegularFile(QFile& file, QString* error) {
  auto failed = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  const QByteArray native = QFile::encodeName(file.fileName());
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return failed(errnoText(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return failed(QStringLiteral("not a regular file"));
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return failed(file.errorString());
  }
  return true;
}

}  // namespace store
