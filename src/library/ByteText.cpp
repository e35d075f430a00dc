#include "library/ByteText.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace Library {

void FileWindow::open(int fd, qsizetype limit) {
  fd_ = fd;
  limit_ = limit;
  buffer_.resize(std::min(kSize, limit));
  PopulatePages(buffer_);
  begin_ = end_ = 0;
}

void FileWindow::release() {
  buffer_ = QByteArray();
  begin_ = end_ = 0;
}

QByteArray FileWindow::takeBuffer() {
  begin_ = end_ = 0;
  return std::exchange(buffer_, QByteArray());
}

void FileWindow::setLimit(qsizetype limit) {
  limit_ = limit;
  end_ = std::min(end_, limit_);
  begin_ = std::min(begin_, end_);
}

ByteText FileWindow::from(qsizetype from, qsizetype atLeast) {
  atLeast = std::min(atLeast, limit_ - from);
  if (atLeast > buffer_.size()) grow(std::max(atLeast, 2 * buffer_.size()));
  return fill(from, std::min(limit_, from + buffer_.size()));
}

ByteText FileWindow::range(qsizetype from, qsizetype to) {
  to = std::min(to, limit_);
  if (to - from > buffer_.size()) grow(to - from);
  return fill(from, std::max(from, to));
}

void FileWindow::reserve(qsizetype size) {
  // Not populated: a read in steps meets its fresh pages a step at a time.
  size = std::min(size, limit_);
  if (size > buffer_.size()) buffer_.resize(size);
}

// Fresh pages are faulted in at once, not one by one as the reads reach them.
void FileWindow::grow(qsizetype size) {
  buffer_.resize(size);
  PopulatePages(buffer_);
}

// Keeps what the buffer holds from `from` on and reads the rest up to `wanted`.
ByteText FileWindow::fill(qsizetype from, qsizetype wanted) {
  if (from < begin_ || from > end_) {
    begin_ = end_ = from;
  } else if (from > begin_) {
    std::memmove(buffer_.data(), buffer_.constData() + (from - begin_), size_t(end_ - from));
    begin_ = from;
  }
  while (end_ < wanted) {
    const ssize_t n =
        ::pread(fd_, buffer_.data() + (end_ - begin_), size_t(wanted - end_), off_t(end_));
    // A signal that interrupts the read is no failure: the read is made again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error(std::strerror(errno));
    // A file cut short meanwhile ends here.
    if (n == 0) {
      limit_ = end_;
      break;
    }
    end_ += n;
  }
  return ByteText(buffer_.constData(), end_ - begin_, begin_);
}

}  // namespace Library
