/*
 * Checks how StartiTunesPlaylist turns a field such as "Evening Jazz 2/4" into a playlist name,
 * passes over names the library lacks, and moves the field on. Called with true it also starts the
 * playlist on a player on the session bus. Programs, library names and the number of the program
 * last updated are globals of Module1, so a test sets them before the call and TearDown clears the
 * programs and names. Programs marked as synced follow a synced program of the same root when it
 * steps.
 */
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "engine/EngineStation.h"
#include "engine/musicapp/PlaylistRotation.h"
#include "library/MenuLists.h"
#include "platform/MusicApp.h"
#include "settings/PreferenceValues.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

namespace {

class PlaylistRotation : public EngineStation {
 protected:
  void SetUp() override {
    EngineStation::SetUp();
    // The arrays are global and TearDown leaves them, so they are built once for the whole run.
    if (Module1::HourArray.isEmpty()) Module1::BuildTimeArrays();
  }
  void TearDown() override {
    Module1::FormatSet.clear();
    Module1::ExistingPlaylists.clear();
    // Drops the player name a test has set, so the next test doesn't talk to a player that is
    // gone.
    platform::MusicApp::setPlayerBusName({});
    EngineStation::TearDown();
  }
  // Program `index` of the set, made when missing.
  FormatSegment& program(int index, const QString& field = {}, bool synced = false) {
    // Missing programs up to the index are added, so index 5 on an empty set makes six. The field
    // and the synced mark are written on each call, so leaving them out blanks an existing
    // program. The set holds pointers, so a reference returned earlier stays good while the set
    // grows.
    auto& set = Module1::FormatSet;
    while (int(set.size()) <= index) {
      set.push_back(std::make_shared<FormatSegment>());
      set.back()->myIndex = int(set.size()) - 1;
    }
    set[size_t(index)]->PlayiTunesPlaylist = field;
    set[size_t(index)]->GlobalRotated = synced;
    return *set[size_t(index)];
  }
  // The scheduler log's lines without the logger's indent.
  QStringList lines() const {
    QStringList lines = schedulerLines();
    for (QString& line : lines) line = line.trimmed();
    return lines;
  }
  int linesWith(const QString& text) const { return int(lines().filter(text).size()); }
};

}  // namespace

TEST_F(PlaylistRotation, resolvesStepsAndLogsAsTheRotationSays) {
  const QString missing = "so trying next in rotation";
  const QString givingUp = "Unable to find any playlists for \u2022Rotated Playlist so giving up";
  // A slash alone makes no rotation: "80s/90s Mix" comes back as it is and, like "Top Hits", is
  // not looked up in the library. Names match whatever their case and keep the field's spelling.
  // Leading zeros go, and parts that can't be read count 0, so "x/y" asks for "Jazz 0".
  const struct {
    QString field;
    QStringList library;
    // The name found or, after giving up, the last one tried: 2/3 tries 2, 3 and 1 and returns
    // "Evening Jazz 1".
    QString name;
    // One position past the returned name, back to 1 at or above the total: 2/4 becomes 3/4, while
    // 4/4 and 7/4 become 1/4. With just number 3 in the library, 2/4 misses once, returns 3 and
    // moves to 4/4.
    QString fieldAfter;
    int misses;
    // A total of 0 gives one try and one miss, but no giving up.
    bool gaveUp;
  } cases[] = {
      {"", {}, "", "", 0, false},
      {"Top Hits", {}, "Top Hits", "Top Hits", 0, false},
      {"80s/90s Mix", {}, "80s/90s Mix", "80s/90s Mix", 0, false},
      {"Evening Jazz 2/4", {"Evening Jazz 2"}, "Evening Jazz 2", "Evening Jazz 3/4", 0, false},
      {"Evening Jazz 4/4", {"Evening Jazz 4"}, "Evening Jazz 4", "Evening Jazz 1/4", 0, false},
      {"Evening Jazz 7/4", {"Evening Jazz 7"}, "Evening Jazz 7", "Evening Jazz 1/4", 0, false},
      {"Evening Jazz 02/04", {"Evening Jazz 2"}, "Evening Jazz 2", "Evening Jazz 3/4", 0, false},
      {"Evening Jazz 2/4", {"Evening Jazz 3"}, "Evening Jazz 3", "Evening Jazz 4/4", 1, false},
      {"Evening Jazz 2/3", {}, "Evening Jazz 1", "Evening Jazz 2/3", 3, true},
      {"Evening Jazz 3/0", {}, "Evening Jazz 3", "Evening Jazz 1/0", 1, false},
      {"evening jazz 2/4", {"Evening Jazz 2"}, "evening jazz 2", "evening jazz 3/4", 0, false},
      {"Jazz x/y", {"Jazz 0"}, "Jazz 0", "Jazz 1/0", 0, false},
  };
  for (const auto& c : cases) {
    Logging::ResetState();
    Module1::ExistingPlaylists = c.library;
    Module1::StartiTunesPlaylistUpdate = -1;
    Module1::programnumber = 0;
    FormatSegment& p = program(0, c.field);
    // The error log is compared by difference, so misses from earlier cases don't count.
    const qsizetype errorsBefore = errorLog().count(missing);
    EXPECT_EQ(p.StartiTunesPlaylist(false), c.name) << c.field;
    EXPECT_EQ(p.PlayiTunesPlaylist, c.fieldAfter) << c.field;
    EXPECT_EQ(linesWith(missing), c.misses) << c.field;
    EXPECT_EQ(int(errorLog().count(missing) - errorsBefore), c.misses) << c.field;
    EXPECT_EQ(linesWith(givingUp), c.gaveUp ? 1 : 0) << c.field;
    if (c.gaveUp)  // the three tries of 2/3 name 2, 3 and 1, each in both logs
      EXPECT_EQ(lines().filter(missing),
                QStringList({"Unable to find actual playlist Evening Jazz 2 for \u2022Rotated "
                             "Playlist so trying next in rotation",
                             "Unable to find actual playlist Evening Jazz 3 for \u2022Rotated "
                             "Playlist so trying next in rotation",
                             "Unable to find actual playlist Evening Jazz 1 for \u2022Rotated "
                             "Playlist so trying next in rotation"}));
    // A rotation sets this to the program's number, 0 here; a plain name leaves the -1 from above.
    EXPECT_EQ(Module1::StartiTunesPlaylistUpdate,
              c.field.contains('/') && c.field != "80s/90s Mix" ? 0 : -1)
        << c.field;
  }
}

