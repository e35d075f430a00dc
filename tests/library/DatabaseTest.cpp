/*
 * Checks how the scheduling database is opened, emptied, deleted and judged fit for use, and what
 * is reported when its file cannot be made. Module1::db is the handle shared by the tests and the
 * code under test: OpenDatabase sets it, and a test closes it before it opens or deletes the file
 * again. The failures come from real obstacles, a file in the folder's place or a limit on file
 * size, and show in the returned DatabaseOpening, the log lists and the mark in `retrying`.
 */
#include <SQLiteCpp/Database.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "LibraryFixture.h"
#include "library/SchedulingDatabase.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "support/FileSizeLimit.h"

namespace {

class SchedulingDatabase : public LibraryStation {
 protected:
  QString path() const { return supportFolder() + "/Scheduler Database"; }
  int count() const { return Module1::db->execAndGet("select count(*) from library").getInt(); }
};

}  // namespace

// One program goes through the states in turn: no handle, an empty table, a row without a path, a
// row with one, and no table. The order matters, since each step builds on the database left by
// the step before.
TEST_F(SchedulingDatabase, integrityCheckReportsEachFailure) {
  FormatSegment program;
  EXPECT_FALSE(program.CheckDatabaseIntegrity());
  EXPECT_EQ(program.retrying, "NilDatabase");
  EXPECT_TRUE(logged("Database problem: database is nil"));
  EXPECT_TRUE(errorLogged("Database problem: database is nil"));

  Module1::OpenDatabase();
  ASSERT_TRUE(Module1::db);
  EXPECT_FALSE(program.CheckDatabaseIntegrity());
  EXPECT_EQ(program.retrying, "NoRecordSets");
  EXPECT_TRUE(errorLogged("Database problem: no recordsets found with filepaths"));

  // A row without a file path does not count; the silence row's does, and a passing
  // check leaves the mark of the earlier attempt.
  Module1::db->exec("insert into library (id, filepath) values ('1', '')");
  EXPECT_FALSE(program.CheckDatabaseIntegrity());
  Module1::db->exec("insert into library (id, filepath) values ('9999999', 'file:///s.aif')");
  EXPECT_TRUE(program.CheckDatabaseIntegrity());
  EXPECT_EQ(program.retrying, "NoRecordSets");

  // Without the table the query itself fails, which gets a different mark from a query that finds
  // nothing.
  Module1::db->exec("drop table library");
  EXPECT_FALSE(program.CheckDatabaseIntegrity());
  EXPECT_EQ(program.retrying, "NilRecordSet");
  EXPECT_TRUE(logged("Database problem: recordset is nil"));
}

TEST_F(SchedulingDatabase, openReplacesAnyLeftoverFileAndCreatesItsFolder) {
  QDir(supportFolder()).removeRecursively();
  Module1::OpenDatabase();
  ASSERT_TRUE(Module1::db);
  EXPECT_TRUE(QFileInfo::exists(path()));
  // This row is what makes the count of 0 after the next opening proof that the old content is
  // gone.
  Module1::db->exec("insert into library (id) values ('old')");
  Module1::CloseDatabase();

  // A leftover database is emptied, and a file that is no database is replaced.
  Module1::OpenDatabase();
  EXPECT_EQ(count(), 0);
  Module1::CloseDatabase();
  ASSERT_TRUE(writeFile(path(), "not a database at all"));
  Module1::OpenDatabase();
  ASSERT_TRUE(Module1::db);
  EXPECT_EQ(count(), 0);
  // sqlite_master keeps the text of the CREATE statement, so a changed name, type, order or even
  // space in the column list fails this check.
  const auto columns =
      Module1::db->execAndGet("select sql from sqlite_master where name = 'library'").getString();
  EXPECT_EQ(columns,
            "CREATE TABLE library( id TEXT, artist TEXT, composer TEXT, album TEXT, title TEXT, "
            "tracknumber INTEGER, tone REAL, duration REAL, comment TEXT, genre TEXT, year TEXT, "
            "filepath TEXT, persistentid TEXT, playlists TEXT)");
}

TEST_F(SchedulingDatabase, deleteRemovesTheFileAndIsQuietWithoutOne) {
  // With no file to delete, the call must neither touch the folder nor log anything.
  Module1::DeleteDatabases();
  EXPECT_TRUE(QFileInfo(supportFolder()).isDir());
  EXPECT_TRUE(schedulerLog.isEmpty() && errorLog.isEmpty());
  Module1::OpenDatabase();
  Module1::CloseDatabase();
  Module1::DeleteDatabases();
  EXPECT_FALSE(QFileInfo::exists(path()));
}

TEST_F(SchedulingDatabase, aFolderThatCannotHoldTheFileIsLogged) {
  // A file where the data folder should be: the database cannot be created.
  QDir(supportFolder()).removeRecursively();
  ASSERT_TRUE(writeFile(supportFolder(), "in the way"));
  const Module1::DatabaseOpening opening = Module1::OpenDatabase();
  EXPECT_FALSE(Module1::db);
  EXPECT_FALSE(opening.error.isEmpty());
  EXPECT_FALSE(opening.diskFull);
  // The two logs capitalise this sentence differently, and each wording has to match exactly.
  EXPECT_TRUE(errorLogged("Unable to create database file for scheduling: " + opening.error));
  EXPECT_TRUE(logged("Unable To create database file For scheduling: " + opening.error));

  // The load then stops at once and leaves its mark alone.
  FormatSegment program;
  // This mark is spelled unlike the "NoXML" of a missing file, so a load that overwrote it would
  // show.
  program.retrying = "noXML";
  program.Script = "pick\t\t\t\t\tGold";
  EXPECT_FALSE(program.GetXMLLibrary());
  EXPECT_EQ(program.retrying, "noXML");
}

TEST_F(SchedulingDatabase, aTableThatDoesNotFitIsReportedOnceAsAFullDisk) {
  // Declared outside the block so that the result outlives the size limit, which covers only the
  // opening.
  Module1::DatabaseOpening opening;
  {
    // Room for less than the table's first page.
    FileSizeLimit full(4096);
    opening = Module1::OpenDatabase();
  }
  EXPECT_FALSE(Module1::db);
  EXPECT_TRUE(opening.diskFull);
  // Writing past a file size limit gives EFBIG, and that too has to count as a full disk. The
  // reason is the system's own text, so it is built here and not spelled out.
  const QString reason = "disk I/O error (" + QString::fromLocal8Bit(std::strerror(EFBIG)) + ")";
  EXPECT_EQ(opening.error, reason);
  // Comparing the whole lists, and not looking for one line, is what proves that the failure is
  // reported once.
  EXPECT_EQ(errorLog, QStringList{"Unable to create database file for scheduling: " + reason});
  EXPECT_EQ(schedulerLog, QStringList{"Unable To create database file For scheduling: " + reason});

  // The load stops there, marked so that the builder does not try again.
  FormatSegment program;
  // Five tabs put the playlist name in the sixth field, as programWith does.
  program.Script = "pick\t\t\t\t\tGold";
  {
    FileSizeLimit full(4096);
    EXPECT_FALSE(program.GetXMLLibrary());
  }
  EXPECT_EQ(program.retrying, Module1::kDiskFullMark);
  EXPECT_FALSE(schedulerLog.join('\n').contains("no such table")) << schedulerLog.join('\n');
}
