#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace engine {

// Reads the lines of a text file whose lines end in CR, LF or CRLF (Quillstone DJ's
// files come with any of them). Lines are UTF-8 and come without their line end. A line
// longer than kMaxLineBytes is cut there; the rest of it is skipped (never held in
// memory, and read only when the next line is asked for) and the cut is logged. A reader
// made with LongLines::Skip passes over such a line whole instead and only counts it.
class LineReader {
 public:
  static constexpr qsizetype kMaxLineBytes = 64 * 1024;
  enum class LongLines { Cut, Skip };

  // `name` names the file in the log line of a cut line.
  explicit LineReader(QIODevice& device, QString name = {}, LongLines longLines = LongLines::Cut);

  // The next line; false at the end of the text or when reading failed.
  bool next(QString& line);
  // True when a read of the device failed.
  bool failed() const { return failed_; }
  // How many lines LongLines::Skip passed over so far.
  int skippedLines() const { return skippedLines_; }

 private:
  enum class Read { Line, Skipped, End };
  Read readLine(QString& line);
  bool fill();
  bool skipRestOfLine();
  void take(qsizetype end, QString& line);

  QIODevice& device_;
  const QString name_;
  const LongLines longLines_;
  QByteArray buffer_;
  qsizetype offset_ = 0;
  qsizetype lineNumber_ = 0;
  bool skipLineFeed_ = false;  // the last line ended in CR; a LF right after it belongs to it
  bool skipping_ = false;      // the last line was cut; its rest comes before the next line
  bool atEnd_ = false;
  bool failed_ = false;
  int skippedLines_ = 0;
};

}  // namespace engine
