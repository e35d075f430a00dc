#include "engine/djfiles/TextReading.h"

#include <QIODevice>
#include <algorithm>

#include "log/Logging.h"

namespace engine {

namespace {

constexpr qsizetype kChunk = 64 * 1024;
constexpr qsizetype kPage = 4096;

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// The cut falls before a UTF-8 sequence that would not be whole.
qsizetype utf8Boundary(const QByteArray& bytes, qsizetype from, qsizetype end) {
  qsizetype cut = end;
  while (cut > from && (uchar(bytes[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

}  // namespace

LineReader::LineReader(QIODevice& device, QString name, LongLines longLines)
    : device_(device), name_(std::move(name)), longLines_(longLines) {}

bool LineReader::fill() {
  if (atEnd_) return false;
  buffer_.remove(0, offset_);
  offset_ = 0;
  // No more than the device holds (from a page on): a whole chunk for each read of a
  // small file would cost a large fresh allocation every time.
  const QByteArray more = device_.read(std::clamp<qint64>(device_.bytesAvailable(), kPage, kChunk));
  if (more.isEmpty()) {
    atEnd_ = true;
    // read() gives an empty array both at the end and on an error; only an open
    // device that is not at its end has failed.
    failed_ = !device_.isOpen() || (!device_.atEnd() && !device_.isSequential());
    return false;
  }
  buffer_.append(more);
  return true;
}

// Drops the bytes up to the end of the line that was cut; false at the end of the text.
bool LineReader::skipRestOfLine() {
  for (;;) {
    for (qsizetype i = offset_; i < buffer_.size(); ++i) {
      if (!isLineEnd(buffer_[i])) continue;
      offset_ = i + 1;
      skipLineFeed_ = buffer_[i] == '\r';
      skipping_ = false;
      return true;
    }
    offset_ = buffer_.size();
    if (!fill()) return false;
  }
}

void LineReader::take(qsizetype end, QString& line) {
  line = QString::fromUtf8(buffer_.constData() + offset_, end - offset_);
  ++lineNumber_;
}

bool LineReader::next(QString& line) {
  for (;;) {
    if (failed_) return false;
    if (skipping_ && !skipRestOfLine()) return false;
    const Read read = readLine(line);
    if (read != Read::Skipped) return read == Read::Line;
  }
}

LineReader::Read LineReader::readLine(QString& line) {
  qsizetype scanFrom = offset_;
  for (;;) {
    if (skipLineFeed_) {
      if (offset_ >= buffer_.size() && !fill()) return Read::End;
      if (buffer_[offset_] == '\n') ++offset_;
      skipLineFeed_ = false;
      scanFrom = offset_;
    }
    for (qsizetype i = scanFrom; i < buffer_.size() && i - offset_ <= kMaxLineBytes; ++i) {
      if (!isLineEnd(buffer_[i])) continue;
      take(i, line);
      offset_ = i + 1;
      skipLineFeed_ = buffer_[i] == '\r';
      return Read::Line;
    }
    if (buffer_.size() - offset_ > kMaxLineBytes) {
      if (longLines_ == LongLines::Skip) {
        ++lineNumber_;
        ++skippedLines_;
        offset_ += kMaxLineBytes;
        skipping_ = true;
        return Read::Skipped;
      }
      const qsizetype cut = utf8Boundary(buffer_, offset_, offset_ + kMaxLineBytes);
      take(cut, line);
      offset_ = offset_ + kMaxLineBytes;
      skipping_ = true;
      Logging::LogIt(QStringLiteral("Line ") + QString::number(lineNumber_) +
                     QStringLiteral(" of ") + (name_.isEmpty() ? QStringLiteral("a file") : name_) +
                     QStringLiteral(" is longer than ") + QString::number(kMaxLineBytes) +
                     QStringLiteral(" bytes; the rest of the line is skipped"));
      return Read::Line;
    }
    const qsizetype scanned = buffer_.size() - offset_;
    if (!fill()) {
      if (failed_ || offset_ >= buffer_.size()) return Read::End;
      take(buffer_.size(), line);
      offset_ = buffer_.size();
      return Read::Line;
    }
    scanFrom = offset_ + scanned;
  }
}

}  // namespace engine
