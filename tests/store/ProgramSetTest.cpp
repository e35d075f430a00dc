/*
 * Exercises loading, saving and backing up the set of programs kept as numbered files in the
 * Schedule folder. Most tests write files, load them into the global FormatSet, change that set,
 * save it and compare the folder with what is expected. File number n normally belongs to index n
 * - 1, and the tests pin down what happens with gaps, repeated or distant numbers and unreadable
 * items. They also require that a save or backup that fails part way leaves the earlier files
 * intact, and that items which are no programs are left alone.
 */
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "store/ProgramSet.h"
#include "store/ProgramTestStation.h"
#include "support/FileSizeLimit.h"

class ProgramSet : public ProgramTestStation {
 protected:
  void load() {
    // The set is global, so it is emptied first; what a test then finds in it came from the files.
    Module1::FormatSet.clear();
    Module1::ReadFormatSegmentSettings();
  }
  QString backups() const { return supportFolder() + "/Backups"; }
};

TEST_F(ProgramSet, saveLeavesOneFilePerProgramAndKeepsWhatTheLoadDidNotTake) {
  for (int n = 1; n <= 5; ++n)
    writeProgramFile(Module1::ProgramFileName(n, "Old"), minimalProgramFile("x"));
  writeProgramFile("stray.txt", "hello");
  writeProgramFile("006 - notes", "no header");
  QDir().mkpath(scheduleFile("empty folder"));
  load();
  // Only the five Old files count. The notes file has a valid number but no header, so it gets no
  // slot.
  ASSERT_EQ(Module1::FormatSet.size(), 5u);
  // Each item that is no program file is named once in the error log.
  ASSERT_EQ(errorLines.size(), 3) << errorLines;
  EXPECT_TRUE(errorLines[0].contains("006 - notes") && errorLines[0].contains("header"));
  EXPECT_TRUE(errorLines[1].contains("empty folder"));
  EXPECT_TRUE(errorLines[2].contains("stray.txt"));

  Module1::FormatSet = {program("A"), program("B/C"), program("D")};
  EXPECT_TRUE(Module1::SaveSettings());
  // Three programs replace five, so every Old file goes, 004 and 005 included, while the three
  // items the load refused stay.
  EXPECT_EQ(listing(schedule()), (QStringList{"001 - A", "002 - B:C", "003 - D", "006 - notes",
                                              "empty folder", "stray.txt"}));
  // Still the three lines from the load: saving does not complain about those items again.
  EXPECT_EQ(errorLines.size(), 3) << errorLines;

  // A program renamed between two saves leaves only its new file.
  Module1::FormatSet[2]->name = "E";
  EXPECT_TRUE(Module1::SaveSettings());
  EXPECT_EQ(listing(schedule()), (QStringList{"001 - A", "002 - B:C", "003 - E", "006 - notes",
                                              "empty folder", "stray.txt"}));

  load();
  ASSERT_EQ(Module1::FormatSet.size(), 3u);
  EXPECT_EQ(Module1::FormatSet[1]->name, "B/C");
  EXPECT_FALSE(Module1::FormatSetReadFailed);
}

TEST_F(ProgramSet, gapsAreSavedAsGapsAndLoadedAsDefaultPrograms) {
  Module1::FormatSet = {program("A"), nullptr, program("C")};
  // The value differs from the default of 60, so finding 30 after the load proves it came from the
  // file.
  Module1::FormatSet[2]->Lengthmins = 30;
  EXPECT_TRUE(Module1::SaveSettings());
  // An empty slot writes no file but still uses up its number, so C stays 003 and does not move to
  // 002.
  EXPECT_EQ(listing(schedule()), (QStringList{"001 - A", "003 - C"}));

  load();
  ASSERT_EQ(Module1::FormatSet.size(), 3u);
  EXPECT_EQ(Module1::FormatSet[0]->name, "A");
  EXPECT_EQ(Module1::FormatSet[1]->name, "");
  // The filler program carries its own position and is a real object, so code walking the set
  // meets no null here.
  EXPECT_EQ(Module1::FormatSet[1]->myIndex, 1);
  EXPECT_EQ(Module1::FormatSet[1]->Lengthmins, 60);
  EXPECT_EQ(Module1::FormatSet[2]->Lengthmins, 30);

  QDir(schedule()).removeRecursively();
  // The same rule holds for a gap at the start: with only file 002 present, index 0 is filled with
  // a default program.
  writeProgramFile("002 - Only", minimalProgramFile("x"));
  load();
  ASSERT_EQ(Module1::FormatSet.size(), 2u);
  EXPECT_EQ(Module1::FormatSet[0]->myIndex, 0);
  EXPECT_EQ(Module1::FormatSet[0]->name, "");
  EXPECT_EQ(Module1::FormatSet[1]->name, "Only");
}

