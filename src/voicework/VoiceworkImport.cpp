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

// One row of the table as it is written.
struct ImportRow {
  QString filepath, artist, title, album, genre;
  std::optional<QString> year;  // none: NULL
  QString ramp;
  double length = 0;
  int color = 0;
  int tracknumber = 0;
  QString persid;
};

// The import under way and a choice made during it.
bool importing = false;
std::optional<PlaylistChoice> newerChoice;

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

// The file of an entry's location as the imports take it: a printable file URL naming
// an existing regular file of an audio type; empty otherwise.
QString audioFileOf(const QString& location) {
  const QString clean = Module1::CleanURLPath(location);
  if (clean.isEmpty()) return {};
  const std::optional<QString> path = Logging::PathFromURL(clean);
  if (!path || path->isEmpty() || !Module1::isValidAudioType(*path)) return {};
  if (!QFileInfo(*path).isFile()) return {};
  return *path;
}

bool skippedKind(const QString& kind) {
  for (const char* word : {"stream", "URL", "PDF", "book", " app"})
    if (kind.contains(QLatin1String(word), Qt::CaseSensitive)) return true;
  return false;
}

// The row values every road shares: the block's ramp and trims, the label, the length.
void addFileValues(ImportRow& row, const QString& path, double totalMs) {
  TrackProperties values;
  const SaveRestoreResources::TrailerText found =
      SaveRestoreResources::FindTrailerAt(QFile::encodeName(path));
  BlockTimes times;
  if (found.status == SaveRestoreResources::TrailerStatus::Found)
    times = TimesOfBlock(TrackProperties::fromText(found.text));
  row.ramp = times.ramp.isEmpty() ? QStringLiteral("0") : times.ramp;
  row.length = totalMs / 1000 - times.start / 10.0 - times.stop / 10.0;
  row.color = platform::FileLabels::label(path);
}

QString slashless(QString text) { return text.replace(u'/', u'_'); }

