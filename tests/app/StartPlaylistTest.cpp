/*
 * Puts a rotated playlist through one full start: the fixture writes three library playlists and
 * three programs, starts a test player as a child process and names its bus name in the
 * preferences file. The driver then finds the player through that file, so `startPlayer` or
 * `usePlayer` has to run before `drive`. Results are read back from three places: the driver's
 * exit code and output, the player's log, and the program and preferences files saved afterwards.
 * The second test covers starts that fail, where the exit code tells a player's refusal from an
 * argument that fits nothing.
 */
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "app/DriveRun.h"
#include "support/TestStation.h"

// `qs-drive --start-playlist`, the editor's playlist test button without a window, on a
// station written here and a test MPRIS player on the session bus.
namespace {

class StartPlaylist : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    // A skip here still lets TearDown run, so TearDown has to cope with a player that was not
    // started.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus";
    writeLibrary({"Evening Jazz 2", "Evening Jazz 3", "Gold"});
    // The two jazz lines differ in case and in number (2 and 1) but share a base name and a count
    // of 4, which is what makes the second program follow the first. Gold has no number to step.
    writeProgram(1, "Evenings", "Evening Jazz 2/4\tTrue");
    writeProgram(2, "Late Jazz", "evening jazz 1/4\tTrue");
    writeProgram(3, "Gold Hour", "Gold\tFalse");
  }
  void TearDown() override {
    // The player is stopped before the base class's tear-down because its log lies in the
    // station's folder; the wait keeps `player_` from being destroyed while its process still
    // runs.
    if (player_.state() != QProcess::NotRunning) {
      player_.kill();
      player_.waitForFinished(5000);
    }
    TestStation::TearDown();
  }

  // The library XML holds only what the playlist lists read: the playlists' names.
  void writeLibrary(const QStringList& names) {
    QString xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "\t<key>Tracks</key>\n\t<dict>\n\t</dict>\n\t<key>Playlists</key>\n\t<array>\n";
    // IDs count up from 5000, so three names get 5000, 5001 and 5002. Names go into the XML
    // unescaped and so must not hold & or <.
    for (qsizetype i = 0; i < names.size(); ++i)
      xml += QString(
                 "\t\t<dict>\n\t\t\t<key>Name</key><string>%1</string>\n\t\t\t<key>Playlist "
                 "ID</key><integer>%2</integer>\n\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n"
                 "\t\t\t</array>\n\t\t</dict>\n")
                 .arg(names[i])
                 .arg(5000 + i);
    xml += "\t</array>\n</dict>\n</plist>\n";
    // A failed ASSERT leaves only this helper, not SetUp, but googletest then skips the test body.
    ASSERT_TRUE(writeFile(home() + "/Music/iTunes/iTunes Music Library.xml", xml.toUtf8()));
  }

  void writeProgram(int number, const QString& name, const QString& playlistLine) {
    ProgramFileFields fields;
    fields.startSlots = "36";
    fields.preferenceSet = "Evening Set";
    fields.rotatedPlaylist = playlistLine;
    fields.playRotated = true;
    ASSERT_TRUE(writeProgramFile(number, name, fields));
  }
  QString programFile(int number, const QString& name) const {
    return QString::fromUtf8(readFile(programFilePath(number, name)));
  }

  // Starts the test player and names it in the preferences; its bus name.
  QString startPlayer(const QStringList& arguments) {
    // The player's first output line carries its bus name after a six-character prefix, which
    // `mid(6)` cuts off. A player that does not start or print within five seconds for each step
    // gives an empty name, which callers must check.
    player_.start(QStringLiteral(QS_MPRIS_TEST_PLAYER),
                  QStringList{"--log", playerLog()} + arguments);
    if (!player_.waitForStarted(5000) || !player_.waitForReadyRead(5000)) return {};
    const QString busName = QString::fromUtf8(player_.readLine()).trimmed().mid(6);
    usePlayer(busName);
    return busName;
  }
  void usePlayer(const QString& busName) {
    EXPECT_TRUE(writeFile(preferencesFolder() + "/Quillstone Scheduler Preferences",
                          ("FadeiTunes=false\nMusicAppBusName=" + busName + "\n").toUtf8()));
  }
  QString playerLog() const { return home() + "/player.log"; }

  QProcess player_;
};

}  // namespace

TEST_F(StartPlaylist, startsTheRotationsPlaylistAndSavesTheSteppedPrograms) {
  const QString busName = startPlayer({"Evening Jazz 1", "Evening Jazz 2"});
  ASSERT_FALSE(busName.isEmpty());
  const QString goldBefore = programFile(3, "Gold Hour");

  // The program is asked for in lower case and still found. Slots are half hours from midnight: 36
  // x 30 minutes is 18:00, the 6:00 PM in the log line below.
  const DriveRun run = drive({"--start-playlist", "evenings", "--slot", "36"});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.out, "Evening Jazz 2\n");
  EXPECT_TRUE(run.err.contains("----------- Starting Music app Playlist \"Evening Jazz 2\" for "
                               "Segment \"Evenings\" (Start time: 6:00 PM Length: 60 mins) "
                               "started on ") ||
              run.err.contains("----------- Starting iTunes Playlist \"Evening Jazz 2\""))
      << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("(Manual) -----------"));
  EXPECT_TRUE(run.err.contains("Started playlist \"Evening Jazz 2\" on " + busName));
  EXPECT_TRUE(QString::fromUtf8(readFile(playerLog()))
                  .contains("ActivatePlaylist /org/qstest/playlist/2 Evening Jazz 2"));
  // The stepped program and the one synced with it are saved; the preferences too.
  EXPECT_TRUE(programFile(1, "Evenings").contains("\nEvening Jazz 3/4\tTrue\n"));
  // This program stood at 1, not 2, yet ends at 3 like the one started: it takes over the new
  // position instead of stepping by one from its own.
  EXPECT_TRUE(programFile(2, "Late Jazz").contains("\nEvening Jazz 3/4\tTrue\n"));
  EXPECT_TRUE(programFile(3, "Gold Hour").contains("\nGold\tFalse\n"));
  EXPECT_TRUE(QString::fromUtf8(readFile(preferencesFolder() + "/Quillstone Scheduler Preferences"))
                  .contains("MusicAppBusName=" + busName + "\n"));
}

TEST_F(StartPlaylist, aStartThePlayerRefusesEndsWithOne) {
  const QString busName = startPlayer({"Evening Jazz 2"});
  ASSERT_FALSE(busName.isEmpty());
  // Gold is in the library but not in this player, so the first case is refused by the player
  // itself. The second names a bus name without an owner, and the third fails on the program's
  // name, hence 2 instead of 1.
  const struct {
    QString program;
    QString busName;
    QString says;
    int exitCode;
  } cases[] = {
      {"Gold Hour", busName, "the player " + busName + " has no such playlist", 1},
      {"Gold Hour", "org.mpris.MediaPlayer2.qstestnone", "is not on the session bus", 1},
      {"No Such Program", busName, "No program \"No Such Program\".", 2},
  };
  for (const auto& c : cases) {
    // Rewrites the whole preferences file, so the bus name of the case before does not carry over.
    usePlayer(c.busName);
    const DriveRun run = drive({"--start-playlist", c.program});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.says.toStdString();
    EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
  }
  EXPECT_TRUE(
      QString::fromUtf8(readFile(logsFolder() + "/Errors.log")).contains("no such playlist"));
  // Slot 48 would be 24:00, one past the day's last half hour, 47 (23:30).
  EXPECT_EQ(drive({"--start-playlist", "Gold Hour", "--slot", "48"}).exitCode, 2);
}