TEST_F(ProgramSet, loadingFromNothingGivesAnEmptySet) {
  load();  // no Schedule folder
  EXPECT_TRUE(Module1::FormatSet.empty());
  // A missing folder counts as an empty store, not as a failed read, as does an empty folder
  // below.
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
  // This flag separates a store that could not be read from one that is empty; both leave the set
  // empty.
  EXPECT_TRUE(Module1::FormatSetReadFailed);

  Module1::FormatSet = {program("A")};
  EXPECT_FALSE(Module1::SaveSettings());
  EXPECT_EQ(readFile(schedule()), "not a folder");
  EXPECT_FALSE(errorLines.isEmpty());
}

TEST_F(ProgramSet, anUnreadableFileIsKeptWithItsNumberAndEveryOtherProgramIsSaved) {
  writeProgramFile("001 - A", minimalProgramFile("first"));
  ASSERT_TRUE(QFile::link(home() + "/gone", scheduleFile("002 - B")));         // dangling
  ASSERT_TRUE(QFile::link(scheduleFile("004 - D"), scheduleFile("004 - D")));  // a loop
  writeProgramFile("003 - C", minimalProgramFile("third"));
  load();
  // Single unreadable files do not raise the flag. It would stand for the whole store, and the
  // readable programs must still be saved.
  EXPECT_FALSE(Module1::FormatSetReadFailed);
  ASSERT_EQ(Module1::FormatSet.size(), 4u);
  EXPECT_EQ(Module1::FormatSet[1]->name, "B");  // its slot holds a default program
  EXPECT_EQ(Module1::FormatSet[1]->myIndex, 1);
  EXPECT_EQ(Module1::FormatSet[3]->name, "D");
  ASSERT_EQ(errorLines.size(), 2) << errorLines;
  EXPECT_TRUE(errorLines[0].contains("002 - B"));
  EXPECT_TRUE(errorLines[1].contains("004 - D"));

  Module1::FormatSet[0]->preferenceset = "changed";
  Module1::FormatSet.push_back(program("New"));  // takes the next free number, not 2 or 4
  // The result is false because B and D were not saved, although the other three programs were
  // written.
  EXPECT_FALSE(Module1::SaveSettings());
  EXPECT_TRUE(readFile(scheduleFile("001 - A")).contains("\nchanged\n"));
  EXPECT_TRUE(readFile(scheduleFile("003 - C")).contains("\nthird\n"));
  EXPECT_TRUE(QFileInfo(scheduleFile("002 - B")).isSymLink());
  EXPECT_TRUE(QFileInfo(scheduleFile("004 - D")).isSymLink());
  EXPECT_EQ(listing(schedule()),
            (QStringList{"001 - A", "002 - B", "003 - C", "004 - D", "005 - New"}));
  // Two lines come from the load and two from this save.
  EXPECT_EQ(errorLines.size(), 4) << errorLines;  // one line for each program not saved
  EXPECT_TRUE(errorLines[2].contains("\"002 - B\" could not be read")) << errorLines[2];

  // The next save, at midnight or at quit, saves as well.
  Module1::FormatSet[2]->preferenceset = "later";
  EXPECT_FALSE(Module1::SaveSettings());
  EXPECT_TRUE(readFile(scheduleFile("003 - C")).contains("\nlater\n"));

  // Once the file can be read, it loads into its own slot.
  QFile::remove(scheduleFile("002 - B"));
  writeProgramFile("002 - B", minimalProgramFile("second"));
  load();
  // Four numbered slots plus New, which the first save wrote as 005.
  ASSERT_EQ(Module1::FormatSet.size(), 5u);
  EXPECT_EQ(Module1::FormatSet[1]->preferenceset, "second");
  EXPECT_EQ(Module1::FormatSet[4]->name, "New");
}

