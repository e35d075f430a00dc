#pragma once

#include <QByteArray>
#include <QString>

// The nine track properties that prepared audio files carry in a 256-byte block at
// their end ("KVTP=", nine values each followed by "|", NUL padding), directly before a
// final ID3v1 tag when there is one. Values are kept as the bytes of the block.
struct TrackProperties {
  static constexpr int kBlockSize = 256;
  static constexpr int kTextSize = 251;  // the block after its 5-byte magic

  QByteArray ramp;     // tenths of a second from the start of the file
  QByteArray start;    // start trim, tenths
  QByteArray stop;     // end trim, tenths
  QByteArray fade;     // fade-out, tenths
  QByteArray chain;    // overlap with the next item, tenths; -10: the program's overlap
  QByteArray fadein;   // fade-in, tenths
  QByteArray endnote;  // kept as read
  QByteArray badge;    // kept as read
  QByteArray process;  // the track-prep settings of the run that last processed the file

  // The 256 bytes written for these values (cut at 256 when the values are too long).
  QByteArray block() const;
  // The values of a block's text (the bytes after the magic).
  static TrackProperties fromText(const QByteArray& text);
  // Field n (from 1) of a block's text: the bytes between the (n-1)-th and the n-th "|";
  // the last field present runs to the end of the text, later ones are empty.
  static QByteArray field(const QByteArray& text, int n);

  bool operator==(const TrackProperties&) const = default;
};

namespace SaveRestoreResources {

enum class TrailerStatus { Found, NotFound, Failed };

// The text of the block after its magic, found at L-256 or else at L-384 of the file.
struct TrailerText {
  TrailerStatus status = TrailerStatus::NotFound;
  QByteArray text;  // 251 bytes when found
  QString error;    // why the file could not be read, when Failed
};
TrailerText FindTrailer(const QString& path);
// The same for a path given as the bytes the file system takes: one read of the file's
// last 384 bytes, which hold both places. A missing file has no trailer; a file that
// cannot be opened, or is no regular file, is Failed. With the file's size as a library
// records it (`sizeHint` >= 0), one read around that end finds the real end when it lies
// near it, without asking the file's size; else the file is read as without it.
TrailerText FindTrailerAt(const QByteArray& nativePath, qint64 sizeHint = -1);
// The trailer of the file that a "file:" URL names (no host, or "localhost"); `path` gets
// the file's native path. A URL that names no local file is Failed ("not a file URL").
TrailerText FindTrailerOfURL(const QString& url, QString* path, qint64 sizeHint = -1);

// Reads the block of the file at the native path into `values`. NotFound leaves
// `values` exactly as they were; Failed (the file cannot be opened or read) too, with the
// reason in `error`.
TrailerStatus ReadProperties(const QString& path, TrackProperties& values,
                             QString* error = nullptr);

// Writes the block of `values` into the file in place: over an old block, else before a
// final ID3v1 tag (which moves to the new end), else appended. False when the path is
// empty or the file cannot be opened, read or written, with the reason in `error`.
bool WriteProperties(const QString& path, const TrackProperties& values, QString* error = nullptr);

}  // namespace SaveRestoreResources
