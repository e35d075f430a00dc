/*
 * Runs GetTracks, which turns one script line into rows of the program, against a small library
 * built by each test. A test adds tracks, describes the line by playlist, minimum and maximum
 * seconds, sets running time or history where it matters, then picks one track or fills a stretch.
 * Results are read from the tab-separated rows in outprogram, from the counters and protection
 * lists on the program, and from the log.
 */
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include "engine/SelectionStation.h"
#include "engine/output/ItemLine.h"
#include "engine/selection/TrackPlacing.h"
#include "library/SchedulingDatabase.h"
#include "platform/Calendar.h"
#include "settings/PreferenceValues.h"
#include "store/Module1.h"

namespace {

class Selection : public SelectionStation {
 protected:
  void SetUp() override {
    SelectionStation::SetUp();
    // Times in the log count from this moment and give a track's end: a first track of 180 seconds
    // is logged at 06:03:00.
    program->TOTP = platform::LocalSeconds::from(QDate(2026, 3, 10), QTime(6, 0));
  }
  // Tracks t<n> of `seconds` each in the playlist, artists a<n>.
  void tracks(const QString& playlist, const QList<double>& seconds, const QString& prefix = "t") {
    for (int i = 0; i < seconds.size(); ++i)
      add({prefix + QString::number(i + 1),
           "a" + prefix + QString::number(i + 1),
           "Title " + prefix + QString::number(i + 1),
           seconds[i],
           {playlist}});
  }
  // Row fields count from 1: 2 is the location, 3 the True or False mark, 8 the artist and 10 the
  // title.
  QStringList titles() const { return itemField(10); }
  void pick(int mode = 0, const QString& letters = "") {
    Module1::CurrentScriptLineText = "pick\tline";
    program->GetTracks(mode, true, letters, "", "", "");
  }
  void fill(int mode = 0, const QString& letters = "") {
    Module1::CurrentScriptLineText = "fill\tline";
    program->GetTracks(mode, false, letters, "", "", "");
  }
};

// The minimum of 500 seconds is passed by the third placed track, at 540, so t1, last in the
// shuffled order, is not reached.
TEST_F(Selection, wholeRandomFillAgainstAFixedRandomSource) {
  for (int i = 1; i <= 5; ++i)
    add({"t" + QString::number(i),
         i == 3 ? "Artist 2 & Friend" : "Artist " + QString::number(i),
         "Song\t" + QString::number(i),
         180,
         {"Jazz"},
         "Album",
         "",
         "",
         "",
         ""});
  // Five positions take four draws. Swapping the last open position with position 0 each time
  // gives 4 1 2 3 0, then 3 1 2 4 0, then 2 1 3 4 0 and at last 1 2 3 4 0.
  engine::SetRandomSource(std::make_unique<ListedRandom>(std::deque<int>{0, 0, 0, 0}));
  line("Jazz", 500);
  program->preferenceset = "Night Set";
  program->interruptTime = 25200;
  program->applescript = "file:///scripts/cue.sh";
  program->artistsepmin = 2;
  program->ArtistProtect = {"Old"};
  program->ArtistProtect[0] = "Old";
  Module1::CurrentScriptLineText = "fill\tline";
  program->GetTracks(-1, false, "a", "ID1", "T,6,0,0", "Main");
  // The shuffle of 5 positions with every draw 0 is 1, 2, 3, 4, 0; track 3 shares the
  // artist of track 2 and is turned down.
  const QString start = "Morning " + Module1::HourArray[12];
  // The interrupt time, ID, preference set and script go on the first placed row alone; later rows
  // carry -1 and empty fields. A tab in a title is replaced, because a raw one would shift the
  // fields after it.
  const QString expected =
      "1\t" + locationOf("t2") + "\tFalse\t25200\tID1\tNight Set\tfile:///scripts/cue.sh\t" +
      "Artist 2\tAlbum\tSong<tab>2\tPIDt2\tT,6,0,0\tMain\t" + start + "\r" +  //
      "1\t" + locationOf("t4") + "\tFalse\t-1\t\t\t\tArtist 4\tAlbum\tSong<tab>4\tPIDt4\t" +
      "T,6,0,0\tMain\t" + start + "\r" +  //
      "1\t" + locationOf("t5") + "\tFalse\t-1\t\t\t\tArtist 5\tAlbum\tSong<tab>5\tPIDt5\t" +
      "T,6,0,0\tMain\t" + start + "\r";
  EXPECT_EQ(program->outprogram, expected);
  EXPECT_FALSE(program->previouslinefailed);
  EXPECT_EQ(program->totaltime, 540);
  // Only placed tracks enter the histories, so the refused track 3 leaves no entry. The title
  // history keeps the raw tab that the row replaces.
  EXPECT_EQ(program->ArtistProtect, QStringList({"Old", "Artist 2", "Artist 4", "Artist 5"}));
  EXPECT_EQ(program->TitleProtect.last(), "Song\t5");
  EXPECT_EQ(program->AlreadyQueued.size(), 3);
  EXPECT_EQ(Module1::lastartist, "Artist 5");
  EXPECT_TRUE(logged("proximity is 0 to artist (Artist 2)"));
  EXPECT_TRUE(logged("(06:03:00)  Added " + audioFolder() + "/t2.mp3\r"));
  EXPECT_TRUE(logged("(06:09:00)  Added " + audioFolder() + "/t5.mp3\r"));
  EXPECT_EQ(program->interruptTime, -1);
  EXPECT_TRUE(program->applescript.isEmpty());
}

TEST_F(Selection, pickWindowBetweenMinimumAndMaximum) {
  // With 400 seconds used, the end must fall between 600 and 720. A length of 180 ends too early
  // at 580, 330 too late at 730, and 320 exactly at 720, which is refused too; 250 ends at 650 and
  // fits.
  tracks("Pop", {180, 330, 320, 250});
  line("Pop", 600, 720);
  program->totaltime = 400;
  pick();
  EXPECT_EQ(titles(), QStringList({"Title t4"}));
  EXPECT_FALSE(program->previouslinefailed);
  EXPECT_EQ(program->totaltime, 650);
}

TEST_F(Selection, fillBelowMaximumStopsAfterItsFirstTrackWithoutMinimum) {
  tracks("Pop", {300, 299, 100});
  // The maximum itself is out of bounds: 1500 + 300 meets 1800 and is refused, while 299 ends at
  // 1799 and completes the line.
  line("Pop", -1, 1800);
  program->totaltime = 1500;
  fill();
  EXPECT_EQ(titles(), QStringList({"Title t2"}));
  EXPECT_FALSE(program->previouslinefailed);
}

TEST_F(Selection, topOfTheHourRules) {
  struct Case {
    double before, length;
    bool placed;
    const char* message;
  };
  // Each case gives the seconds left before the hour and the length of the track on offer. In the
  // last two the nearer end wins: with 50 seconds left, a 90 second track ends 40 past the hour,
  // closer than stopping 50 short, so it is placed; a 120 second track would end 70 past, so
  // nothing is.
  const Case cases[] = {
      {200.0, 200.3, true, "Attempting track at1 - Title t1 within a 1 second window of target."},
      {200.0, 209.0, true, "1 track with endtime within a 19 second window of target"},
      {50.0, 90.0, true, "TOTH is best after this next track"},
      {50.0, 120.0, false, "TOTH is best here"},
  };
  for (const Case& c : cases) {
    SetUp();
    tracks("Top", {c.length});
    // The same track five times, so that the used-up windows do not end the sweep.
    program->PlaylistContents[0].ids = {"t1", "t1", "t1", "t1", "t1"};
    line("Top", 3600, 3600);
    program->filltoid = true;
    program->TOTHSecs = 3600;
    program->totaltime = 3600 - c.before;
    fill();
    EXPECT_EQ(titles().size(), c.placed ? 1 : 0) << c.message;
    EXPECT_TRUE(logged(c.message)) << c.message;
    EXPECT_FALSE(program->previouslinefailed) << c.message;
    TearDown();
  }
  // The last case is already torn down, and the framework calls TearDown again after the body, so
  // it needs a station to take down.
  SetUp();
}

TEST_F(Selection, exactEndWindowsLieAfterTheTarget) {
  // The target leaves 200 seconds: the first track ends 0.1 before it, where no window lies, and
  // the second 0.5 after it.
  tracks("Exact", {199.9, 200.5});
  line("Exact", 600, 600);
  program->totaltime = 400;
  fill();
  // The first window is 200 000 to 201 000 ms, both excluded.
  EXPECT_TRUE(logged("1 track with endtime within a 1 second window of target"));
  EXPECT_EQ(titles(), QStringList({"Title t2"}));
}

TEST_F(Selection, breakRowEndsARotationFill) {
  tracks("Show", {100});
  // This row stops the fill at 100 of 5000 seconds, before u1 and u2, and the line still counts as
  // done.
  add({"brk", "", "-BREAK-", 1, {"Show"}});
  tracks("Show", {100, 100}, "u");
  line("Show", 5000);
  fill();
  EXPECT_EQ(titles(), QStringList({"Title t1"}));
  EXPECT_TRUE(logged("Found \"-break-\" track in playlist. Fill is complete"));
  EXPECT_FALSE(program->previouslinefailed);
}

TEST_F(Selection, missingFileIsReportedOncePerCall) {
  // The track stands twice in its playlist and has no audio file, so a report for each entry would
  // show up as two.
  add({"gone", "G", "Gone", 100, {"P", "P"}, "", "", "", "", "", false});
  tracks("P", {100});
  line("P");
  pick();
  EXPECT_EQ(titles(), QStringList({"Title t1"}));
  EXPECT_EQ(countLogged("Unable to get file with path: " + locationOf("gone")), 1);
  EXPECT_EQ(readFile(logsFolder() + "/Errors.log").count("Unable to get file with path"), 1);
}

TEST_F(Selection, fallbackLadderThenExhausted) {
  tracks("Ten", {180, 180, 180, 180, 180, 180, 180, 180, 180, 180});
  // Every track is longer than the 100 second maximum, so relaxing separation cannot help: the
  // fill retries once without it, then gives up and marks the line failed.
  line("Ten", -1, 100, "", "a off");
  fill(0, "a");
  EXPECT_EQ(countLogged("Failed to find qualifying tracks, trying all separation off"), 1);
  EXPECT_TRUE(
      logged("*****Exhausted all 10 tracks of playlist \"Ten\" attempting to find "
             "qualifying tracks, exiting this script line (fill\tline)"));
  EXPECT_TRUE(program->previouslinefailed);
  EXPECT_TRUE(program->outprogram.isEmpty());
}

TEST_F(Selection, fallbackPlaylistAndNoTracks) {
  tracks("Spare", {100});
  line("Missing", -1, 44100, "Spare");
  program->introtrigger = 0;
  pick();
  EXPECT_TRUE(logged("Using fallback playlist"));
  EXPECT_EQ(titles(), QStringList({"Title t1"}));

  // Now the fallback holds no tracks either. The line fails before any track is chosen, and the
  // pending intro count stays at 2.
  line("Missing", -1, 44100, "Nothing");
  program->introtrigger = 2;
  pick();
  EXPECT_TRUE(
      logged("*****Failing this script line (pick\tline) because no tracks were found "
             "in the playlists"));
  EXPECT_TRUE(program->previouslinefailed);
  EXPECT_EQ(program->introtrigger, 2);
}

TEST_F(Selection, aFillEndsOnceATrackAddsNoTimeOrItsPlaylistIsUsedUp) {
  // Both would otherwise place tracks until the pass limit: tracks that count no time
  // (trims that take up the whole track), and a short playlist walked again and again.
  const struct {
    QList<double> seconds;
    int placed;
    const char* message;
  } cases[] = {
      {{0, 0, 0},
       1,
       "*The track added no time to the program, ending this script line (fill\tline)"},
      {{100, 100, 100},
       3,
       "*Placed as many tracks as playlist \"Short\" holds, ending this script line (fill\tline)"},
  };
  for (const auto& c : cases) {
    SetUp();
    tracks("Short", c.seconds);
    // The minimum is out of reach for both cases, whose tracks add up to 0 and to 300 seconds.
    line("Short", 1800, 3600);
    fill(-1);
    EXPECT_EQ(titles().size(), c.placed) << c.message;
    EXPECT_EQ(countLogged(c.message), 1) << log().toStdString();
    EXPECT_FALSE(program->previouslinefailed) << c.message;
    TearDown();
  }
  SetUp();
}

// In a LIKE pattern the bare percent sign of 50% would match 50x as well, and X would count as a
// second artist. Finding 1 artist shows that the name is taken literally.
TEST_F(Selection, twinDrawEscapesThePlaylistName) {
  add({"x1", "X", "X one", 100, {"50x"}});
  add({"x2", "X", "X two", 100, {"50x"}});
  add({"y1", "Y", "Y one", 100, {"50%"}});
  add({"y2", "Y", "Y two", 100, {"50%"}});
  line("50%");
  engine::SetRandomSource(std::make_unique<ListedRandom>(std::deque<int>{0, 1}));
  Module1::CurrentScriptLineText = "twin";
  program->GetTracks(-4, false, "ru", "", "", "");
  // The second call goes on with the artist kept in twinArtist, so the search is logged once and
  // both rows belong to Y.
  program->GetTracks(-4, false, "ru", "", "", "");
  EXPECT_EQ(countLogged("Found 1 artists that can be used for twin"), 1);
  EXPECT_EQ(program->twinArtist, "Y");
  EXPECT_EQ(itemField(8), QStringList({"Y", "Y"}));
  EXPECT_EQ(titles(), QStringList({"Y two", "Y one"}));
}

TEST_F(Selection, dateMatchesAreTakenInPlaylistOrderUnderTheirOwnRotation) {
  // The matches come from the query as m1, m2, m3 and stand at positions 7, 2 and 4.
  for (const char* id : {"m1", "m2", "m3", "p0", "p1", "p3", "p5", "p6"})
    add({id,
         QString("A") + id,
         id[0] == 'm' ? QString("Xmas 12/25 ") + id : "Plain",
         100,
         {"Days"}});
  // The order is set by hand to differ from the query's: by position the matches run m2, m3, m1,
  // and two picks take the first two.
  program->PlaylistContents[0].ids = {"p0", "p1", "m2", "p3", "m3", "p5", "p6", "m1"};
  line("Days");
  const QString condition = "'%12/25%'or title like '%Dec 25%' and title not like '%Dec 250%'";
  program->search = condition;
  pick();
  pick();
  EXPECT_EQ(titles(), QStringList({"Xmas 12/25 m2", "Xmas 12/25 m3"}));
  EXPECT_TRUE(logged("3 tracks found with date match"));
  EXPECT_EQ(program->playlistrotationName, QStringList({"Days", "Days" + condition}));
}

// The condition's patterns are bound: quotes inside them are data, and a condition of
// any other shape is refused before it reaches the database.
TEST_F(Selection, dateConditionsAreBoundNotJoinedIntoTheQuery) {
  add({"r1", "A", "Rock'n Roll 03-05", 100, {"Days"}});
  add({"r2", "B", "Plain", 100, {"Days"}, "", "", "On 2026-03-05"});
  line("Days");
  // The doubled quote stands for a single one, so the first pattern finds Rock'n in a title; the
  // second finds the date in the other track's comment.
  program->search = "'%Rock''n%' or comment like '%2026-03-05%'";
  pick(0);
  EXPECT_TRUE(logged("2 tracks found with date match"));
  EXPECT_EQ(titles().size(), 1);

  for (const QString& hostile : {QString("'%x%'; DROP TABLE library"), QString("'%x%' or 1=1"),
                                 QString("'%x%' or title like '%y%' --"), QString("'unclosed")}) {
    program->search = hostile;
    pick(0);
    EXPECT_TRUE(logged("*****A Program error occurred (likely a bug)")) << hostile;
  }
  // Both rows are still there, so the DROP in the first text was not carried out.
  SQLite::Statement count(*Module1::db, "SELECT count(*) FROM library");
  ASSERT_TRUE(count.executeStep());
  EXPECT_EQ(count.getColumn(0).getInt(), 2);
}

TEST_F(Selection, contingentSnapshotAndRestore) {
  tracks("C", {100, 100});
  line("C");
  program->outprogram = "earlier\r";
  program->totaltime = 50;
  program->ArtistProtect = {"Before"};
  Module1::lastartist = "Prior";
  // The snapshot dates from before the first contingent pick, and the second pick does not renew
  // it. It keeps one row and 50 seconds while the program grows to three rows, so restoring drops
  // both tracks at once.
  pick(0, "c");
  pick(0, "c");
  EXPECT_TRUE(program->ContingentTrigger);
  EXPECT_EQ(program->ContingentOutProgram, "earlier\r");
  EXPECT_EQ(program->ContingentTotaltime, 50);
  EXPECT_EQ(program->ContingentArtistProtect, QStringList({"Before"}));
  EXPECT_EQ(program->ContingentLastArtist, "Prior");
  EXPECT_EQ(items().size(), 3);
  engine::RestoreContingentSnapshot(*program);
  EXPECT_EQ(program->outprogram, "earlier\r");
  EXPECT_EQ(program->totaltime, 50);
  EXPECT_EQ(program->ArtistProtect, QStringList({"Before"}));
  EXPECT_TRUE(program->AlreadyQueued.isEmpty());
  EXPECT_EQ(Module1::lastartist, "Prior");
}

class PendingVoice : public Selection {
 protected:
  void SetUp() override {
    Selection::SetUp();
    tracks("V", {100});
    line("V");
    program->introtrigger = 2;
  }
};

// No voice is found for the track (the voice folders hold none).
TEST_F(PendingVoice, withoutAVoiceTheTrackIsPlacedAloneUnlessTheLineDependsOnIt) {
  pick();
  EXPECT_EQ(itemField(2), QStringList({locationOf("t1")}));
  EXPECT_EQ(program->totaltime, 100);
  EXPECT_EQ(program->introtrigger, 0);

  program->outprogram.clear();
  program->introtrigger = 2;
  // The letter d ties the track to its voice: with none found, nothing is placed. That is no
  // failure, and the pending intro is given up as before.
  pick(0, "d");
  EXPECT_TRUE(program->outprogram.isEmpty());
  EXPECT_FALSE(program->previouslinefailed);
  EXPECT_EQ(program->introtrigger, 0);
}

TEST_F(PendingVoice, anUnmeasurableTrackKeepsTheIntroPending) {
  // Lengths now come from the audio files, and this one cannot be opened as media. Unlike a
  // missing voice, that fails the line and keeps the intro pending.
  Module1::OpenAudioFilesToGetTimes = true;
  pick();
  EXPECT_TRUE(program->outprogram.isEmpty());
  EXPECT_TRUE(logged("Unable to open media of file with path: " + locationOf("t1")));
  EXPECT_TRUE(program->previouslinefailed);
  EXPECT_EQ(program->introtrigger, 2);
  // The switch is static and would otherwise stay on for later tests in the same process.
  Module1::OpenAudioFilesToGetTimes = false;
}

TEST_F(Selection, voiceOverOfAPickLineIsLaidOverTheNextRamp) {
  add({"vo", "Station", "Hello", 6, {"Voices-vo"}});
  tracks("Bed", {20});
  program->FadeDownTime = 2;
  program->overlap = 0.5;
  line("Voices-vo");
  pick();
  // The voice's full 6 seconds are recorded for the next track; taking off the overlap of 0.5
  // would leave 5.5.
  EXPECT_EQ(itemField(3), QStringList({"True"}));
  // Voice-overs are timed without the default overlap.
  EXPECT_EQ(program->voSubtract, 6);
  // No ramp in the next track's file: nothing is taken off, and the voice is used up.
  add({"b", "Band", "Under-bed", 20, {"Beds"}});
  line("Beds");
  program->voSubtract = 30;
  const double before = program->totaltime;
  fill();
  EXPECT_EQ(program->totaltime - before, 3.0);
  EXPECT_EQ(program->voSubtract, 0);
}

}  // namespace
