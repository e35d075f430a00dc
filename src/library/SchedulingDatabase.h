#pragma once

#include <QString>
#include <memory>

namespace SQLite {
class Database;
}
struct sqlite3;

// The scheduling database: the build cache of the tracks of a build's playlists, one
// table `library`, recreated by every library load and deleted between builds.
namespace Module1 {

// The open scheduling database; none until the first library load.
extern std::unique_ptr<SQLite::Database> db;

// How OpenDatabase ended: the first error it met (empty when the database was made),
// and whether that error was a full disk, which no retry of the load mends.
struct DatabaseOpening {
  QString error;
  bool diskFull = false;
};

// The `retrying` mark of a load that failed on a full disk: the builder does not retry it.
inline const QString kDiskFullMark = QStringLiteral("DiskFull");

// True when an error of SQLite (its result code, raised on `database` when given) means
// that the disk, a quota or the file-size limit left no room: another try fails alike.
bool IsFullDiskError(const SQLite::Database* database, int resultCode);

// Deletes the database file and creates a new one with an empty table `library`. When
// the table cannot be made, logs the error and leaves `db` empty.
DatabaseOpening OpenDatabase();
// Deletes the database file when it exists; never fails its caller.
void DeleteDatabases();
// Releases the connection (the builder does so at the end of a build and on cancel).
void CloseDatabase();
// $XDG_DATA_HOME/<folder>/Scheduler Database (the Application Support folder).
QString SchedulingDatabasePath();

// One transaction on `db` for the lifetime of the object: the statements run meanwhile
// share one lock of the file, where each would otherwise take and release its own and look
// at the file for changes. A write made meanwhile joins it. The end commits, however the
// work ended, so nothing stays open for the next line or build. When `db` is already in a
// transaction (or there is no database) the object does nothing.
class HeldTransaction {
 public:
  HeldTransaction();
  ~HeldTransaction();
  HeldTransaction(const HeldTransaction&) = delete;
  HeldTransaction& operator=(const HeldTransaction&) = delete;

 private:
  sqlite3* handle_ = nullptr;  // the connection this object began a transaction on
};

}  // namespace Module1
