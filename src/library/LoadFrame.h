#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/PlaylistCont.h"
#include "store/TextValues.h"

class FormatSegment;

namespace Library {

// One track row of the table `library`, as UTF-8 texts and two numbers. The texts are
// views that stay valid until LoadFrame::addRow returns (the frame copies what it keeps
// longer).
struct TrackRow {
  std::string_view id, artist, composer, album, title, comment, genre, year, filepath, persistentid,
      playlists;
  qint64 trackNumber = 0;    // the track's own number; the row holds it plus 10000
  qint64 libraryLength = 0;  // milliseconds; the row's duration is taken from it
  qint64 fileSize = -1;      // the file's size as the library records it; -1: none
};

// Which containers hold each identifier, so that the "playlists" column and the
// dropping of unusable tracks cost one lookup per track. With `foldCase` identifiers
// are compared without regard to letter case.
class ContainerIndex {
 public:
  explicit ContainerIndex(bool foldCase) : foldCase_(foldCase) {}
  void add(const QString& id, int container);
  // "|+|" + the names of the containers that hold `id` (in container order) + "|+|", into
  // `out`, whose buffer is reused from track to track.
  void playlistsValue(const FormatSegment& program, const QString& id, QString& out) const;
  // An unusable track: every occurrence of `id` leaves every container made so far. The
  // containers are filtered once, by removeDropped(), not once per dropped id.
  void dropEverywhere(const FormatSegment& program, const QString& id);
  // Removes the dropped identifiers from the containers from `first` on.
  void removeDropped(FormatSegment& program, size_t first = 0) const;

 private:
  QString key(const QString& id) const { return foldCase_ ? id.toUpper() : id; }
  bool foldCase_;
  QHash<QString, QList<int>> holders_;
  // Each dropped identifier, with the number of containers that existed at its last drop.
  QHash<QString, size_t> dropped_;
};

class RowWriter;

// The frame that both roads of the load share: step marks, taken names, containers,
// rows, the silence row, the transaction, the log lines and the result.
class LoadFrame {
 public:
  enum class Road { LibraryXml, MusicFramework };
  LoadFrame(FormatSegment& program, Road road);
  ~LoadFrame();

  // Recreates the database and starts the playlist list refresh. False when no database
  // could be set up.
  bool prepareDatabase();
  // Logs where the playlist data come from, unless the silence break is all the script
  // wants.
  void logPlaylistSource(const QString& line) const;
  // Replaces "•Rotated Playlist" entries by the rotation's playlist, which moves once a
  // build.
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

  // The rows go into the table as they are built, inside one transaction that
  // beginRows() opens, written on a thread of their own. A row whose length needs the
  // file's track properties waits for them (read on worker threads meanwhile, its texts
  // copied); rows are written in the order they came. Until flushRows() the load leaves
  // the connection to that thread.
  void beginRows();
  void addRow(const TrackRow& row, const QString& location);
  // Writes every row still waiting for its track properties.
  void flushRows();
  // The silence row goes last; then the transaction is committed and indexed.
  void finishRows();

  // Counts the containers; false when there is none (the load then returns true), after
  // logging "No usable playlists found in script" and then `hint` when there is one.
  bool countPlaylists(const QString& hint = {});
  // Logs the playable count of every container and sums the identifier total.
  void logPlayableCounts();
  void logTrackEntries() const;
  // The load's result from the silence flag and the counts, with its log lines and
  // retry marks.
  bool result();
  // A failed attempt: the database is closed and deleted, so none is left behind.
  bool fail();
  // The exception path, called from the load's handler: logs the step mark and the
  // exception's reason, and sets "NoXML" (a full disk: Module1::kDiskFullMark).
  bool exception(const std::exception& error);

  // The time the framework road waited for the library to open, for the phase times.
  void noteLibraryOpen(double milliseconds) { libraryOpen_ = milliseconds; }
  // The same for a playlist's items, added up over the playlists.
  void noteItemsFetch(double milliseconds) { itemsFetch_ += milliseconds; }

  FormatSegment& program;
  QString mark;

 private:
  Road road_;
  QSet<QString> taken_;  // compared byte for byte
  QSet<QString> wantedFolded_;
  std::deque<std::string> kept_;  // a deque never moves its texts, so views stay valid
  std::unique_ptr<RowWriter> writer_;
  std::chrono::steady_clock::time_point started_;
  double libraryOpen_ = 0;
  double itemsFetch_ = 0;
  int trackEntries_ = 0;
  qint64 idTotal_ = 0;
  bool silenceUsed_ = false;
};

// Texts of the load.
inline const QString kRotatedName = QStringLiteral("•Rotated Playlist");
inline const QString kSilenceId = QStringLiteral("9999999");

// A count with the pattern "###,###,###" (digits grouped by the system's separator),
// except that 0 gives "0".
QString formatCount(qint64 count);

// Forgets the scan of the library file that the XML road keeps between loads, and the
// library that the framework road keeps.
void ForgetLibraryScan();

}  // namespace Library
