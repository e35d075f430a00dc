#include "engine/timing/TrackProperties.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QUtf8StringView>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "store/Utilities.h"

namespace {

constexpr char kMagic[] = "KVTP=";

bool isMagic(const QByteArray& bytes) {
  return bytes.size() == 5 && bytes.compare(QByteArrayView(kMagic), Qt::CaseInsensitive) == 0;
}

// The bytes at an offset, or an empty array for an offset before the file's start.
std::optional<QByteArray> readAt(QFile& file, qint64 offset, qint64 size) {
  if (offset < 0) return QByteArray();
  if (!file.seek(offset)) return std::nullopt;
  QByteArray bytes = file.read(size);
  if (bytes.size() != size && file.error() != QFileDevice::NoError) return std::nullopt;
  return bytes;
}

}  // namespace

QByteArray TrackProperties::block() const {
  QByteArray bytes = kMagic;
  for (const QByteArray* value :
       {&ramp, &start, &stop, &fade, &chain, &fadein, &endnote, &badge, &process}) {
    bytes += *value;
    bytes += '|';
  }
  bytes += QByteArray(kTextSize, '\0');
  return bytes.left(kBlockSize);
}

QByteArray TrackProperties::field(const QByteArray& text, int n) {
  qsizetype from = 0;
  for (int i = 1; i < n; ++i) {
    const qsizetype bar = text.indexOf('|', from);
    if (bar < 0) return {};
    from = bar + 1;
  }
  const qsizetype bar = text.indexOf('|', from);
  return text.mid(from, bar < 0 ? -1 : bar - from);
}

TrackProperties TrackProperties::fromText(const QByteArray& text) {
  TrackProperties p;
  QByteArray* fields[] = {&p.ramp,   &p.start,   &p.stop,  &p.fade,   &p.chain,
                          &p.fadein, &p.endnote, &p.badge, &p.process};
  for (int n = 1; n <= 9; ++n) *fields[n - 1] = field(text, n);
  return p;
}

namespace SaveRestoreResources {

TrailerText FindTrailer(const QString& path) {
  if (path.isEmpty()) return {};
  return FindTrailerAt(QFile::encodeName(path));
}

namespace {

// The block found in `tail`, the bytes [from, from + got) of a file of `length` bytes.
TrailerText trailerInTail(const char* tail, qint64 from, qint64 got, qint64 length) {
  TrailerText result;
  for (const qint64 offset : {length - 256, length - 384}) {
    if (offset < from) continue;
    const qint64 at = offset - from;
    if (at + 5 > got || !isMagic(QByteArray(tail + at, 5))) continue;
    if (at + 5 + TrackProperties::kTextSize > got) break;
    result.status = TrailerStatus::Found;
    result.text = QByteArray(tail + at + 5, TrackProperties::kTextSize);
    return result;
  }
  return result;
}

// One read from a little before the recorded end to a little after it. A read that stops
// short ended at the file's end, so it tells the length, and holds the last 384 bytes when
// they lie in it. Anything else (the end elsewhere, an error, no byte at all, which is
// also what some devices give) leaves it to the read that asks the file's size.
std::optional<TrailerText> trailerNearSize(int fd, qint64 sizeHint) {
  constexpr qint64 kTail = 384, kSlack = 4096;
  char buffer[kTail + 2 * kSlack];
  const qint64 from = std::max<qint64>(0, sizeHint - kTail - kSlack);
  const qint64 wanted = sizeHint + kSlack - from;
  ssize_t n;
  do {
    n = ::pread(fd, buffer, size_t(wanted), off_t(from));
  } while (n < 0 && errno == EINTR);
  if (n <= 0 || n >= wanted) return std::nullopt;
  const qint64 length = from + n;
  if (from > 0 && length - kTail < from) return std::nullopt;
  return trailerInTail(buffer, from, n, length);
}

}  // namespace

TrailerText FindTrailerAt(const QByteArray& nativePath, qint64 sizeHint) {
  TrailerText result;
  if (nativePath.isEmpty()) return result;
  auto failedBecause = [&](const QString& why) {
    result.status = TrailerStatus::Failed;
    result.error = why + " " + QFile::decodeName(nativePath);
    return result;
  };
  auto failed = [&](int error) {
    return failedBecause(QString::fromLocal8Bit(std::strerror(error)));
  };
  // Non-blocking, so that a FIFO in place of an audio file cannot hold the caller.
  const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? result : failed(errno);
  if (sizeHint >= 0) {
    if (std::optional<TrailerText> near = trailerNearSize(fd, sizeHint)) {
      ::close(fd);
      return *near;
    }
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return failed(error);
  }
  // A FIFO or device opened fine: errno holds nothing of its own.
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return S_ISDIR(info.st_mode) ? failed(EISDIR)
                                 : failedBecause(QStringLiteral("not a regular file"));
  }
  const qint64 length = info.st_size;
  constexpr qint64 kTail = 384;
  const qint64 from = std::max<qint64>(0, length - kTail);
  char tail[kTail];
  qint64 got = 0;
  while (got < length - from) {
    const ssize_t n = ::pread(fd, tail + got, size_t(length - from - got), off_t(from + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return failed(error);
    }
    if (n == 0) break;  // the file was cut short meanwhile
    got += n;
  }
  ::close(fd);
  return trailerInTail(tail, from, got, length);
}

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The native path of a plain "file:" URL without parsing it as a QUrl: "file://" or
// "file://localhost" then an absolute path of printable ASCII with %XX escapes that
// decode to UTF-8. Anything else (a query, a fragment, a stray "%") gives none, and
// the caller asks QUrl.
std::optional<QByteArray> plainFileUrlPath(const QString& url) {
  const QStringView text(url);
  if (!text.startsWith(u"file://", Qt::CaseInsensitive)) return std::nullopt;
  qsizetype at = 7;
  if (text.mid(at).startsWith(u"localhost/", Qt::CaseInsensitive)) at += 9;
  if (at >= text.size() || text[at] != u'/') return std::nullopt;
  QByteArray path;
  path.reserve(text.size() - at);
  for (qsizetype i = at; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c <= 32 || c >= 127 || c == u'?' || c == u'#' || c == u'\\') return std::nullopt;
    if (c != u'%') {
      path += char(c);
      continue;
    }
    const int high = i + 2 < text.size() ? hexValue(char(text[i + 1].unicode())) : -1;
    const int low = i + 2 < text.size() ? hexValue(char(text[i + 2].unicode())) : -1;
    if (high < 0 || low < 0) return std::nullopt;
    path += char(high * 16 + low);
    i += 2;
  }
  // A NUL or bytes that are not UTF-8 are left to QUrl, which decides what they mean.
  if (path.contains('\0') || !QUtf8StringView(path).isValidUtf8()) return std::nullopt;
  return path;
}

}  // namespace

