/*
 * Runs whole builds from a short script and checks what they leave behind: the hand-off file, the
 * log and the last build's total time. Each test lays out the library, and any flight or damaged
 * track, before build(0), because the build works from what is then on disk and in the shared
 * lists. The hand-off is then split at carriage returns, one item each, and compared by field
 * number.
 */
#include <QFile>
#include <QProcess>
#include <QUrl>

#include "engine/builder/BuildStation.h"
#include "engine/builder/Builder.h"
#include "engine/output/ItemLine.h"
#include "engine/timing/TrackProperties.h"
#include "platform/Folders.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/TextValues.h"
#include "support/AudioFixtures.h"
#include "traffic/TrafficModule.h"

// A whole build whose script places tracks and a spot, read back from the hand-off.
class ScriptBuild : public BuildStation {};

TEST_F(ScriptBuild, theHandOffHoldsTheTracksAndTheSpotInScriptOrder) {
  writeLibrary(3);
  const QString spot = home() + "/Spots/news.wav";
  QDir().mkpath(home() + "/Spots");
  // The length is given in samples, so at 44100 a second this is the 30 seconds that the total
  // below counts.
  ASSERT_TRUE(testaudio::makeTone(spot, 44100 * 30));
  auto flight = std::make_shared<TrafficFlight>();
  flight->Serial = "3794256000.00,123";
  flight->AccountName = "Bakery";
  flight->category = 1;
  flight->AudioFile = spot;
  flight->Start = topTime() - 7 * 86400.0;
  flight->Stop = topTime() + 7 * 86400.0;
  // The key is the weekday digit followed by the half-hour slot: 4 is Thursday, and slot 14 is 14
  // x 30 minutes after midnight. Start and Stop leave a week on either side.
  flight->FlightTimes = {"414"};  // Thursday 07:00
  TrafficModule::Flight.push_back(flight);

  addProgram("Drive", {scriptLine({"pick", "", "", "", "u", "Hits"}),
                       scriptLine({"spot", "", "", "", "1", "1-News"}),
                       scriptLine({"pick", "", "", "", "ud", "Hits"})});
  ASSERT_TRUE(build(0));
  EXPECT_TRUE(log().contains("Actual spots=1 Zize Distribution Ratio=1"));
  const QStringList items =
      QString::fromUtf8(readFile(handOffPath())).split('\r', Qt::SkipEmptyParts);
  ASSERT_EQ(items.size(), 3) << log().toStdString();
  EXPECT_EQ(ItemLine::field(items[0], 1), "1");
  // A spot carries its flight's serial in field 1, where a track has "1". The comma inside the
  // serial has to come through unchanged.
  EXPECT_EQ(ItemLine::field(items[1], 1), "3794256000.00,123");
  EXPECT_EQ(ItemLine::field(items[1], 4), "-1");
  EXPECT_EQ(ItemLine::field(items[1], 14), "Drive " + Module1::HourArray[14]);
  EXPECT_EQ(ItemLine::field(items[2], 1), "1");
  EXPECT_EQ(engine::LastBuildOutcome().totaltime, 180 + 30 + 180);
}

TEST_F(ScriptBuild, aBreakLinePlacesTheApplicationsSilenceTrack) {
  writeLibrary(2);
  addProgram("Quiet", {scriptLine({"pick", "", "", "", "", store::kBreakPlaylistName}),
                       scriptLine({"pick", "", "", "", "", "Hits"})});
  ASSERT_TRUE(build(0));
  const QStringList items =
      QString::fromUtf8(readFile(handOffPath())).split('\r', Qt::SkipEmptyParts);
  ASSERT_EQ(items.size(), 2) << log().toStdString();
  const QString silence = platform::Folders::resource("silence.aif");
  EXPECT_EQ(ItemLine::field(items[0], 2),
            QUrl::fromLocalFile(silence).toString(QUrl::FullyEncoded));
  EXPECT_EQ(ItemLine::field(items[0], 10), "Break");
  EXPECT_FALSE(log().contains("Unable to get file with path")) << log().toStdString();
  // The file is real audio of the length its library row gives.
  QProcess soxi;
  // With -D, soxi prints only the duration in seconds, so its output converts straight to a
  // number.
  soxi.start("soxi", {"-D", silence});
  ASSERT_TRUE(soxi.waitForFinished(60000));
  EXPECT_EQ(soxi.readAllStandardOutput().trimmed().toDouble(), 5.0);
}

TEST_F(ScriptBuild, aTrailerThatClaimsMoreThanItsTrackCountsTheTrackAsNoTime) {
  writeLibrary(3);
  const QString damaged = home() + "/Audio/track2.wav";
  TrackProperties huge;
  // Far beyond the 180 seconds of the track, so subtracting it unchecked would drive the total
  // well below zero.
  huge.start = "99999999999";
  ASSERT_TRUE(SaveRestoreResources::WriteProperties(damaged, huge));
  Module1::GetTrackProperties = true;
  addProgram("Drive", {scriptLine({"fill", "", "8:00", "10:00", "u", "Hits"})});
  ASSERT_TRUE(build(0));
  const double total = engine::LastBuildOutcome().totaltime;
  EXPECT_GE(total, 0) << log().toStdString();
  // Three tracks of 180 seconds give at most 540, whichever of them the fill line takes.
  EXPECT_LE(total, 3 * 180) << log().toStdString();
  const QString errors = errorLog();
  EXPECT_EQ(errors.count("Trims and overlap of "), 1) << errors;
  EXPECT_TRUE(
      errors.contains("seconds do not fit a track of 180.000 seconds; 180.000 seconds "
                      "counted in file: " +
                      damaged))
      << errors;
}
