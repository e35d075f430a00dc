/*
 * Checks that a restore reads a SQLite snapshot row by row and writes the nine stored properties
 * as a trailer into the matching audio files. Tests build audio files and a snapshot, run
 * RestoreTrackProperties with a recording display, then compare the report, the logs and the
 * trailers read back from disk. The report is compared as a whole list, so wording and order count
 * too. Every row that is not applied ends up in the "missing" figure, whatever the reason.
 * Cancelling goes through a global flag that one restore must not hand on to the next.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "BackupStation.h"
#include "support/Fifo.h"
#include "support/FileSizeLimit.h"
#include "trackprep/Restore.h"
#include "trackprep/Snapshots.h"

using SaveRestoreResources::RestoreTrackProperties;

namespace {

// One snapshot row: the file's URL and the nine property values stored for it.
struct Row {
  QString filepath;
  TrackProperties values;
};

class RestoreTest : public BackupStation {
 protected:
  QString snapshotPath() const { return home() + "/snap.db"; }

  // A snapshot as the snapshot writes it, with these rows.
  void writeSnapshot(const std::vector<Row>& rows) {
    // The connection closes when the function returns, so the snapshot is complete on disk before
    // a restore opens it.
    SQLite::Database database(snapshotPath().toStdString(),
                              SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // The table is made with the program's own statement, so the tests follow its column layout.
    database.exec(SaveRestoreResources::kSnapshotTableStatement);
    // No columns are named, so values go in by position: the path first, then nine properties.
    SQLite::Statement insert(database, "INSERT INTO library VALUES (?,?,?,?,?,?,?,?,?,?)");
    for (const Row& row : rows) {
      const TrackProperties& v = row.values;
      int k = 0;
      insert.bind(++k, row.filepath.toStdString());
      // This order must match the table's columns; two swapped entries would store values under
      // the wrong property without an SQL error. Parameters count from 1, hence the increment
      // before each use.
      for (const QByteArray* value : {&v.ramp, &v.start, &v.stop, &v.fadein, &v.fade, &v.chain,
                                      &v.endnote, &v.badge, &v.process})
        insert.bind(++k, value->toStdString());
      insert.exec();
      // SQLite refuses new bindings on a statement that has been stepped until it is reset.
      insert.reset();
    }
  }

  // Use this where a trailer must exist: its absence fails the test and names the path. hasTrailer
  // answers the same question without failing.
  static TrackProperties trailerOf(const QString& path) {
    TrackProperties read;
    EXPECT_EQ(SaveRestoreResources::ReadProperties(path, read),
              SaveRestoreResources::TrailerStatus::Found)
        << path.toStdString();
    return read;
  }

  static bool hasTrailer(const QString& path) {
    TrackProperties read;
    return SaveRestoreResources::ReadProperties(path, read) ==
           SaveRestoreResources::TrailerStatus::Found;
  }
};

}  // namespace

TEST_F(RestoreTest, writesEachFoundFileAndTriesTheOtherExtension) {
  const QString wav = makeAudio("a.wav");
  const QString mp3 = audioFolder + "/b.mp3", m4a = audioFolder + "/c.m4a";
  // Two switches to mp3 and one to m4a, so the summary's two counts differ.
  const QString mp3Too = audioFolder + "/d.mp3";
  ASSERT_TRUE(testaudio::makeEncoded(mp3, 0.5));
  ASSERT_TRUE(testaudio::makeEncoded(mp3Too, 0.5));
  ASSERT_TRUE(testaudio::makeEncoded(m4a, 0.5));
  // The name has an audio extension but the content is plain text, so the refusal has to come from
  // the content.
  const QString text = makeAudio("text.wav");
  ASSERT_TRUE(writeFile(text, "no audio here, only a name"));
  const QString piped = makeAudio("piped.wav");
  const QByteArray pipedBytes = readFile(piped);
  // A row with nothing but a badge is not applied: its file gets no line in the report and is
  // missing from the count of 4.
  TrackProperties badgeOnly;
  badgeOnly.badge = "Hot";
  const TrackProperties withBadge = properties("-10", "Gold");
  // The process value contains "|", which makes the restore refuse the whole row; the file's bytes
  // are compared afterwards.
  const TrackProperties piping = properties("35", "", "180:-3|50:36:20");

  const QString gone = urlOf(audioFolder + "/gone.wav");
  // Nine rows: one file is found as named, three only under the other extension, and five are not
  // applied (gone, badge only, "|" in a value, no audio, and a URL with a raw blank).
  writeSnapshot({{urlOf(wav), withBadge},
                 {urlOf(audioFolder + "/b.m4a"), properties("20")},
                 {urlOf(audioFolder + "/d.m4a"), properties("25")},
                 {urlOf(audioFolder + "/c.mp3"), properties("30")},
                 {gone, properties("40")},
                 {urlOf(makeAudio("badge.wav")), badgeOnly},
                 {urlOf(piped), piping},
                 {urlOf(text), properties("50")},
                 {"file:///with blank.wav", properties("60")}});
  const QByteArray snapshotBytes = readFile(snapshotPath());

  ASSERT_TRUE(RestoreTrackProperties(snapshotPath(), display));
  // The totals follow from the rows: 1 + 3 = 4 applied and 9 - 4 = 5 missing. Only two of the five
  // have a line here; the refused "|" row appears in the scheduler log instead.
  EXPECT_EQ(display.report,
            QStringList({"Restoring Track Properties from Snapshot", urlOf(wav), urlOf(mp3),
                         urlOf(mp3Too), urlOf(m4a), "Couldn't locate: " + gone,
                         "Not an audio file: " + urlOf(text),
                         "Applied properties to 4 files found of 9 in snapshot",
                         "2 switched to mp3, 1 switched to m4a",
                         "See Log tab for concise list of 5 missing files."}));
  EXPECT_EQ(display.calls, QStringList({"ClearReport", "InterfaceRunning true", "ShowBackupPage",
                                        "InterfaceRunning false"}));
  // The progress total counts all rows of the snapshot, not just those whose file was found.
  EXPECT_EQ(display.lastTotal, 9);

  // The badge comes back with the other eight values.
  EXPECT_EQ(trailerOf(wav), withBadge);
  EXPECT_EQ(trailerOf(mp3).chain, "20");
  EXPECT_EQ(trailerOf(mp3Too).chain, "25");
  EXPECT_EQ(trailerOf(m4a).chain, "30");
  EXPECT_FALSE(hasTrailer(text));
  EXPECT_EQ(readFile(piped), pipedBytes);
  // Opened read-only: the snapshot is as it was.
  EXPECT_EQ(readFile(snapshotPath()), snapshotBytes);

  const QString log = schedulerLog();
  EXPECT_TRUE(log.contains("Couldn't locate: " + gone));
  EXPECT_TRUE(log.contains("Refused, a property holds \"|\": " + urlOf(piped)));
  EXPECT_TRUE(log.contains("Applied properties to 4 files found of 9 in snapshot"));
  EXPECT_TRUE(log.contains("2 switched to mp3, 1 switched to m4a"));
}

TEST_F(RestoreTest, anEmptySnapshotTouchesNothingAndSaysZero) {
  writeSnapshot({});
  ASSERT_TRUE(RestoreTrackProperties(snapshotPath(), display));
  EXPECT_EQ(display.report,
            QStringList({"Restoring Track Properties from Snapshot",
                         "Applied properties to 0 files found of 0 in snapshot",
                         "0 switched to mp3, 0 switched to m4a", "No missing files."}));
}

TEST_F(RestoreTest, aFileThatIsNoSnapshotStopsAfterTheOpeningLine) {
  // The three cases fail at different depths: not a database, a database without the library
  // table, and a library table that lacks one column.
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"text file", [&] { writeFile(snapshotPath(), "filepath|ramp\nnot a database\n"); }},
      {"no table",
       [&] {
         // The database is a temporary that closes at the end of the statement, before the restore
         // opens the file.
         SQLite::Database(snapshotPath().toStdString(),
                          SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
             .exec("create table other( filepath TEXT )");
       }},
      {"no badge column",
       [&] {
         SQLite::Database(snapshotPath().toStdString(),
                          SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
             .exec(
                 "create table library( filepath TEXT UNIQUE, ramp TEXT, start TEXT, stop TEXT, "
                 "fadein TEXT, fade TEXT, chain TEXT, endnote TEXT, process TEXT )");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs an empty place, since SQLite would otherwise open what the case before it
    // left there.
    QFile::remove(snapshotPath());
    c.make();
    EXPECT_FALSE(RestoreTrackProperties(snapshotPath(), display));
    EXPECT_EQ(display.report, QStringList({"Restoring Track Properties from Snapshot"}));
    // The interface is never marked as running, so there is nothing to switch back after the early
    // return.
    EXPECT_FALSE(display.calls.contains("InterfaceRunning true"));
    EXPECT_TRUE(errorLog().contains(snapshotPath() + " holds no track properties snapshot"));
  }

  // A file that cannot be opened, or a FIFO in its place, leaves the report empty.
  QFile::remove(snapshotPath());
  EXPECT_FALSE(RestoreTrackProperties(snapshotPath(), display));
  // The loop above left its opening line in the report, so an empty report means the failed call
  // cleared it.
  EXPECT_TRUE(display.report.isEmpty());
  ASSERT_TRUE(makeFifo(snapshotPath()));
  ASSERT_TRUE(runBesideFifo(
      snapshotPath(), [&] { EXPECT_FALSE(RestoreTrackProperties(snapshotPath(), display)); }));
  EXPECT_TRUE(display.report.isEmpty());
}

TEST_F(RestoreTest, aFailedWriteIsReportedAndNotCountedAsApplied) {
  const QString big = makeAudio("big.wav");
  const QString small = makeAudio("small.wav");
  writeSnapshot({{urlOf(big), properties("20")}, {urlOf(small), properties("30")}});
  // Room for the small file's trailer only.
  ASSERT_TRUE(QFile::resize(big, 200 * 1024));
  {
    // The limit equals the big file's size, 204800 bytes, so not one byte can be added to it. The
    // block lifts the limit before the logs and files are checked.
    const FileSizeLimit limit(QFileInfo(big).size());
    ASSERT_TRUE(RestoreTrackProperties(snapshotPath(), display));
  }
  // The failed row gets an error line in place of its URL and counts as missing: 2 rows, 1
  // applied, 1 missing.
  EXPECT_EQ(display.report,
            QStringList({"Restoring Track Properties from Snapshot",
                         "Unable to write to file: File too large " + urlOf(big), urlOf(small),
                         "Applied properties to 1 files found of 2 in snapshot",
                         "0 switched to mp3, 0 switched to m4a",
                         "See Log tab for concise list of 1 missing files."}));
  EXPECT_TRUE(schedulerLog().contains("Unable to write to file: File too large " + urlOf(big)));
  // No trailer that could be read as a valid one is left behind by the failed write.
  EXPECT_FALSE(hasTrailer(big));
}

TEST_F(RestoreTest, cancelStopsAtTheNextRowAndCountsTheRestMissing) {
  const QString a = makeAudio("a.wav"), b = makeAudio("b.wav"), c = makeAudio("c.wav");
  writeSnapshot(
      {{urlOf(a), properties("20")}, {urlOf(b), properties("30")}, {urlOf(c), properties("40")}});
  CancellingDisplay cancelling;
  ASSERT_TRUE(RestoreTrackProperties(snapshotPath(), cancelling));
  // The row in progress is finished and reported; the two after it are not tried, and 3 - 1 = 2
  // count as missing.
  EXPECT_EQ(cancelling.report, QStringList({"Restoring Track Properties from Snapshot", urlOf(a),
                                            "Applied properties to 1 files found of 3 in snapshot",
                                            "0 switched to mp3, 0 switched to m4a",
                                            "See Log tab for concise list of 2 missing files."}));
  EXPECT_FALSE(hasTrailer(b));
  // The flag is down again once the cancelled restore has returned.
  EXPECT_FALSE(SaveRestoreResources::cancelling);

  // No stale request stops the next restore.
  SaveRestoreResources::cancelling = true;
  ASSERT_TRUE(RestoreTrackProperties(snapshotPath(), display));
  // All three rows were applied although the flag was up before the call, so a restore drops it at
  // the start.
  EXPECT_EQ(display.report.last(), "No missing files.");
}

TEST_F(RestoreTest, aSnapshotRestoresTheFilesItWasTakenFrom) {
  const TrackProperties a = properties("-10", "Gold"), b = properties("35");
  const QString fileA = makeAudio("a.wav", &a), fileB = makeAudio("b.wav", &b);
  // The snapshot takes its list of files from this library and the values from the trailers the
  // files carry.
  writeLibrary({{urlOf(fileA)}, {urlOf(fileB)}});
  ASSERT_TRUE(SaveRestoreResources::SnapshotTrackProperties(
      snapshotPath(), SaveRestoreResources::SnapshotRoad::LibraryXml, display));
  // Re-encoded: the files have lost their trailers.
  makeAudio("a.wav");
  makeAudio("b.wav");
  ASSERT_TRUE(RestoreTrackProperties(snapshotPath(), display));
  EXPECT_EQ(display.report.last(), "No missing files.");
  // Compares all the values, badge included, so a property lost in either direction shows up.
  EXPECT_EQ(trailerOf(fileA), a);
  EXPECT_EQ(trailerOf(fileB), b);
}

TEST_F(RestoreTest, theForkGoesOnlyOnceTheTrailerIsWritten) {
  const QString big = makeAudio("big.wav"), small = makeAudio("small.wav");
  // The fork is kept in extended attributes, which not every file system supports; without them
  // the test has nothing to check and is skipped.
  if (!setNineValueFork(big) || !setNineValueFork(small))
    GTEST_SKIP() << "this file system refuses user extended attributes";
  writeSnapshot({{urlOf(big), properties("20")}, {urlOf(small), properties("30")}});
  ASSERT_TRUE(QFile::resize(big, 200 * 1024));
  {
    const FileSizeLimit limit(QFileInfo(big).size());
    ASSERT_TRUE(RestoreTrackProperties(snapshotPath(), display));
  }
  EXPECT_TRUE(display.report.contains("Unable to write to file: File too large " + urlOf(big)));
  // Big has no trailer, so its fork is the only place that still holds properties; removing it
  // before the write succeeded would lose them.
  EXPECT_TRUE(hasFork(big));
  EXPECT_FALSE(hasTrailer(big));
  // Here the trailer was written and now holds the values, so the fork is gone.
  EXPECT_FALSE(hasFork(small));
  EXPECT_EQ(trailerOf(small).chain, "30");
}
