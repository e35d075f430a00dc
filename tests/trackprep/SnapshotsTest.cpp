/*
 * Runs SnapshotTrackProperties end to end on a fixture station and judges it from outside. A test
 * makes audio files with or without stored properties, writes a library naming them, takes a
 * snapshot by one of the two roads, and then compares the display's recorded lines and calls, the
 * rows in the database, the logs and the names left in the folder. Failure and kill tests put an
 * earlier snapshot at the target first, so that its survival can be checked. Two tests run
 * themselves again in a child process, and their child branch has to leave before the parent's
 * part begins. The library location and the cancel flag are globals shared with the code under
 * test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <climits>
#include <csignal>

#include "BackupStation.h"
#include "support/FileSizeLimit.h"
#include "trackprep/Restore.h"
#include "trackprep/Snapshots.h"
#include "voicework/shim/ShimChild.h"

using SaveRestoreResources::SnapshotRoad;
using SaveRestoreResources::SnapshotTrackProperties;

namespace {

class SnapshotsTest : public BackupStation {
 protected:
  QString snapshotPath() const { return home() + "/snap.db"; }
  // The files beside the snapshot: no work file may stay behind.
  QStringList filesBesideSnapshot() const {
    // Hidden is needed because the work files' names begin with a dot; without it a leftover would
    // go unseen and the checks would pass. Folders are not listed, so those of the station do not
    // disturb the comparison.
    return QDir(home()).entryList(QDir::Files | QDir::Hidden | QDir::System);
  }
};

}  // namespace

TEST_F(SnapshotsTest, savesEachLibraryFileWithPropertiesOnceAndCountsTheDuplicate) {
  // The first argument ends up in column 6 of a row, the second in column 8 (badge) and the third
  // in column 9 (process). Left out, the third gives "180:-3:50:36:20", as the row of fileA shows.
  const TrackProperties a = properties("-10", "Gold"), b = properties("35"),
                        c = properties("", "", "240:0:40:42:20");
  TrackProperties badgeOnly;
  badgeOnly.badge = "Hot";
  const QString fileA = urlOf(makeAudio("A & B.wav", &a));
  const QString fileB = urlOf(makeAudio("b.wav", &b));
  const QString fileC = urlOf(makeAudio("c.wav", &c));
  const QString badge = urlOf(makeAudio("badge.wav", &badgeOnly));
  const QString bare = urlOf(makeAudio("bare.wav"));
  const QString missing = urlOf(audioFolder + "/gone.wav");
  // Eight entries, four saved: the empty location, the file with nothing but a badge, the file
  // without properties and the missing file are passed over without a line in the report. fileC
  // stands twice and is reported twice, which makes 4 files with 3 unique paths.
  writeLibrary({{fileA}, {fileB}, {""}, {fileC}, {badge}, {bare}, {missing}, {fileC}});

  ASSERT_TRUE(SnapshotTrackProperties(snapshotPath(), SnapshotRoad::LibraryXml, display));
  EXPECT_EQ(display.report,
            QStringList({"Creating Snapshot of Track Properties", fileA, fileB, fileC, fileC,
                         "Found and saved properties from 4 files, (3 with unique paths)"}));
  EXPECT_EQ(display.calls, QStringList({"ClearReport", "ShowBackupPage", "InterfaceRunning true",
                                        "InterfaceRunning false"}));
  const auto rows = rowsOf(snapshotPath());
  // The second fileC adds to the count and the report but not to the table, so four reported files
  // give three rows.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], QStringList({fileA, "125", "3", "2400", "", "20", "-10", "Cold", "Gold",
                                  "180:-3:50:36:20"}));
  EXPECT_EQ(rows[1][0], fileB);
  EXPECT_EQ(rows[2],
            QStringList({fileC, "125", "3", "2400", "", "20", "", "Cold", "", "240:0:40:42:20"}));

  SQLite::Database database(snapshotPath().toStdString(), SQLite::OPEN_READONLY);
  // SQLite keeps the statement as given but for its first two words' case.
  const QString sql = QString::fromStdString(
      database.execAndGet("SELECT sql FROM sqlite_master WHERE name = 'library'").getString());
  // "create table" is 12 characters long: from index 12 on the stored text must match exactly,
  // while the part before it is compared without regard to case.
  EXPECT_EQ(sql.mid(12), QString(SaveRestoreResources::kSnapshotTableStatement).mid(12));
  EXPECT_EQ(sql.left(12).toLower(), "create table");
  EXPECT_EQ(filesBesideSnapshot(), QStringList({"snap.db"}));
  EXPECT_TRUE(
      schedulerLog().contains("Found and saved properties from 4 files, (3 with unique paths)"));
  // The running mark has to be gone when the call returns, since a later snapshot or restore is
  // refused while it is set.
  EXPECT_FALSE(SaveRestoreResources::BackupRunning());
}

TEST_F(SnapshotsTest, aLibraryWithoutPlaylistsOrFilesSavesNothingAndSaysZero) {
  const TrackProperties a = properties("35");
  // The first pass has a good file in the library but no Playlists key, the second has the key but
  // no entries. Both must count 0: without the key even a.wav, which has properties, is not saved.
  for (const bool playlists : {false, true}) {
    SCOPED_TRACE(playlists);
    writeLibrary(
        playlists ? std::vector<Entry>{} : std::vector<Entry>{{urlOf(makeAudio("a.wav", &a))}},
        playlists);
    ASSERT_TRUE(SnapshotTrackProperties(snapshotPath(), SnapshotRoad::LibraryXml, display));
    EXPECT_EQ(display.report.last(),
              "Found and saved properties from 0 files, (0 with unique paths)");
    // A run that saves nothing still succeeds and leaves a database whose table can be read.
    EXPECT_TRUE(rowsOf(snapshotPath()).empty());
  }
}

TEST_F(SnapshotsTest, aLibraryCutShortSavesWhatCameBefore) {
  const TrackProperties a = properties("35");
  const QString fileA = urlOf(makeAudio("a.wav", &a)), fileB = urlOf(makeAudio("b.wav", &a));
  const QString library = writeLibrary({{fileA}, {fileB}});
  QByteArray xml = readFile(library);
  // The second entry's location loses its end.
  xml.truncate(xml.lastIndexOf("b.wav"));
  // The Playlists key is put back by hand because the cut took it away with the rest, and a
  // library without that key saves nothing, not even the whole entry of a.wav.
  ASSERT_TRUE(writeFile(library, xml + "\n<key>Playlists</key>\n"));
  ASSERT_TRUE(SnapshotTrackProperties(snapshotPath(), SnapshotRoad::LibraryXml, display));
  EXPECT_EQ(display.report,
            QStringList({"Creating Snapshot of Track Properties", fileA,
                         "Found and saved properties from 1 files, (1 with unique paths)"}));
}

TEST_F(SnapshotsTest, aMissingLibraryOrDatabaseEndsAtOnceAndKeepsTheEarlierSnapshot) {
  // Plain text, not a database, is enough here: the failed runs must leave these bytes as they
  // are, so any attempt to open the target as a database or write to it would show.
  ASSERT_TRUE(writeFile(snapshotPath(), "earlier snapshot"));
  Module1::iTunesXMLLocation = home() + "/nowhere.xml";
  EXPECT_FALSE(SnapshotTrackProperties(snapshotPath(), SnapshotRoad::LibraryXml, display));
  EXPECT_EQ(display.report,
            QStringList({"Failed to open ~/Music/iTunes/iTunes Music Library.xml or "
                         "~/Music/iTunes/iTunes Library.xml. If it is in a different location, "
                         "try making an alias at this path to point to the true location."}));
  // This failure comes before the run begins, so the interface is never switched to running and
  // needs no switching back.
  EXPECT_FALSE(display.calls.contains("InterfaceRunning true"));
  EXPECT_EQ(readFile(snapshotPath()), "earlier snapshot");
  EXPECT_EQ(filesBesideSnapshot(), QStringList({"snap.db"}));

  // A database that cannot be made is reported, on the page and in both logs.
  writeLibrary({});
  const QString nowhere = home() + "/no folder/snap.db";
  EXPECT_FALSE(SnapshotTrackProperties(nowhere, SnapshotRoad::LibraryXml, display));
  // One line, although the same display already holds the report of the run above: a run clears
  // the page first, and this failure comes before the "Creating Snapshot" line.
  ASSERT_EQ(display.report.size(), 1);
  EXPECT_TRUE(display.report[0].startsWith("Snapshot failed: could not create " + nowhere))
      << display.report[0];
  EXPECT_TRUE(errorLog().contains("Snapshot failed: could not create")) << errorLog();
  EXPECT_TRUE(schedulerLog().contains("Snapshot failed: could not create"));
  EXPECT_FALSE(display.calls.contains("InterfaceRunning true"));

  // The framework road finds no library to walk: the run says so and ends idle.
  Module1::iTunesXMLLocation = home() + "/nowhere.xml";
  // The library file in the station's Music folder goes as well, so that neither the set location
  // nor this one offers a library.
  QFile::remove(home() + "/Music/iTunes/iTunes Library.xml");
  EXPECT_FALSE(SnapshotTrackProperties(snapshotPath(), SnapshotRoad::MusicFramework, display));
  EXPECT_EQ(display.report,
            QStringList({"Creating Snapshot of Track Properties",
                         "Snapshot failed: the music library could not be opened"}));
  // Unlike the two failures above, this one comes after the run has begun: the opening line is
  // already on the page, so the interface must be set back to idle.
  EXPECT_EQ(display.calls.last(), "InterfaceRunning false");
  EXPECT_EQ(readFile(snapshotPath()), "earlier snapshot");
  EXPECT_EQ(filesBesideSnapshot(), QStringList({"snap.db"}));
}

TEST_F(SnapshotsTest, aFullDiskEndsTheRunWithItsReasonAndKeepsTheEarlierSnapshot) {
  // More rows than the limit below lets the database hold.
  const TrackProperties values = properties("35", "", QByteArray(200, 'x').constData());
  // One real file and 299 symbolic links to it give 300 different locations with the same
  // properties, without making 300 audio files. The process text alone takes 300 x 200 = 60000
  // bytes; with locations and the other columns the rows pass the limit of 65536.
  const QString first = makeAudio("file 0.wav", &values);
  std::vector<Entry> entries = {{urlOf(first)}};
  for (int k = 1; k < 300; ++k) {
    const QString link = audioFolder + QString("/file %1.wav").arg(k);
    ASSERT_TRUE(QFile::link(first, link));
    entries.push_back({urlOf(link)});
  }
  writeLibrary(entries);
  ASSERT_TRUE(writeFile(snapshotPath(), "earlier snapshot"));
  {
    // The limit lives only as long as this block, so the checks after it read and list files under
    // normal conditions.
    const FileSizeLimit limit(64 * 1024);
    EXPECT_FALSE(SnapshotTrackProperties(snapshotPath(), SnapshotRoad::LibraryXml, display));
  }
  ASSERT_FALSE(display.report.isEmpty());
  // Only the last line is checked, because files saved before the limit was reached may already
  // stand in the report.
  EXPECT_TRUE(display.report.last().startsWith("Snapshot failed: ")) << display.report.last();
  EXPECT_FALSE(display.report.join('\n').contains("Found and saved properties"));
  EXPECT_EQ(display.calls.last(), "InterfaceRunning false");
  EXPECT_EQ(readFile(snapshotPath()), "earlier snapshot");
  EXPECT_EQ(filesBesideSnapshot(), QStringList({"snap.db"}));
}

TEST_F(SnapshotsTest, cancelStopsAtTheNextEntryAndKeepsWhatWasSaved) {
  const TrackProperties a = properties("35");
  const QString fileA = urlOf(makeAudio("a.wav", &a)), fileB = urlOf(makeAudio("b.wav", &a));
  writeLibrary({{fileA}, {fileB}});
  CancellingDisplay cancelling;
  // A cancelled run counts as a success: it returns true, gives its closing count and puts the
  // shorter database in place. Only fileA is in it, since the cancel is seen before fileB is taken
  // up.
  ASSERT_TRUE(SnapshotTrackProperties(snapshotPath(), SnapshotRoad::LibraryXml, cancelling));
  EXPECT_EQ(cancelling.report,
            QStringList({"Creating Snapshot of Track Properties", fileA,
                         "Found and saved properties from 1 files, (1 with unique paths)"}));
  EXPECT_EQ(cancelling.lastProgress, 0);
  EXPECT_EQ(rowsOf(snapshotPath()).size(), 1u);
  // The run clears the flag itself when it ends by a cancel.
  EXPECT_FALSE(SaveRestoreResources::cancelling);

  // A cancel asked after the last look does not stop the next run.
  SaveRestoreResources::cancelling = true;
  ASSERT_TRUE(SnapshotTrackProperties(snapshotPath(), SnapshotRoad::LibraryXml, display));
  EXPECT_EQ(display.report.last(),
            "Found and saved properties from 2 files, (2 with unique paths)");
  EXPECT_FALSE(SaveRestoreResources::cancelling);
}

TEST_F(SnapshotsTest, theFrameworkRoadSavesOnlyAudioFilesOnDisk) {
  const TrackProperties a = properties("35");
  const QString wav = urlOf(makeAudio("a.wav", &a));
  const QString stream = urlOf(makeAudio("stream.wav", &a));
  const QString drm = urlOf(makeAudio("drm.wav", &a));
  const QString book = urlOf(makeAudio("book.wav", &a));
  const QString pdf = urlOf(makeAudio("pdf.wav", &a));
  const QString app = urlOf(makeAudio("app.wav", &a));
  const QString url = urlOf(makeAudio("url.wav", &a));
  const QString ogg = urlOf(makeAudio("a.ogg", &a));
  // Each local file here carries the same properties, so what keeps one out is its entry or its
  // name: the kind, the protected mark in the third field, or the .ogg ending. The last entry has
  // an audio kind but no file on disk. The stream stands before the wav to show that a skipped
  // entry does not end the walk.
  writeLibrary({{stream, "Internet audio stream"},
                {wav},
                {drm, "Protected AAC audio file", true},
                {book, "Spoken AudioBOOK"},
                {pdf, "pdf document"},
                {app, "iPhone app"},
                {url, "URL"},
                {ogg},
                {"http://radio.example/live.mp3", "MPEG audio file"}});
  ASSERT_TRUE(SnapshotTrackProperties(snapshotPath(), SnapshotRoad::MusicFramework, display));
  EXPECT_EQ(display.report,
            QStringList({"Creating Snapshot of Track Properties", wav,
                         "Found and saved properties from 1 files, (1 with unique paths)"}));
}

TEST_F(SnapshotsTest, anOldFileWithoutATrailerIsSavedFromItsResourceFork) {
  const QString old = makeAudio("old.wav");
  // The fork is written as an extended attribute, which some file systems refuse; there the test
  // has nothing to read and is skipped, not failed.
  if (!setNineValueFork(old)) GTEST_SKIP() << "this file system refuses user extended attributes";
  writeLibrary({{urlOf(old)}});
  ASSERT_TRUE(SnapshotTrackProperties(snapshotPath(), SnapshotRoad::LibraryXml, display));
  const auto rows = rowsOf(snapshotPath());
  ASSERT_EQ(rows.size(), 1u);
  // Location, ramp, start, stop, fade-in, fade, overlap, end note; then badge and process.
  EXPECT_EQ(rows[0].mid(0, 8),
            QStringList({urlOf(old), "125", "5", "30", "5", "20", "50", "cold"}));
  EXPECT_FALSE(rows[0][8].isEmpty());
  EXPECT_EQ(rows[0][9], "180:-3:50:36:20");
  // Saving only reads the audio file: the old values are not moved out of the fork.
  EXPECT_TRUE(hasFork(old));
}

TEST_F(SnapshotsTest, noSecondSnapshotOrRestoreStartsWhileOneRuns) {
  // Asks for another run from inside the running one, as a timer or menu could.
  class AskingDisplay : public SaveRestoreResources::RecordingBackupDisplay {
   public:
    void AppendReport(const QString& line) override {
      RecordingBackupDisplay::AppendReport(line);
      // The opening and closing lines pass through here too; only a line naming a saved file is
      // sure to come from the middle of the run.
      if (!line.startsWith("file:")) return;
      SaveRestoreResources::RecordingBackupDisplay other;
      // The restore is tried only when the snapshot has been refused, because || stops at the
      // first true. A false result therefore means that both were turned away.
      secondStarted = SnapshotTrackProperties(path, SnapshotRoad::LibraryXml, other) ||
                      SaveRestoreResources::RestoreTrackProperties(path, other);
      otherReport = other.report;
    }
    QString path;
    // Both start as the opposite of what the test expects, so it fails if no file line ever
    // arrives and the second run is never asked for.
    bool secondStarted = true;
    QStringList otherReport = {"untouched"};
  };
  const TrackProperties a = properties("35");
  writeLibrary({{urlOf(makeAudio("a.wav", &a))}});
  AskingDisplay asking;
  asking.path = snapshotPath();
  ASSERT_TRUE(SnapshotTrackProperties(snapshotPath(), SnapshotRoad::LibraryXml, asking));
  EXPECT_FALSE(asking.secondStarted);
  // A refused run does not touch the display it was given, not even to clear it; the refusal goes
  // to the error log.
  EXPECT_TRUE(asking.otherReport.isEmpty());
  EXPECT_TRUE(errorLog().contains("A snapshot was not started: a snapshot or restore runs"));
  EXPECT_TRUE(errorLog().contains("A restore was not started: a snapshot or restore runs"));
  EXPECT_EQ(rowsOf(snapshotPath()).size(), 1u);
}

// A snapshot killed while it writes leaves its database and SQLite's journal under work
// names; the earlier snapshot stands, and the next snapshot into the folder removes them.
TEST_F(SnapshotsTest, aKilledSnapshotLeavesTheEarlierOneAndItsWorkFilesGoAtTheNextRun) {
  const TrackProperties a = properties("35");
  writeLibrary({{urlOf(makeAudio("a.wav", &a))}, {urlOf(makeAudio("b.wav", &a))}});
  // The child runs this same test body, so the library above is written in both processes. The
  // target comes through the environment, which makes the child write beside the parent's
  // snapshot.
  if (shimchild::inChild()) {
    // The child: killed in the middle of its run, once the first row is in the database.
    class KillingDisplay : public SaveRestoreResources::RecordingBackupDisplay {
      void AppendReport(const QString& line) override {
        // SIGKILL cannot be caught, so no destructor or other clean-up runs and the work files
        // stay as they are at that moment.
        if (line.startsWith("file:")) ::raise(SIGKILL);
      }
    } killing;
    SnapshotTrackProperties(qEnvironmentVariable("QS_KILLED_SNAPSHOT"), SnapshotRoad::LibraryXml,
                            killing);
    FAIL() << "the run was not killed";
  }

  ASSERT_TRUE(SnapshotTrackProperties(snapshotPath(), SnapshotRoad::LibraryXml, display));
  const QByteArray earlier = readFile(snapshotPath());
  const shimchild::End end =
      shimchild::run({{"QS_KILLED_SNAPSHOT", snapshotPath()}}, home() + "/child");
  ASSERT_TRUE(end.killed) << end.output.toStdString();
  EXPECT_EQ(readFile(snapshotPath()), earlier);
  const QStringList left = filesBesideSnapshot();
  // The three are snap.db, the unfinished database and its journal. The last two are what the next
  // run counts as "Removed 2".
  ASSERT_EQ(left.size(), 3) << left.join(", ").toStdString();
  EXPECT_EQ(left.filter("-journal").size(), 1) << left.join(", ").toStdString();

  display = {};
  ASSERT_TRUE(SnapshotTrackProperties(snapshotPath(), SnapshotRoad::LibraryXml, display));
  EXPECT_EQ(filesBesideSnapshot(), QStringList({"snap.db"}));
  EXPECT_TRUE(schedulerLog().contains("Removed 2 snapshot work files")) << schedulerLog();
  EXPECT_EQ(rowsOf(snapshotPath()).size(), 2u);
}

// Only work files of this snapshot's name whose process has ended go: those of a live
// process stay, and so do an older version's until they have been idle for an hour.
TEST_F(SnapshotsTest, theNextSnapshotRemovesOnlyWorkFilesNoLiveProcessOwns) {
  writeLibrary({});
  const QString dead = QString::number(INT_MAX - 7);  // no process has this id
  // The parent process is alive during the test and is not the one taking the snapshot, so its
  // file can be kept only because its owner lives.
  const QString live = QString::number(::getppid());
  const QDateTime twoHoursAgo = QDateTime::currentDateTime().addSecs(-7200);
  // "old" sets the file's time back two hours, "goes" is the expected end. Names with a process id
  // go by that id, so the dead one's files are removed though just written. The .snap.db names
  // carry no id and go by age: two hours is past the limit of one, the fresh Zy98Xw is not.
  // Another snapshot's name, or one without the leading dot, stays however old it is.
  const struct {
    QString name;
    bool old;
    bool goes;
  } cases[] = {
      {".qsw-" + dead + "-0-snapshot", false, true},
      {".qsw-" + dead + "-0-snapshot-journal", false, true},
      {".qsw-" + live + "-1-snapshot", false, false},
      {".snap.db.Ab12Cd", true, true},
      {".snap.db.Ab12Cd-journal", true, true},
      {".snap.db.Zy98Xw", false, false},
      {".other.db.Ab12Cd", true, false},
      {"notes.Ab12Cd", true, false},
  };
  for (const auto& c : cases) {
    const QString path = home() + "/" + c.name;
    ASSERT_TRUE(writeFile(path, "work"));
    if (c.old) {
      // The time is set after the content is written, as writing would make it current again.
      // setFileTime needs an open file, and ReadWrite opens it without emptying it.
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      ASSERT_TRUE(file.setFileTime(twoHoursAgo, QFileDevice::FileModificationTime));
    }
  }
  ASSERT_TRUE(SnapshotTrackProperties(snapshotPath(), SnapshotRoad::LibraryXml, display));
  for (const auto& c : cases)
    EXPECT_EQ(QFileInfo::exists(home() + "/" + c.name), !c.goes) << c.name.toStdString();
  EXPECT_TRUE(schedulerLog().contains("Removed 4 snapshot work files")) << schedulerLog();
}

// A new snapshot takes the station's umask, as every file the application makes does; one
// written over an earlier snapshot keeps that file's mode.
TEST_F(SnapshotsTest, aNewSnapshotTakesTheUmaskAndAReplacedOneKeepsItsMode) {
  writeLibrary({});
  {
    // A new file asks for 0666, and 0666 without the bits of 007 is 0660. The umask belongs to the
    // whole process, so the guard puts it back even when an ASSERT leaves the block early.
    const mode_t before = ::umask(007);
    const auto restore = qScopeGuard([before] { ::umask(before); });
    ASSERT_TRUE(SnapshotTrackProperties(snapshotPath(), SnapshotRoad::LibraryXml, display));
  }
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(snapshotPath()).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0660u);

  // 0604 is not what a usual umask gives (022 would make 0644), so finding it afterwards shows
  // that the mode was carried over from the replaced file.
  ASSERT_EQ(::chmod(QFile::encodeName(snapshotPath()).constData(), 0604), 0);
  ASSERT_TRUE(SnapshotTrackProperties(snapshotPath(), SnapshotRoad::LibraryXml, display));
  ASSERT_EQ(::stat(QFile::encodeName(snapshotPath()).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0604u);
}

// The kill proof of a snapshot: killed at any of its file calls, the chosen file holds the
// earlier snapshot or the whole new one, row for row, and no work file takes its name.
TEST_F(SnapshotsTest, aSnapshotKilledAtAnyFileCallLeavesTheEarlierOrTheNewOne) {
  // In the child the library and the target are the parent's, passed through the environment.
  if (shimchild::inChild()) {
    Module1::iTunesXMLLocation = qEnvironmentVariable("QS_LIBRARY");
    // Armed only now, so that the kills fall within the snapshot and not in the set-up before it.
    shimchild::arm();
    EXPECT_TRUE(SnapshotTrackProperties(qEnvironmentVariable("QS_SNAPSHOT"),
                                        SnapshotRoad::LibraryXml, display));
    // Without this return the child would go on into the parent's part and start children of its
    // own.
    return;
  }
  const TrackProperties a = properties("35"), b = properties("-10", "Gold");
  const QString fileA = urlOf(makeAudio("a.wav", &a)), fileB = urlOf(makeAudio("b.wav", &b));
  writeLibrary({{fileA}});
  ASSERT_TRUE(SnapshotTrackProperties(snapshotPath(), SnapshotRoad::LibraryXml, display));
  const QByteArray earlier = readFile(snapshotPath());
  const auto earlierRows = rowsOf(snapshotPath());
  const QString library = writeLibrary({{fileA}, {fileB}});
  // The expected rows come from an unkilled run into another folder, which leaves the earlier
  // snapshot and its folder as they are.
  const QString reference = home() + "/reference/snap.db";
  QDir().mkpath(home() + "/reference");
  ASSERT_TRUE(SnapshotTrackProperties(reference, SnapshotRoad::LibraryXml, display));
  const auto newRows = rowsOf(reference);
  // The earlier snapshot has one row and the new one two, so the comparison below can tell them
  // apart and would notice a mixture.
  ASSERT_EQ(newRows.size(), 2u);

  const int kills = shimchild::killAtEachCall(
      {{"QS_LIBRARY", library}, {"QS_SNAPSHOT", snapshotPath()}}, home() + "/child", [&](int) {
        const QStringList names = filesBesideSnapshot();
        // Work files with a leading dot may remain after a kill; among the other names only
        // snap.db is allowed, and it must be there.
        ASSERT_EQ(names.filter(QRegularExpression("^[^.]")), QStringList{"snap.db"});
        const auto rows = rowsOf(snapshotPath());
        EXPECT_TRUE(rows == earlierRows || rows == newRows);
        // Every run starts from the earlier snapshot alone.
        for (const QString& name : names) ASSERT_TRUE(QFile::remove(home() + "/" + name));
        ASSERT_TRUE(writeFile(snapshotPath(), earlier));
      });
  // Guards against an empty proof: if the child were never killed, the checks above would not have
  // run at all.
  EXPECT_GE(kills, 5);
  // The earlier bytes are put back after each kill, so the new rows found here come from the last
  // run, which got through without being killed and left no work file.
  EXPECT_EQ(rowsOf(snapshotPath()), newRows);
  EXPECT_EQ(filesBesideSnapshot(), QStringList({"snap.db"}));
}
