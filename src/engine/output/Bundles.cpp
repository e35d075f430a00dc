#include "engine/output/Bundles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "log/Logging.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Utilities.h"
#include "store/WorkLeftovers.h"

namespace engine {
namespace {

constexpr qsizetype kMaxNameBytes = 255;
constexpr int kUniqueNameTries = 100;

// The text cut at the end, whole characters only, to at most `bytes` UTF-8 bytes.
QString cutToBytes(QString text, qsizetype bytes) {
  while (!text.isEmpty() && text.toUtf8().size() > bytes)
    text.chop(text.back().isLowSurrogate() ? 2 : 1);
  return text;
}

QString errnoText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

void logBoth(const QString& message) {
  LogHook::LogBoth(QStringLiteral("<time>") + message, message);
}

// A hidden name beside `target` for a folder of this build: "." + the target's name, cut
// so that the whole stays within one name, ".", this process's mark, "-" and a random part.
QString hiddenBeside(const QString& target) {
  const QFileInfo info(target);
  const QString tail =
      store::WorkOwnerMark() + u'-' + QString::number(QRandomGenerator::global()->generate64(), 36);
  const QString name = cutToBytes(info.fileName(), kMaxNameBytes - 2 - tail.size());
  return info.absolutePath() + QStringLiteral("/.") + name + u'.' + tail;
}

// Removes the hidden folders of bundle builds into `folder` that were killed part-way (the
// names hiddenBeside gives, and those of earlier versions without the owner's mark).
void removeLeftoverBundles(const QString& folder) {
  static const QRegularExpression name(
      QStringLiteral("^\\..*\\.kvppb\\.(?:(?<owner>[0-9]+)-)?[0-9a-z]+$"),
      QRegularExpression::CaseInsensitiveOption);
  store::RemoveWorkLeftovers(folder, name, store::WorkEntry::Folder,
                             QStringLiteral("unfinished bundle folders"));
}

bool renamed(const QString& from, const QString& to, int& error) {
  if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
    return true;
  error = errno;
  return false;
}

// Puts the staged folder in place of the target. An old entry of the target's name is
// first moved aside, so that until the new bundle has its name the old one keeps it.
bool swapIn(const QString& staging, const QString& target) {
  int error = 0;
  struct stat info {};
  const bool old = ::lstat(QFile::encodeName(target).constData(), &info) == 0;
  if (!old) {
    if (renamed(staging, target, error)) return true;
    logBoth(QStringLiteral("Unable to put the bundle ") + target + QStringLiteral(" in place: ") +
            errnoText(error));
    return false;
  }
  const QString aside = hiddenBeside(target);
  if (!renamed(target, aside, error)) {
    logBoth(QStringLiteral("Unable to replace the bundle ") + target + QStringLiteral(": ") +
            errnoText(error));
    return false;
  }
  if (!renamed(staging, target, error)) {
    int ignored = 0;
    renamed(aside, target, ignored);
    logBoth(QStringLiteral("Unable to replace the bundle ") + target + QStringLiteral(": ") +
            errnoText(error));
    return false;
  }
  if (!store::RemoveFlatEntry(aside))
    logBoth(QStringLiteral("Unable to remove all of the old bundle, left as ") + aside);
  return true;
}

// A hidden name in `folder` that nothing holds yet, for a file made there with O_EXCL
// or a folder made with mkdir; `prefix` starts it.
QByteArray hiddenCandidate(const QString& folder, const QString& prefix) {
  return QFile::encodeName(folder + u'/' + prefix +
                           QString::number(QRandomGenerator::global()->generate64(), 36));
}

// Copies the whole of `in` to `out`, in the kernel where the file systems allow it.
bool copyContent(int in, int out, qint64 size, int& error) {
  qint64 left = size;
  bool kernel = true;
  std::vector<char> buffer;
  while (left > 0) {
    if (kernel) {
      const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(left), 0);
      if (n > 0) {
        left -= n;
        continue;
      }
      if (n == 0) break;  // the file got shorter while it was copied
      if (errno == EINTR) continue;
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
          errno != EPERM) {
        error = errno;
        return false;
      }
      kernel = false;
      buffer.resize(1 << 20);
    }
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out, buffer.data() + done, size_t(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        error = errno;
        return false;
      }
      done += put;
    }
    left -= got;
  }
  return true;
}

