#include "trackprep/Restore.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <array>
#include <memory>
#include <optional>

#include "engine/timing/TrackProperties.h"
#include "library/LoadFrame.h"
#include "log/Logging.h"
#include "platform/DoEvents.h"
#include "store/SafeFile.h"
#include "store/Utilities.h"
#include "trackprep/AudioCheck.h"
#include "trackprep/ForkProperties.h"

namespace SaveRestoreResources {

namespace {

const QString kRestoringLine = QStringLiteral("Restoring Track Properties from Snapshot");

// The columns a row is read by, by name: the location, then the nine property values.
constexpr std::array<const char*, 9> kValueColumns = {"ramp",  "start",   "stop",  "fadein", "fade",
                                                      "chain", "endnote", "badge", "process"};

// The property values in the order of kValueColumns.
template <typename Properties>
auto fieldsOf(Properties& values) {
  return std::array{&values.ramp,  &values.start,   &values.stop,  &values.fadein, &values.fade,
                    &values.chain, &values.endnote, &values.badge, &values.process};
}

// The snapshot's rows with the indexes of their columns; none, with the reason, when the
// file is no SQLite database or lacks the table or one of its columns.
struct SnapshotRows {
  std::unique_ptr<SQLite::Statement> rows;
  qint64 count = 0;
  int filepath = 0;
  std::array<int, 9> values{};
};

std::optional<SnapshotRows> openRows(SQLite::Database* database, QString* error) {
  try {
    SnapshotRows opened;
    opened.count =
        database->execAndGet("SELECT count(*) FROM library WHERE filepath != ''").getInt64();
    opened.rows = std::make_unique<SQLite::Statement>(*database,
                                                      "SELECT * FROM library WHERE filepath != ''");
    opened.filepath = opened.rows->getColumnIndex("filepath");
    for (size_t k = 0; k < kValueColumns.size(); ++k)
      opened.values[k] = opened.rows->getColumnIndex(kValueColumns[k]);
    return opened;
  } catch (const SQLite::Exception& e) {
    *error = QString::fromUtf8(e.what());
    return std::nullopt;
  }
}

// The location's file when it exists; none when the location names no file.
std::optional<QString> existingFile(const QString& location) {
  const QString clean = Module1::CleanURLPath(location);
  if (clean.isEmpty()) return std::nullopt;
  const std::optional<QString> path = Logging::PathFromURL(clean);
  if (!path || !QFileInfo::exists(*path)) return std::nullopt;
  return path;
}

bool resolvesToAFile(const QString& location) {
  const QString clean = Module1::CleanURLPath(location);
  return !clean.isEmpty() && Logging::PathFromURL(clean).has_value();
}

// A file a restore may write into: an audio file by its name that opens as audio.
bool isAudioFile(const QString& path) {
  return Module1::isValidAudioType(path) && trackprep::OpensAsAudio(path);
}

class RestoreRun {
 public:
  explicit RestoreRun(BackupDisplay& display) : display_(display) {}

  qint64 rowsInSnapshot = 0;
  qint64 rowNumber = 0;

  void handle(const QString& location, const TrackProperties& values) {
    if (values.chain.isEmpty() && values.endnote.isEmpty() && values.fade.isEmpty() &&
        values.fadein.isEmpty() && values.ramp.isEmpty() && values.start.isEmpty() &&
        values.stop.isEmpty() && values.process.isEmpty())
      return;
    for (const QByteArray* value : fieldsOf(values)) {
      // Quillstone DJ reads the block as fields ended by "|": such a value would shift
      // every later field.
      if (value->contains('|')) {
        Logging::LogIt(QStringLiteral("Refused, a property holds \"|\": ") + location);
        return;
      }
    }
    if (!resolvesToAFile(location)) return;
    QString found = location;
    std::optional<QString> path = existingFile(found);
    int variant = 0;
    for (const char* extension : {"mp3", "m4a"}) {
      if (path) break;
      found = location.chopped(3) + QLatin1String(extension);
      path = existingFile(found);
      ++variant;
    }
    if (!path) {
      report(QStringLiteral("Couldn't locate: ") + location);
      return;
    }
    if (!isAudioFile(*path)) {
      report(QStringLiteral("Not an audio file: ") + found);
      return;
    }
    // The trailer first: a fork is erased only once its values are safe in the file.
    QString why;
    if (!WriteProperties(*path, values, &why)) {
      report(QStringLiteral("Unable to write to file: ") + why + u' ' + found);
      return;
    }
    EraseResourceFork(*path);
    ++written_;
    if (variant == 1) ++mp3Switches_;
    if (variant == 2) ++m4aSwitches_;
    display_.AppendReport(found);
    lastFile_ = QFileInfo(*path).fileName();
  }

