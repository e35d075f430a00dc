#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "engine/selection/Separation.h"
#include "library/SchedulingDatabase.h"

class FormatSegment;
struct PlaylistCont;
struct sqlite3;
struct sqlite3_stmt;
namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

// The working state of one call of FormatSegment::GetTracks, shared by the candidate
// search, the judging and the placing of a track.
namespace engine::selection {

// One row of the build cache as the judging reads it.
struct CandidateRow {
  QString location, title, artist, composer, comment, album, genre, year, persistentId;
  double length = 0;  // seconds
};

// A query of whole rows of the cache by one key, prepared once and run for key after key.
// Its columns are read by their positions, found once by name, straight into the row's
// texts; a column the table lacks is an error when a row is read.
class RowQuery {
 public:
  RowQuery(SQLite::Database& database, const char* sql);
  ~RowQuery();
  RowQuery(const RowQuery&) = delete;
  RowQuery& operator=(const RowQuery&) = delete;

  std::vector<CandidateRow> rows(const QString& key);

 private:
  CandidateRow read() const;

  sqlite3* handle_;
  sqlite3_stmt* statement_ = nullptr;
  int filepath_ = -1, duration_ = -1, title_ = -1, artist_ = -1, composer_ = -1, comment_ = -1,
      album_ = -1, genre_ = -1, year_ = -1, persistentId_ = -1;
};

struct Selection {
  Selection(FormatSegment& program, int mode, bool single, const QString& letters);
  ~Selection();

  FormatSegment& program;
  const int mode;  // 0 rotation, -1 random, -3 playlist order, -4 twin
  const bool single;
  const QString letters;
  QString marks, studioTimer, streamProfile;

  const PlaylistCont* current = nullptr;
  const PlaylistCont* fallback = nullptr;
  int trackCount = 0, fallbackCount = 0;
  // The first position of an id (case-folded) in the current playlist, or -1. The table
  // is made on first use: only date and window searches need it.
  int firstPositionOf(const QString& key);
  QHash<QString, int> firstPosition;

  int attempts = 0, passes = 0, sequence = -1;
  int placedTracks = 0;  // tracks placed from the current playlist
  QList<int> shuffled;
  int orderPosition = 0;

  bool separation = false, unique = false, hourAvoidance = false, noLoop = false,
       contingent = false;
  bool stop = false, placed = false, refused = false;
  bool endCall = false;  // the dependent rule ended the call

  int windowWidth = 0;  // milliseconds
  qsizetype walk = 0;
  QStringList candidates;
  QSet<QString> tried;  // case-folded ids
  QList<int> positions;

  CandidateRow row;
  // The rows of the twin artist, read once per call.
  QString twinRowsArtist;
  std::vector<CandidateRow> twinRows;
  // The unique, same-hour and separation rules against the program's histories.
  DuplicateTest duplicates;
  // The last location whose file error was logged in this call.
  QString lasterrorURL;
  // The call's reads share one transaction; declared before the statements, so that they
  // are finalised before it ends.
  Module1::HeldTransaction reading;
  std::unique_ptr<RowQuery> byId;
  std::unique_ptr<SQLite::Statement> byDuration;

  void setCurrent(const PlaylistCont* playlist, int count);
  void makeShuffledOrder();
};

// Key of an id in the id sets: ids are compared without regard to letter case.
inline QString idKey(const QString& id) { return id.toCaseFolded(); }

// The candidate rows of a pass (none when there is no candidate).
std::vector<CandidateRow> FindCandidate(Selection& s, int position);
// Judges the candidate and places it when it passes.
void JudgeCandidate(Selection& s, const std::vector<CandidateRow>& rows);
// Places a judged candidate whose file was found at the native path.
void PlaceTrack(Selection& s, const QString& file);
// The stop rule after a track was placed or turned down by the later checks.
void ApplyStopRule(Selection& s);

}  // namespace engine::selection
