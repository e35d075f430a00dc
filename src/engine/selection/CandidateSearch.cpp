/*
 * Finds the rows that the next selection pass may judge, out of the library table of the
 * scheduling database. FindCandidate chooses between a date search, end-time windows, a twin
 * artist's tracks and the playlist's own order. The first two match ids against the current
 * playlist and note them in the Selection's tried set, so that a later query does not list them
 * again. Prepared statements, candidate lists and the window width also stay in the Selection
 * between calls. An empty result means that this pass has no row to offer.
 */
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <stdexcept>

#include "engine/selection/RandomSource.h"
#include "engine/selection/SelectionState.h"
#include "library/SchedulingDatabase.h"
#include "log/Logging.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

namespace engine::selection {

namespace {

// Throws when no database is open, so the searches end in an exception and never use a null
// pointer.
SQLite::Database& database() {
  if (!Module1::db) throw std::runtime_error("no scheduling database");
  return *Module1::db;
}

// The index and the statement are made on the first lookup of a Selection and then reused through
// byId.
std::vector<CandidateRow> rowsWithId(Selection& s, const QString& id) {
  if (!s.byId) {
    // Every pass looks one id up; without an index each lookup would scan the cache.
    database().exec("CREATE INDEX IF NOT EXISTS library_id ON library(id)");
    s.byId = std::make_unique<RowQuery>(database(), "SELECT * FROM library WHERE id = ?");
  }
  return s.byId->rows(id);
}

QString idOf(SQLite::Statement& query) {
  return QString::fromStdString(query.getColumn(0).getString());
}

// "%" and "_" of a name stand for themselves in a LIKE pattern (ESCAPE '\').
QString likeEscaped(const QString& name) {
  QString escaped;
  escaped.reserve(name.size());
  for (const QChar ch : name) {
    // The backslash is escaped too, since it is the escape sign itself: "50%_a" becomes "50\%\_a".
    if (ch == u'\\' || ch == u'%' || ch == u'_') escaped.append(u'\\');
    escaped.append(ch);
  }
  return escaped;
}

void logCount(qsizetype count, const QString& one, const QString& many) {
  Logging::LogIt(count == 1 ? one : QString::number(count) + many);
}

// The date search as a statement with its patterns bound. The condition the date and
// month lines write is a quoted LIKE pattern followed by any number of "or"/"and", a
// column (title, comment), an optional "not", "like" and another quoted pattern; a
// condition of any other shape is refused, so no text can change the statement.
SQLite::Statement dateQuery(const QString& condition) {
  const auto refuse = [] { throw std::runtime_error("date search condition not understood"); };
  std::string sql = "SELECT id FROM library WHERE title like ?";
  std::vector<std::string> patterns;
  qsizetype i = 0;
  const auto skipBlanks = [&] {
    while (i < condition.size() && condition[i].isSpace()) ++i;
  };
  // Reads one quoted text from i and leaves i just past its closing quote. A missing opening or
  // closing quote refuses the whole condition.
  const auto pattern = [&] {
    skipBlanks();
    if (i >= condition.size() || condition[i] != u'\'') refuse();
    QString text;
    for (++i;; ++i) {
      if (i >= condition.size()) refuse();
      if (condition[i] != u'\'') {
        text.append(condition[i]);
      } else if (i + 1 < condition.size() && condition[i + 1] == u'\'') {
        text.append(condition[++i]);  // '' stands for one quote
      } else {
        ++i;
        break;
      }
    }
    patterns.push_back(text.toStdString());
  };
  // Gives an empty word when no letter follows. The comparisons below refuse that, so the loop
  // either moves forward or throws and cannot hang on a stray sign.
  const auto word = [&] {
    skipBlanks();
    const qsizetype from = i;
    while (i < condition.size() && condition[i].isLetter()) ++i;
    return condition.mid(from, i - from).toLower();
  };
  // For example, '%May%' or comment not like '%x''y%' gives the SQL "title like ? or comment not
  // like ?" with the patterns %May% and %x'y%. No brackets are added, so SQL's own order holds and
  // "and" binds before "or".
  pattern();
  for (skipBlanks(); i < condition.size(); skipBlanks()) {
    const QString joint = word();
    if (joint != u"or" && joint != u"and") refuse();
    const QString column = word();
    if (column != u"title" && column != u"comment") refuse();
    QString operation = word();
    const bool negated = operation == u"not";
    if (negated) operation = word();
    if (operation != u"like") refuse();
    pattern();
    // Appended piece by piece: g++ 12 warns (-Wrestrict) on a chain of string sums.
    sql.append(" ").append(joint.toStdString()).append(" ").append(column.toStdString());
    sql.append(negated ? " not like ?" : " like ?");
  }
  SQLite::Statement query(database(), sql);
  // SQLite counts its parameters from 1, the vector from 0.
  for (size_t k = 0; k < patterns.size(); ++k) query.bind(int(k + 1), patterns[k]);
  return query;
}

std::vector<CandidateRow> dateSearch(Selection& s) {
  FormatSegment& p = s.program;
  SQLite::Statement query = dateQuery(p.search);
  s.candidates.clear();
  s.positions.clear();
  while (query.executeStep()) {
    const QString id = idOf(query);
    const QString key = idKey(id);
    // The query covers the whole library, so ids outside the current playlist, which have a
    // negative position, are dropped here.
    const int found = s.firstPositionOf(key);
    if (found < 0 || s.tried.contains(key)) continue;
    // The list takes the id as the playlist holds it, not as the query returned it. Every match is
    // marked as tried, not only the one chosen later, and candidates and positions grow in step.
    s.candidates.append(s.current->ids[found]);
    s.tried.insert(key);
    s.positions.append(found);
  }
  if (s.candidates.isEmpty())
    Logging::LogIt(QStringLiteral("No date matches found in titles in this playlist"));
  else
    logCount(s.candidates.size(), QStringLiteral("1 track found with date match"),
             QStringLiteral(" tracks found with date match"));
  // Setting attempts to trackCount marks the sweep as used up, because repeating the same search
  // would find nothing more.
  if (s.candidates.isEmpty()) {
    s.attempts = s.trackCount;
    return {};
  }

  QString chosen;
  if (s.mode == SelectionMode::kRandom && s.candidates.size() >= 2) {
    // Only candidates is shuffled, so positions no longer matches it index by index after this.
    Shuffle(s.candidates);
    chosen = s.candidates.first();
  } else if (s.candidates.size() == 1) {
    chosen = s.candidates.first();
  } else {
    // The candidates in playlist order, taken in rotation under their own key.
    QList<int> order(s.candidates.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorting indexes lets both lists be rearranged alike: positions 7, 2, 5 give the order 1, 2,
    // 0 and then positions 2, 5, 7.
    std::stable_sort(order.begin(), order.end(),
                     [&](int x, int y) { return s.positions[x] < s.positions[y]; });
    QStringList sortedCandidates;
    QList<int> sortedPositions;
    for (int i : order) {
      sortedCandidates.append(s.candidates[i]);
      sortedPositions.append(s.positions[i]);
    }
    s.candidates = sortedCandidates;
    s.positions = sortedPositions;
    const int at =
        p.FindRotationPoint(s.current->name + p.search, int(s.candidates.size()), s.noLoop);
    // A rotation point outside the list means there is nothing to take, and the sweep ends as it
    // does without matches.
    if (at < 0 || at >= s.candidates.size()) {
      s.attempts = s.trackCount;
      return {};
    }
    chosen = s.candidates[at];
  }
  return rowsWithId(s, chosen);
}

// What is left of the last window is handed out first, one id per call. Only when that list is
// used up does the window widen by 500 and the query run again.
std::vector<CandidateRow> endTimeWindows(Selection& s) {
  FormatSegment& p = s.program;
  if (!s.candidates.isEmpty() && s.walk < s.candidates.size())
    return rowsWithId(s, s.candidates[s.walk++]);

  s.windowWidth += 500;
  s.walk = 0;
  qint64 lower = 0, upper = 0;
  // With filltoid the window lies around the target, otherwise it starts at it. For a target of
  // 200000 ms and a width of 500 that is 199500 to 200500, or 200000 to 201000. Either way it
  // spans twice the width, which is why the logged seconds are windowWidth / 500.
  if (p.filltoid) {
    const qint64 target = qint64(std::trunc((p.TOTHSecs - p.totaltime) * 1000.0));
    lower = target - s.windowWidth;
    upper = target + s.windowWidth;
  } else {
    const qint64 target = qint64(std::trunc((p.minsecs - p.totaltime) * 1000.0));
    lower = target;
    upper = target + 2 * qint64(s.windowWidth);
  }
  if (!s.byDuration)
    s.byDuration = std::make_unique<SQLite::Statement>(
        database(), "SELECT id FROM library WHERE duration > ? and duration < ?");
  SQLite::Statement& query = *s.byDuration;
  // A statement that has been stepped must be reset before SQLite accepts new values for it.
  query.reset();
  query.bind(1, static_cast<int64_t>(lower));
  query.bind(2, static_cast<int64_t>(upper));
  s.candidates.clear();
  while (query.executeStep()) {
    const QString key = idKey(idOf(query));
    const int found = s.firstPositionOf(key);
    // A wider window contains the narrower ones, so this leaves only the tracks that the last
    // widening added.
    if (found < 0 || s.tried.contains(key)) continue;
    s.candidates.append(s.current->ids[found]);
    s.tried.insert(key);
  }
  // The raised width stays in the Selection, so the next call looks in a wider window.
  if (s.candidates.isEmpty()) return {};
  const QString seconds = QString::number(s.windowWidth / 500);
  logCount(s.candidates.size(),
           QStringLiteral("1 track with endtime within a ") + seconds +
               QStringLiteral(" second window of target"),
           QStringLiteral(" tracks with endtime within a ") + seconds +
               QStringLiteral(" second window of target"));
  if (s.mode == SelectionMode::kRandom && s.candidates.size() >= 2) Shuffle(s.candidates);
  // The first candidate is returned right here, so the walk goes on from the second.
  s.walk = 1;
  return rowsWithId(s, s.candidates.first());
}

std::vector<CandidateRow> twinDraw(Selection& s) {
  FormatSegment& p = s.program;
  // The artist is drawn only while none is set; later calls keep to the same one, so that its
  // tracks can follow each other.
  if (p.twinArtist.isEmpty()) {
    SQLite::Statement query(database(),
                            "SELECT artist FROM library WHERE playlists LIKE ? ESCAPE '\\' "
                            "GROUP BY artist HAVING count(*) > 1");
    // The marks on both sides make the whole name match: "Rock" does not find a playlist called
    // "Soft Rock".
    query.bind(1, ("%|+|" + likeEscaped(s.current->name) + "|+|%").toStdString());
    QStringList artists;
    while (query.executeStep()) artists.append(idOf(query));
    if (!artists.isEmpty()) p.twinArtist = artists[Random().below(int(artists.size()))];
    Logging::LogIt(QStringLiteral("Found ") + QString::number(artists.size()) +
                   QStringLiteral(" artists that can be used for twin"));
    // No artist with two tracks: this sweep has nothing to offer.
    if (artists.isEmpty()) s.attempts = s.trackCount;
  }
  if (p.twinArtist.isEmpty()) return {};
  // The artist's rows do not change during the call: they are read once for it.
  if (s.twinRowsArtist != p.twinArtist) {
    s.twinRows = RowQuery(database(), "SELECT * FROM library WHERE artist = ?").rows(p.twinArtist);
    s.twinRowsArtist = p.twinArtist;
  }
  // The shuffle works on a copy, so the rows kept for the call stay as they were read.
  std::vector<CandidateRow> rows = s.twinRows;
  for (size_t i = rows.size(); i > 1; --i)
    std::swap(rows[i - 1], rows[size_t(Random().below(int(i)))]);
  return rows;
}

// A column's value as text: the bytes SQLite holds, read as UTF-8.
QString textAt(sqlite3_stmt* statement, int column) {
  // The blob call must come before the byte count, because it may convert the value and so change
  // its length. A NULL column gives a null pointer with length 0 and ends up as empty text.
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
  return QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column));
}

}  // namespace

