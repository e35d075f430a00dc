#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <algorithm>
#include <string_view>

#include "library/LibraryLocation.h"

// Byte searches in the library file, which iTunes writes as a property list: a window of
// the file read with pread(), and the text it holds, searched at file positions.
namespace Library {

// A part of the library file in memory, [begin, end) of the file, with byte searches at
// file positions that give -1 when there is no match. It views bytes it does not own.
class ByteText {
 public:
  // The byte after "<key>", the first letter of a key's name.
  static constexpr size_t kKeyAnchor = 5;

  ByteText() = default;
  ByteText(const char* data, qsizetype size, qsizetype begin)
      : data_(data), size_(size), begin_(begin) {}
  qsizetype begin() const { return begin_; }
  qsizetype end() const { return begin_ + size_; }
  const char* data() const { return data_; }
  qsizetype size() const { return size_; }

  // The first match in [from, limit) (limit -1: to the end). The needles are keys and
  // tags; the byte after "<key>" or "</" is the first letter of a name, far rarer than the
  // '<' that opens every tag.
  qsizetype find(std::string_view needle, qsizetype from, qsizetype limit = -1) const {
    const qsizetype to = limit < 0 ? end() : std::min(limit, end());
    from = std::max(from, begin_);
    if (from >= to) return -1;
    const size_t anchor = needle.size() > kKeyAnchor ? kKeyAnchor : 0;
    const qsizetype at = FindByAnchor(data_ + (from - begin_), to - from, needle, anchor);
    return at < 0 ? -1 : from + at;
  }
  // For a closing tag, which follows within a few bytes: a first-byte scan finds it
  // sooner than a full search, which prepares itself on every call.
  qsizetype findNear(std::string_view needle, qsizetype from, qsizetype limit = -1) const {
    const qsizetype to = limit < 0 ? end() : std::min(limit, end());
    from = std::max(from, begin_);
    if (from >= to) return -1;
    const size_t at = std::string_view(data_ + (from - begin_), size_t(to - from)).find(needle);
    return at == std::string_view::npos ? -1 : from + qsizetype(at);
  }
  // The last match that lies wholly in [from, to); searched backwards from `to` for the
  // needle's byte at `anchor`: a byte that is rare in the text makes fewer stops.
  qsizetype findLast(std::string_view needle, qsizetype from, qsizetype to,
                     size_t anchor = 0) const {
    from = std::max(from, begin_);
    to = std::min(to, end());
    if (to <= from) return -1;
    const qsizetype at = FindLastByAnchor(data_ + (from - begin_), to - from, needle, anchor);
    return at < 0 ? -1 : from + at;
  }
  // The bytes of [from, to), which the text holds.
  std::string_view view(qsizetype from, qsizetype to) const {
    return std::string_view(data_ + (from - begin_), size_t(to - from));
  }

 private:
  const char* data_ = nullptr;
  qsizetype size_ = 0;
  qsizetype begin_ = 0;
};

// Reads the library file through one reused buffer of 1 MiB (less for a smaller file),
// which stays in the cache, with pread() at given positions: never a mapping, which a
// file cut short meanwhile would turn into a crash, and never a buffer the size of a
// large file, whose fresh pages cost more than the reading. A failed read throws
// std::runtime_error with the system's reason; a file cut short meanwhile ends where its
// bytes end (limit() tells where).
class FileWindow {
 public:
  static constexpr qsizetype kSize = 1 << 20;

  // Reads from the open file `fd` no further than `limit`; the file stays the caller's.
  void open(int fd, qsizetype limit);
  // Frees the buffer.
  void release();
  // Hands the buffer over (for its owner to free where it likes); the window is empty.
  QByteArray takeBuffer();
  qsizetype limit() const { return limit_; }
  void setLimit(qsizetype limit);

  // Holds the file from `from` on, as far as the buffer and the limit allow, and at least
  // `atLeast` bytes when the file has them (the buffer grows for them).
  ByteText from(qsizetype from, qsizetype atLeast = 0);
  // Holds [from, to) of the file, less where the file ends sooner; reads only what it does
  // not hold yet.
  ByteText range(qsizetype from, qsizetype to);
  // Makes room for `size` bytes at once, so that a range read in steps is not moved as it
  // grows; its pages are not faulted in ahead.
  void reserve(qsizetype size);

 private:
  ByteText fill(qsizetype from, qsizetype wanted);
  void grow(qsizetype size);

  int fd_ = -1;
  qsizetype limit_ = 0;
  QByteArray buffer_;
  qsizetype begin_ = 0, end_ = 0;
};

}  // namespace Library
