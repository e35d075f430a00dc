/*
 * Follows a song's track properties through the driver's `--prep`, `--snapshot` and `--restore`,
 * then checks how each mode fails. The properties are read back from the audio file itself with
 * `SaveRestoreResources::ReadProperties`, so a check does not rest on the driver's own report. In
 * the first test every step builds on the file state left by the one before, so its order matters.
 * The exit codes form a scale: 0 for success, 1 for work that could not be done, 2 for bad
 * arguments and 3 for a station whose application is running.
 */
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QUrl>

#include "app/DriveRun.h"
#include "engine/timing/TrackProperties.h"
#include "support/TestStation.h"

// qs-drive's track-prep sub-commands on the demo station: track properties backed up and
// written back, and what each refuses.
namespace {

class TrackPrepDrive : public TestStation {
 protected:
  QString demoSong() const {
    return home() + "/Music/Demo Audio/001 The Larks - Morning Heart.mp3";
  }
  // Snapshot reports print files as encoded URLs, not paths: the spaces in the demo song's name
  // appear as %20, as in "Morning%20Heart.mp3".
  static QString locationOf(const QString& path) {
    return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
  }
  // Dropping empty parts removes the one after the final newline, so the size is the number of
  // rows printed; blank lines in a report go unnoticed.
  static QStringList lines(const DriveRun& run) { return run.out.split('\n', Qt::SkipEmptyParts); }
  // ASSERT needs a void function, so a missing trailer is recorded with EXPECT and the caller goes
  // on with whatever `values` then holds.
  static TrackProperties propertiesOf(const QString& path) {
    TrackProperties values;
    EXPECT_EQ(SaveRestoreResources::ReadProperties(path, values),
              SaveRestoreResources::TrailerStatus::Found);
    return values;
  }
};

// The steps a new user takes on the demo station: a song prepared with a preset, prepared
// again to no change, its properties kept in a snapshot, removed and written back.
TEST_F(TrackPrepDrive, aDemoSongIsPreparedKeptInASnapshotAndRestored) {
  ASSERT_EQ(makeDemoStation(), "");
  const DriveRun prepared = drive({"--prep", "--preset", "Heavy Overlap", demoSong()});
  ASSERT_EQ(prepared.exitCode, 0) << prepared.err;
  ASSERT_EQ(lines(prepared).size(), 1) << prepared.out;
  // A row has eight tab-separated fields: the number first, the outcome second and the path last.
  // The fields between them are compared as a block further down.
  const QStringList row = lines(prepared)[0].split('\t');
  ASSERT_EQ(row.size(), 8) << prepared.out;
  EXPECT_EQ(row[0], "00001");
  EXPECT_EQ(row[1], "Changed properties");
  EXPECT_EQ(row[7], demoSong());
  // Kept as the reference for the restore below and for the last check of the test.
  const TrackProperties values = propertiesOf(demoSong());
  EXPECT_EQ(values.process, "180:-3:50:36:20");
  EXPECT_FALSE(values.chain.isEmpty());

  const DriveRun again = drive({"--prep", "--preset", "heavy overlap", demoSong()});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  ASSERT_EQ(lines(again).size(), 1) << again.out;
  EXPECT_EQ(lines(again)[0].section('\t', 1, 1), "No change");
  // Apart from the outcome, the row must match the first run's from field 2 on, so a preset named
  // in other letter case gives the same values.
  EXPECT_EQ(lines(again)[0].section('\t', 2), row.mid(2).join('\t'));

  const QString snapshot = home() + "/snap.db";
  const DriveRun saved = drive({"--snapshot", snapshot});
  ASSERT_EQ(saved.exitCode, 0) << saved.err;
  // The library holds other tracks too, but only this song has been prepared, so one file is
  // counted.
  EXPECT_EQ(lines(saved),
            QStringList({"Creating Snapshot of Track Properties", locationOf(demoSong()),
                         "Found and saved properties from 1 files, (1 with unique "
                         "paths)"}));

  // Removed, the ramp set alone, then the snapshot's values written back over both.
  const DriveRun removed = drive({"--prep", "--remove", demoSong()});
  ASSERT_EQ(removed.exitCode, 0) << removed.err;
  // The six tabs after the outcome leave fields 2 to 6 empty and keep the path in field 7.
  EXPECT_EQ(lines(removed), QStringList({"00001\tRemoved properties\t\t\t\t\t\t" + demoSong()}));
  const DriveRun ramped = drive({"--prep", "--ramp", "2.3", demoSong()});
  ASSERT_EQ(ramped.exitCode, 0) << ramped.err;
  EXPECT_EQ(lines(ramped).value(0).section('\t', 1, 1), "Set ramp to 2.3");
  // The ramp is stored in tenths without a point, so 2.3 becomes "23". Comparing with an otherwise
  // default object also proves that `--remove` cleared the process and chain values.
  TrackProperties expected;
  expected.ramp = "23";
  EXPECT_EQ(propertiesOf(demoSong()), expected);

  const DriveRun restored = drive({"--restore", snapshot});
  ASSERT_EQ(restored.exitCode, 0) << restored.err;
  EXPECT_EQ(lines(restored),
            QStringList({"Restoring Track Properties from Snapshot", locationOf(demoSong()),
                         "Applied properties to 1 files found of 1 in snapshot",
                         "0 switched to mp3, 0 switched to m4a", "No missing files."}));
  // Full equality shows that the restore replaces the set: the ramp written just before does not
  // survive unless the snapshot had it.
  EXPECT_EQ(propertiesOf(demoSong()), values);

  // A playlist of the demo library, in library order; a preset or playlist it does not
  // have starts nothing.
  const DriveRun playlist =
      drive({"--prep", "--preset", "Light Overlap", "--playlist", "station ids"});
  ASSERT_EQ(playlist.exitCode, 0) << playlist.err;
  ASSERT_EQ(lines(playlist).size(), 4) << playlist.out;
  for (const QString& line : lines(playlist)) {
    // Taking the section from field 7 to the end gives the path, which is then read back from disk
    // to confirm that each listed file was really written.
    const QString path = line.section('\t', 7);
    EXPECT_TRUE(path.contains("Demo Station - Station ID")) << line;
    EXPECT_EQ(propertiesOf(path).process, "240:0:40:36:20") << line;
  }
  // These arguments are well formed but name things the station does not have, so the code is 1,
  // not 2.
  for (const QStringList& arguments :
       {QStringList{"--prep", "--preset", "Medium Overlap", demoSong()},
        QStringList{"--prep", "--playlist", "Jazz"}}) {
    const DriveRun refused = drive(arguments);
    EXPECT_EQ(refused.exitCode, 1) << arguments.join(' ');
    EXPECT_TRUE(refused.out.isEmpty()) << refused.out;
  }
  // The refused preset was aimed at this song, so its properties must still be the restored ones.
  EXPECT_EQ(propertiesOf(demoSong()), values);
}

TEST_F(TrackPrepDrive, aSnapshotOrRestoreThatFailsEndsWithOne) {
  ASSERT_TRUE(writeFile(home() + "/notes.txt", "not a snapshot"));
  const DriveRun notASnapshot = drive({"--restore", home() + "/notes.txt"});
  EXPECT_EQ(notASnapshot.exitCode, 1);
  // The heading is printed before the file is found to be no snapshot, so it appears even though
  // the restore fails.
  EXPECT_EQ(lines(notASnapshot), QStringList({"Restoring Track Properties from Snapshot"}));
  EXPECT_EQ(readFile(home() + "/notes.txt"), "not a snapshot");

  // No library to scan: the report says so and nothing is left behind.
  const DriveRun noLibrary = drive({"--snapshot", home() + "/snap.db"});
  EXPECT_EQ(noLibrary.exitCode, 1);
  ASSERT_EQ(lines(noLibrary).size(), 1) << noLibrary.out;
  EXPECT_TRUE(lines(noLibrary)[0].startsWith("Failed to open ~/Music/iTunes/")) << noLibrary.out;
  EXPECT_FALSE(QFileInfo::exists(home() + "/snap.db"));

  // There is still no library here, yet the report complains of the snapshot file. So the file is
  // created before the library is opened, and the check above that no snap.db remains proves a
  // clean-up.
  const DriveRun noFolder = drive({"--snapshot", home() + "/missing/snap.db"});
  EXPECT_EQ(noFolder.exitCode, 1);
  EXPECT_TRUE(noFolder.out.startsWith("Snapshot failed: could not create ")) << noFolder.out;
}

TEST_F(TrackPrepDrive, refusesBadArgumentsAndAStationWhoseApplicationRuns) {
  const QString snapshot = home() + "/snap.db";
  // Covers a missing or empty value, modes that exclude each other, a stray operand, options
  // without their mode, and ramps out of form: 2.3 was accepted above, while 100 and 1.25 are not.
  for (const QStringList& arguments :
       {QStringList{"--snapshot"}, QStringList{"--snapshot", ""},
        QStringList{"--snapshot", snapshot, "--restore", snapshot},
        QStringList{"--snapshot", snapshot, "extra"}, QStringList{"--prep", "--snapshot", snapshot},
        QStringList{"--preset", "Heavy Overlap", "song.mp3"},
        QStringList{"--prep", "--remove", "--ramp", "2", "song.mp3"},
        QStringList{"--prep", "--ramp", "100", "song.mp3"},
        QStringList{"--prep", "--ramp", "1.25", "song.mp3"},
        QStringList{"--prep", "--playlist", "Gold", "song.mp3"}}) {
    const DriveRun run = drive(arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments.join(' ');
    EXPECT_TRUE(run.out.isEmpty()) << arguments.join(' ');
  }

  // The lock of a running application: this test's own process holds it.
  ASSERT_TRUE(writeFile(preferencesFolder() + "/Scheduler.lock",
                        QByteArray::number(qint64(::getpid())) + "\nquillstone-scheduler\n" +
                            QSysInfo::machineHostName().toUtf8() + "\n"));
  // The song does not exist, yet the code is 3: the lock is checked before the files are looked
  // at.
  for (const QStringList& arguments :
       {QStringList{"--snapshot", snapshot}, QStringList{"--restore", snapshot},
        QStringList{"--prep", home() + "/song.mp3"}}) {
    const DriveRun run = drive(arguments);
    EXPECT_EQ(run.exitCode, 3) << arguments.join(' ');
    EXPECT_TRUE(run.err.contains("Quillstone Scheduler is running for this station")) << run.err;
  }
  EXPECT_FALSE(QFileInfo::exists(snapshot));
}

}  // namespace