TEST_F(ProgramSet, aShortWriteKeepsEveryFileAndIsLogged) {
  // Each file holds 400 extra bytes, so a file cut short or rewritten under the limit would differ
  // from the contents recorded below.
  for (const char* name : {"001 - A", "002 - B", "003 - C"})
    writeProgramFile(name, minimalProgramFile(name) + QByteArray(400, 'n'));
  writeProgramFile("stray", "left alone");
  load();
  ASSERT_EQ(Module1::FormatSet.size(), 3u);
  errorLines.clear();
  const QStringList before = listing(schedule());
  QList<QByteArray> contents;
  for (const QString& name : before) contents << readFile(scheduleFile(name));

  // Programs that are removed, renamed and edited, written on a full disk.
  Module1::FormatSet.erase(Module1::FormatSet.begin());
  Module1::FormatSet[0]->Notes = QString(300, 'x');
  Module1::FormatSet[1]->name = "C2";
  Module1::FormatSet[1]->Notes = QString(300, 'y');
  bool saved = true;
  bool single = true;
  {
    FileSizeLimit limit(200);
    saved = Module1::SaveSettings();
    // The argument is the file number, not the index: the program at index 0 would be written as
    // 003 - B.
    single = Module1::FormatSet[0]->SaveSettings(3);
  }
  // The checks run after the limit has ended, on results kept from inside the block.
  EXPECT_FALSE(saved);
  EXPECT_FALSE(single);
  // Neither a new name such as 001 - B nor a leftover work file may appear.
  EXPECT_EQ(listing(schedule()), before);
  for (qsizetype i = 0; i < before.size(); ++i)
    EXPECT_EQ(readFile(scheduleFile(before[i])), contents[i]) << before[i];
  // The set is saved whole or not at all: one line names the file that could not be
  // written, one the single program's file.
  ASSERT_EQ(errorLines.size(), 2) << errorLines;
  EXPECT_TRUE(errorLines[0].contains("\"001 - B\" could not be written") &&
              errorLines[0].contains("kept as they were"))
      << errorLines[0];
  EXPECT_TRUE(errorLines[1].contains("003 - B") && errorLines[1].contains("not written"))
      << errorLines[1];
}

TEST_F(ProgramSet, aFailedWriteKeepsEveryOldFile) {
  writeProgramFile("001 - A", minimalProgramFile("a"));
  writeProgramFile("002 - B", minimalProgramFile("b"));
  writeProgramFile("003 - C", minimalProgramFile("c"));
  writeProgramFile("stray", "not a program file");
  load();
  ASSERT_EQ(Module1::FormatSet.size(), 3u);

  // A is removed, so B and C move up; a folder stands where C's new file would go.
  Module1::FormatSet.erase(Module1::FormatSet.begin());
  Module1::FormatSet[0]->preferenceset = "b2";
  // B could be written as 001 - B, but C's name is taken by a folder, so the failure strikes after
  // one program that could have succeeded.
  QDir().mkpath(scheduleFile("002 - C"));
  EXPECT_FALSE(Module1::SaveSettings());
  // There is no 001 - B, and even the removed program's 001 - A is still there: old files go only
  // after every new one is in place.
  EXPECT_EQ(listing(schedule()),
            (QStringList{"001 - A", "002 - B", "002 - C", "003 - C", "stray"}));
  EXPECT_EQ(readFile(scheduleFile("002 - B")), minimalProgramFile("b"));
  EXPECT_EQ(readFile(scheduleFile("003 - C")), minimalProgramFile("c"));
  EXPECT_TRUE(errorLines.join('\n').contains("\"002 - C\" could not be written"));

  // Once every program is written, the stale program files go; the stray file stays.
  QDir().rmdir(scheduleFile("002 - C"));
  EXPECT_TRUE(Module1::SaveSettings());
  EXPECT_EQ(listing(schedule()), (QStringList{"001 - B", "002 - C", "stray"}));
  load();
  // C's contents moved with it from number 3 to number 2.
  EXPECT_EQ(Module1::FormatSet[1]->preferenceset, "c");
}

