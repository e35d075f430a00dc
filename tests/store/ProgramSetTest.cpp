#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "store/ProgramSet.h"
#include "store/ProgramTestStation.h"

namespace {

QByteArray programFile(const QString& preferenceSet) {
  return ("Quillstone Schedule Segment\nSMTWTFS\n60\n" + preferenceSet + "\nProgramTo=0\n")
      .toUtf8();
}

}  // namespace

class ProgramSet : public ProgramTestStation {
 protected:
  void load() {
    Module1::FormatSet.clear();
    Module1::ReadFormatSegmentSettings();
  }
  QString backups() const { return supportFolder() + "/Backups"; }
};

TEST_F(ProgramSet, saveLeavesExactlyOneFilePerProgram) {
  for (int n = 1; n <= 5; ++n)
    writeProgramFile(Module1::ProgramFileName(n, "Old"), programFile("x"));
  writeProgramFile("stray.txt", "hello");
  QDir().mkpath(scheduleFile("empty folder"));
  Module1::FormatSet = {program("A"), program("B/C"), program("D")};

  EXPECT_TRUE(Module1::SaveSettings());
  EXPECT_EQ(listing(schedule()), (QStringList{"001 - A", "002 - B:C", "003 - D"}));
  EXPECT_TRUE(errorLines.isEmpty()) << errorLines;

  load();
  ASSERT_EQ(Module1::FormatSet.size(), 3u);
  EXPECT_EQ(Module1::FormatSet[1]->name, "B/C");
  EXPECT_FALSE(Module1::FormatSetReadFailed);
}

TEST_F(ProgramSet, gapsAreSavedAsGapsAndLoadedAsDefaultPrograms) {
  Module1::FormatSet = {program("A"), nullptr, program("C")};
  Module1::FormatSet[2]->Lengthmins = 30;
  EXPECT_TRUE(Module1::SaveSettings());
  EXPECT_EQ(listing(schedule()), (QStringList{"001 - A", "003 - C"}));

  load();
  ASSERT_EQ(Module1::FormatSet.size(), 3u);
  EXPECT_EQ(Module1::FormatSet[0]->name, "A");
  EXPECT_EQ(Module1::FormatSet[1]->name, "");
  EXPECT_EQ(Module1::FormatSet[1]->myIndex, 1);
  EXPECT_EQ(Module1::FormatSet[1]->Lengthmins, 60);
  EXPECT_EQ(Module1::FormatSet[2]->Lengthmins, 30);

  QDir(schedule()).removeRecursively();
  writeProgramFile("002 - Only", programFile("x"));
  load();
  ASSERT_EQ(Module1::FormatSet.size(), 2u);
  EXPECT_EQ(Module1::FormatSet[0]->myIndex, 0);
  EXPECT_EQ(Module1::FormatSet[0]->name, "");
  EXPECT_EQ(Module1::FormatSet[1]->name, "Only");
}

TEST_F(ProgramSet, loadingFromNothingGivesAnEmptySet) {
  load();  // no Schedule folder
  EXPECT_TRUE(Module1::FormatSet.empty());
  EXPECT_FALSE(Module1::FormatSetReadFailed);
  EXPECT_TRUE(QFileInfo(musicFolder()).isDir());

  QDir().mkpath(schedule());
  load();
  EXPECT_TRUE(Module1::FormatSet.empty());
  EXPECT_FALSE(Module1::FormatSetReadFailed);
}

TEST_F(ProgramSet, aScheduleThatIsAPlainFileLoadsNothingAndIsNotSavedOver) {
  ASSERT_TRUE(writeFile(schedule(), "not a folder"));
  load();
  EXPECT_TRUE(Module1::FormatSet.empty());
  EXPECT_TRUE(Module1::FormatSetReadFailed);

  Module1::FormatSet = {program("A")};
  EXPECT_FALSE(Module1::SaveSettings());
  EXPECT_EQ(readFile(schedule()), "not a folder");
  EXPECT_FALSE(errorLines.isEmpty());
}

TEST_F(ProgramSet, aFailedReadBlocksTheSave) {
  writeProgramFile("001 - A", programFile("first"));
  ASSERT_TRUE(QFile::link(home() + "/gone", scheduleFile("002 - B")));  // cannot be opened
  load();
  EXPECT_TRUE(Module1::FormatSetReadFailed);
  ASSERT_EQ(Module1::FormatSet.size(), 1u);
  ASSERT_EQ(errorLines.size(), 1);
  EXPECT_TRUE(errorLines[0].contains("002 - B"));

  Module1::FormatSet[0]->preferenceset = "changed";
  EXPECT_FALSE(Module1::SaveSettings());
  EXPECT_EQ(readFile(scheduleFile("001 - A")), programFile("first"));
  EXPECT_TRUE(QFileInfo(scheduleFile("002 - B")).isSymLink());
  EXPECT_EQ(errorLines.size(), 2);
}