TrailerText FindTrailerOfURL(const QString& url, QString* path, qint64 sizeHint) {
  if (const auto plain = plainFileUrlPath(url)) {
    if (path) *path = QString::fromUtf8(*plain);
    return FindTrailerAt(*plain, sizeHint);
  }
  const auto local = Logging::PathFromURL(url);
  if (!local) {
    if (path) path->clear();
    TrailerText failed;
    failed.status = TrailerStatus::Failed;
    failed.error = "not a file URL";
    return failed;
  }
  if (path) *path = *local;
  return FindTrailer(*local);
}

TrailerStatus ReadProperties(const QString& path, TrackProperties& values, QString* error) {
  const TrailerText found = FindTrailer(path);
  if (found.status == TrailerStatus::Found) values = TrackProperties::fromText(found.text);
  if (error) *error = found.error;
  return found.status;
}

bool WriteProperties(const QString& path, const TrackProperties& values, QString* error) {
  if (path.isEmpty()) return false;
  const QByteArray block = values.block();
  QFile file(path);
  // The reason of the first step that failed (a cut after a failed append may clear it).
  QString why;
  auto failing = [&file, &why] {
    if (why.isEmpty())
      why = file.error() != QFileDevice::NoError ? file.errorString()
                                                 : QStringLiteral("the file changed meanwhile");
    return false;
  };
  auto failed = [&failing, &why, error] {
    failing();
    if (error) *error = why;
    return false;
  };
  // Unbuffered, so that a failed write leaves nothing behind to be written at close.
  if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered))
    return failed();
  const qint64 length = file.size();

  // A write cut short by a full disk says nothing; the write of the rest gives the reason.
  auto writeAt = [&file, &failing](qint64 offset, const QByteArray& bytes) {
    if (!file.seek(offset)) return failing();
    for (qint64 done = 0; done < bytes.size();) {
      const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
      if (n <= 0) return failing();
      done += n;
    }
    return true;
  };
  // Bytes added past the end: a write that fails (a full disk) is cut off again, so the
  // file keeps its old end.
  auto append = [&file, &writeAt, length](const QByteArray& bytes) {
    if (writeAt(length, bytes)) return true;
    file.resize(length);
    return false;
  };
  const auto atBlock = readAt(file, length - 256, 5);
  if (!atBlock) return failed();
  bool written;
  if (isMagic(*atBlock)) {
    written = writeAt(length - 256, block);
  } else {
    const auto tag = readAt(file, length - 128, 3);
    if (!tag) return failed();
    if (tag->compare(QByteArrayView("TAG"), Qt::CaseInsensitive) != 0) {
      written = append(block);
    } else {
      const auto beforeTag = readAt(file, length - 384, 5);
      if (!beforeTag) return failed();
      if (isMagic(*beforeTag)) {
        written = writeAt(length - 384, block);
      } else {
        const auto id3 = readAt(file, length - 128, 128);
        if (!id3 || id3->size() != 128) return failed();
        // The tag's copy goes to the new end first, so the old tag is overwritten only
        // once the file has grown by the block; that last write needs no new space.
        const QByteArray moved = block + *id3;
        written = append(moved.mid(128)) && writeAt(length - 128, moved.left(128));
      }
    }
  }
  if (!written || !file.flush()) return failed();
  return true;
}

}  // namespace SaveRestoreResources
