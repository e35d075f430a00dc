#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

class QIODevice;

namespace engine {

// The leading decimal number of a text: an optional sign, digits and an optional "."
// fraction, read from the first character on; a text that does not begin with a number
// reads as 0.
double leadingNumber(QStringView text);
double leadingNumber(QByteArrayView text);

// Reads the lines of a text file whose lines end in CR, LF or CRLF (Quillstone DJ's
// files come with any of them). Lines are UTF-8 and come without their line end.
class LineReader {
 public:
  explicit LineReader(QIODevice& device);

  // The next line; false at the end of the text or when reading failed.
  bool next(QString& line);
  // True when a read of the device failed.
  bool failed() const { return failed_; }

 private:
  bool fill();

  QIODevice& device_;
  QByteArray buffer_;
  qsizetype offset_ = 0;
  bool skipLineFeed_ = false;  // the last line ended in CR; a LF right after it belongs to it
  bool atEnd_ = false;
  bool failed_ = false;
};

}  // namespace engine
