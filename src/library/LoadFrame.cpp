/*
 * Carries a library load from a fresh database to its verdict, for a road that reads library XML
 * and one that asks the music framework. A road prepares the database, resolves the rotated name,
 * takes containers and adds rows; then the counts are summed, finishRows() commits, and result()
 * judges the totals. Rows pass through one RowWriter inside one transaction. Failed attempts end
 * in fail(), and result() and exception() first leave a word in program.retrying for the next
 * attempt. Hooks and phase times are function-local statics, so they outlive the frame.
 */
#include "library/LoadFrame.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

#include <QUrl>
#include <chrono>
#include <exception>
#include <memory>
#include <utility>

#include "library/LibraryLoad.h"
#include "library/PlaylistList.h"
#include "library/RowPipeline.h"
#include "library/SchedulingDatabase.h"
#include "platform/Calendar.h"
#include "platform/DoEvents.h"
#include "platform/FanOut.h"
#include "platform/Folders.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"

namespace Library {

namespace {

// True when the error is SQLite's, for a full disk (a row that did not fit).
bool isDiskFull(const std::exception& error) {
  const auto* sqlite = dynamic_cast<const SQLite::Exception*>(&error);
  return sqlite && Module1::IsFullDiskError(Module1::db.get(), sqlite->getErrorCode());
}

// Built on first call, so a setter that runs during another file's static initialisation still
// finds a constructed hook.
SizedInOutReductionHook& inOutReductionHook() {
  static SizedInOutReductionHook hook;
  return hook;
}

StartPlaylistHook& startPlaylistHook() {
  static StartPlaylistHook hook;
  return hook;
}

LoadPhaseTimes& lastTimes() {
  static LoadPhaseTimes times;
  return times;
}

}  // namespace

void setInOutReductionHook(InOutReductionHook hook) {
  // An empty hook is stored as empty. Wrapped in the lambda below it would test as set and fail
  // only when called.
  if (!hook) {
    inOutReductionHook() = {};
    return;
  }
  inOutReductionHook() = [hook = std::move(hook)](const QString& url, bool useOverlap, qint64) {
    return hook(url, useOverlap);
  };
}
void setSizedInOutReductionHook(SizedInOutReductionHook hook) {
  inOutReductionHook() = std::move(hook);
}
void setStartPlaylistHook(StartPlaylistHook hook) { startPlaylistHook() = std::move(hook); }

QString SilenceTrackURL() {
  const QString path = platform::Folders::resource(QStringLiteral("silence.aif"));
  return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
}

QString formatCount(qint64 count) {
  // Unlike the bare pattern, a count of 0 is written as "0".
  return count == 0 ? QStringLiteral("0") : store::formatNumber(double(count), u"###,###,###");
}

void ContainerIndex::add(const QString& id, int container) {
  QList<int>& list = holders_[key(id)];
  // Comparing with the last entry is enough while containers are filled in ascending order: adds
  // for 0, 0, 2 leave [0, 2]. Returning to an earlier container would list it twice.
  if (list.isEmpty() || list.last() != container) list.append(container);
}

void ContainerIndex::playlistsValue(const FormatSegment& program, const QString& id,
                                    QString& out) const {
  const QLatin1StringView separator("|+|");
  // resize(0) keeps the allocated buffer, which clear() would give up.
  out.resize(0);
  out += separator;
  const auto found = holders_.constFind(key(id));
  // An identifier that no container holds gives a lone "|+|"; one held by A and C gives
  // "|+|A|+|C|+|".
  if (found == holders_.constEnd()) return;
  for (int container : *found) {
    out += program.PlaylistContents[size_t(container)].name;
    out += separator;
  }
}

void ContainerIndex::dropEverywhere(const FormatSegment& program, const QString& id) {
  const auto found = holders_.constFind(key(id));
  if (found == holders_.constEnd()) return;
  // The count limits the drop to containers that exist now. Dropped with 3 containers, an id
  // leaves 0, 1 and 2, but a container 3 made later may hold it again; a further drop then raises
  // the count. The key is copied before the erase that ends `found`.
  dropped_.insert(found.key(), program.PlaylistContents.size());
  holders_.erase(found);
}

// Drops are kept, so this can run after each playlist with `first` at its container and once more
// over all of them. An id never dropped has the value 0, which exceeds no index. rawcount is left
// as it was, which is what lets the log set playable tracks against the total.
void ContainerIndex::removeDropped(FormatSegment& program, size_t first) const {
  if (dropped_.isEmpty()) return;
  for (size_t c = first; c < program.PlaylistContents.size(); ++c)
    program.PlaylistContents[c].ids.removeIf(
        [&](const QString& held) { return dropped_.value(key(held), 0) > c; });
}

LoadFrame::LoadFrame(FormatSegment& program, Road road) : program(program), road_(road) {
  lastTimes() = {};
  started_ = std::chrono::steady_clock::now();
}

// The frame's own figures wait in members until here because finishRows() replaces the whole
// shared struct. Storing them in the destructor also covers loads that return early or throw.
LoadFrame::~LoadFrame() {
  lastTimes().total = MillisecondsSince(started_);
  lastTimes().libraryOpen = libraryOpen_;
  lastTimes().itemsFetch = itemsFetch_;
}

bool LoadFrame::prepareDatabase() {
  mark = QStringLiteral("about to open database");
  platform::DoEvents();
  if (Module1::OpenDatabase().diskFull) program.retrying = Module1::kDiskFullMark;
  mark = QStringLiteral("opened database okay");
  platform::DoEvents();
  // Asked for before the database is checked, so the menu lists can refresh even when the load
  // ends here.
  Module1::GetPlayLists(false);
  mark = QStringLiteral("got playlists okay");
  if (!Module1::db) return false;
  mark = QStringLiteral("database is not nil");
  mark = QStringLiteral("reccord created");
  return true;
}

void LoadFrame::logPlaylistSource(const QString& line) const {
  // GetPlaylistsinScript() must have run. It lists each name once whatever its case, so a script
  // that wants nothing but the break has exactly one entry.
  const QStringList& wanted = program.PlaylistsInScript;
  if (wanted.size() == 1 &&
      wanted.first().compare(store::kBreakPlaylistName, Qt::CaseInsensitive) == 0)
    return;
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
  // Filled only after the entries have their final names. isWanted() answers from this set alone,
  // so before this call nothing is wanted. A rotated playlist that the script also names directly
  // counts once here.
  wantedFolded_.clear();
  for (const QString& entry : program.PlaylistsInScript) wantedFolded_.insert(entry.toCaseFolded());
  mark = QStringLiteral("Got done setting rotated to proper playlist");
}

// A script's "JAZZ" matches the library's "Jazz". isTaken() compares exactly, so names that differ
// only in case do not count as duplicates of each other.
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

// The new container goes at the end: its index is size() - 1, and indexes already held by a
// ContainerIndex stay right.
PlaylistCont& LoadFrame::take(const QString& name) {
  taken_.insert(name);
  PlaylistCont container;
  container.name = name;
  program.PlaylistContents.push_back(std::move(container));
  return program.PlaylistContents.back();
}

// Counts one id and one track entry without adding a row; finishRows() writes the silence row.
// result() allows for this extra one in both totals.
void LoadFrame::takeBreak() {
  PlaylistCont& container = take(store::kBreakPlaylistName);
  container.ids = QStringList{kSilenceId};
  container.rawcount = 1;
  silenceUsed_ = true;
  ++trackEntries_;
}

std::string_view LoadFrame::keep(std::string text) { return kept_.emplace_back(std::move(text)); }

void LoadFrame::beginRows() {
  SQLite::Database& database = *Module1::db;
  // SQLite's default page cache of 2 MB: a larger one only makes the load slower where
  // each fresh page of memory costs a fault (8 MB took twice as long for the inserts).
  database.exec("PRAGMA cache_size = -2000");
  // Without an open transaction SQLite would commit every insert by itself.
  database.exec("BEGIN TRANSACTION");
  // Track properties are read only where the preferences ask for them and track
  // selection registered the reader.
  SizedInOutReductionHook trailers;
  if (Module1::GetTrackProperties) trailers = inOutReductionHook();
  writer_ = std::make_unique<RowWriter>(database, program, mark, std::move(trailers));
}

void LoadFrame::addRow(const TrackRow& row, const QString& location) {
  if (!writer_) beginRows();
  writer_->add(row, location);
  // Counts calls, so a track added for two playlists counts twice.
  ++trackEntries_;
}

void LoadFrame::flushRows() {
  if (writer_) writer_->flush();
}

void LoadFrame::finishRows() {
  // A script with only the break has added no row, so the writer and its transaction may not exist
  // yet.
  if (!writer_) beginRows();
  writer_->flush();
  writer_->writeSilenceRow(keep(SilenceTrackURL().toStdString()));
  SQLite::Database& database = *Module1::db;
  database.exec("COMMIT TRANSACTION");
  LoadPhaseTimes& times = lastTimes();
  // Read before the writer goes. The assignment overwrites every field, so `index` has to be set
  // after it.
  times = writer_->times();
  // The writer is gone before the thread pool gets the connection to build the indexes.
  writer_.reset();
  const auto start = std::chrono::steady_clock::now();
  // Track selection reads rows by id, and its end-time windows by duration; both indexes
  // are quicker to build after the rows. On a large library they take a tenth of a second
  // or more, so they are built on the thread pool while the window's events go on.
  platform::RunWithEvents([&database] {
    database.exec("create index if not exists library_id on library(id)");
    database.exec("create index if not exists library_duration on library(duration)");
  });
  times.index = MillisecondsSince(start);
}

bool LoadFrame::countPlaylists(const QString& hint) {
  // Replaces the number of names in the script by the number of containers made: 5 names of which
  // 3 were found give 3.
  program.playlistsinScriptNUM = int(program.PlaylistContents.size());
  if (program.PlaylistContents.empty()) {
    LogHook::LogIt(QStringLiteral("No usable playlists found in script"));
    if (!hint.isEmpty()) LogHook::LogIt(hint);
    return false;
  }
  return true;
}

// Call it once, and before result(): the total adds up over calls, and left at 0 it would make
// result() report an empty library.
void LoadFrame::logPlayableCounts() {
  for (const PlaylistCont& container : program.PlaylistContents) {
    LogHook::LogIt(QStringLiteral("Playable track(s): ") + formatCount(container.ids.size()) +
                   " of " + formatCount(container.rawcount) + " total for playlist " +
                   container.name);
    // The XML road counts every identifier it collected, those of items without a track
    // entry too (dropped before this count): identifiers that gave no row are what sends
    // a retry to the XML's own Track IDs.
    idTotal_ += road_ == Road::LibraryXml ? container.rawcount : container.ids.size();
  }
}

// The break is included: one playlist with 40 rows plus the break logs 41 entries for 2 playlists.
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
  // With the break as the sole container all three counts are 1, a success although the library
  // gave no track.
  if (S && P == 1 && T == 1 && I == 1) {
    LogHook::LogIt(QStringLiteral("Only playlist used in script is •Break (silence)"));
    return true;
  }
  if (road_ == Road::MusicFramework)
    mark = QStringLiteral("determining if we found no tracks in the Library");
  // Identifiers without rows, the break's own one set aside. On the XML road, 12 collected ids
  // without a row plus the break give P=2, T=1, I=13 and end here.
  if ((I >= 1 && T == 0) || (S && T == 1 && I >= 2)) {
    const QString text =
        road_ == Road::LibraryXml
            ? QStringLiteral(
                  "Found playlist data but unable to get matching track data from XML. "
                  "Will use XML for playlist data on retry")
            : QStringLiteral("Found playlist data but unable to get matching track data");
    LogHook::LogBoth(QStringLiteral("<time>") + text, text);
    program.retrying = QStringLiteral("noXMLTracks");
    return fail();
  }
  // No identifiers beyond the break's: the break and one empty playlist give P=2, I=1. On the
  // framework road a playlist whose tracks were all dropped also counts 0. One empty playlist
  // among filled ones does not fail the load.
  if (I == 0 || (S && I == 1 && P >= 2)) {
    LogHook::LogBoth(QStringLiteral("<time>No tracks found in playlists"),
                     QStringLiteral("No tracks found In playlists"));
    program.retrying = QStringLiteral("noXML");
    return fail();
  }
  return true;
}

