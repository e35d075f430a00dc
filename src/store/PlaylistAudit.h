#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <optional>
#include <vector>

class FormatSegment;

namespace store {

// What the audit found on one script line: whether the line's command is one whose
// playlists are checked, and whether its playlist (field 6) and fallback playlist
// (field 7) name a missing playlist.
struct PlaylistAuditLine {
  bool audited = false;
  bool playlistOrphan = false;
  bool fallbackOrphan = false;
  bool operator==(const PlaylistAuditLine&) const = default;
};

// Finds the playlists that program scripts name and the music library no longer has.
// The library's names are folded once into a hash set, so each field costs one lookup
// whatever the size of the library. Names are compared with letter case ignored and
// nothing trimmed.
class PlaylistAudit {
 public:
  // The names are read once: every check of this audit uses this snapshot.
  explicit PlaylistAudit(const QStringList& existingPlaylists);

  // Whether a line with this command (field 1) has its playlists checked: its first four
  // characters are "play", "pick", "fill" or "date", or the whole field is "month".
  static bool isAuditedCommand(QStringView command);

  // True when the library has no playlist of this name. An empty name is never missing.
  bool isMissing(QStringView name) const;

  // The missing names of a script, each followed by a TAB: lines in order, on a line the
  // playlist before the fallback, a name once for every field it stands in.
  QString programMark(QStringView script) const;

  // The marks of every program of the set, in order. None when the library list holds
  // no name: before the first reading every mark stays as it was.
  std::optional<std::vector<QString>> programMarks(
      const std::vector<std::shared_ptr<FormatSegment>>& programs) const;

  // One entry per line of the script: a field is an orphan when its line is audited and
  // the field is one of the names in `programMark` (whole names, case ignored).
  static std::vector<PlaylistAuditLine> lineMarks(QStringView script, QStringView programMark);

 private:
  QSet<QString> folded_;
  bool hasNames_ = false;
};

// The plain form of the same audit: every library name joined into one text with a TAB
// before and after each, and a field missing unless TAB, field, TAB is found in it. It
// answers as PlaylistAudit for every name without a TAB (a library name holding a TAB
// would hide the two halves here); kept as the reference the audit is checked against.
class JoinedTextPlaylistSearch {
 public:
  explicit JoinedTextPlaylistSearch(const QStringList& existingPlaylists);

  bool isMissing(const QString& name) const;
  QString programMark(const QString& script) const;
  std::optional<std::vector<QString>> programMarks(
      const std::vector<std::shared_ptr<FormatSegment>>& programs) const;
  static std::vector<PlaylistAuditLine> lineMarks(const QString& script,
                                                  const QString& programMark);

 private:
  QString joined_;
  bool hasNames_ = false;
};

}  // namespace store
