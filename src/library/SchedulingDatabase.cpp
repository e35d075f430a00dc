#include "library/SchedulingDatabase.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <exception>

#include "platform/Folders.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"

namespace Module1 {

std::unique_ptr<SQLite::Database> db;

namespace {

const char kCreateLibrary[] =
    "create table library( id TEXT, artist TEXT, composer TEXT, album TEXT, title TEXT, "
    "tracknumber INTEGER, tone REAL, duration REAL, comment TEXT, genre TEXT, year TEXT, "
    "filepath TEXT, persistentid TEXT, playlists TEXT)";

QString supportFolder() {
  const QString folder =
      platform::Folders::data(platform::SpecialFolder::ApplicationSupport, KVFolder);
  platform::Folders::ensure(folder);
  return folder;
}

// False when the item is still there.
bool removeItem(const QString& path) {
  const QFileInfo info(path);
  if (info.isDir() && !info.isSymLink()) return QDir(path).removeRecursively();
  return QFile::remove(path);
}

void runIgnoringErrors(SQLite::Database& database, const char* sql) {
  try {
    database.exec(sql);
  } catch (const std::exception&) {
  }
}

// The system's error of the database file's last failed operation (0: none). SQLite keeps
// it with the file; the connection's own copy is often overwritten by later calls.
int lastFileError(const SQLite::Database* database) {
  int error = 0;
  if (database)
    sqlite3_file_control(database->getHandle(), "main", SQLITE_FCNTL_LAST_ERRNO, &error);
  return error;
}

// SQLite's message, with the system's reason where SQLite kept one ("disk I/O error" says
// little).
QString errorText(const SQLite::Database* database, const SQLite::Exception& error) {
  QString text = QString::fromUtf8(error.what());
  const int system = (error.getErrorCode() & 0xff) == SQLITE_IOERR ? lastFileError(database) : 0;
  if (system != 0)
    text += QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(system)) + u')';
  return text;
}

}  // namespace

QString SchedulingDatabasePath() { return supportFolder() + QStringLiteral("/Scheduler Database"); }

bool IsFullDiskError(const SQLite::Database* database, int resultCode) {
  if ((resultCode & 0xff) == SQLITE_FULL) return true;
  // A write past a file-size limit, or into a full quota, is an I/O error to SQLite.
  if ((resultCode & 0xff) != SQLITE_IOERR) return false;
  const int system = lastFileError(database);
  return system == ENOSPC || system == EDQUOT || system == EFBIG;
}

DatabaseOpening OpenDatabase() {
  DatabaseOpening opening;
  std::unique_ptr<SQLite::Database> database;
  try {
    // The previous connection goes first, so nothing holds the old file.
    db.reset();
    const QString path = SchedulingDatabasePath();
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) removeItem(path);
    database = std::make_unique<SQLite::Database>(
        QFile::encodeName(SchedulingDatabasePath()).toStdString(),
        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // Larger pages make the load's inserts about a third quicker; the size only takes on
    // a new file, before its first table.
    runIgnoringErrors(*database, "PRAGMA page_size = 16384");
    // The cache is rebuilt by every load, so it needs no journal or disk sync; set before
    // the table is made, whose creation would otherwise wait for the disk.
    runIgnoringErrors(*database, "PRAGMA journal_mode = OFF");
    runIgnoringErrors(*database, "PRAGMA synchronous = OFF");
    // On a new file there is no table to empty.
    runIgnoringErrors(*database, "delete from library");
    // The table is the first thing written to the disk: without it there is nothing to
    // load into (a full disk, say), and its error is the one to report.
    database->exec(kCreateLibrary);
    db = std::move(database);
  } catch (const SQLite::Exception& error) {
    opening.error = errorText(database.get(), error);
    opening.diskFull = IsFullDiskError(database.get(), error.getErrorCode());
  } catch (const std::exception& error) {
    opening.error = QString::fromUtf8(error.what());
  }
  if (!opening.error.isEmpty()) {
    LogHook::LogError(QStringLiteral("Unable to create database file for scheduling: ") +
                      opening.error);
    LogHook::LogIt(QStringLiteral("Unable To create database file For scheduling: ") +
                   opening.error);
  }
  return opening;
}

void DeleteDatabases() {
  const QString path = SchedulingDatabasePath();
  if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return;
  if (!removeItem(path))
    LogHook::LogError(QStringLiteral("The scheduling database ") + path +
                      QStringLiteral(" could not be removed"));
}

void CloseDatabase() { db.reset(); }

HeldTransaction::HeldTransaction() {
  if (!db) return;
  sqlite3* handle = db->getHandle();
  if (!sqlite3_get_autocommit(handle)) return;
  // Deferred: the first statement takes the lock it needs, a read lock for a read.
  if (sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK) handle_ = handle;
}

HeldTransaction::~HeldTransaction() {
  // The connection may have ended the transaction itself (an error that rolls back), or
  // been closed meanwhile.
  if (!handle_ || !db || db->getHandle() != handle_ || sqlite3_get_autocommit(handle_)) return;
  if (sqlite3_exec(handle_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
    sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace Module1

bool FormatSegment::CheckDatabaseIntegrity() {
  auto fail = [this](const QString& text, const QString& code) {
    LogHook::LogIt(text);
    LogHook::LogError(text);
    retrying = code;
    return false;
  };
  if (!Module1::db) return fail(QStringLiteral("Database problem: database is nil"), "NilDatabase");
  std::unique_ptr<SQLite::Statement> query;
  try {
    query = std::make_unique<SQLite::Statement>(*Module1::db,
                                                "SELECT * FROM library WHERE filepath != ''");
  } catch (const SQLite::Exception&) {
    // No table to query: the load left no usable result set.
    return fail(QStringLiteral("Database problem: recordset is nil"), "NilRecordSet");
  }
  if (query->executeStep()) return true;
  return fail(QStringLiteral("Database problem: no recordsets found with filepaths"),
              "NoRecordSets");
}
