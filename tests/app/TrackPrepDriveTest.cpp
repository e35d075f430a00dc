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
  static QString locationOf(const QString& path) {
    return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
  }
  static QStringList lines(const DriveRun& run) { return run.out.split('\n', Qt::SkipEmptyParts); }
  static TrackProperties propertiesOf(const QString& path) {
    TrackProperties values;
    EXPECT_EQ(SaveRestoreResources::ReadProperties(path, values),
              SaveRestoreResources::TrailerStatus::Found);
    return values;
  }
};

TEST_F(TrackPrepDrive, aSnapshotOfTheDemoStationIsWrittenBackIntoItsFile) {
  ASSERT_EQ(makeDemoStation(), "");
  TrackProperties prepared;
  prepared.chain = "50";
  prepared.stop = "12";
  prepared.fade = "20";
  prepared.process = "180:-3:50:36:20";
  ASSERT_TRUE(SaveRestoreResources::WriteProperties(demoSong(), prepared));
  const QString snapshot = home() + "/snap.db";

  const DriveRun saved = drive({"--snapshot", snapshot});
  ASSERT_EQ(saved.exitCode, 0) << saved.err;
  EXPECT_EQ(lines(saved),
            QStringList({"Creating Snapshot of Track Properties", locationOf(demoSong()),
                         "Found and saved properties from 1 files, (1 with unique "
                         "paths)"}));

  // The file loses its properties, and the restore brings them back.
  TrackProperties cleared = prepared;
  cleared.chain = cleared.stop = cleared.fade = cleared.process = "";
  ASSERT_TRUE(SaveRestoreResources::WriteProperties(demoSong(), cleared));
  const DriveRun restored = drive({"--restore", snapshot});
  ASSERT_EQ(restored.exitCode, 0) << restored.err;
  EXPECT_EQ(lines(restored),
            QStringList({"Restoring Track Properties from Snapshot", locationOf(demoSong()),
                         "Applied properties to 1 files found of 1 in snapshot",
                         "0 switched to mp3, 0 switched to m4a", "No missing files."}));
  EXPECT_EQ(propertiesOf(demoSong()), prepared);
}

TEST_F(TrackPrepDrive, aSnapshotOrRestoreThatFailsEndsWithOne) {
  ASSERT_TRUE(writeFile(home() + "/notes.txt", "not a snapshot"));
  const DriveRun notASnapshot = drive({"--restore", home() + "/notes.txt"});
  EXPECT_EQ(notASnapshot.exitCode, 1);
  EXPECT_EQ(lines(notASnapshot), QStringList({"Restoring Track Properties from Snapshot"}));
  EXPECT_EQ(readFile(home() + "/notes.txt"), "not a snapshot");

  // No library to scan: the report says so and nothing is left behind.
  const DriveRun noLibrary = drive({"--snapshot", home() + "/snap.db"});
  EXPECT_EQ(noLibrary.exitCode, 1);
  ASSERT_EQ(lines(noLibrary).size(), 1) << noLibrary.out;
  EXPECT_TRUE(lines(noLibrary)[0].startsWith("Failed to open ~/Music/iTunes/")) << noLibrary.out;
  EXPECT_FALSE(QFileInfo::exists(home() + "/snap.db"));

  const DriveRun noFolder = drive({"--snapshot", home() + "/missing/snap.db"});
  EXPECT_EQ(noFolder.exitCode, 1);
  EXPECT_TRUE(noFolder.out.startsWith("Snapshot failed: could not create ")) << noFolder.out;
}

TEST_F(TrackPrepDrive, refusesBadArgumentsAndAStationWhoseApplicationRuns) {
  const QString snapshot = home() + "/snap.db";
  for (const QStringList& arguments : {QStringList{"--snapshot"}, QStringList{"--snapshot", ""},
                                       QStringList{"--snapshot", snapshot, "--restore", snapshot},
                                       QStringList{"--snapshot", snapshot, "extra"}}) {
    const DriveRun run = drive(arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments.join(' ');
    EXPECT_TRUE(run.out.isEmpty()) << arguments.join(' ');
  }

  // The lock of a running application: this test's own process holds it.
  ASSERT_TRUE(writeFile(preferencesFolder() + "/Scheduler.lock",
                        QByteArray::number(qint64(::getpid())) + "\nquillstone-scheduler\n" +
                            QSysInfo::machineHostName().toUtf8() + "\n"));
  for (const char* command : {"--snapshot", "--restore"}) {
    const DriveRun run = drive({command, snapshot});
    EXPECT_EQ(run.exitCode, 3) << command;
    EXPECT_TRUE(run.err.contains("Quillstone Scheduler is running for this station")) << run.err;
  }
  EXPECT_FALSE(QFileInfo::exists(snapshot));
}

}  // namespace
