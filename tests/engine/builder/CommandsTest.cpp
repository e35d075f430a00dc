#include "engine/builder/ScriptStation.h"
#include "engine/output/ItemLine.h"
#include "log/Logging.h"

class Commands : public ScriptStation {
 protected:
  QString errorLogText() const { return QString::fromUtf8(readFile(Logging::ErrorLogPath())); }
};

TEST_F(Commands, playTakesTheWholePlaylistInItsOrder) {
  // Neither the line's times nor its letters hold a play line.
  run({scriptLine({"play", "", "1:00", "2:00", "arc", "Hits"}), pickLine("", "Empty")});
  EXPECT_EQ(itemField(10), QStringList({"Title 1", "Title 2", "Title 3", "Title 4"}));
  EXPECT_EQ(program->totaltime, 4 * 180);
  EXPECT_EQ(countLogged("Removed c=contingent"), 0);  // its "c" never reached the chooser
}

TEST_F(Commands, aPickLineTrackMustEndAfterTheLinesMinimum) {
  // Every track is 180 s long: from the start none ends after 3:00, one second later
  // each does.
  const QString line = scriptLine({"pick", "", "3:00", "", "", "Hits"});
  run({line});
  EXPECT_EQ(items(), 0);
  EXPECT_TRUE(logged("*****Exhausted all 4 tracks of playlist \"Hits\""));
  EXPECT_TRUE(program->previouslinefailed);

  program->totaltime = 1;
  run({line});
  EXPECT_EQ(items(), 1);
  EXPECT_EQ(program->totaltime, 181);
}

TEST_F(Commands, fourTwinLinesMakeTwoPairs) {
  for (const char* artist : {"X", "Y"})
    for (int k = 1; k <= 4; ++k)
      add({QString("%1%2").arg(artist).arg(k),
           artist,
           QString("%1 song %2").arg(artist).arg(k),
           180,
           {"Twins"}});
  // The station's random source is seeded: the same artists come out on every run.
  const QString twin = scriptLine({"twin", "", "", "", "a", "Twins"});
  run({twin, pickLine(), twin, twin, twin});
  const QStringList artists = itemField(8);
  ASSERT_EQ(artists.size(), 5) << log().toStdString();
  EXPECT_EQ(artists[0], artists[2]);  // the pick between the lines leaves the pair open
  EXPECT_EQ(artists[3], artists[4]);
  EXPECT_EQ(countLogged("artists that can be used for twin"), 2);
  EXPECT_TRUE(program->twinArtist.isEmpty());
  // "u" came with "ru": no track twice.
  const QStringList titles = itemField(10);
  EXPECT_EQ(QSet<QString>(titles.begin(), titles.end()).size(), 5);

  // A second line that places nothing still closes the pair.
  program->outprogram.clear();
  program->AlreadyQueued.clear();
  run({twin, scriptLine({"twin", "", "", "", "", "Empty"})});
  EXPECT_EQ(items(), 1);
  EXPECT_TRUE(program->previouslinefailed);
  EXPECT_TRUE(program->twinArtist.isEmpty());
}

TEST_F(Commands, aDateLineChoosesADatedTitleAndTheNextPickSeesNoCondition) {
  add({"d1", "Dated", "News 240305", 180, {"Mixed"}});
  add({"u1", "Plain", "Plain song", 180, {"Mixed"}});
  run({scriptLine({"date", "", "", "", "u", "Mixed"}),
       scriptLine({"pick", "", "", "", "u", "Mixed"})});
  EXPECT_EQ(itemField(10), QStringList({"News 240305", "Plain song"}));
  EXPECT_EQ(countLogged("1 track found with date match"), 1);

  // date=, month and the offsets run the same way.
  for (const char* command : {"date=", "month", "date+1", "DATE-2"}) {
    SCOPED_TRACE(command);
    Logging::ResetState();
    program->outprogram.clear();
    program->AlreadyQueued.clear();
    run({scriptLine({command, "", "", "", "", "Mixed"})});
    const bool matches = QString(command) != "date+1" && QString(command) != "DATE-2";
    EXPECT_EQ(itemField(10), matches ? QStringList({"News 240305"}) : QStringList());
    EXPECT_EQ(logged("No date matches found in titles in this playlist"), !matches);
  }
}

TEST_F(Commands, voiceLinesArmTheNextTrackOrPlaceNow) {
  run({scriptLine({"intro", "", "", "", "", "Morning Voice"})});
  EXPECT_EQ(program->introtrigger, 2);
  EXPECT_EQ(program->DJVoiceFolderByLine, "Morning Voice");
  EXPECT_FALSE(program->previouslinefailed);
  run({scriptLine({"combo", "", "", "", "", "Default"})});
  EXPECT_EQ(program->introtrigger, 3);
  EXPECT_EQ(program->DJVoiceFolderByLine, "Default");

  // An outro after a failed line does nothing at all.
  run({pickLine("", "Empty"), scriptLine({"outro", "", "", "", "", "Other"})});
  EXPECT_EQ(program->DJVoiceFolderByLine, "Default");
  // After a success it takes the line's voice; with no outro found the total stays.
  program->totaltime = 0;
  run({pickLine(), scriptLine({"outro", "", "", "", "", "Other"})});
  EXPECT_EQ(program->DJVoiceFolderByLine, "Other");
  EXPECT_EQ(program->totaltime, 180);
}

TEST_F(Commands, aPodcastLineWithoutItsChannelFailsAndPlacesNothing) {
  run({scriptLine({"podcast", "", "", "", "S", "Channel"}), pickLine("d")});
  EXPECT_TRUE(
      logged("Line 1      *****Failing this script line (podcast S Channel) because "
             "unable to find named podcast: Channel"))
      << log().toStdString();
  EXPECT_TRUE(errorLogText().contains("Unable to find named podcast: Channel"));
  // The "d" line after it runs only when the line did not fail.
  EXPECT_EQ(items(), 0);
  EXPECT_EQ(program->totaltime, 0);
}

TEST_F(Commands, timeAndUpNextLinesPlaceTheirItems) {
  // Without announcements the time line places the silent stub and counts 1.2 s.
  program->previouslinefailed = true;
  program->totaltime = 0;
  run({scriptLine({"time", "", "", "", "", "Default"})});
  EXPECT_EQ(program->DJVoiceFolderByLine, "Default");
  EXPECT_FALSE(program->previouslinefailed);
  EXPECT_TRUE(logged("Added Time Announcement"));
  ASSERT_EQ(items(), 1);
  EXPECT_TRUE(itemField(2).first().endsWith("/Resources/TimeStub.aif"));
  EXPECT_DOUBLE_EQ(program->totaltime, 1.2);
  // Without "Up Next.aif" an upnext line places nothing and counts 0 s, yet succeeds.
  program->previouslinefailed = true;
  run({scriptLine({"upnext", "", "", "", "", ""})});
  EXPECT_EQ(items(), 1);
  EXPECT_FALSE(program->previouslinefailed);
  EXPECT_DOUBLE_EQ(program->totaltime, 1.2);
}

TEST_F(Commands, aWordNoCommandTakesLeavesTheOutcome) {
  program->previouslinefailed = true;
  run({scriptLine({"shuffle", "", "", "", "", "Hits"})});
  EXPECT_TRUE(program->previouslinefailed);
  EXPECT_EQ(items(), 0);
  EXPECT_TRUE(logged("Line 1      shuffle Hits"));
}
