#include "trackprep/Snapshots.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "engine/timing/TrackProperties.h"
#include "library/LibraryLocation.h"
#include "library/LibraryThreads.h"
#include "library/LoadFrame.h"
#include "log/Logging.h"
#include "platform/DoEvents.h"
#include "platform/MusicLibrary.h"
#include "store/Module1.h"
#include "store/SafeFile.h"
#include "store/TextValues.h"
#include "store/Utilities.h"
#include "store/WorkLeftovers.h"
#include "trackprep/ForkProperties.h"

namespace SaveRestoreResources {

namespace {

const QString kCreatingLine = QStringLiteral("Creating Snapshot of Track Properties");
const QString kNoLibraryXmlLine = QStringLiteral(
    "Failed to open ~/Music/iTunes/iTunes Music Library.xml or ~/Music/iTunes/iTunes "
    "Library.xml. If it is in a different location, try making an alias at this path to "
    "point to the true location.");

constexpr int kLibraryOpenTries = 20;
constexpr int kLibraryRetryPauseMs = 300;

QString sqliteError(const SQLite::Exception& error) { return QString::fromUtf8(error.what()); }

// The snapshot being written: a new database in a work file beside the chosen one, so
// an earlier snapshot is replaced whole when the run ends, or kept whole when it fails.
class SnapshotWriter {
 public:
  static constexpr char kWorkStem[] = "snapshot";

  ~SnapshotWriter() { discard(); }

  bool create(const QString& path, QString* error) {
    path_ = path;
    const QString folder = QFileInfo(path).absolutePath();
    removeLeftovers(folder, QFileInfo(path).fileName());
    // A work name of its own, whatever the length of the chosen name; a new snapshot
    // takes the umask.
    QByteArray work;
    const int fd = store::createWorkFile(QFile::encodeName(folder), kWorkStem, 0666,
                                         store::ModeFrom::Umask, &work, error);
    if (fd < 0) return false;
    ::close(fd);
    workPath_ = QFile::decodeName(work);
    try {
      database_ =
          std::make_unique<SQLite::Database>(workPath_.toStdString(), SQLite::OPEN_READWRITE);
      database_->exec(kSnapshotTableStatement);
      insert_ = std::make_unique<SQLite::Statement>(
          *database_, "INSERT INTO library VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
      transaction_ = std::make_unique<SQLite::Transaction>(*database_);
    } catch (const SQLite::Exception& e) {
      *error = sqliteError(e);
      discard();
      return false;
    }
    return true;
  }

  enum class Inserted { Written, Duplicate, Failed };
  // One row; a location already in the table is refused by its UNIQUE constraint.
  Inserted insert(const QString& filepath, const TrackProperties& values, QString* error) {
    const QByteArray location = filepath.toUtf8();
    int column = 0;
    for (const QByteArray* value :
         {&location, &values.ramp, &values.start, &values.stop, &values.fadein, &values.fade,
          &values.chain, &values.endnote, &values.badge, &values.process})
      insert_->bind(++column, value->toStdString());
    const int stepped = insert_->tryExecuteStep();
    const int extended = database_->getExtendedErrorCode();
    insert_->tryReset();
    if (stepped == SQLITE_DONE) return Inserted::Written;
    if (extended == SQLITE_CONSTRAINT_UNIQUE) return Inserted::Duplicate;
    *error = QString::fromUtf8(sqlite3_errstr(extended));
    return Inserted::Failed;
  }

  std::optional<qint64> countRows(QString* error) {
    try {
      return database_->execAndGet("SELECT count(*) FROM library WHERE filepath != ''").getInt64();
    } catch (const SQLite::Exception& e) {
      *error = sqliteError(e);
      return std::nullopt;
    }
  }

  // Commits, closes the database and renames the work file over the chosen file.
  bool finish(QString* error) {
    try {
      transaction_->commit();
      transaction_.reset();
      insert_.reset();
      database_.reset();
    } catch (const SQLite::Exception& e) {
      *error = sqliteError(e);
      return false;
    }
    keepPermissions();
    if (::rename(QFile::encodeName(workPath_).constData(), QFile::encodeName(path_).constData()) !=
        0) {
      *error = QString::fromLocal8Bit(strerror(errno));
      return false;
    }
    workPath_.clear();
    return true;
  }

 private:
  // A replaced snapshot keeps its own permissions.
  void keepPermissions() {
    const QFileInfo old(path_);
    if (old.exists()) QFile::setPermissions(workPath_, old.permissions());
  }

  // The database and journal work files that killed snapshots left in the folder: this
  // version's, whatever snapshot they were for, and an older version's "." + name +
  // ".XXXXXX" beside the chosen file, once idle for an hour.
  static void removeLeftovers(const QString& folder, const QString& name) {
    const QRegularExpression pattern(
        QStringLiteral(
            "^(?:\\.qsw-(?<owner>[0-9]+)-[0-9]+-%1|\\.%2\\.[A-Za-z0-9]{6})(?:-journal)?$")
            .arg(QLatin1String(kWorkStem), QRegularExpression::escape(name)));
    store::RemoveWorkLeftovers(folder, pattern, store::WorkEntry::File,
                               QStringLiteral("snapshot work files"));
  }

  void discard() {
    transaction_.reset();
    insert_.reset();
    database_.reset();
    if (workPath_.isEmpty()) return;
    QFile::remove(workPath_);
    QFile::remove(workPath_ + "-journal");
    workPath_.clear();
  }

  QString path_, workPath_;
  std::unique_ptr<SQLite::Database> database_;
  std::unique_ptr<SQLite::Statement> insert_;
  std::unique_ptr<SQLite::Transaction> transaction_;
};

// One snapshot from its opening to its closing line.
class SnapshotRun {
 public:
  explicit SnapshotRun(BackupDisplay& display) : display_(display) {}

