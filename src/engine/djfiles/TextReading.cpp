#include "engine/djfiles/TextReading.h"

#include <QIODevice>

namespace engine {

namespace {

template <typename Text>
double leadingNumberOf(const Text& text) {
  qsizetype i = 0;
  const qsizetype size = text.size();
  auto at = [&text](qsizetype k) { return char(text[k].toLatin1()); };
  bool negative = false;
  if (i < size && (at(i) == '+' || at(i) == '-')) negative = at(i++) == '-';
  double value = 0;
  bool digits = false;
  for (; i < size && at(i) >= '0' && at(i) <= '9'; ++i, digits = true)
    value = value * 10 + (at(i) - '0');
  if (i < size && at(i) == '.') {
    double scale = 0.1;
    for (++i; i < size && at(i) >= '0' && at(i) <= '9'; ++i, scale /= 10, digits = true)
      value += (at(i) - '0') * scale;
  }
  if (!digits) return 0;
  return negative ? -value : value;
}

struct ByteChar {
  char c;
  char toLatin1() const { return c; }
};

struct BytesAsChars {
  QByteArrayView bytes;
  qsizetype size() const { return bytes.size(); }
  ByteChar operator[](qsizetype k) const { return {bytes[k]}; }
};

}  // namespace

double leadingNumber(QStringView text) { return leadingNumberOf(text); }
double leadingNumber(QByteArrayView text) { return leadingNumberOf(BytesAsChars{text}); }

LineReader::LineReader(QIODevice& device) : device_(device) {}

bool LineReader::fill() {
  if (atEnd_) return false;
  buffer_.remove(0, offset_);
  offset_ = 0;
  const QByteArray more = device_.read(64 * 1024);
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

bool LineReader::next(QString& line) {
  if (failed_) return false;
  qsizetype scanFrom = offset_;
  for (;;) {
    if (skipLineFeed_) {
      if (offset_ >= buffer_.size() && !fill()) return false;
      if (buffer_[offset_] == '\n') ++offset_;
      skipLineFeed_ = false;
      scanFrom = offset_;
    }
    for (qsizetype i = scanFrom; i < buffer_.size(); ++i) {
      const char c = buffer_[i];
      if (c != '\r' && c != '\n') continue;
      line = QString::fromUtf8(buffer_.constData() + offset_, i - offset_);
      offset_ = i + 1;
      skipLineFeed_ = c == '\r';
      return true;
    }
    const qsizetype scanned = buffer_.size() - offset_;
    if (!fill()) {
      if (failed_ || offset_ >= buffer_.size()) return false;
      line = QString::fromUtf8(buffer_.constData() + offset_, buffer_.size() - offset_);
      offset_ = buffer_.size();
      return true;
    }
    scanFrom = offset_ + scanned;
  }
}

}  // namespace engine
