#include "log/LogFollower.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "log/Logging.h"
#include "platform/Folders.h"
#include "store/SafeFile.h"

namespace Logging {

namespace {

// Reads bytes [from, to) of the file; false when it cannot be opened or read.
bool readRange(const QString& path, qint64 from, qint64 to, QByteArray& bytes) {
  QFile file(path);
  if (!store::openRegularFile(file)) return false;
  if (from > 0 && !file.seek(from)) return false;
  bytes = file.read(qMax<qint64>(0, to - from));
  return file.error() == QFileDevice::NoError;
}

// Where the shown part of a file of `size` bytes may begin: 0, or kMaxShownBytes before
// its end.
qint64 shownStart(qint64 size) { return size > kMaxShownBytes ? size - kMaxShownBytes : 0; }

// Drops a partial first line of a window that does not begin at a line start.
qsizetype firstLineStart(const QByteArray& bytes, bool atLineStart) {
  if (atLineStart) return 0;
  const qsizetype lf = bytes.indexOf('\n');
  return lf < 0 ? bytes.size() : lf + 1;
}

// Reads one byte ahead of the window too, to know whether the window starts a line.
bool readWindow(const QString& path, qint64 size, qint64& from, QByteArray& bytes, bool& cut) {
  from = shownStart(size);
  cut = from > 0;
  const qint64 readFrom = cut ? from - 1 : 0;
  if (!readRange(path, readFrom, size, bytes)) return false;
  if (!cut) return true;
  const bool atLineStart = !bytes.isEmpty() && bytes.at(0) == '\n';
  bytes.remove(0, 1);
  const qsizetype skip = firstLineStart(bytes, atLineStart);
  bytes.remove(0, skip);
  from += skip;
  return true;
}

// Makes the folder of a missing log for its writer. A plain mkdir answers for the usual
// case, a folder that exists, in one call; only a missing parent takes the full walk.
void ensureFolder(const QByteArray& folder, const QString& path) {
  if (::mkdir(folder.constData(), 0777) == 0 || errno == EEXIST) return;
  platform::Folders::ensure(QFileInfo(path).absolutePath());
}

}  // namespace

bool ReadShownText(const QString& path, QString& text, bool& cut) {
  const QFileInfo info(path);
  if (!info.isFile()) return false;
  qint64 from = 0;
  QByteArray bytes;
  if (!readWindow(path, info.size(), from, bytes, cut)) return false;
  text = QString::fromUtf8(bytes);
  return true;
}

void LogShownCut(const QString& path) {
  LogError(QFileInfo(path).fileName() +
           QStringLiteral(" is larger than 16 MB; only its last 16 MB are shown"));
}

LogFollower::LogFollower(QString path) : path_(std::move(path)) { encodeNames(); }

void LogFollower::encodeNames() {
  encodedPath_ = QFile::encodeName(path_);
  encodedFolder_ = QFile::encodeName(QFileInfo(path_).absolutePath());
}

void LogFollower::setPath(const QString& path) {
  if (path == path_) return;
  path_ = path;
  encodeNames();
  loaded_ = false;
  unread_ = false;
  state_ = {};
  offset_ = shownFrom_ = 0;
}

double LogFollower::modifiedSeconds() const {
  return loaded_ ? static_cast<double>(state_.mtimeNs) / 1e9 : 0.0;
}

LogChange LogFollower::check() {
  struct stat st {};
  if (path_.isEmpty()) return {};
  if (::stat(encodedPath_.constData(), &st) != 0) {
    // A missing log keeps the view; the folders on its path are made for its writer.
    ensureFolder(encodedFolder_, path_);
    return {};
  }
  if (!S_ISREG(st.st_mode)) return {};
  FileState now;
  now.mtimeNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  now.size = static_cast<qint64>(st.st_size);
  now.device = static_cast<quint64>(st.st_dev);
  now.inode = static_cast<quint64>(st.st_ino);

  // A view whose last reload could not read the file is brought up whole at its next change.
  const bool changed = now.size != state_.size || now.mtimeNs > state_.mtimeNs;
  if (!loaded_ || now.device != state_.device || now.inode != state_.inode ||
      now.size < state_.size || (unread_ && changed))
    return reload(now);
  if (now.size > state_.size) return append(now);
  // The same size: rewritten in place when its time is later, else unchanged.
  if (now.mtimeNs > state_.mtimeNs) return reload(now);
  return {};
}

LogChange LogFollower::reload(const FileState& now) {
  state_ = now;
  loaded_ = true;
  qint64 from = 0;
  QByteArray bytes;
  bool cut = false;
  LogChange change;
  unread_ = !readWindow(path_, now.size, from, bytes, cut);
  if (unread_) return change;
  // Only whole lines are shown; the rest comes with the line feed that ends it.
  const qsizetype lastLf = bytes.lastIndexOf('\n');
  bytes.truncate(lastLf + 1);
  noteCut(cut);
  shownFrom_ = from;
  offset_ = from + bytes.size();
  change.kind = LogChange::Reload;
  change.bytesRead = bytes.size();
  change.text = QString::fromUtf8(bytes);
  return change;
}

LogChange LogFollower::append(const FileState& now) {
  // A view that would pass the shown limit starts afresh from the file's tail.
  if (now.size - shownFrom_ > kMaxShownBytes) return reload(now);
  state_ = now;
  LogChange change;
  QByteArray bytes;
  if (!readRange(path_, offset_, now.size, bytes)) return change;
  change.bytesRead = bytes.size();
  const qsizetype lastLf = bytes.lastIndexOf('\n');
  if (lastLf < 0) return change;
  bytes.truncate(lastLf + 1);
  offset_ += bytes.size();
  change.kind = LogChange::Append;
  change.text = QString::fromUtf8(bytes);
  return change;
}

void LogFollower::noteCut(bool cut) {
  if (!cut || loggedCut_) return;
  loggedCut_ = true;
  LogShownCut(path_);
}

}  // namespace Logging
