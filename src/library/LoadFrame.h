#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "store/PlaylistCont.h"

class FormatSegment;

namespace Library {

// One row of the table `library`, as UTF-8 texts. The texts are views: into the library
// XML that the load holds, or into texts that the frame keeps (LoadFrame::keep); both
// outlive insertRows(). The silence row leaves the columns it does not set at NULL.
struct TrackRow {
  std::string_view id, artist, composer, album, title, tracknumber, tone, duration, comment, genre,
      year, filepath, persistentid, playlists;
  bool silence = false;
};

// Which containers hold each identifier, so that the "playlists" column and the
// dropping of unusable tracks cost one lookup per track. With `foldCase` identifiers
// are compared without regard to letter case.
class ContainerIndex {
 public:
  explicit ContainerIndex(bool foldCase) : foldCase_(foldCase) {}
  void add(const QString& id, int container);
  // "|+|" + the names of the containers that hold `id` (in container order) + "|+|".
  QString playlistsValue(const FormatSegment& program, const QString& id) const;
  // Removes every occurrence of `id` from every container.
  void dropEverywhere(FormatSegment& program, const QString& id);

 private:
  QString key(const QString& id) const { return foldCase_ ? id.toUpper() : id; }
  bool foldCase_;
  QHash<QString, QList<int>> holders_;
};

// The frame that both roads of the load share: step marks, taken names, containers,
// rows, the silence row, the transaction, the log lines and the result.
class LoadFrame {
 public:
  enum class Road { LibraryXml, MusicFramework };
  LoadFrame(FormatSegment& program, Road road);

  // Steps 1 to 4: recreates the database and starts the playlist list refresh. False
  // when no database could be set up.
  bool prepareDatabase();
  // Step 6's line on where the playlist data come from.
  void logPlaylistSource(const QString& line) const;
  // Step 7: resolves "•Rotated Playlist" entries.
  void resolveRotatedPlaylist();

  bool isWanted(const QString& name) const;
  bool isTaken(const QString& name) const { return taken_.contains(name); }
  void logDuplicate(const QString& name) const;
  // Adds a new container named `name` and takes the name.
  PlaylistCont& take(const QString& name);
  // Takes "•Break (silence)": its container, the silence flag and one track entry.
  void takeBreak();

  // Keeps a text for the rows until the load ends and gives a view of it.
  std::string_view keep(std::string text);
  std::string_view keep(const QString& text) { return keep(text.toStdString()); }

  // Row values that both roads compute alike.
  std::string duration(qint64 libraryLength, const QString& url) const;
  static std::string trackNumber(qint64 number);
  void addRow(const TrackRow& row);

  // Step 9: false when no container was made (the load then returns true).
  bool countPlaylists();
  // Step 10: the playable count of every container; sums the identifier total.
  void logPlayableCounts();
  // Step 13: the silence row goes last, then every row is written in one transaction.
  void addSilenceRow();
  void insertRows();
  void logTrackEntries() const;
  // Step 14: the result with its log lines and marks.
  bool result();
  // A failed attempt: the database is closed and deleted, so none is left behind.
  bool fail();
  // The exception path: logs the step mark and sets "NoXML".
  bool exception();

  FormatSegment& program;
  QString mark;

 private:
  Road road_;
  QSet<QString> taken_;  // compared byte for byte
  QSet<QString> wantedFolded_;
  std::deque<TrackRow> rows_;     // grows without moving the rows already built
  std::deque<std::string> kept_;  // a deque never moves its texts, so views stay valid
  int trackEntries_ = 0;
  qint64 idTotal_ = 0;
  bool silenceUsed_ = false;
};

// Texts of the load.
inline const QString kBreakName = QStringLiteral("•Break (silence)");
inline const QString kRotatedName = QStringLiteral("•Rotated Playlist");
inline const QString kSilenceId = QStringLiteral("9999999");

// A count with the pattern "###,###,###" (digits grouped by the system's separator).
QString formatCount(qint64 count);

}  // namespace Library
