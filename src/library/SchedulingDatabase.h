#pragma once

#include <QString>
#include <memory>

namespace SQLite {
class Database;
}

// The scheduling database: the build cache of the tracks of a build's playlists, one
// table `library`, recreated by every library load and deleted between builds.
namespace Module1 {

// The open scheduling database; none until the first library load.
extern std::unique_ptr<SQLite::Database> db;

// Deletes the database file and creates a new one with an empty table `library`.
void OpenDatabase();
// Deletes the database file when it exists; never fails its caller.
void DeleteDatabases();
// Releases the connection (the builder does so at the end of a build and on cancel).
void CloseDatabase();
// ~/Library/Application Support/<folder>/Scheduler Database.
QString SchedulingDatabasePath();

}  // namespace Module1
