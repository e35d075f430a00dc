#include "library/LoadFrame.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QUrl>
#include <cmath>

#include "library/LibraryLoad.h"
#include "library/PlaylistList.h"
#include "library/SchedulingDatabase.h"
#include "platform/Calendar.h"
#include "platform/DoEvents.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"

namespace Library {

namespace {

InOutReductionHook& inOutReductionHook() {
  static InOutReductionHook hook;
  return hook;
}

StartPlaylistHook& startPlaylistHook() {
  static StartPlaylistHook hook;
  return hook;
}

// The insert statement of the rows. SQLiteCpp binds a text without copying only from a
// std::string, and the rows hold views, so the statement is driven through SQLite itself.
class RowInsert {
 public:
  explicit RowInsert(SQLite::Database& database) : handle_(database.getHandle()) {
    check(sqlite3_prepare_v2(
        handle_,
        "insert into library (id, artist, composer, album, title, tracknumber, tone, duration, "
        "comment, genre, year, filepath, persistentid, playlists) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        -1, &statement_, nullptr));
  }
  ~RowInsert() { sqlite3_finalize(statement_); }
  RowInsert(const RowInsert&) = delete;
  RowInsert& operator=(const RowInsert&) = delete;

  // An empty text is bound as '', never as NULL.
  void bindText(int index, std::string_view text) {
    check(sqlite3_bind_text(statement_, index, text.empty() ? "" : text.data(), int(text.size()),
                            SQLITE_STATIC));
  }
  void bindNull(int index) { check(sqlite3_bind_null(statement_, index)); }
  void run() {
    const int stepped = sqlite3_step(statement_);
    sqlite3_reset(statement_);
    if (stepped != SQLITE_DONE) throw SQLite::Exception(handle_, stepped);
  }

 private:
  void check(int result) const {
    if (result != SQLITE_OK) throw SQLite::Exception(handle_, result);
  }
  sqlite3* handle_;
  sqlite3_stmt* statement_ = nullptr;
};

void logBoth(const QString& taggedText, const QString& errorText) {
  LogHook::LogIt(taggedText);
  LogHook::LogError(errorText);
}

}  // namespace

void setInOutReductionHook(InOutReductionHook hook) { inOutReductionHook() = std::move(hook); }
void setStartPlaylistHook(StartPlaylistHook hook) { startPlaylistHook() = std::move(hook); }

QString SilenceTrackURL() {
  const QString executableFolder =
      QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
  const QString path =
      QDir::cleanPath(executableFolder + QStringLiteral("/../Resources/silence.aif"));
  return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
}

QString formatCount(qint64 count) { return platform::systemLocale().toString(count); }

void ContainerIndex::add(const QString& id, int container) {
  QList<int>& list = holders_[key(id)];
  if (list.isEmpty() || list.last() != container) list.append(container);
}

QString ContainerIndex::playlistsValue(const FormatSegment& program, const QString& id) const {
  static const QString separator = QStringLiteral("|+|");
  QString value = separator;
  for (int container : holders_.value(key(id)))
    value += program.PlaylistContents[size_t(container)].name + separator;
  return value;
}

void ContainerIndex::dropEverywhere(FormatSegment& program, const QString& id) {
  const auto found = holders_.constFind(key(id));
  if (found == holders_.constEnd()) return;
  const Qt::CaseSensitivity cs = foldCase_ ? Qt::CaseInsensitive : Qt::CaseSensitive;
  for (int container : found.value())
    program.PlaylistContents[size_t(container)].ids.removeIf(
        [&](const QString& held) { return held.compare(id, cs) == 0; });
  holders_.erase(found);
}

LoadFrame::LoadFrame(FormatSegment& program, Road road) : program(program), road_(road) {}

bool LoadFrame::prepareDatabase() {
  mark = QStringLiteral("about to open database");
  platform::DoEvents();
  Module1::OpenDatabase();
  mark = QStringLiteral("opened database okay");
  platform::DoEvents();
  Module1::GetPlayLists(false);
  mark = QStringLiteral("got playlists okay");
  if (!Module1::db) return false;
  mark = QStringLiteral("database is not nil");
  rows_.clear();
  mark = QStringLiteral("reccord created");
  return true;
}

void LoadFrame::logPlaylistSource(const QString& line) const {
  const QStringList& wanted = program.PlaylistsInScript;
  if (wanted.size() == 1 && wanted.first().compare(kBreakName, Qt::CaseInsensitive) == 0) return;
  LogHook::LogIt(line);
}

void LoadFrame::resolveRotatedPlaylist() {
  mark = QStringLiteral("Just before figuring playlists in script");
  for (QString& entry : program.PlaylistsInScript) {
    if (entry.compare(kRotatedName, Qt::CaseInsensitive) != 0) continue;
    // A retry keeps the playlist of the first attempt, so the rotation moves once a build.
    if (program.retrying.isEmpty() && startPlaylistHook())
      program.rotatedPlaylist = startPlaylistHook()(program, false);
    if (road_ == Road::MusicFramework)
      LogHook::LogIt(QStringLiteral("Rotated Playlist=") + program.rotatedPlaylist);
    entry = program.rotatedPlaylist;
  }
  wantedFolded_.clear();
  for (const QString& entry : program.PlaylistsInScript) wantedFolded_.insert(entry.toCaseFolded());
  mark = QStringLiteral("Got done setting rotated to proper playlist");
}

bool LoadFrame::isWanted(const QString& name) const {
  return wantedFolded_.contains(name.toCaseFolded());
}

void LoadFrame::logDuplicate(const QString& name) const {
  const QString head = QStringLiteral("Duplicate playlist found: ") + name;
  if (road_ == Road::LibraryXml) {
    LogHook::LogIt(head +
                   ". The actual playlist used below might not be the one you intended. Make "
                   "sure you only have unique playlists and playlist folders in iTunes.");
    LogHook::LogError(head +
                      ". Make sure you only have unique playlists and playlist folders in iTunes.");
  } else {
    LogHook::LogIt(head +
                   ". The actual playlist used below might not be the one you intended. Make "
                   "sure you only have unique playlists and playlist folders in Music and check "
                   "the TV app for duplicate playlists that would conflict with Music.");
    LogHook::LogError(head +
                      ". Make sure you only have unique playlists and playlist folders in Music "
                      "and check the TV app for duplicate playlists that would conflict with "
                      "Music.");
  }
}

PlaylistCont& LoadFrame::take(const QString& name) {
  taken_.insert(name);
  PlaylistCont container;
  container.name = name;
  program.PlaylistContents.push_back(std::move(container));
  return program.PlaylistContents.back();
}

void LoadFrame::takeBreak() {
  PlaylistCont& container = take(kBreakName);
  container.ids = QStringList{kSilenceId};
  container.rawcount = 1;
  silenceUsed_ = true;
  ++trackEntries_;
}

std::string LoadFrame::duration(qint64 libraryLength, const QString& url) const {
  if (libraryLength <= 0) return "0";
  if (Module1::GetTrackProperties && inOutReductionHook())
    return std::to_string(libraryLength - inOutReductionHook()(program, url, true));
  const double length = double(libraryLength) - 1000.0 * program.overlap;
  // A whole number below 15 digits prints the same as with 'g' and 15 digits, only sooner.
  if (length == std::trunc(length) && std::abs(length) < 1e15)
    return std::to_string(qint64(length));
  return QString::number(length, 'g', 15).toStdString();
}

std::string LoadFrame::trackNumber(qint64 number) { return std::to_string(number + 10000); }

std::string_view LoadFrame::keep(std::string text) { return kept_.emplace_back(std::move(text)); }

void LoadFrame::addRow(const TrackRow& row) {
  rows_.push_back(row);
  ++trackEntries_;
}

bool LoadFrame::countPlaylists() {
  program.playlistsinScriptNUM = int(program.PlaylistContents.size());
  if (program.PlaylistContents.empty()) {
    LogHook::LogIt(QStringLiteral("No usable playlists found in script"));
    return false;
  }
  return true;
}

void LoadFrame::logPlayableCounts() {
  for (const PlaylistCont& container : program.PlaylistContents) {
    LogHook::LogIt(QStringLiteral("Playable track(s): ") + formatCount(container.ids.size()) +
                   " of " + formatCount(container.rawcount) + " total for playlist " +
                   container.name);
    idTotal_ += container.ids.size();
  }
}

void LoadFrame::addSilenceRow() {
  TrackRow row;
  row.silence = true;
  row.duration = "5";
  row.id = keep(kSilenceId);
  row.artist = "Quillstone";
  row.title = "Break";
  row.filepath = keep(SilenceTrackURL());
  row.tone = "0";
  rows_.push_back(row);
}

void LoadFrame::insertRows() {
  SQLite::Database& database = *Module1::db;
  database.exec("BEGIN TRANSACTION");
  RowInsert insert(database);
  for (const TrackRow& row : rows_) {
    const std::string_view values[] = {
        row.id,          row.artist,   row.composer,     row.album,    row.title,
        row.tracknumber, row.tone,     row.duration,     row.comment,  row.genre,
        row.year,        row.filepath, row.persistentid, row.playlists};
    for (int column = 0; column < 14; ++column) {
      // The silence row sets only the columns it names.
      const bool unset = row.silence && values[column].empty() && column != 3;
      if (unset)
        insert.bindNull(column + 1);
      else
        insert.bindText(column + 1, values[column]);
    }
    insert.run();
  }
  database.exec("COMMIT TRANSACTION");
  // Track selection reads rows by id; the index is quicker to build after the rows.
  database.exec("create index if not exists library_id on library(id)");
}

void LoadFrame::logTrackEntries() const {
  const QString middle = road_ == Road::LibraryXml
                             ? QStringLiteral(" track entries found in XML for ")
                             : QStringLiteral(" track entries found for ");
  LogHook::LogIt(QStringLiteral("<time>") + formatCount(trackEntries_) + middle +
                 formatCount(qint64(program.PlaylistContents.size())) + " playlist(s)");
}

bool LoadFrame::result() {
  const qint64 P = qint64(program.PlaylistContents.size());
  const qint64 T = trackEntries_;
  const qint64 I = idTotal_;
  const bool S = silenceUsed_;
  if (road_ == Road::MusicFramework)
    mark = QStringLiteral("determine if only track is break silence");
  if (S && P == 1 && T == 1 && I == 1) {
    LogHook::LogIt(QStringLiteral("Only playlist used in script is •Break (silence)"));
    return true;
  }
  if (road_ == Road::MusicFramework)
    mark = QStringLiteral("determining if we found no tracks in the Library");
  if ((I >= 1 && T == 0) || (S && T == 1 && I >= 2)) {
    const QString text =
        road_ == Road::LibraryXml
            ? QStringLiteral(
                  "Found playlist data but unable to get matching track data from XML. "
                  "Will use XML for playlist data on retry")
            : QStringLiteral("Found playlist data but unable to get matching track data");
    logBoth(QStringLiteral("<time>") + text, text);
    program.retrying = QStringLiteral("noXMLTracks");
    return fail();
  }
  if (I == 0 || (S && I == 1 && P >= 2)) {
    logBoth(QStringLiteral("<time>No tracks found in playlists"),
            QStringLiteral("No tracks found In playlists"));
    program.retrying = QStringLiteral("noXML");
    return fail();
  }
  return true;
}

bool LoadFrame::fail() {
  Module1::CloseDatabase();
  Module1::DeleteDatabases();
  return false;
}

bool LoadFrame::exception() {
  const QString text =
      road_ == Road::LibraryXml
          ? QStringLiteral("Exception: Failed to load iTunes xml. Failed at: ")
          : QStringLiteral("Exception: Failed to get Music Library API. Failed at: ");
  logBoth(QStringLiteral("<time>") + text + mark, text + mark);
  program.retrying = QStringLiteral("NoXML");
  return fail();
}

}  // namespace Library

void FormatSegment::GetPlaylistsinScript() {
  PlaylistsInScript.clear();
  for (const QString& line : Script.split(u'\r')) {
    const QStringList fields = line.split(u'\t');
    for (int field : {5, 6}) {
      if (field >= fields.size()) break;
      const QString& name = fields[field];
      if (!name.isEmpty() && !PlaylistsInScript.contains(name, Qt::CaseInsensitive))
        PlaylistsInScript.append(name);
    }
  }
  playlistsinScriptNUM = int(PlaylistsInScript.size());
}