TEST_F(ProgramSet, twoFilesWithOneNumberKeepBothPrograms) {
  writeProgramFile("004 - A", minimalProgramFile("a"));
  writeProgramFile("004 - B", minimalProgramFile("b"));
  writeProgramFile("100000 - Far", minimalProgramFile("far"));
  load();
  // A keeps number 4, B moves on to the free 5, and Far follows at 6 instead of stretching the set
  // to 100000 slots. Indexes 0 to 2 are filled with default programs.
  ASSERT_EQ(Module1::FormatSet.size(), 6u);
  EXPECT_EQ(Module1::FormatSet[3]->name, "A");
  EXPECT_EQ(Module1::FormatSet[4]->name, "B");
  EXPECT_EQ(Module1::FormatSet[4]->myIndex, 4);
  EXPECT_EQ(Module1::FormatSet[5]->name, "Far");
  EXPECT_EQ(Module1::FormatSet[0]->myIndex, 0);
  // Two programs did not get the number in their file name, B and Far.
  EXPECT_EQ(errorLines.size(), 2);
  EXPECT_FALSE(Module1::FormatSetReadFailed);

  EXPECT_TRUE(Module1::SaveSettings());
  // The fillers from the load are now ordinary programs with empty names, so they are written too.
  // This differs from a null slot, which writes no file.
  EXPECT_EQ(listing(schedule()),
            (QStringList{"001 - ", "002 - ", "003 - ", "004 - A", "005 - B", "006 - Far"}));
}

TEST_F(ProgramSet, aFourDigitNumberIsWrittenAndReadAsItIs) {
  // The programs are appended, so the numbers come out right only if the set is empty when the
  // test starts.
  for (int n = 1; n <= 1000; ++n) Module1::FormatSet.push_back(program(QString::number(n)));
  EXPECT_TRUE(Module1::SaveSettings());
  EXPECT_TRUE(QFileInfo::exists(scheduleFile("1000 - 1000")));
  load();
  ASSERT_EQ(Module1::FormatSet.size(), 1000u);
  // As text, "1000 - 1000" sorts before "101 - 101". Finding it at index 999 shows that the number
  // decides the slot, not the order of the names.
  EXPECT_EQ(Module1::FormatSet[999]->name, "1000");
}

TEST_F(ProgramSet, aNumberFarPastTheOthersGoesToTheEndOfTheSet) {
  for (int n = 1; n <= 10; ++n)
    writeProgramFile(Module1::ProgramFileName(n, "P"), minimalProgramFile("p"));
  writeProgramFile("5000 - x", minimalProgramFile("x"));
  writeProgramFile("1009 - near", minimalProgramFile("near"));  // 999 past 10: takes its slot
  writeProgramFile("3000 - y", minimalProgramFile("y"));        // past 1009 by more than 999
  load();
  // Numbers 1 to 1009 keep their slots, with fillers from 11 to 1008. 3000 is 1991 past 1009, so y
  // takes the next slot, number 1010, and x follows as 1011.
  ASSERT_EQ(Module1::FormatSet.size(), 1011u);
  EXPECT_EQ(Module1::FormatSet[1008]->name, "near");
  EXPECT_EQ(Module1::FormatSet[1009]->name, "y");
  EXPECT_EQ(Module1::FormatSet[1010]->name, "x");
  EXPECT_EQ(Module1::FormatSet[1010]->myIndex, 1010);
  ASSERT_EQ(errorLines.size(), 2) << errorLines;
  EXPECT_TRUE(errorLines[1].contains("5000 - x") && errorLines[1].contains("number 1011"))
      << errorLines[1];

  // A lone file far out loads as the first program.
  QDir(schedule()).removeRecursively();
  writeProgramFile("5000 - x", minimalProgramFile("x"));
  load();
  // The distance is measured from zero when no program comes before it, and 5000 is too far, so
  // the set holds one program and not 5000.
  ASSERT_EQ(Module1::FormatSet.size(), 1u);
  EXPECT_EQ(Module1::FormatSet[0]->name, "x");
}