// A total far above what the library holds neither freezes the build nor floods the logs.
TEST_F(PlaylistRotation, aLongRotationLogsItsFirstMissesThenTheirCount) {
  // From position 2, the misses are 2 to 39998, which makes 39,997. Ten are logged by name and the
  // other 39,987 as one count.
  Module1::ExistingPlaylists = {"Hits 39999"};
  FormatSegment& p = program(0, "Hits 2/40000", true);
  // The synced program takes over the whole field of the one that stepped: its spelling, its
  // position and its total.
  FormatSegment& synced = program(1, "hits 7/9", true);
  EXPECT_EQ(p.StartiTunesPlaylist(false), "Hits 39999");
  EXPECT_EQ(p.PlayiTunesPlaylist, "Hits 40000/40000");
  EXPECT_EQ(synced.PlayiTunesPlaylist, "Hits 40000/40000");
  EXPECT_EQ(linesWith("Unable to find actual playlist Hits"), 10);
  EXPECT_EQ(lines().filter("more positions"),
            QStringList{"Unable to find actual playlists at 39987 more positions for \u2022Rotated "
                        "Playlist so trying next in rotation"});
  EXPECT_EQ(errorLog().count("more positions"), 1);

  Logging::ResetState();
  Module1::ExistingPlaylists.clear();
  program(0, "Hits 2/40000");
  // Nothing is found in 40,000 tries, so ten are named and 39,990 counted. The last try is 1, and
  // the field steps from there back to 2.
  EXPECT_EQ(p.StartiTunesPlaylist(true), "Hits 1");
  EXPECT_EQ(p.PlayiTunesPlaylist, "Hits 2/40000");
  EXPECT_EQ(linesWith("Unable to find actual playlist Hits"), 10);
  EXPECT_EQ(linesWith("at 39990 more positions"), 1);
  EXPECT_EQ(linesWith("so giving up"), 1);
  EXPECT_EQ(linesWith("Starting"), 0);  // nothing is started after giving up
  EXPECT_FALSE(platform::MusicApp::instance().startInProgress());
}