// Columns are found by name, so the column order behind "SELECT *" does not matter. If preparing
// fails, SQLite leaves the statement null and there is nothing to release when the constructor
// throws.
RowQuery::RowQuery(SQLite::Database& database, const char* sql) : handle_(database.getHandle()) {
  const int prepared = sqlite3_prepare_v2(handle_, sql, -1, &statement_, nullptr);
  if (prepared != SQLITE_OK) throw SQLite::Exception(handle_, prepared);
  const struct {
    const char* name;
    int* index;
  } columns[] = {{"filepath", &filepath_}, {"duration", &duration_},
                 {"title", &title_},       {"artist", &artist_},
                 {"composer", &composer_}, {"comment", &comment_},
                 {"album", &album_},       {"genre", &genre_},
                 {"year", &year_},         {"persistentid", &persistentId_}};
  const int count = sqlite3_column_count(statement_);
  for (int i = 0; i < count; ++i)
    for (const auto& column : columns)
      if (*column.index < 0 && std::strcmp(sqlite3_column_name(statement_, i), column.name) == 0)
        *column.index = i;
}

// The statement belongs to this object, which therefore has to go before its database is closed.
RowQuery::~RowQuery() { sqlite3_finalize(statement_); }

std::vector<CandidateRow> RowQuery::rows(const QString& key) {
  const QByteArray text = key.toUtf8();
  // The key stays bound only while the statement runs; it holds no copy of it.
  sqlite3_bind_text(statement_, 1, text.constData(), int(text.size()), SQLITE_STATIC);
  // The guard also runs when read() throws. Being declared after text, it unbinds the key before
  // those bytes are freed.
  const auto finish = qScopeGuard([this] {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  });
  std::vector<CandidateRow> found;
  int stepped = SQLITE_ROW;
  while ((stepped = sqlite3_step(statement_)) == SQLITE_ROW) found.push_back(read());
  // Any end other than SQLITE_DONE is an error, and the rows read so far are dropped with it.
  if (stepped != SQLITE_DONE) throw SQLite::Exception(handle_, stepped);
  return found;
}