  void updateWhenDue() {
    if (!ticks_.due()) return;
    platform::DoEvents();
    display_.ShowProgress(rowsInSnapshot > 0 ? int(kProgressMaximum * rowNumber / rowsInSnapshot)
                                             : 0);
    display_.ShowCounts(rowNumber, rowsInSnapshot);
    if (!lastFile_.isEmpty()) display_.ShowFileName(lastFile_);
  }

  // The cancel request, read once for every row; the run that finds it clears it.
  void cancel() {
    display_.ShowProgress(0);
    cancelling = false;
  }

  void fail(const QString& what) {
    const QString line = QStringLiteral("Restore failed: ") + what;
    display_.AppendReport(line);
    Logging::LogIt(QStringLiteral("<time>") + line);
    Logging::LogError(line);
  }

  void close() {
    display_.ShowCounts(rowNumber, rowsInSnapshot);
    InterfaceRunning(display_, false);
    const QString applied = QStringLiteral("Applied properties to ") +
                            Library::formatCount(written_) + QStringLiteral(" files found of ") +
                            Library::formatCount(rowsInSnapshot) + QStringLiteral(" in snapshot");
    const QString switched =
        Library::formatCount(mp3Switches_) + QStringLiteral(" switched to mp3, ") +
        Library::formatCount(m4aSwitches_) + QStringLiteral(" switched to m4a");
    display_.AppendReport(applied);
    display_.AppendReport(switched);
    display_.AppendReport(written_ == rowsInSnapshot
                              ? QStringLiteral("No missing files.")
                              : QStringLiteral("See Log tab for concise list of ") +
                                    Library::formatCount(rowsInSnapshot - written_) +
                                    QStringLiteral(" missing files."));
    Logging::LogIt(QStringLiteral("<time>") + applied);
    Logging::LogIt(switched);
  }

 private:
  // A line in the report and in the log.
  void report(const QString& line) {
    display_.AppendReport(line);
    Logging::LogIt(line);
  }

  BackupDisplay& display_;
  PageTicks ticks_;
  qint64 written_ = 0, mp3Switches_ = 0, m4aSwitches_ = 0;
  QString lastFile_;
};

QByteArray columnBytes(const SQLite::Statement& rows, int index) {
  const SQLite::Column column = rows.getColumn(index);
  return QByteArray(column.getText(), column.getBytes());
}

// Every row in the order the database gives; false when reading a row failed.
bool restoreRows(RestoreRun& run, SnapshotRows& snapshot) {
  try {
    while (snapshot.rows->executeStep()) {
      ++run.rowNumber;
      if (cancelling) {
        run.cancel();
        return true;
      }
      run.updateWhenDue();
      TrackProperties values;
      const auto fields = fieldsOf(values);
      for (size_t k = 0; k < fields.size(); ++k)
        *fields[k] = columnBytes(*snapshot.rows, snapshot.values[k]);
      run.handle(QString::fromUtf8(columnBytes(*snapshot.rows, snapshot.filepath)), values);
      QThread::yieldCurrentThread();
    }
  } catch (const SQLite::Exception& e) {
    run.fail(QStringLiteral("could not read the snapshot: ") + QString::fromUtf8(e.what()));
    return false;
  }
  return true;
}

}  // namespace

bool RestoreTrackProperties(const QString& path, BackupDisplay& display) {
  if (!BeginBackupRun(display, "restore")) return false;
  // Only a regular file: SQLite would wait on a FIFO in its place.
  QFile check(path);
  if (!store::openRegularFile(check)) return false;
  check.close();
  std::unique_ptr<SQLite::Database> database;
  try {
    database = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READONLY);
  } catch (const SQLite::Exception&) {
    return false;
  }
  display.AppendReport(kRestoringLine);
  Logging::LogIt(QStringLiteral("<time>") + kRestoringLine);
  QString error;
  std::optional<SnapshotRows> snapshot = openRows(database.get(), &error);
  if (!snapshot) {
    Logging::LogError(path + QStringLiteral(" holds no track properties snapshot: ") + error);
    return false;
  }

  RestoreRun run(display);
  run.rowsInSnapshot = snapshot->count;
  InterfaceRunning(display, true);
  display.ShowBackupPage();
  display.ShowCounts(0, run.rowsInSnapshot);
  const bool read = restoreRows(run, *snapshot);
  run.close();
  cancelling = false;
  return read;
}

void LoadTrackPropertiesSnapshot() {
  BackupDisplay& display = CurrentBackupDisplay();
  const QString path = display.ChooseSnapshotToRestore();
  if (!path.isEmpty()) RestoreTrackProperties(path, display);
}

}  // namespace SaveRestoreResources
