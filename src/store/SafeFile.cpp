#include "store/SafeFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace store {

namespace {

constexpr const char* kWorkPrefix = ".qsw-";

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// fsync reports errors that the writes could not (a delayed allocation on a full disk, a
// failed network write). File systems that cannot sync at all are no error.
bool syncedToDisk(int fd, QString* why) {
  if (fd < 0 || ::fsync(fd) == 0) return true;
  if (errno == EINVAL || errno == EROFS || errno == ENOTSUP) return true;
  *why = errnoText(errno);
  return false;
}

void syncFolderNamed(const QByteArray& folder) {
  const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

// Opens `file` with `flags` only when its path names a regular file (after links). The
// open does not block: O_NONBLOCK keeps a FIFO from waiting for its other end, and is
// taken off again once the file is known to be regular.
bool openRegular(QFile& file, int flags, QIODevice::OpenMode mode, QString* error) {
  auto failed = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  const QByteArray native = QFile::encodeName(file.fileName());
  const QString notRegular = QStringLiteral("not a regular file");
  const int fd = ::open(native.constData(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  // ENXIO: a FIFO that no one reads, or a device without its device, opened to write.
  if (fd < 0) return failed(errno == ENXIO ? notRegular : errnoText(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return failed(notRegular);
  }
  const int fdFlags = ::fcntl(fd, F_GETFL);
  if (fdFlags >= 0) ::fcntl(fd, F_SETFL, fdFlags & ~O_NONBLOCK);
  if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return failed(file.errorString());
  }
  return true;
}

}  // namespace

QByteArray workFileName(const QByteArray& name, int attempt) {
  QByteArray work =
      kWorkPrefix + QByteArray::number(::getpid()) + '-' + QByteArray::number(attempt) + '-';
  // The target's name is kept as far as it fits, cut before a UTF-8 continuation byte.
  qsizetype keep = std::min<qsizetype>(name.size(), 255 - work.size());
  while (keep > 0 && keep < name.size() && (uchar(name[keep]) & 0xC0) == 0x80) --keep;
  return work + name.left(keep);
}

bool isWorkFileName(QByteArrayView name) {
  if (!name.startsWith(kWorkPrefix)) return false;
  // ".qsw-" pid "-" attempt "-"
  qsizetype at = qsizetype(std::strlen(kWorkPrefix));
  for (int field = 0; field < 2; ++field) {
    const qsizetype start = at;
    while (at < name.size() && name[at] >= '0' && name[at] <= '9') ++at;
    if (at == start || at >= name.size() || name[at] != '-') return false;
    ++at;
  }
  return true;
}

int createWorkFile(const QByteArray& folder, const QByteArray& name, mode_t mode, ModeFrom modeFrom,
                   QByteArray* work, QString* error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *work = folder + '/' + workFileName(name, attempt);
    const int fd =
        ::open(work->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0) {
      // open() takes the umask off; a mode that must hold exactly is set again.
      if (modeFrom == ModeFrom::Given && ::fchmod(fd, mode) != 0) {
        const int why = errno;
        ::close(fd);
        ::unlink(work->constData());
        if (error) *error = errnoText(why);
        return -1;
      }
      return fd;
    }
    if (errno != EEXIST) {
      if (error) *error = errnoText(errno);
      return -1;
    }
  }
  if (error) *error = errnoText(EEXIST);
  return -1;
}

bool writeFileSafely(const QString& path, QByteArrayView bytes, QString* error) {
  // A link to a file is written through, so the link stays; a file replaced keeps its
  // mode, as an editor's save does; a new one takes the umask.
  const QFileInfo link(path);
  const QString target = link.isSymLink() && link.exists() ? link.canonicalFilePath() : path;
  struct stat info {};
  if (::stat(QFile::encodeName(target).constData(), &info) == 0 && S_ISREG(info.st_mode))
    return writeFileSafely(target, bytes, info.st_mode & 07777, error, FolderSync::Now,
                           ModeFrom::Given);
  return writeFileSafely(target, bytes, 0666, error, FolderSync::Now, ModeFrom::Umask);
}

bool writeWorkFile(const QByteArray& folder, const QByteArray& name, QByteArrayView bytes,
                   mode_t mode, ModeFrom modeFrom, QByteArray* work, QString* error) {
  const int fd = createWorkFile(folder, name, mode, modeFrom, work, error);
  if (fd < 0) return false;
  auto abandon = [&](const QString& why) {
    ::close(fd);
    ::unlink(work->constData());
    if (error) *error = why;
    return false;
  };
  qsizetype written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, size_t(bytes.size() - written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return abandon(errnoText(n < 0 ? errno : ENOSPC));
    written += n;
  }
  QString why;
  if (!syncedToDisk(fd, &why)) return abandon(why);
  if (::close(fd) != 0) {
    const int closeError = errno;
    ::unlink(work->constData());
    if (error) *error = errnoText(closeError);
    return false;
  }
  return true;
}

bool writeFileSafely(const QString& path, QByteArrayView bytes, mode_t mode, QString* error,
                     FolderSync folderSync, ModeFrom modeFrom) {
  const QByteArray target = QFile::encodeName(path);
  const qsizetype slash = target.lastIndexOf('/');
  const QByteArray folder = slash < 0 ? QByteArray(".") : target.left(slash > 0 ? slash : 1);
  QByteArray work;
  if (!writeWorkFile(folder, target.mid(slash + 1), bytes, mode, modeFrom, &work, error))
    return false;
  if (::rename(work.constData(), target.constData()) != 0) {
    const int renameError = errno;
    ::unlink(work.constData());
    if (error) *error = errnoText(renameError);
    return false;
  }
  if (folderSync == FolderSync::Now) syncFolderNamed(folder);
  return true;
}

void syncFolder(const QString& folder) { syncFolderNamed(QFile::encodeName(folder)); }

bool fileHolds(const QString& path, QByteArrayView bytes, mode_t mode) {
  const QByteArray native = QFile::encodeName(path);
  const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 07777) == mode &&
              info.st_uid == ::geteuid() && info.st_size == off_t(bytes.size());
  if (same) {
    // One byte more than expected shows a file that grew since the fstat.
    QByteArray held(bytes.size() + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < held.size()) {
      const ssize_t n = ::read(fd, held.data() + got, size_t(held.size() - got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += n;
    }
    same = got == bytes.size() && QByteArrayView(held.constData(), got) == bytes;
  }
  ::close(fd);
  return same;
}

bool openRegularFile(QFile& file, QString* error) {
  return openRegular(file, O_RDONLY, QIODevice::ReadOnly, error);
}

// Files from this size on are read into memory of their own in huge pages: a library
// file of a hundred megabytes in small pages costs more in page faults and address
// translation while it is read and searched than the copy itself.
constexpr qint64 kLargeFile = 4 << 20;
constexpr size_t kHugePage = 2 << 20;

RegularFileBytes::~RegularFileBytes() { release(); }

void RegularFileBytes::release() {
  if (large_) ::munmap(large_, largeSize_);
  large_ = nullptr;
  largeSize_ = 0;
  read_.clear();
  bytes_ = {};
}

bool RegularFileBytes::load(const QString& path, QString* error) {
  file_.close();
  release();
  file_.setFileName(path);
  if (!openRegularFile(file_, error)) return false;
  // Read into one buffer of the file's size, not mapped: a file cut short by its writer
  // while mapped would end the process on the next touch of a missing page.
  const qint64 size = file_.size();
  char* buffer = nullptr;
  if (size >= kLargeFile) {
    const size_t rounded = (size_t(size) + kHugePage - 1) / kHugePage * kHugePage;
    void* memory =
        ::mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory != MAP_FAILED) {
      large_ = memory;
      largeSize_ = rounded;
      ::madvise(memory, rounded, MADV_HUGEPAGE);
      buffer = static_cast<char*>(memory);
    }
  }
  if (size > 0 && !buffer) {
    read_.resize(qsizetype(size));
    buffer = read_.data();
  }
  qint64 got = 0;
  if (size > 0) {
    ::posix_fadvise(file_.handle(), 0, 0, POSIX_FADV_SEQUENTIAL);
    while (got < size) {
      const qint64 n = file_.read(buffer + got, size - got);
      if (n <= 0) break;
      got += n;
    }
  }
  if (large_) {
    bytes_ = QByteArrayView(buffer, qsizetype(got));
    // A file that grew meanwhile is read to its end, after the bytes read so far.
    if (file_.error() == QFile::NoError && got == size) {
      const QByteArray rest = file_.readAll();
      if (!rest.isEmpty()) {
        read_ = bytes_.toByteArray() + rest;
        ::munmap(large_, largeSize_);
        large_ = nullptr;
        largeSize_ = 0;
        got = read_.size();
      }
    }
  }
  if (!large_) {
    read_.truncate(qsizetype(got));
    // A file that grew meanwhile, or one that reports no size, is read to its end.
    if (file_.error() == QFile::NoError) read_.append(file_.readAll());
  }
  if (file_.error() != QFile::NoError) {
    if (error) *error = file_.errorString();
    release();
    return false;
  }
  if (!large_) bytes_ = read_;
  return true;
}

bool openRegularFileToAppend(QFile& file, QString* error) {
  return openRegular(file, O_WRONLY | O_APPEND | O_CREAT,
                     QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, error);
}

QString whyFolderRefusesFiles(const QString& folder) {
  const QString probe = folder + QStringLiteral("/.write-probe-") + QString::number(::getpid());
  // About the size of a lock file's contents.
  QString why;
  if (!writeFileSafely(probe, QByteArray(128, '\n'), &why)) return why;
  QFile::remove(probe);
  return {};
}

}  // namespace store
