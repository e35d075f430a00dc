#include "voicework/VoiceworkImport.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "engine/timing/TrackProperties.h"
#include "library/ByteText.h"
#include "library/LibraryLocation.h"
#include "library/LibraryThreads.h"
#include "log/Logging.h"
#include "platform/DoEvents.h"
#include "platform/FanOut.h"
#include "platform/FileLabels.h"
#include "platform/Folders.h"
#include "platform/MusicLibrary.h"
#include "store/LocalizedStrings.h"
#include "store/Module1.h"
#include "store/StateReset.h"
#include "store/SystemServices.h"
#include "store/TextValues.h"
#include "store/Utilities.h"
#include "voicework/Plibsearch.h"
#include "voicework/TrackValues.h"
#include "voicework/Voicework.h"
#include "voicework/VoiceworkDisplay.h"

namespace Voicework {

namespace {

// What the file checks give of a track's file: its block's ramp, its length and label.
struct FileValues {
  double ramp = 0;
  double length = 0;
  int color = 0;
};

// One row of the library table as an import writes it.
struct ImportRow {
  QString filepath, artist, title, album, genre;
  std::optional<QString> year;  // none: NULL
  int tracknumber = 0;
  QString persid;
  FileValues file;
};

// The import under way and a choice made during it.
bool importing = false;
std::optional<PlaylistChoice> newerChoice;

ImportPhases phases;

qint64 steadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Adds the time from its making to its end to one phase.
class PhaseTime {
 public:
  explicit PhaseTime(double& phase) : phase_(phase) { clock_.start(); }
  ~PhaseTime() { phase_ += double(clock_.nsecsElapsed()) / 1e6; }
  PhaseTime(const PhaseTime&) = delete;
  PhaseTime& operator=(const PhaseTime&) = delete;

 private:
  double& phase_;
  QElapsedTimer clock_;
};

void logImport(const QString& message) {
  Logging::LogIt(QStringLiteral("<time>Intros & Outros: ") + message);
}

// Serves the event loop at most once per tick; false once a newer choice stops the
// import.
class EventTurns {
 public:
  EventTurns() { clock_.start(); }
  bool go() {
    if (clock_.elapsed() >= 16) {
      platform::DoEvents();
      clock_.restart();
    }
    return !newerChoice;
  }