// Gives the temporary copy its final name, never over an entry already there.
bool renameNoReplace(const QByteArray& from, const QByteArray& to, int& error) {
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) {
    error = errno;
    return false;
  }
  // A file system without the flag: the name is checked first; only this build writes
  // into its own staging folder.
  struct stat info {};
  if (::lstat(to.constData(), &info) == 0) {
    error = EEXIST;
    return false;
  }
  if (std::rename(from.constData(), to.constData()) == 0) return true;
  error = errno;
  return false;
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// BundleURL's work; every failure is a logged return of the location.
QString copyIntoBundle(FormatSegment& seg, const QString& location, bool cutPrefix) {
  if (seg.bundlefolder.isEmpty()) return location;
  const QByteArray folder = QFile::encodeName(seg.bundlefolder);
  struct stat folderInfo {};
  if (::stat(folder.constData(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode)) return location;
  const QString cleaned = Module1::CleanURLPath(location);
  if (cleaned.isEmpty()) return location;
  const std::optional<QString> file = Logging::PathFromURL(cleaned);
  if (!file || file->isEmpty()) return location;

  // Only a regular file is copied; O_NONBLOCK keeps a FIFO of that name from blocking.
  Fd in;
  in.fd = ::open(QFile::encodeName(*file).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in.fd < 0) {
    // A file that is there but cannot be read is a failed copy; a missing one is not.
    if (errno != ENOENT && errno != ENOTDIR)
      logBoth(QStringLiteral("Unable to copy ") + *file + QStringLiteral(" into the bundle ") +
              seg.bundlefolder + QStringLiteral(": ") + errnoText(errno));
    return location;
  }
  struct stat source {};
  if (::fstat(in.fd, &source) != 0 || !S_ISREG(source.st_mode)) return location;
  seg.bundleaudio = *file;

  QByteArray temp;
  Fd out;
  for (int i = 0; i < kUniqueNameTries && out.fd < 0; ++i) {
    temp = hiddenCandidate(seg.bundlefolder, QStringLiteral(".copy-"));
    out.fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out.fd < 0 && errno != EEXIST) break;
  }
  if (out.fd < 0) {
    logBoth(QStringLiteral("Unable to copy ") + *file + QStringLiteral(" into the bundle ") +
            seg.bundlefolder + QStringLiteral(": ") + errnoText(errno));
    return location;
  }

  int error = 0;
  bool copied = copyContent(in.fd, out.fd, source.st_size, error);
  if (::close(out.fd) != 0 && copied) {
    error = errno;
    copied = false;
  }
  out.fd = -1;
  const int number = seg.bundleincrement + 1;
  const QString name =
      BundleCopyName(number, cutPrefix ? WithoutCopyNumber(QFileInfo(*file).fileName())
                                       : QFileInfo(*file).fileName());
  const QByteArray target = folder + '/' + QFile::encodeName(name);
  if (!copied || !renameNoReplace(temp, target, error)) {
    ::unlink(temp.constData());
    logBoth(QStringLiteral("Unable to copy ") + *file + QStringLiteral(" into the bundle ") +
            seg.bundlefolder + QStringLiteral(" as ") + name + QStringLiteral(": ") +
            errnoText(error));
    return location;
  }
  seg.bundleincrement = number;
  return QStringLiteral("kvdjp:") + QFile::decodeName(QFile::encodeName(name));
}

}  // namespace

QString WithoutCopyNumber(const QString& name) {
  qsizetype digits = 0;
  while (digits < name.size() && name[digits] >= u'0' && name[digits] <= u'9') ++digits;
  if (digits == 0 || digits >= name.size() || name[digits] != u'-') return name;
  return name.mid(digits + 1);
}

QString BundleCopyName(int number, const QString& name) {
  const QString prefix = QStringLiteral("%1-").arg(number, 3, 10, QChar(u'0'));
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString extension = dot > 0 ? name.mid(dot) : QString();
  const qsizetype room = kMaxNameBytes - prefix.toUtf8().size() - extension.toUtf8().size();
  // An extension too long to keep leaves the whole name to be cut instead.
  if (room < 0) return cutToBytes(prefix + name, kMaxNameBytes);
  return prefix + cutToBytes(dot > 0 ? name.left(dot) : name, room) + extension;
}

bool PrepareBundle(FormatSegment& seg) {
  seg.bundleincrement = 0;
  seg.bundleFiles = false;
  seg.bundlefolder.clear();
  seg.bundleTarget.clear();
  if (!seg.programFile.endsWith(u".kvppb", Qt::CaseInsensitive)) return true;
  const QString target = QFileInfo(seg.programFile).absoluteFilePath();
  removeLeftoverBundles(QFileInfo(target).absolutePath());
  QString staging;
  int error = 0;
  for (int i = 0; i < kUniqueNameTries && staging.isEmpty(); ++i) {
    const QString candidate = hiddenBeside(target);
    if (::mkdir(QFile::encodeName(candidate).constData(), 0777) == 0) {
      staging = candidate;
    } else {
      error = errno;
      if (error != EEXIST) break;
    }
  }
  if (staging.isEmpty()) {
    logBoth(QStringLiteral("Unable to make the bundle ") + target + QStringLiteral(": ") +
            errnoText(error));
    return false;
  }
  seg.bundlefolder = staging;
  seg.bundleTarget = target;
  seg.programFile = staging + QStringLiteral("/program.kvprg");
  seg.bundleFiles = true;
  return true;
}

QString FinishBundle(FormatSegment& seg, bool written) {
  const QString staging = seg.bundlefolder;
  const QString target = seg.bundleTarget;
  seg.bundleFiles = false;
  seg.bundlefolder.clear();
  seg.bundleTarget.clear();
  if (staging.isEmpty() || target.isEmpty()) return {};
  if (written && swapIn(staging, target)) return target + QStringLiteral("/program.kvprg");
  if (!store::RemoveFlatEntry(staging))
    logBoth(QStringLiteral("Unable to remove the unfinished bundle ") + staging);
  return {};
}

}  // namespace engine

// The location of an item in the bundle being built: the file is copied into the bundle
// folder under a hidden temporary name and renamed to its copy name, so a copy never
// meets an entry already there. Without a bundle, a file or a copy, the location stays.
QString FormatSegment::BundleURL(const QString& path, bool cutPrefix) {
  try {
    return engine::copyIntoBundle(*this, path, cutPrefix);
  } catch (const std::exception& error) {
    Logging::LogQuietFailure(QStringLiteral("Copying ") + path + QStringLiteral(" into the bundle"),
                             error);
    return path;
  }
}