  SnapshotWriter writer;
  bool failed = false;

  // Ends the run at a failure, naming it on the page and in the logs.
  void fail(const QString& what) {
    failed = true;
    const QString line = QStringLiteral("Snapshot failed: ") + what;
    display_.AppendReport(line);
    Logging::LogIt(QStringLiteral("<time>") + line);
    Logging::LogError(line);
  }

  // The cancel request, read once for every entry; the run that finds it clears it.
  bool cancelled() {
    if (!cancelling) return false;
    display_.ShowProgress(0);
    cancelling = false;
    return true;
  }

  void updateWhenDue(qint64 progress, qint64 current) {
    if (!ticks_.due()) return;
    platform::DoEvents();
    display_.ShowProgress(int(progress));
    display_.ShowCounts(current, 0);
    if (!lastFile_.isEmpty()) display_.ShowFileName(lastFile_);
  }

  // The per-file step: the file's trailer, else its resource fork; a file with no
  // property but its badge is not saved.
  void saveFile(const QString& location) {
    const QString clean = Module1::CleanURLPath(location);
    if (clean.isEmpty()) return;
    QString path;
    const TrailerText trailer = FindTrailerOfURL(clean, &path);
    TrackProperties values;
    switch (trailer.status) {
      case TrailerStatus::Found: values = TrackProperties::fromText(trailer.text); break;
      case TrailerStatus::NotFound:
        if (!QFileInfo::exists(path)) return;
        ReadResource(path, values);
        break;
      case TrailerStatus::Failed:
        if (!path.isEmpty()) Logging::LogError(path + QStringLiteral(": ") + trailer.error);
        return;
    }
    if (values.ramp.isEmpty() && values.start.isEmpty() && values.stop.isEmpty() &&
        values.fadein.isEmpty() && values.fade.isEmpty() && values.chain.isEmpty() &&
        values.endnote.isEmpty() && values.process.isEmpty())
      return;
    QString error;
    if (writer.insert(location, values, &error) == SnapshotWriter::Inserted::Failed) {
      fail(QStringLiteral("could not save the properties of ") + location + ": " + error);
      return;
    }
    ++saved_;
    display_.AppendReport(location);
    lastFile_ = QFileInfo(path).fileName();
  }

  // The closing lines once the database is in place.
  void close() {
    QString error;
    const std::optional<qint64> rows = writer.countRows(&error);
    if (!rows) return fail(QStringLiteral("could not count the saved rows: ") + error);
    if (!writer.finish(&error))
      return fail(QStringLiteral("could not finish the snapshot file: ") + error);
    const QString line = QStringLiteral("Found and saved properties from ") +
                         Library::formatCount(saved_) + QStringLiteral(" files, (") +
                         Library::formatCount(*rows) + QStringLiteral(" with unique paths)");
    display_.AppendReport(line);
    Logging::LogIt(QStringLiteral("<time>") + line);
  }