TEST_F(ProgramSet, backupKeepsOneGenerationOfScheduleAndTraffic) {
  writeProgramFile("001 - A", minimalProgramFile("a"));
  ASSERT_TRUE(writeFile(musicFolder() + "/Traffic/Acme/flight1", "one"));
  Module1::BackupProgramsAndTraffic(true);
  EXPECT_EQ(readFile(backups() + "/Schedule/001 - A"), minimalProgramFile("a"));
  EXPECT_EQ(readFile(backups() + "/Traffic/Acme/flight1"), "one");

  QFile::remove(scheduleFile("001 - A"));
  writeProgramFile("001 - New", minimalProgramFile("n"));
  ASSERT_TRUE(writeFile(musicFolder() + "/Traffic/Beta/flight2", "two"));
  QDir(musicFolder() + "/Traffic/Acme").removeRecursively();
  // The argument only shows in the log line here: true gives "User initiated", false "Daily
  // maintenance".
  Module1::BackupProgramsAndTraffic(false);
  // The second backup replaces the first instead of merging with it: A and Acme are gone, and no
  // older generation stands beside the two folders.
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
  writeProgramFile("001 - A", minimalProgramFile("a"));
  ASSERT_TRUE(writeFile(musicFolder() + "/Traffic/Acme/flight1", "one"));
  Module1::BackupProgramsAndTraffic(false);
  QDir(musicFolder() + "/Traffic").removeRecursively();
  Module1::BackupProgramsAndTraffic(false);
  // A Traffic copy left from the first backup would pair old traffic with the new schedule, so it
  // has to go.
  EXPECT_EQ(listing(backups()), QStringList{"Schedule"});
  // Both backups are logged as made; having no Traffic folder is not a failure.
  EXPECT_EQ(logLines.size(), 2);
}

TEST_F(ProgramSet, backupCopiesLinksAsLinksAndLeavesOutWhatCannotBeRead) {
  writeProgramFile("001 - A", minimalProgramFile("a"));
  Module1::BackupProgramsAndTraffic(true);
  ASSERT_TRUE(QFile::link(home() + "/gone", scheduleFile("002 - B")));
  ASSERT_TRUE(QFile::link(scheduleFile("003 - C"), scheduleFile("003 - C")));
  // This link points at the folder that contains it, so a copy that followed it would descend
  // without end.
  ASSERT_TRUE(QFile::link(schedule(), scheduleFile("folder link")));
  // Opening a pipe for reading normally waits for a writer, so a backup that tried to copy this
  // one could hang. mkfifo returns 0 on success and takes the path as encoded bytes.
  ASSERT_EQ(::mkfifo(QFile::encodeName(scheduleFile("pipe")).constData(), 0600), 0);
  writeProgramFile("004 - D", minimalProgramFile("d"));
  Module1::BackupProgramsAndTraffic(false);

  EXPECT_EQ(listing(backups() + "/Schedule"),
            (QStringList{"001 - A", "002 - B", "003 - C", "004 - D", "folder link"}));
  // The target is kept as it was, although nothing exists there.
  EXPECT_EQ(QFileInfo(backups() + "/Schedule/002 - B").symLinkTarget(), home() + "/gone");
  EXPECT_TRUE(QFileInfo(backups() + "/Schedule/003 - C").isSymLink());
  EXPECT_TRUE(QFileInfo(backups() + "/Schedule/folder link").isSymLink());
  EXPECT_EQ(readFile(backups() + "/Schedule/004 - D"), minimalProgramFile("d"));
  ASSERT_EQ(logLines.size(), 2);
  EXPECT_TRUE(logLines[1].startsWith("<time>Daily maintenance: Backed-up")) << logLines[1];
  // The links cause no error lines; only the pipe, which was left out, is named.
  ASSERT_EQ(errorLines.size(), 1) << errorLines;
  EXPECT_TRUE(errorLines[0].contains("pipe") && errorLines[0].contains("left out"));
}

