#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace Logging {

// A log view shows at most the last kMaxShownBytes of a file, from a line start, so no
// load of an oversized log freezes the window. The file itself is left as it is.
inline constexpr qint64 kMaxShownBytes = 16 * 1024 * 1024;

// The text of a log file for a view: the whole file, or its last kMaxShownBytes from the
// first line start in them. Invalid UTF-8 becomes replacement characters. `cut` tells
// whether the start was left out. False when the file cannot be read.
bool ReadShownText(const QString& path, QString& text, bool& cut);
// Logs that a view shows only the last part of the file.
void LogShownCut(const QString& path);

// What a view of a log file has to do after a check.
struct LogChange {
  enum Kind { None, Reload, Append };
  Kind kind = None;
  // Reload: the view's whole new text; Append: the text to add at its end.
  QString text;
  // File bytes read for this change.
  qint64 bytesRead = 0;
};

// Follows one log file for the view that shows it. It remembers the file's modification
// time (full resolution), size, device and inode and how far the view has read it. An
// ordinary check is one stat: a grown file is read from there up to its last line feed
// and only those lines are appended; a shrunk or replaced file, or the first load, is
// read whole (up to its last line feed). A missing file changes nothing. The new state
// is stored before the file is read, so a failed read waits for the next change.
class LogFollower {
 public:
  explicit LogFollower(QString path = {});

  void setPath(const QString& path);
  const QString& path() const { return path_; }

  LogChange check();

  // The modification time of what was last loaded, in seconds with fractions; 0 before.
  double modifiedSeconds() const;
  qint64 readOffset() const { return offset_; }

 private:
  struct FileState {
    qint64 mtimeNs = 0;
    qint64 size = 0;
    quint64 device = 0;
    quint64 inode = 0;
  };
  LogChange reload(const FileState& now);
  LogChange append(const FileState& now);
  void noteCut(bool cut);
  void encodeNames();

  QString path_;
  // The path and its folder as the file system takes them, made once per path: the
  // check runs on every housekeeping tick.
  QByteArray encodedPath_;
  QByteArray encodedFolder_;
  bool loaded_ = false;
  FileState state_;
  // Bytes of the file consumed: up to and after its last line feed seen.
  qint64 offset_ = 0;
  // Where the view's text begins in the file (non-zero after a cut).
  qint64 shownFrom_ = 0;
  bool loggedCut_ = false;
  // The last reload could not read the file.
  bool unread_ = false;
};

}  // namespace Logging