TEST_F(PlaylistRotation, theSyncBringsSyncedProgramsOfTheSameRootIntoStep) {
  Module1::ExistingPlaylists = {"Evening Jazz 2"};
  // A synced program follows when its root matches in any case, and it takes the total along: 2/6
  // becomes 3/4. An unsynced program, a name without a position and another root stay as they are.
  const struct {
    QString field;
    bool synced;
    QString after;
  } others[] = {
      {"evening jazz 1/4", true, "Evening Jazz 3/4"},
      {"Evening Jazz 2/6", true, "Evening Jazz 3/4"},
      {"Evening Jazz 2/4", false, "Evening Jazz 2/4"},
      {"Evening Jazz Live", true, "Evening Jazz Live"},
      {"Morning Jazz 1/4", true, "Morning Jazz 1/4"},
  };
  // The program that steps must be synced too; in the second round it isn't, and the others keep
  // their fields.
  for (const bool stepperSynced : {true, false}) {
    FormatSegment& p = program(0, "Evening Jazz 2/4", stepperSynced);
    // Filled again in each round, because the first round has changed some of them.
    for (int j = 0; j < 5; ++j) program(j + 1, others[j].field, others[j].synced);
    Module1::programnumber = 0;
    Module1::StartiTunesPlaylistUpdate = -1;
    EXPECT_EQ(p.StartiTunesPlaylist(false), "Evening Jazz 2");
    EXPECT_EQ(p.PlayiTunesPlaylist, "Evening Jazz 3/4");
    EXPECT_EQ(Module1::StartiTunesPlaylistUpdate, 0);
    // program() overwrites the field, so it is handed the one the program already has; without it
    // the check would read an empty field.
    for (int j = 0; j < 5; ++j)
      EXPECT_EQ(
          program(j + 1, Module1::FormatSet[size_t(j + 1)]->PlayiTunesPlaylist, others[j].synced)
              .PlayiTunesPlaylist,
          stepperSynced ? others[j].after : others[j].field)
          << others[j].field.toStdString() << stepperSynced;
  }
  engine::RotatedPlaylistSync(99);  // an index outside the set changes nothing
}

TEST_F(PlaylistRotation, aStartLogsItsLineAndTheOutcomeOnThePlayer) {
  if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
  QTemporaryDir dir;
  QProcess player;
  player.start(QStringLiteral(QS_MPRIS_TEST_PLAYER),
               {"--log", dir.filePath("calls.log"), "Evening Jazz 2"});
  // The player's first output line carries its bus name, so the test can't go on before that line
  // has arrived.
  ASSERT_TRUE(player.waitForStarted(5000) && player.waitForReadyRead(5000));
  // Cuts the six characters that stand before the name.
  const QString busName = QString::fromUtf8(player.readLine()).trimmed().mid(6);

  const struct {
    // Chooses the wording, "Music app" or "iTunes"; the manual flag chooses the ending of the same
    // line.
    bool musicApp;
    bool manual;
    QString busName;
    QString line;
    QString outcome;
    // A start that fails is written to the error log as well; one that works is not.
    bool inErrorLog;
  } cases[] = {
      {true, true, busName,
       "----------- Starting Music app Playlist \"Evening Jazz 2\" for Segment \"Evenings\" "
       "(Start time: 6:00 PM Length: 90 mins) started on ",
       "Started playlist \"Evening Jazz 2\" on " + busName, false},
      {false, false, "org.mpris.MediaPlayer2.qstestnone",
       "----------- Starting iTunes Playlist \"Evening Jazz 2\" for Segment \"Evenings\" "
       "(Start time: 6:00 PM Length: 90 mins) started on ",
       "Playlist \"Evening Jazz 2\" not started: the player org.mpris.MediaPlayer2.qstestnone "
       "is not on the session bus",
       true},
  };
  for (const auto& c : cases) {
    Logging::ResetState();
    Module1::UseMusicAPI = c.musicApp;
    Module1::FadeiTunes = false;
    Module1::MusicAppBusName = c.busName;
    Module1::programnumber = 0;
    FormatSegment& p = program(0, "Evening Jazz 2");
    p.name = "Evenings";
    p.Lengthmins = 90;
    // Slot 36 counts half hours from midnight, which gives the 6:00 PM in the log line.
    p.currentStarttime = 36;
    p.ManualBuild = c.manual;
    EXPECT_EQ(p.StartiTunesPlaylist(true), "Evening Jazz 2");
    // The call returns before the start is done. The outcome comes through the event loop, so
    // events are run below until it is in or ten seconds are up.
    EXPECT_TRUE(platform::MusicApp::instance().startInProgress());
    QDeadlineTimer deadline(10000);
    while (platform::MusicApp::instance().startInProgress() && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const QStringList lines = this->lines();
    ASSERT_EQ(lines.filter("----------- Starting").size(), 1);
    const QString line = lines.filter("----------- Starting").first();
    EXPECT_TRUE(line.startsWith(c.line)) << line;
    EXPECT_TRUE(line.endsWith(c.manual ? " (Manual) -----------" : " (Auto) -----------")) << line;
    // The time marks in the message templates must have been filled in.
    EXPECT_FALSE(line.contains("<timebegin>"));
    EXPECT_EQ(lines.filter(c.outcome).size(), 1) << lines.join('|');
    EXPECT_EQ(errorLog().contains(c.outcome), c.inErrorLog);
    EXPECT_FALSE(errorLog().contains("<time>")) << errorLog();
  }
  // The start's line opens with its own CR, so it stands alone in the log.
  EXPECT_TRUE(Logging::OnScreen().text().contains("\r----------- Starting"))
      << Logging::OnScreen().text();
  player.kill();
  player.waitForFinished(5000);
}
