/*
 * Exercises restoring the program store from a backup, for the whole store and for one selected
 * program. Each fixture test writes files into the Schedule folder, usually has the real backup
 * code copy them, changes the live files and then runs a check followed by a restore. The check
 * reports whether there is something to restore and from what time; the restore must cope by
 * itself with a backup that has gone since. A restore that fails must leave the live files exactly
 * as they were.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "store/ProgramRestore.h"
#include "store/ProgramSet.h"
#include "store/ProgramTestStation.h"
#include "support/FileSizeLimit.h"

using ProgramRestore::Outcome;

class RestoreStation : public ProgramTestStation {
 protected:
  QString backups() const { return supportFolder() + "/Backups"; }
  // The store's files with their contents, hidden items included.
  std::map<QString, QByteArray> store() const {
    std::map<QString, QByteArray> files;
    // Comparing two of these maps checks names and contents at once, so a leftover work file shows
    // up as an extra key.
    for (const QString& name : listing(schedule())) files[name] = readFile(scheduleFile(name));
    return files;
  }
  void backUp() {
    Module1::BackupProgramsAndTraffic(true);
    ASSERT_TRUE(QFileInfo(backups() + "/Schedule").isDir());
    // Lines logged by the backup are dropped, so tests can count and index errorLines from the
    // restore onwards.
    errorLines.clear();
  }
};

TEST_F(RestoreStation, noDataFolderDoesNothingAndNoBackupsFolderIsNoBackup) {
  ASSERT_FALSE(QFileInfo::exists(supportFolder()));
  EXPECT_EQ(ProgramRestore::CheckAll(), Outcome::NoDataFolder);
  EXPECT_EQ(ProgramRestore::CheckSelected(0, "A"), Outcome::NoDataFolder);
  // A missing data folder gives no alert text, whereas an existing one without a backup does.
  EXPECT_EQ(ProgramRestore::AlertText(Outcome::NoDataFolder), "");

  ASSERT_TRUE(QDir().mkpath(supportFolder()));
  EXPECT_EQ(ProgramRestore::CheckAll(), Outcome::NoBackup);
  // Gone after the confirmation: the restore fails.
  EXPECT_EQ(ProgramRestore::RestoreAll(), Outcome::Failed);
  EXPECT_EQ(ProgramRestore::CheckSelected(0, "A"), Outcome::NoBackup);
  EXPECT_EQ(ProgramRestore::AlertText(Outcome::NoBackup), "No backup found.");
  EXPECT_FALSE(QFileInfo::exists(musicFolder() + "/Schedule"));
}

TEST_F(RestoreStation, restoreAllReplacesTheStoreWithTheBackupsRegularFiles) {
  writeProgramFile("001 - A", minimalProgramFile("a"));
  writeProgramFile("002 - Gone since", minimalProgramFile("g"));
  backUp();
  // Only regular files come back: a folder and a link in the backup are passed over.
  ASSERT_TRUE(QDir().mkpath(backups() + "/Schedule/sub"));
  ASSERT_TRUE(writeFile(backups() + "/Schedule/sub/003 - Inner", minimalProgramFile("i")));
  ASSERT_TRUE(QFile::link(backups() + "/Schedule/001 - A", backups() + "/Schedule/004 - Link"));
  // The live store now differs from the backup in three ways: one file missing, one edited and one
  // added. A restore that merely copied over the top would leave the added one behind.
  QFile::remove(scheduleFile("002 - Gone since"));
  writeProgramFile("001 - A", minimalProgramFile("edited"));
  writeProgramFile("003 - Added since", minimalProgramFile("n"));

  QDateTime time;
  ASSERT_EQ(ProgramRestore::CheckAll(&time), Outcome::Ready);
  // The time is that of the Backups folder itself. Adding items inside Backups/Schedule above
  // changed that subfolder's time, not this one.
  EXPECT_EQ(time, QFileInfo(backups()).lastModified());
  ASSERT_EQ(ProgramRestore::RestoreAll(), Outcome::Restored);
  EXPECT_EQ(store(),
            (std::map<QString, QByteArray>{{"001 - A", minimalProgramFile("a")},
                                           {"002 - Gone since", minimalProgramFile("g")}}));
  // Nothing but Schedule may remain here, so no half-built or set-aside copy is left beside it.
  EXPECT_EQ(listing(musicFolder()), QStringList{"Schedule"});
  // The passed-over folder gives one line for itself and none for the file inside it.
  ASSERT_EQ(errorLines.size(), 2) << errorLines;
  EXPECT_TRUE(errorLines[0].contains("004 - Link") && errorLines[0].contains("passed over"));
  EXPECT_TRUE(errorLines[1].contains("sub") && errorLines[1].contains("passed over"));

  // The restored files must also load as programs: number 002 fills index 1.
  Module1::FormatSet.clear();
  ASSERT_TRUE(Module1::ReadFormatSegmentSettings());
  ASSERT_EQ(Module1::FormatSet.size(), 2u);
  EXPECT_EQ(Module1::FormatSet[1]->name, "Gone since");
}

TEST_F(RestoreStation, anEmptyBackupRestoresAnEmptyStore) {
  // The empty folder has to exist before the backup, because an empty Schedule in the backup is a
  // valid state to restore, unlike a Schedule that is absent from it.
  ASSERT_TRUE(QDir().mkpath(schedule()));
  backUp();
  writeProgramFile("001 - A", minimalProgramFile("a"));
  ASSERT_EQ(ProgramRestore::RestoreAll(), Outcome::Restored);
  EXPECT_TRUE(QFileInfo(schedule()).isDir());
  EXPECT_EQ(store(), (std::map<QString, QByteArray>{}));
}

TEST_F(RestoreStation, aBackupWithoutScheduleOrAFailedCopyLeavesTheStore) {
  writeProgramFile("001 - A", minimalProgramFile("a"));
  ASSERT_TRUE(writeFile(musicFolder() + "/Traffic/Acme/flight", "one"));
  ASSERT_TRUE(QDir().mkpath(backups() + "/Traffic"));
  // The check is satisfied by a Backups folder that holds only Traffic; it is the restore that
  // finds no Schedule and fails.
  EXPECT_EQ(ProgramRestore::CheckAll(), Outcome::Ready);
  EXPECT_EQ(ProgramRestore::RestoreAll(), Outcome::Failed);
  EXPECT_EQ(ProgramRestore::AlertText(Outcome::Failed), "Unable to restore from backup.");
  const auto before = store();
  EXPECT_EQ(before.size(), 1u);

  // A full disk part way through the copy.
  writeProgramFile("002 - B", minimalProgramFile("b") + QByteArray(1000, 'b'));
  // The hand-made backup with only Traffic goes first, so that backUp() makes a complete one.
  QDir(backups()).removeRecursively();
  backUp();
  const auto full = store();
  writeProgramFile("001 - A", minimalProgramFile("edited"));
  const auto edited = store();
  {
    // The limit lasts only for this block; the restore further down needs it lifted.
    FileSizeLimit limit(200);
    EXPECT_EQ(ProgramRestore::RestoreAll(), Outcome::Failed);
  }
  EXPECT_EQ(store(), edited);
  EXPECT_EQ(listing(musicFolder()), (QStringList{"Schedule", "Traffic"}));
  ASSERT_FALSE(errorLines.isEmpty());
  EXPECT_TRUE(errorLines[0].contains("002 - B")) << errorLines;
  // The failed attempt did not use up the backup: the same one restores in full once there is
  // room.
  ASSERT_EQ(ProgramRestore::RestoreAll(), Outcome::Restored);
  EXPECT_EQ(store(), full);
}

TEST_F(RestoreStation, restoreSelectedFindsTheFileByNumberAndName) {
  // File numbers count from 1 but the restore calls take an index from 0, so index 1 belongs to
  // file 002. The slash cannot stand in a file name and becomes a colon.
  const QString slashName = Module1::ProgramFileName(2, "Rock/Pop");
  ASSERT_EQ(slashName, "002 - Rock:Pop");
  writeProgramFile("001 - A", minimalProgramFile("a"));
  writeProgramFile(slashName, minimalProgramFile("rp"));
  backUp();
  writeProgramFile(slashName, minimalProgramFile("edited"));
  writeProgramFile("001 - A", minimalProgramFile("a edited"));

  // Renamed or moved programs have no backup file of their present name.
  EXPECT_EQ(ProgramRestore::CheckSelected(1, "Rock"), Outcome::NoBackup);
  EXPECT_EQ(ProgramRestore::CheckSelected(0, "Rock/Pop"), Outcome::NoBackup);

  QDateTime time;
  ASSERT_EQ(ProgramRestore::CheckSelected(1, "Rock/Pop", &time), Outcome::Ready);
  // For a single program the time is that of its own backup file, not of the Backups folder.
  EXPECT_EQ(time, QFileInfo(backups() + "/Schedule/" + slashName).lastModified());
  QString restored;
  ASSERT_EQ(ProgramRestore::RestoreSelected(1, "Rock/Pop", &restored), Outcome::Restored);
  EXPECT_EQ(restored, scheduleFile(slashName));
  EXPECT_EQ(readFile(restored), minimalProgramFile("rp"));
  // The edit to the other program survives, since only the selected file is replaced.
  EXPECT_EQ(readFile(scheduleFile("001 - A")), minimalProgramFile("a edited"));
  EXPECT_EQ(listing(schedule()), (QStringList{"001 - A", slashName}));
  // The backup keeps its file, so the same program can be restored again.
  EXPECT_EQ(readFile(backups() + "/Schedule/" + slashName), minimalProgramFile("rp"));
}

TEST_F(RestoreStation, restoreSelectedLeavesTheFileWhenTheBackupWentOrTheDiskIsFull) {
  writeProgramFile("001 - A", minimalProgramFile("a") + QByteArray(1000, 'a'));
  backUp();
  writeProgramFile("001 - A", minimalProgramFile("edited"));
  ASSERT_EQ(ProgramRestore::CheckSelected(0, "A"), Outcome::Ready);
  {
    FileSizeLimit limit(200);
    EXPECT_EQ(ProgramRestore::RestoreSelected(0, "A"), Outcome::Failed);
  }
  // The part-written copy must not stay in the folder, where it would be listed beside the real
  // file.
  EXPECT_EQ(listing(schedule()), QStringList{"001 - A"});
  EXPECT_EQ(readFile(scheduleFile("001 - A")), minimalProgramFile("edited"));

  // The backup file vanished while the confirmation was shown.
  QFile::remove(backups() + "/Schedule/001 - A");
  EXPECT_EQ(ProgramRestore::RestoreSelected(0, "A"), Outcome::Failed);
  EXPECT_EQ(readFile(scheduleFile("001 - A")), minimalProgramFile("edited"));

  // So did the whole data folder.
  ASSERT_TRUE(QDir(supportFolder()).removeRecursively());
  EXPECT_EQ(ProgramRestore::RestoreSelected(0, "A"), Outcome::Failed);
  EXPECT_EQ(readFile(scheduleFile("001 - A")), minimalProgramFile("edited"));
}

TEST(ProgramRestore, backupTimeIsShownInSqlForm) {
  // Single digits are padded with a zero, so 9:05:07 appears as 09:05:07.
  EXPECT_EQ(ProgramRestore::BackupTimeText(QDateTime(QDate(2024, 5, 6), QTime(9, 5, 7))),
            "2024-05-06 09:05:07");
}
