#pragma once

#include <QString>
#include <QStringView>

// The gain at which the music application plays a file, from the normalisation data
// ("iTunNORM") that it keeps in the file's tags: a linear factor the level analysis
// scales samples by. Everything happens in the constructor; a file without the data, in
// a format that is not read, or whose tags are damaged keeps the gain 1.
class MP3Info {
 public:
  explicit MP3Info(const QString& path);

  QString file;
  // The last plain comment read (an ID3v1 comment, or a comment frame that is not the
  // music application's).
  QString comment;
  // "MP3", "AAC DRM", "AAC", "AIFF", "WAV", "MP4", "M4V", "CAF", or empty.
  QString audioformat;
  double gain = 1;
  // Why the file could not be read; empty when it was, or needed no reading.
  QString error;

  // The gain from the normalisation numbers: the text's 8-digit hexadecimal numbers 0
  // and 1 give 1 / sqrt(v / 1000), numbers 6 and 7 give 29205 / v; the smallest below
  // 100 wins, else 1. A number of 0, or with a character that is no hexadecimal digit,
  // gives no candidate.
  void translategain(QStringView text);

 private:
  void determineformat();
  void read();
};