 private:
  BackupDisplay& display_;
  PageTicks ticks_;
  qint64 saved_ = 0;
  QString lastFile_;
};

// The library XML, mapped whole (read where it cannot be mapped); none when it is missing
// or cannot be opened in 20 tries.
std::unique_ptr<store::RegularFileBytes> readLibraryXml() {
  const QString path = Module1::GetiTunesLibFile();
  if (path.isEmpty() || !QFileInfo::exists(path)) return nullptr;
  auto library = std::make_unique<store::RegularFileBytes>();
  for (int attempt = 0; attempt < kLibraryOpenTries; ++attempt) {
    if (library->load(path)) return library;
    platform::PauseWithEvents(kLibraryRetryPauseMs);
  }
  return nullptr;
}

// The XML road: each track entry before the playlists, in library order, by byte search
// from a position that only moves forward.
void scanLibraryXml(SnapshotRun& run, QByteArrayView xml) {
  static constexpr QByteArrayView kPlaylists = "<key>Playlists</key>";
  static constexpr QByteArrayView kTrackId = "<key>Track ID</key><integer>";
  static constexpr QByteArrayView kLocation = "<key>Location</key><string>";
  static constexpr QByteArrayView kStringEnd = "</string>";
  static constexpr QByteArrayView kEntryEnd = "</dict>";
  const qsizetype playlists = store::findBytes(xml, kPlaylists);
  qsizetype position = 0;
  qint64 examined = 0;
  while (!run.failed) {
    const qsizetype marker = store::findBytes(xml, kTrackId, position);
    if (marker < 0 || playlists < 0 || marker > playlists) return;
    run.updateWhenDue(kProgressMaximum * qint64(position) / playlists, ++examined);
    const qsizetype entryEnd = store::findBytes(xml, kEntryEnd, marker);
    if (entryEnd < 0) return;  // cut short
    if (run.cancelled()) return;
    const qsizetype location = store::findBytes(xml.first(entryEnd), kLocation, marker);
    if (location < 0) {
      // A track that is not on disk: nothing to read, and the next entry's file is its own.
      position = marker + kTrackId.size();
      continue;
    }
    const qsizetype start = location + kLocation.size();
    const qsizetype end = store::findBytes(xml, kStringEnd, start);
    if (end < 0) return;  // cut short
    const std::string text =
        Module1::ConvertWebCharsUtf8(std::string_view(xml.data() + start, size_t(end - start)));
    position = end;
    run.saveFile(QString::fromUtf8(text.data(), qsizetype(text.size())));
    QThread::yieldCurrentThread();
  }
}

// The framework's media items that are audio files on disk.
bool qualifies(const platform::MediaItem& item) {
  if (item.isDRMProtected || item.locationType != 1) return false;
  for (const char* part : {"stream", "URL", " app"})
    if (item.kind.contains(QLatin1String(part))) return false;
  for (const char* part : {"PDF", "book"})
    if (item.kind.contains(QLatin1String(part), Qt::CaseInsensitive)) return false;
  return Module1::isValidAudioType(item.location);
}

// The framework road: the opened library's media items in the order given.
void walkMusicLibrary(SnapshotRun& run) {
  const std::shared_ptr<const platform::MusicLibrary> library = Library::OpenMusicLibrary();
  if (!library) return run.fail(QStringLiteral("the music library could not be opened"));
  const std::vector<platform::MediaItem> items = library->tracks();
  const qint64 last = qint64(items.size()) - 1;
  for (qint64 index = 0; index <= last && !run.failed; ++index) {
    run.updateWhenDue(last > 0 ? kProgressMaximum * index / last : 0, index);
    if (run.cancelled()) return;
    const platform::MediaItem& item = items[size_t(index)];
    if (!qualifies(item)) continue;
    run.saveFile(item.location);
    QThread::yieldCurrentThread();
  }
}

void snapshotWithDialog(SnapshotRoad road) {
  BackupDisplay& display = CurrentBackupDisplay();
  const QString path = display.ChooseSnapshotToSave();
  if (!path.isEmpty()) SnapshotTrackProperties(path, road, display);
}

}  // namespace

SnapshotRoad SnapshotRoadInUse() {
  return Module1::UseMusicAPI ? SnapshotRoad::MusicFramework : SnapshotRoad::LibraryXml;
}

bool SnapshotTrackProperties(const QString& path, SnapshotRoad road, BackupDisplay& display) {
  if (!BeginBackupRun(display, "snapshot")) return false;
  SnapshotRun run(display);
  QString error;
  if (!run.writer.create(path, &error)) {
    run.fail(QStringLiteral("could not create ") + path + ": " + error);
    return false;
  }
  std::unique_ptr<store::RegularFileBytes> xml;
  if (road == SnapshotRoad::LibraryXml) {
    xml = readLibraryXml();
    if (!xml) {
      display.AppendReport(kNoLibraryXmlLine);
      return false;
    }
  }
  display.AppendReport(kCreatingLine);
  Logging::LogIt(QStringLiteral("<time>") + kCreatingLine);
  display.ShowBackupPage();
  InterfaceRunning(display, true);
  display.ShowCounts(0, 0);

  if (xml)
    scanLibraryXml(run, xml->bytes());
  else
    walkMusicLibrary(run);
  if (!run.failed) run.close();

  InterfaceRunning(display, false);
  cancelling = false;
  return !run.failed;
}

void SaveTrackPropertiesSnapshot() { snapshotWithDialog(SnapshotRoad::LibraryXml); }

void SaveTrackPropertiesSnapshotM() { snapshotWithDialog(SnapshotRoad::MusicFramework); }

}  // namespace SaveRestoreResources