// The start of either import: the list and its texts emptied, a new database.
void startImport(VoiceworkDisplay& display) {
  // A search of the old table, running or handed over but not yet moved, never reaches
  // the new list; the file it reads is deleted next.
  if (PlibsearchA) PlibsearchA->stopAndWait();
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

// Writes the rows in one transaction, then compacts the file and searches it. False
// when a newer choice stopped it (nothing is committed).
bool writeRows(const std::vector<ImportRow>& rows, EventTurns& turns) {
  SQLite::Database& database = *db;
  database.exec("BEGIN TRANSACTION");
  auto rollback = qScopeGuard([&database] {
    try {
      database.exec("ROLLBACK");
    } catch (const std::exception&) {
    }
  });
  SQLite::Statement insert(database,
                           "INSERT INTO library (filepath, artist, title, album, year, genre, "
                           "ramp, length, color, tracknumber, persid) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  for (const ImportRow& row : rows) {
    if (!turns.go()) return false;
    // sqlite3_reset repeats the last step's error: a refused row's, already dealt with.
    insert.tryReset();
    insert.clearBindings();
    insert.bind(1, row.filepath.toStdString());
    insert.bind(2, row.artist.toStdString());
    insert.bind(3, row.title.toStdString());
    insert.bind(4, row.album.toStdString());
    if (row.year) insert.bind(5, row.year->toStdString());
    insert.bind(6, row.genre.toStdString());
    insert.bind(7, store::leadingNumber(row.ramp));
    insert.bind(8, row.length);
    insert.bind(9, row.color);
    insert.bind(10, row.tracknumber);
    insert.bind(11, row.persid.toStdString());
    try {
      insert.exec();
    } catch (const SQLite::Exception& refused) {
      // A second track on the same file is left out (the table's only constraint); any
      // other refusal ends the import.
      if ((refused.getErrorCode() & 0xff) != SQLITE_CONSTRAINT) throw;
    }
  }
  database.exec("COMMIT TRANSACTION");
  rollback.dismiss();
  database.exec("VACUUM");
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

void OpenDatabase() {
  db.reset();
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
    whole.window.open(whole.fd, qsizetype(info.st_size));
    whole.text = whole.window.range(0, qsizetype(info.st_size));
    const Library::ByteText& text = whole.text;

    EventTurns turns;
    const bool wholeLibrary = IsWholeLibrary(choice);
    const QString name =
        choice.value.isEmpty() ? PlaylistNameFromMenuText(choice.text) : choice.value;
    const qsizetype playlists = text.find("<key>Playlists</key>", 0);
    if (playlists < 0) logImport(QStringLiteral("the library file holds no playlists"));
    QSet<QByteArray> wanted;
    if (!wholeLibrary) {
      bool found = false;
      wanted = playlistTrackIds(text, playlists, name, turns, &found);
      if (!turns.go()) return false;
      if (!found && playlists >= 0) logImport(QStringLiteral("no playlist named ") + name);
    }

    std::vector<ImportRow> rows;
    const qsizetype limit = playlists < 0 ? 0 : playlists;
    for (qsizetype cursor = 0;;) {
      if (!turns.go()) return false;
      const qsizetype key = text.find(kTrackIdKey, cursor);
      if (key < 0) break;
      const qsizetype close = text.findNear("</dict>", key);
      if (close < 0 || close > limit) break;
      cursor = close;
      const TrackEntry entry(text, key, close);
      lastLocation.clear();
      if (!wholeLibrary) {
        const std::string_view id = entry.raw(kTrackIdKey, kIntegerEnd);
        if (!wanted.contains(QByteArray(id.data(), qsizetype(id.size())))) continue;
      }
      QString location = entry.value("<key>Location</key><string>", kStringEnd);
      lastLocation = location;
      if (!Module1::LibraryPathSearch.isEmpty()) {
        const qsizetype at = location.indexOf(Module1::LibraryPathSearch, 0, Qt::CaseInsensitive);
        if (at >= 0)
          location.replace(at, Module1::LibraryPathSearch.size(), Module1::LibraryPathReplace);
      }
      if (skippedKind(entry.value("<key>Kind</key><string>", kStringEnd))) continue;
      const QString path = audioFileOf(location);
      if (path.isEmpty()) continue;
      QString artist = entry.value("<key>Artist</key><string>", kStringEnd);
      if (artist.isEmpty()) artist = entry.value("<key>Album Artist</key><string>", kStringEnd);
      ImportRow row;
      row.filepath = location;
      row.artist = slashless(artist);
      row.title = slashless(artist + u'-' + entry.value(kNameKey, kStringEnd));
      row.album = slashless(entry.value("<key>Album</key><string>", kStringEnd));
      row.year = entry.value("<key>Year</key><integer>", kIntegerEnd);
      row.genre = entry.value("<key>Genre</key><string>", kStringEnd);
      row.tracknumber = store::truncatedToInt(
          store::leadingNumber(entry.value("<key>Track Number</key><integer>", kIntegerEnd)));
      row.persid = entry.value("<key>Persistent ID</key><string>", kStringEnd);
      const double total = double(store::truncatedToInt(
          store::leadingNumber(entry.value("<key>Total Time</key><integer>", kIntegerEnd))));
      addFileValues(row, path, total);
      rows.push_back(std::move(row));
    }
    lastLocation.clear();
    return writeRows(rows, turns);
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
    std::vector<platform::MediaItem> items;
    if (wholeLibrary) {
      items = library->tracks();
    } else {
      bool found = false;
      for (const platform::LibraryPlaylist& playlist : library->allPlaylists()) {
        if (playlist.name.compare(name, Qt::CaseInsensitive) != 0) continue;
        found = true;
        if (auto fetched = Library::FetchPlaylistItems(library, playlist))
          items = std::move(*fetched);
        break;
      }
      if (!found) logImport(QStringLiteral("no playlist named ") + name);
      if (!turns.go()) return false;
    }
    std::vector<ImportRow> rows;
    for (const platform::MediaItem& item : items) {
      if (!turns.go()) return false;
      if (skippedKind(item.kind) || item.isDRMProtected || item.locationType != 1) continue;
      const QString path = audioFileOf(item.location);
      if (path.isEmpty()) continue;
      ImportRow row;
      row.filepath = item.location;
      row.artist = slashless(item.artist);
      row.title = slashless(item.artist + u'-' + item.title);
      row.album = slashless(item.album);
      if (item.year != 0) row.year = QString::number(item.year);
      row.genre = item.genre;
      row.tracknumber = item.trackNumber;
      row.persid = Library::PersistentIdText(item.persistentID);
      addFileValues(row, path, double(item.totalTime));
      rows.push_back(std::move(row));
    }
    return writeRows(rows, turns);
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