// Returns false so that callers can write `return frame.fail()`. It leaves program.retrying alone,
// so a caller with a reason sets it first.
bool LoadFrame::fail() {
  // The statement goes before its connection, and the readers stop with the load.
  writer_.reset();
  Module1::CloseDatabase();
  Module1::DeleteDatabases();
  return false;
}

bool LoadFrame::exception(const std::exception& error) {
  const char* reason = error.what();
  const QString text =
      road_ == Road::LibraryXml
          ? QStringLiteral("Exception: Failed to load iTunes xml. Failed at: ")
          : QStringLiteral("Exception: Failed to get Music Library API. Failed at: ");
  // The mark names the step under way, so a step has to set it before starting work that may
  // throw.
  LogHook::LogBoth(QStringLiteral("<time>") + text + mark, text + mark);
  // What went wrong, beside where.
  if (reason && *reason) LogHook::LogBoth(QStringLiteral("Reason: ") + QString::fromUtf8(reason));
  // Decided before fail(), because isDiskFull() passes on the connection that fail() closes.
  program.retrying = isDiskFull(error) ? Module1::kDiskFullMark : QStringLiteral("NoXML");
  return fail();
}

// Total, library opening and item fetching are filled in only once the frame has been destroyed.
LoadPhaseTimes LastLoadPhaseTimes() { return lastTimes(); }

}  // namespace Library

void FormatSegment::GetPlaylistsinScript() {
  PlaylistsInScript.clear();
  for (const QString& line : Script.split(u'\r')) {
    const QStringList fields = line.split(u'\t');
    // Counted from zero, so the sixth and seventh tab-separated fields of a line each may name a
    // playlist. A line with six fields gives one name at most, and a shorter one gives none.
    for (int field : {5, 6}) {
      if (field >= fields.size()) break;
      const QString& name = fields[field];
      // The first spelling wins: "Jazz" followed by "jazz" keeps "Jazz".
      if (!name.isEmpty() && !PlaylistsInScript.contains(name, Qt::CaseInsensitive))
        PlaylistsInScript.append(name);
    }
  }
  playlistsinScriptNUM = int(PlaylistsInScript.size());
}