 private:
  QElapsedTimer clock_;
};

// Runs work(i) for every i in [0, n) on worker threads while this thread serves its event
// turns; false once a turn tells of a newer choice (the workers then stop at their next
// batch). The work touches no state of this thread: each item is its own.
bool forEachInParallel(size_t n, const std::function<void(size_t)>& work, EventTurns& turns) {
  const bool finished = platform::FanOut(
      n, 64,
      [&work](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) work(i);
      },
      [&turns] { return turns.go(); });
  return finished && turns.go();
}

// The file of an entry's location as the imports take it: a printable file URL naming
// an existing regular file of an audio type; empty otherwise. `size` is then its size.
QString audioFileOf(const QString& location, qint64* size) {
  const QString clean = Module1::CleanURLPath(location);
  if (clean.isEmpty()) return {};
  const std::optional<QString> path = Logging::PathFromURL(clean);
  if (!path || path->isEmpty() || !Module1::isValidAudioType(*path)) return {};
  struct stat info {};
  if (::stat(QFile::encodeName(*path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  *size = qint64(info.st_size);
  return *path;
}

bool skippedKind(const QString& kind) {
  for (const char* word : {"stream", "URL", "PDF", "book", " app"})
    if (kind.contains(QLatin1String(word), Qt::CaseSensitive)) return true;
  return false;
}

// The row values every road shares: the block's ramp and trims, the label, the length.
// `size` is the file's size when it was checked: the block is looked for near it first.
FileValues fileValuesOf(const QString& path, qint64 size, double totalMs) {
  const SaveRestoreResources::TrailerText found =
      SaveRestoreResources::FindTrailerAt(QFile::encodeName(path), size);
  BlockTimes times;
  if (found.status == SaveRestoreResources::TrailerStatus::Found)
    times = TimesOfBlock(TrackProperties::fromText(found.text));
  FileValues values;
  values.ramp = times.ramp.isEmpty() ? 0.0 : store::leadingNumber(times.ramp);
  values.length = totalMs / 1000 - times.start / 10.0 - times.stop / 10.0;
  values.color = platform::FileLabels::label(path);
  return values;
}

QString slashless(QString text) { return text.replace(u'/', u'_'); }

// The start of either import: the list and its texts emptied, a new database.
void startImport(VoiceworkDisplay& display) {
  // A search of the old table, running or handed over but not yet moved, never reaches
  // the new list; the file it reads is deleted next.
  if (PlibsearchA) PlibsearchA->stopAndWait();
  SearchMod::OfferRows({});
  SearchMod::LibCell.clear();
  SearchMod::clearList = false;
  Rows().clear();
  display.ListReset();
  display.SetTrackCountLabel(QStringLiteral("0/0 (0.0%)"));
  const char* headings[] = {"Artist-Title - 0 (0.0%)", "Artist - 0 (0.0%)", "Album - 0 (0.0%)",
                            "Genre (0.0%)", "Year (0.0%)"};
  for (int i = 0; i < 5; ++i) display.SetHeading(2 + i, QString::fromLatin1(headings[i]));
  OpenDatabase();
}

// An import from its start to every way out: state 0, then 4 with the wheel hidden.
class ImportScope {
 public:
  ImportScope() {
    phases = {};
    state = 0;
    startImport(Display());
  }
  ~ImportScope() {
    Display().SetProgressVisible(false);
    state = 4;
  }
  ImportScope(const ImportScope&) = delete;
  ImportScope& operator=(const ImportScope&) = delete;
};

// The rows' texts are bound as they are, without a copy: SQLite turns them into the
// file's UTF-8 itself.
void bindText(sqlite3_stmt* statement, int index, const QString& text) {
  if (text.isEmpty())
    sqlite3_bind_text(statement, index, "", 0, SQLITE_STATIC);
  else
    sqlite3_bind_text16(statement, index, text.constData(), int(text.size() * 2), SQLITE_STATIC);
}

// Writes the rows rowAt(0) to rowAt(count - 1) gives (none: no row) in one transaction,
// then compacts the file when it has free pages, and searches it. Each row is made as it
// is written, so the texts of only one row are held at a time. False when a newer choice
// stopped it (nothing is committed).
bool writeRows(size_t count, const std::function<std::optional<ImportRow>(size_t)>& rowAt,
               EventTurns& turns) {
  SQLite::Database& database = *db;
  std::optional<PhaseTime> inserting(std::in_place, phases.inserts);
  // The file is new and remade at every import, and nobody reads it before the search
  // below: the bulk write waits for no disk. A crash leaves a file the next import
  // deletes.
  // The rows go straight into the file, not through the write-ahead log, which would
  // copy them a second time; the file is in WAL mode again before anyone reads it.
  database.exec("PRAGMA synchronous=OFF");
  database.exec("PRAGMA journal_mode=DELETE");
  // The whole table in the page cache, so the transaction never spills.
  database.exec("PRAGMA cache_size=-65536");
  auto walAgain = [&database] {
    database.exec("PRAGMA journal_mode=WAL");
    database.exec("PRAGMA synchronous=NORMAL");
    // The default cache again: the pages of the whole table are freed.
    database.exec("PRAGMA cache_size=-2000");
  };
  database.exec("BEGIN TRANSACTION");
  auto rollback = qScopeGuard([&database, &walAgain] {
    try {
      database.exec("ROLLBACK");
      walAgain();
    } catch (const std::exception& failed) {
      // The import fails already; the file is remade at the next one.
      logImport(QStringLiteral("the rollback failed: ") + QString::fromUtf8(failed.what()));
    }
  });
  sqlite3_stmt* prepared = nullptr;
  const int prepare = sqlite3_prepare_v2(
      database.getHandle(),
      "INSERT INTO library (filepath, artist, title, album, year, genre, ramp, length, color, "
      "tracknumber, persid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      -1, &prepared, nullptr);
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> insert(prepared, sqlite3_finalize);
  if (prepare != SQLITE_OK) throw SQLite::Exception(database.getHandle(), prepare);
  for (size_t i = 0; i < count; ++i) {
    if (!turns.go()) return false;
    const std::optional<ImportRow> made = rowAt(i);
    if (!made) continue;
    const ImportRow& row = *made;
    // sqlite3_reset repeats the last step's error: a refused row's, already dealt with.
    sqlite3_reset(insert.get());
    bindText(insert.get(), 1, row.filepath);
    bindText(insert.get(), 2, row.artist);
    bindText(insert.get(), 3, row.title);
    bindText(insert.get(), 4, row.album);
    if (row.year)
      bindText(insert.get(), 5, *row.year);
    else
      sqlite3_bind_null(insert.get(), 5);
    bindText(insert.get(), 6, row.genre);
    sqlite3_bind_double(insert.get(), 7, row.file.ramp);
    sqlite3_bind_double(insert.get(), 8, row.file.length);
    sqlite3_bind_int(insert.get(), 9, row.file.color);
    sqlite3_bind_int(insert.get(), 10, row.tracknumber);
    bindText(insert.get(), 11, row.persid);
    const int step = sqlite3_step(insert.get());
    // A second track on the same file is left out (the table's only constraint); any
    // other refusal ends the import.
    if (step != SQLITE_DONE && (step & 0xff) != SQLITE_CONSTRAINT)
      throw SQLite::Exception(database.getHandle(), step);
  }
  sqlite3_reset(insert.get());
  // The commit writes the whole file: on a worker thread, while this one serves its
  // event turns (a newer choice is taken after it, as after any commit). Set's statements
  // on the same connection meanwhile wait for it.
  platform::RunWithEvents([&database] { database.exec("COMMIT TRANSACTION"); },
                          [&turns] { turns.go(); });
  rollback.dismiss();
  walAgain();
  inserting.reset();
  {
    // A file made by one transaction of inserts has no free pages unless refused rows
    // left some: only then is there anything to compact.
    const PhaseTime vacuuming(phases.vacuum);
    if (database.execAndGet("PRAGMA freelist_count").getInt64() > 0) {
      phases.vacuumBegin = steadyNow();
      database.exec("VACUUM");
      phases.vacuumEnd = steadyNow();
    }
  }
  PerformLibSearch();
  return true;
}

// The library file's values of one track entry, each decoded as it is taken.
class TrackEntry {
 public:
  TrackEntry(const Library::ByteText& text, qsizetype from, qsizetype to)
      : text_(text), from_(from), to_(to) {}
  // The value after the key's first occurrence up to `end`; empty when absent.
  QString value(std::string_view key, std::string_view end) const {
    const qsizetype at = text_.find(key, from_, to_);
    if (at < 0) return {};
    const qsizetype begin = at + qsizetype(key.size());
    const qsizetype stop = text_.findNear(end, begin, to_);
    if (stop < 0) return {};
    return QString::fromStdString(Module1::ConvertWebCharsUtf8(text_.view(begin, stop)));
  }
  std::string_view raw(std::string_view key, std::string_view end) const {
    const qsizetype at = text_.find(key, from_, to_);
    if (at < 0) return {};
    const qsizetype begin = at + qsizetype(key.size());
    const qsizetype stop = text_.findNear(end, begin, to_);
    return stop < 0 ? std::string_view() : text_.view(begin, stop);
  }

 private:
  const Library::ByteText& text_;
  qsizetype from_, to_;
};

constexpr std::string_view kStringEnd = "</string>";
constexpr std::string_view kIntegerEnd = "</integer>";
constexpr std::string_view kTrackIdKey = "<key>Track ID</key><integer>";
constexpr std::string_view kNameKey = "<key>Name</key><string>";
constexpr std::string_view kLocationKey = "<key>Location</key><string>";

// A location with the library path replacement applied (its first match, in any case).
QString replacedPath(QString location, const QString& search, const QString& replacement) {
  if (search.isEmpty()) return location;
  const qsizetype at = location.indexOf(search, 0, Qt::CaseInsensitive);
  if (at >= 0) location.replace(at, search.size(), replacement);
  return location;
}

// The row of a track entry whose file was checked: its texts, at `location`.
ImportRow rowOfEntry(const TrackEntry& entry, QString location, const FileValues& file) {
  QString artist = entry.value("<key>Artist</key><string>", kStringEnd);
  if (artist.isEmpty()) artist = entry.value("<key>Album Artist</key><string>", kStringEnd);
  ImportRow row;
  row.filepath = std::move(location);
  row.artist = slashless(artist);
  row.title = slashless(artist + u'-' + entry.value(kNameKey, kStringEnd));
  row.album = slashless(entry.value("<key>Album</key><string>", kStringEnd));
  row.year = entry.value("<key>Year</key><integer>", kIntegerEnd);
  row.genre = entry.value("<key>Genre</key><string>", kStringEnd);
  row.tracknumber = store::truncatedToInt(
      store::leadingNumber(entry.value("<key>Track Number</key><integer>", kIntegerEnd)));
  row.persid = entry.value("<key>Persistent ID</key><string>", kStringEnd);
  row.file = file;
  return row;
}

// The Track IDs of the first playlist of that name, as bytes; empty when there is none.
QSet<QByteArray> playlistTrackIds(const Library::ByteText& text, qsizetype playlists,
                                  const QString& name, EventTurns& turns, bool* found) {
  QSet<QByteArray> ids;
  *found = false;
  if (playlists < 0) return ids;
  qsizetype at = playlists;
  for (;;) {
    at = text.find(kNameKey, at);
    if (at < 0) return ids;
    const qsizetype begin = at + qsizetype(kNameKey.size());
    const qsizetype end = text.findNear(kStringEnd, begin);
    if (end < 0) return ids;
    const QString listName =
        QString::fromStdString(Module1::ConvertWebCharsUtf8(text.view(begin, end)));
    at = end;
    if (listName.compare(name, Qt::CaseInsensitive) != 0) {
      if (!turns.go()) return ids;
      continue;
    }
    *found = true;
    qsizetype listEnd = text.find("<key>Name</key>", end);
    if (listEnd < 0) listEnd = text.find("</array>", end);
    if (listEnd < 0) listEnd = text.end();
    for (qsizetype key = text.find(kTrackIdKey, end, listEnd); key >= 0;
         key = text.find(kTrackIdKey, key + 1, listEnd)) {
      const qsizetype idBegin = key + qsizetype(kTrackIdKey.size());
      const qsizetype idEnd = text.findNear(kIntegerEnd, idBegin, listEnd);
      if (idEnd < 0) break;
      const std::string_view id = text.view(idBegin, idEnd);
      ids.insert(QByteArray(id.data(), qsizetype(id.size())));
    }
    return ids;
  }
}

// The library file is read and searched in steps of this many bytes, with event turns
// between them.
constexpr qsizetype kReadStep = qsizetype(2) << 20;

// The first match of `needle` from `from` on, searched in steps; `*stopped` when a turn
// told of a newer choice.
qsizetype findInSteps(const Library::ByteText& text, std::string_view needle, qsizetype from,
                      EventTurns& turns, bool* stopped) {
  *stopped = false;
  for (qsizetype at = std::max(from, text.begin()); at < text.end(); at += kReadStep) {
    // The step's end reaches over by the needle less a byte, so a match across two steps
    // is found in the first.
    const qsizetype found = text.find(needle, at, at + kReadStep + qsizetype(needle.size()) - 1);
    if (found >= 0) return found;
    if (!turns.go()) {
      *stopped = true;
      return -1;
    }
  }
  return -1;
}

// The file whole, read with pread() (a file cut short meanwhile ends where its bytes
// end); throws std::runtime_error when it cannot be read.
struct WholeFile {
  Library::FileWindow window;
  Library::ByteText text;
  int fd = -1;
  ~WholeFile() {
    window.release();
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

QString PlaylistNameFromMenuText(const QString& text) {
  const qsizetype at = text.lastIndexOf(QLatin1String(" ["));
  if (at < 0) return text;
  const QString count = text.mid(at + 2);
  QString name = text;
  name.remove(name.indexOf(QStringLiteral(" [") + count), count.size() + 2);
  return name;
}

bool IsWholeLibrary(const PlaylistChoice& choice) {
  if (!choice.value.isEmpty())
    return choice.value.compare(LocalizedStrings::dkLibrary(), Qt::CaseInsensitive) == 0;
  return LocalizedStrings::IsWholeLibraryEntry(choice.text);
}

bool Importing() { return importing; }

ImportPhases LastImportPhases() { return phases; }

void OpenDatabase() {
  db.reset();
  DatabaseRemade();
  const QString folder =
      platform::Folders::data(platform::SpecialFolder::Preferences, Module1::KVFolder);
  if (!platform::Folders::ensure(folder)) {
    logImport(QStringLiteral("cannot create the folder ") + folder);
    return;
  }
  const QString path = DatabasePath();
  for (const QString& file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
    if (!QFileInfo::exists(file) && !QFileInfo(file).isSymLink()) continue;
    Module1::FullyDeleteFile(file);
    // The old playlist's rows must never join the new one's.
    if (QFileInfo::exists(file) || QFileInfo(file).isSymLink()) {
      logImport(QStringLiteral("cannot delete ") + file);
      return;
    }
  }
  try {
    auto database = std::make_unique<SQLite::Database>(
        QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // A new, empty file: its making waits for no disk.
    database->exec("PRAGMA synchronous=OFF");
    database->exec(
        "create table library(filepath TEXT UNIQUE, artist TEXT collate nocase, title TEXT "
        "collate nocase, album TEXT collate nocase, year TEXT, genre TEXT collate nocase, ramp "
        "REAL, length REAL, color INTEGER, tracknumber INTEGER, persid TEXT)");
    // The search thread's own connection then reads a fixed snapshot while Set writes.
    database->exec("PRAGMA journal_mode=WAL");
    // The file is remade at every import: a crash may lose the last ramp's row, never
    // the file.
    database->exec("PRAGMA synchronous=NORMAL");
    db = std::move(database);
  } catch (const std::exception& failed) {
    logImport(QStringLiteral("cannot create the database: ") + QString::fromUtf8(failed.what()));
    db.reset();
  }
}

bool ImportXML(const PlaylistChoice& choice) {
  const ImportScope scope;
  VoiceworkDisplay& display = Display();
  if (!db) return false;

  QString lastLocation;
  try {
    const QString file = Module1::GetiTunesLibFile();
    if (file.isEmpty()) {
      logImport(QStringLiteral("no library file"));
      return false;
    }
    WholeFile whole;
    whole.fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (whole.fd < 0 || ::fstat(whole.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      logImport(QStringLiteral("cannot open the library file ") + file);
      return false;
    }
    display.SetProgressVisible(true);
    std::optional<PhaseTime> scanning(std::in_place, phases.scan);
    EventTurns turns;
    // Read in steps, with the event turns between them.
    const qsizetype size = qsizetype(info.st_size);
    whole.window.open(whole.fd, size);
    whole.window.reserve(size);
    for (qsizetype read = 0; read < whole.window.limit();) {
      read = std::min(whole.window.limit(), read + kReadStep);
      whole.text = whole.window.range(0, read);
      if (!turns.go()) return false;
    }
    const Library::ByteText& text = whole.text;

    const bool wholeLibrary = IsWholeLibrary(choice);
    const QString name =
        choice.value.isEmpty() ? PlaylistNameFromMenuText(choice.text) : choice.value;
    bool stopped = false;
    const qsizetype playlists = findInSteps(text, "<key>Playlists</key>", 0, turns, &stopped);
    if (stopped) return false;
    if (playlists < 0) logImport(QStringLiteral("the library file holds no playlists"));
    QSet<QByteArray> wanted;
    if (!wholeLibrary) {
      bool found = false;
      wanted = playlistTrackIds(text, playlists, name, turns, &found);
      if (!turns.go()) return false;
      if (!found && playlists >= 0) logImport(QStringLiteral("no playlist named ") + name);
    }

    // The track entries before the playlists, each [Track ID key, its "</dict>").
    std::vector<std::pair<qsizetype, qsizetype>> entries;
    const qsizetype limit = playlists < 0 ? 0 : playlists;
    for (qsizetype cursor = 0;;) {
      if (!turns.go()) return false;
      const qsizetype key = text.find(kTrackIdKey, cursor);
      if (key < 0) break;
      const qsizetype close = text.findNear("</dict>", key);
      if (close < 0 || close > limit) break;
      cursor = close;
      entries.emplace_back(key, close);
    }
    scanning.reset();

    // Each entry's file checks, on worker threads. They keep no texts: the rows' texts
    // are decoded as each row is written, so the workers' heaps never hold the library's
    // texts, which their allocators would keep once freed.
    const QString pathSearch = Module1::LibraryPathSearch;
    const QString pathReplace = Module1::LibraryPathReplace;
    std::vector<std::optional<FileValues>> checked(entries.size());
    std::mutex failureMutex;
    std::exception_ptr failure;
    size_t failedAt = 0;
    std::optional<PhaseTime> checking(std::in_place, phases.files);
    const bool finished = forEachInParallel(
        entries.size(),
        [&](size_t i) {
          QString location;
          try {
            const TrackEntry entry(text, entries[i].first, entries[i].second);
            if (!wholeLibrary) {
              const std::string_view id = entry.raw(kTrackIdKey, kIntegerEnd);
              if (!wanted.contains(QByteArray(id.data(), qsizetype(id.size())))) return;
            }
            location = entry.value(kLocationKey, kStringEnd);
            if (skippedKind(entry.value("<key>Kind</key><string>", kStringEnd))) return;
            qint64 fileSize = -1;
            const QString path =
                audioFileOf(replacedPath(location, pathSearch, pathReplace), &fileSize);
            if (path.isEmpty()) return;
            const double total = double(store::truncatedToInt(
                store::leadingNumber(entry.value("<key>Total Time</key><integer>", kIntegerEnd))));
            checked[i] = fileValuesOf(path, fileSize, total);
          } catch (const std::exception&) {
            const std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure || i < failedAt) {
              failure = std::current_exception();
              failedAt = i;
              lastLocation = location;
            }
          }
        },
        turns);
    checking.reset();
    if (failure) std::rethrow_exception(failure);
    if (!finished) return false;
    const bool written = writeRows(
        entries.size(),
        [&](size_t i) -> std::optional<ImportRow> {
          if (!checked[i]) return std::nullopt;
          const TrackEntry entry(text, entries[i].first, entries[i].second);
          return rowOfEntry(
              entry, replacedPath(entry.value(kLocationKey, kStringEnd), pathSearch, pathReplace),
              *checked[i]);
        },
        turns);
    // The library file's bytes are freed off this thread.
    ReleaseLater(std::make_shared<QByteArray>(whole.window.takeBuffer()));
    return written;
  } catch (const std::exception& failed) {
    display.SetProgressVisible(false);
    logImport(QStringLiteral("the library file could not be read: ") +
              QString::fromUtf8(failed.what()));
    Module1::Alert(QStringLiteral("An Error occurred reading from the iTunes Library"),
                   QStringLiteral("Last item: ") + lastLocation, 0);
    return false;
  }
}

bool ImportMusic(const PlaylistChoice& choice) {
  const ImportScope scope;
  VoiceworkDisplay& display = Display();
  if (!db) return false;
  try {
    display.SetProgressVisible(true);
    std::optional<PhaseTime> scanning(std::in_place, phases.scan);
    EventTurns turns;
    const bool wholeLibrary = IsWholeLibrary(choice);
    const QString name =
        choice.value.isEmpty() ? PlaylistNameFromMenuText(choice.text) : choice.value;
    const std::shared_ptr<const platform::MusicLibrary> library = Library::OpenMusicLibrary();
    if (!turns.go()) return false;
    if (!library) {
      logImport(QStringLiteral("the music library could not be opened"));
      return false;
    }
    // The whole library is read as a playlist of every track, on the library's reader
    // thread, since its entries are read from the file when asked for.
    platform::LibraryPlaylist every;
    const platform::LibraryPlaylist* wanted = nullptr;
    if (wholeLibrary) {
      every.items.resize(library->trackCount());
      std::iota(every.items.begin(), every.items.end(), 0);
      wanted = &every;
    } else {
      for (const platform::LibraryPlaylist& playlist : library->allPlaylists())
        if (playlist.name.compare(name, Qt::CaseInsensitive) == 0) {
          wanted = &playlist;
          break;
        }
      if (!wanted) logImport(QStringLiteral("no playlist named ") + name);
    }
    std::vector<platform::MediaItem> items;
    if (wanted) {
      if (auto fetched = Library::FetchPlaylistItems(library, *wanted))
        items = std::move(*fetched);
      else
        logImport(library->itemsError());
    }
    if (!turns.go()) return false;
    scanning.reset();
    // The file checks on worker threads; the rows are made as they are written, in the
    // items' order.
    std::vector<std::optional<FileValues>> checked(items.size());
    std::optional<PhaseTime> checking(std::in_place, phases.files);
    const bool finished = forEachInParallel(
        items.size(),
        [&](size_t i) {
          const platform::MediaItem& item = items[i];
          if (skippedKind(item.kind) || item.isDRMProtected || item.locationType != 1) return;
          qint64 fileSize = -1;
          const QString path = audioFileOf(item.location, &fileSize);
          if (path.isEmpty()) return;
          checked[i] = fileValuesOf(path, fileSize, double(item.totalTime));
        },
        turns);
    checking.reset();
    if (!finished) return false;
    const bool written = writeRows(
        items.size(),
        [&](size_t i) -> std::optional<ImportRow> {
          if (!checked[i]) return std::nullopt;
          const platform::MediaItem& item = items[i];
          ImportRow row;
          row.filepath = item.location;
          row.artist = slashless(item.artist);
          row.title = slashless(item.artist + u'-' + item.title);
          row.album = slashless(item.album);
          if (item.year != 0) row.year = QString::number(item.year);
          row.genre = item.genre;
          row.tracknumber = item.trackNumber;
          row.persid = Library::PersistentIdText(item.persistentID);
          row.file = *checked[i];
          return row;
        },
        turns);
    ReleaseLater(std::make_shared<decltype(items)>(std::move(items)));
    return written;
  } catch (const std::exception& failed) {
    logImport(QStringLiteral("the import failed: ") + QString::fromUtf8(failed.what()));
    return false;
  }
}

void PlaylistChosen(const PlaylistChoice& choice) {
  if (choice.text.isEmpty() && choice.value.isEmpty()) return;
  if (dontRefreshPlaylistMenu) return;
  if (importing) {
    newerChoice = choice;
    return;
  }
  importing = true;
  {
    auto done = qScopeGuard([] { importing = false; });
    if (Module1::UseMusicAPI)
      ImportMusic(choice);
    else
      ImportXML(choice);
  }
  if (newerChoice) {
    // The newest choice, once this import has returned: never inside it.
    QTimer::singleShot(0, [] {
      if (!newerChoice || importing) return;
      const PlaylistChoice next = *std::exchange(newerChoice, std::nullopt);
      PlaylistChosen(next);
    });
  }
}

}  // namespace Voicework

namespace {

[[maybe_unused]] const bool kImportResetRegistered =
    store::RegisterReset(store::ResetRank::Records, "voicework import", [] {
      Voicework::importing = false;
      Voicework::newerChoice.reset();
    });

}  // namespace