TEST_F(ProgramSet, aFailedWriteKeepsEveryOldFile) {
  writeProgramFile("001 - A", programFile("a"));
  writeProgramFile("002 - B", programFile("b"));
  writeProgramFile("003 - C", programFile("c"));
  writeProgramFile("stray", "keep until a full save");
  load();
  ASSERT_EQ(Module1::FormatSet.size(), 3u);

  // A is removed, so B and C move up; a folder stands where C's new file would go.
  Module1::FormatSet.erase(Module1::FormatSet.begin());
  Module1::FormatSet[0]->preferenceset = "b2";
  QDir().mkpath(scheduleFile("002 - C"));
  EXPECT_FALSE(Module1::SaveSettings());
  EXPECT_EQ(listing(schedule()),
            (QStringList{"001 - A", "001 - B", "002 - B", "002 - C", "003 - C", "stray"}));
  EXPECT_EQ(readFile(scheduleFile("003 - C")), programFile("c"));
  EXPECT_TRUE(readFile(scheduleFile("001 - B")).contains("\nb2\n"));
  EXPECT_TRUE(errorLines.join('\n').contains("002 - C"));

  // Once every program is written, the stale items go.
  QDir().rmdir(scheduleFile("002 - C"));
  EXPECT_TRUE(Module1::SaveSettings());
  EXPECT_EQ(listing(schedule()), (QStringList{"001 - B", "002 - C"}));
  load();
  EXPECT_EQ(Module1::FormatSet[1]->preferenceset, "c");
}

TEST_F(ProgramSet, twoFilesWithOneNumberKeepBothPrograms) {
  writeProgramFile("004 - A", programFile("a"));
  writeProgramFile("004 - B", programFile("b"));
  writeProgramFile("100000 - Far", programFile("far"));
  load();
  ASSERT_EQ(Module1::FormatSet.size(), 6u);
  EXPECT_EQ(Module1::FormatSet[3]->name, "A");
  EXPECT_EQ(Module1::FormatSet[4]->name, "B");
  EXPECT_EQ(Module1::FormatSet[4]->myIndex, 4);
  EXPECT_EQ(Module1::FormatSet[5]->name, "Far");
  EXPECT_EQ(Module1::FormatSet[0]->myIndex, 0);
  EXPECT_EQ(errorLines.size(), 2);
  EXPECT_FALSE(Module1::FormatSetReadFailed);

  EXPECT_TRUE(Module1::SaveSettings());
  EXPECT_EQ(listing(schedule()),
            (QStringList{"001 - ", "002 - ", "003 - ", "004 - A", "005 - B", "006 - Far"}));
}

TEST_F(ProgramSet, aFourDigitNumberIsWrittenAndReadAsItIs) {
  Module1::FormatSet.resize(1000);
  Module1::FormatSet[999] = program("Big");
  EXPECT_TRUE(Module1::SaveSettings());
  EXPECT_TRUE(QFileInfo::exists(scheduleFile("1000 - Big")));
  load();
  ASSERT_EQ(Module1::FormatSet.size(), 1000u);
  EXPECT_EQ(Module1::FormatSet[999]->name, "Big");
}

TEST_F(ProgramSet, backupKeepsOneGenerationOfScheduleAndTraffic) {
  writeProgramFile("001 - A", programFile("a"));
  ASSERT_TRUE(writeFile(musicFolder() + "/Traffic/Acme/flight1", "one"));
  Module1::BackupProgramsAndTraffic(true);
  EXPECT_EQ(readFile(backups() + "/Schedule/001 - A"), programFile("a"));
  EXPECT_EQ(readFile(backups() + "/Traffic/Acme/flight1"), "one");

  QFile::remove(scheduleFile("001 - A"));
  writeProgramFile("001 - New", programFile("n"));
  ASSERT_TRUE(writeFile(musicFolder() + "/Traffic/Beta/flight2", "two"));
  QDir(musicFolder() + "/Traffic/Acme").removeRecursively();
  Module1::BackupProgramsAndTraffic(false);
  EXPECT_EQ(listing(backups()), (QStringList{"Schedule", "Traffic"}));
  EXPECT_EQ(listing(backups() + "/Schedule"), QStringList{"001 - New"});
  EXPECT_EQ(listing(backups() + "/Traffic"), QStringList{"Beta"});

  ASSERT_EQ(logLines.size(), 2);
  EXPECT_EQ(logLines[0],
            "<time>User initiated: Backed-up Schedule and Traffic to " + backups() + "/");
  EXPECT_EQ(logLines[1],
            "<time>Daily maintenance: Backed-up Schedule and Traffic to " + backups() + "/");
  EXPECT_TRUE(errorLines.isEmpty()) << errorLines;
}

TEST_F(ProgramSet, backupWithoutTrafficLeavesNoTrafficCopy) {
  writeProgramFile("001 - A", programFile("a"));
  ASSERT_TRUE(writeFile(musicFolder() + "/Traffic/Acme/flight1", "one"));
  Module1::BackupProgramsAndTraffic(false);
  QDir(musicFolder() + "/Traffic").removeRecursively();
  Module1::BackupProgramsAndTraffic(false);
  EXPECT_EQ(listing(backups()), QStringList{"Schedule"});
  EXPECT_EQ(logLines.size(), 2);
}

TEST_F(ProgramSet, aFailedBackupCopyKeepsThePreviousBackup) {
  writeProgramFile("001 - A", programFile("a"));
  Module1::BackupProgramsAndTraffic(true);
  ASSERT_TRUE(QFile::link(home() + "/gone", scheduleFile("002 - B")));
  Module1::BackupProgramsAndTraffic(true);
  EXPECT_EQ(listing(backups()), QStringList{"Schedule"});
  EXPECT_EQ(listing(backups() + "/Schedule"), QStringList{"001 - A"});
  EXPECT_EQ(logLines.size(), 1);
  EXPECT_FALSE(errorLines.isEmpty());
}