CandidateRow RowQuery::read() const {
  // The check sits here and not in the constructor, so a missing column shows only once a row is
  // read.
  for (const int index : {filepath_, duration_, title_, artist_, composer_, comment_, album_,
                          genre_, year_, persistentId_})
    if (index < 0) throw std::runtime_error("a column of the cache is missing");
  CandidateRow row;
  row.location = textAt(statement_, filepath_);
  // The column holds milliseconds while the build counts seconds: 215500 becomes 215.5.
  row.length = sqlite3_column_double(statement_, duration_) / 1000.0;
  row.title = textAt(statement_, title_);
  row.artist = textAt(statement_, artist_);
  row.composer = textAt(statement_, composer_);
  row.comment = textAt(statement_, comment_);
  row.album = textAt(statement_, album_);
  row.genre = textAt(statement_, genre_);
  row.year = textAt(statement_, year_);
  row.persistentId = textAt(statement_, persistentId_);
  return row;
}

// A search text goes before everything else. End-time windows are used only when minsecs equals
// maxsecs, and only until their width has reached 10000.
std::vector<CandidateRow> FindCandidate(Selection& s, int position) {
  FormatSegment& p = s.program;
  if (!p.search.isEmpty()) return dateSearch(s);
  if (p.minsecs != p.maxsecs || s.windowWidth > 9999) {
    if (s.mode == SelectionMode::kTwin) return twinDraw(s);
    // 10500 lies just above the widths that the timing test takes for a window candidate (1 to
    // 10499), so the rows taken by position are judged by the ordinary rules.
    if (s.windowWidth == 10000) s.windowWidth = 10500;
    if (position >= s.current->ids.size()) return {};
    return rowsWithId(s, s.current->ids[position]);
  }
  return endTimeWindows(s);
}

}  // namespace engine::selection