TEST_F(ProgramSet, aFailedBackupCopyKeepsThePreviousBackup) {
  writeProgramFile("001 - A", minimalProgramFile("a"));
  Module1::BackupProgramsAndTraffic(true);
  // The padding puts this file over the limit, so the second backup fails although 001 - A could
  // be copied.
  writeProgramFile("002 - B", minimalProgramFile("b") + QByteArray(1000, 'b'));
  {
    FileSizeLimit limit(200);
    Module1::BackupProgramsAndTraffic(true);
  }
  EXPECT_EQ(listing(backups()), QStringList{"Schedule"});
  EXPECT_EQ(listing(backups() + "/Schedule"), QStringList{"001 - A"});
  // Only the first backup is logged as made.
  EXPECT_EQ(logLines.size(), 1);
  ASSERT_FALSE(errorLines.isEmpty());
  // The first line names the file that stopped the copy, the last gives the outcome.
  EXPECT_TRUE(errorLines[0].contains("002 - B")) << errorLines[0];
  EXPECT_TRUE(errorLines.last().contains("Backup not made")) << errorLines.last();
}

// Work files that a killed save left are neither programs nor kept.
TEST_F(ProgramSet, aKilledSavesWorkFilesAreNoProgramsAndAreRemovedAtTheNextLoad) {
  writeProgramFile("001 - A", minimalProgramFile("a"));
  writeProgramFile("002 - Morning Drive", minimalProgramFile("b"));
  // Both work files hold valid program contents, so they can be recognised only by their names.
  // Loaded as programs, they would add a second 002 and an unwanted 003.
  writeProgramFile("002 - Morning Drive.JBgOwz", minimalProgramFile("b2"));
  writeProgramFile(".qsw-999999999-0-003 - Late", minimalProgramFile("c"));
  load();
  ASSERT_EQ(Module1::FormatSet.size(), 2u);
  EXPECT_EQ(Module1::FormatSet[1]->name, "Morning Drive");
  EXPECT_EQ(listing(schedule()), (QStringList{"001 - A", "002 - Morning Drive"}));
  EXPECT_TRUE(logLines.join('\n').contains("Removed 2 work file(s)")) << logLines;
}

// Names staff type come back from their files exactly.
TEST_F(ProgramSet, everyNameIsReadBackExactlyAfterASave) {
  // The names are chosen to collide with the way file names are encoded. A slash is stored as a
  // colon, so a typed colon must be told apart from it, and a typed "%3A", the usual escape for a
  // colon, must not turn into one. "50% Off" has a percent sign that starts no escape.
  const QStringList names{"News: Morning", "50% Off", "Rock/Pop", "%3A", "Gold~", "Tab\there"};
  for (const QString& name : names) {
    auto program = std::make_shared<FormatSegment>();
    program->name = name;
    Module1::FormatSet.push_back(program);
  }
  ASSERT_TRUE(Module1::SaveSettings());
  load();
  QStringList read;
  for (const auto& program : Module1::FormatSet) read << program->name;
  // Comparing the lists checks the order too: the position in the set becomes the file number and
  // comes back as the same position.
  EXPECT_EQ(read, names);
}
