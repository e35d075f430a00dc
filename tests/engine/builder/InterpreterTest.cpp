/*
 * Runs short scripts through the interpreter and checks which lines run, what they leave in the
 * log and the program, and how a failed line affects its neighbours. The first tests call the
 * helpers for run decisions, summaries and ID marks directly. The others use the station fixture,
 * whose `program` carries items, time and the failure flag from one run to the next, so a test
 * with several scripts resets what the next run must not inherit.
 */
#include <QObject>

#include "engine/builder/BuildPhases.h"
#include "engine/builder/Interpreter.h"
#include "engine/builder/ScriptStation.h"
#include "engine/output/ItemLine.h"
#include "engine/timing/TrackTiming.h"
#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "platform/Calendar.h"
#include "store/Module1.h"
#include "support/AudioFixtures.h"
#include "traffic/TrafficModule.h"

using namespace engine::builder;
using platform::LocalSeconds;

using Interpreting = ScriptStation;

// The second argument of `LineRuns` says whether the previous line failed. `f` asks for a failure
// and `d` for a success; with both letters either outcome will do, and letters such as `a` and `u`
// play no part.
TEST(RunDecision, followsTheFailoverAndDependentLetters) {
  struct Case {
    const char* letters;
    bool afterSuccess, afterFailure;
  } cases[] = {{"", true, true},
               {"f", false, true},
               {"d", true, false},
               {"fd", true, true},
               {"au", true, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(LineRuns(c.letters, false), c.afterSuccess) << c.letters;
    EXPECT_EQ(LineRuns(c.letters, true), c.afterFailure) << c.letters;
  }
}

TEST(LineSummary, buildsItsPiecesInOrder) {
  const auto summary = [](const QStringList& fields, const QString& playlist,
                          const QString& script) {
    QStringList all = fields;
    while (all.size() < 13) all << QString();
    return LineSummary(ScriptLine(all.join('\t') + '\t'), playlist, script);
  };
  EXPECT_EQ(summary({"pick", "", "3:00", "4:30", "au", "Hits", "Oldies", "a off"}, "Hits", ""),
            "pick Min:3:00 Max:4:30 au Hits:Oldies a off");
  // The letter m brings `m=` even with an empty value, whereas the empty minimum and playlist
  // leave no piece.
  EXPECT_EQ(summary({"fill", "30:00", "", "TOTH", "m", "", "", "", "", "", "", "", ""}, "", ""),
            "fill Int:30:00 Max:TOTH m m=");
  // The script shown is the third argument, not the line's own word `cue`, and a capital M brings
  // `m=` too.
  EXPECT_EQ(summary({"pick", "", "", "", "Ms", "Hits", "", "", "cue", "", "", "", "Web"}, "Hits",
                    "file:///s/cue.sh"),
            "pick Ms Hits m=Web s=file:///s/cue.sh");
}

// The down arrow gives 2 and wins over the up arrow, which gives 1, so letters with both yield
// `2`. Only a small `i` adds `ID`.
TEST(IdMarks, comeFromTheIdAndLineInLetters) {
  struct Case {
    const char* letters;
    const char* marks;
  } cases[] = {{"", ""},        {"i", "ID"},        {"i\u21E3", "ID2"}, {"\u21E1\u21E3", "2"},
               {"\u21E1", "1"}, {"i\u21E1", "ID1"}, {"I", ""}};
  for (const Case& c : cases) EXPECT_EQ(IdMarks(c.letters), c.marks) << c.letters;
}

TEST_F(Interpreting, resolvesTheAppleScriptByNameOrNameWithoutSuffix) {
  const QString folder = home() + "/Scripts";
  writeFile(folder + "/Cue Up.sh", "#!/bin/sh\n");
  writeFile(folder + "/other.scpt", "x");
  Module1::Scripts = {QString(), folder + "/other.scpt", folder + "/Cue Up.sh"};
  EXPECT_EQ(ResolveAppleScript("cue up"), engine::fileURL(folder + "/Cue Up.sh"));
  EXPECT_EQ(ResolveAppleScript("CUE UP.SH"), engine::fileURL(folder + "/Cue Up.sh"));
  EXPECT_EQ(ResolveAppleScript("Missing"), "Missing");

  run({scriptLine({"pick", "", "", "", "s", "Hits", "", "", "Cue Up"})});
  EXPECT_TRUE(logged("Line 1      pick s Hits s=" + engine::fileURL(folder + "/Cue Up.sh")));
  EXPECT_EQ(itemField(7), QStringList({engine::fileURL(folder + "/Cue Up.sh")}));
}

TEST_F(Interpreting, logsTheSummaryAndHandsTheLineValuesToTheCommand) {
  run({scriptLine({"PICK", "", "2:00", "4:30", "i\u21E3t", "Hits", "Oldies", "a off", "", "", "",
                   "1,5:30", "Web"})});
  // The line has no m letter, so `Web` is missing from the summary yet still reaches the item, as
  // checked below.
  EXPECT_EQ(logLines().value(0), "Line 1      PICK Min:2:00 Max:4:30 i\u21E3t Hits:Oldies a off");
  ASSERT_EQ(items(), 1) << log().toStdString();
  EXPECT_EQ(itemField(5), QStringList({"ID2"}));
  EXPECT_EQ(itemField(12), QStringList({"T,6,5,30"}));
  EXPECT_EQ(itemField(13), QStringList({"Web"}));
  EXPECT_EQ(itemField(6), QStringList({"Set A"}));
  EXPECT_FALSE(program->previouslinefailed);
}

TEST_F(Interpreting, failoverAndDependentLinesFollowThePreviousOutcome) {
  // The first line finds nothing in `Empty`. A skipped `d` line leaves the failure standing, so
  // the second `d` is skipped as well, until the `f` line succeeds and clears it.
  run({pickLine("", "Empty"), pickLine("d"), pickLine("d"), pickLine("f")});
  EXPECT_EQ(countLogged("Skipped due to d=dependent and no success from previous line"), 2);
  EXPECT_EQ(items(), 1);
  EXPECT_FALSE(program->previouslinefailed);

  Logging::ResetState();
  program->outprogram.clear();
  program->previouslinefailed = false;
  // A skipped `f` line counts neither as a success nor as a failure: the first track's success
  // stays in force and stops the second `f` too.
  run({pickLine(), pickLine("f"), pickLine("f"), pickLine("fd")});
  EXPECT_EQ(items(), 2);  // the first and the "fd" line
  EXPECT_EQ(countLogged("Skipped due to d=dependent"), 0);

  // A first "f" line does not run, a first "d" line does.
  program->outprogram.clear();
  program->previouslinefailed = false;
  run({pickLine("f")});
  EXPECT_EQ(items(), 0);
  run({pickLine("d")});
  EXPECT_EQ(items(), 1);
}

TEST_F(Interpreting, aFailedLineDropsAPendingVoiceExceptIntoAFailoverLine) {
  program->segs = {};
  program->introtrigger = 2;
  program->previouslinefailed = true;
  run({scriptLine({"zzz", "", "", "", "f"})});  // an unknown word adds nothing
  EXPECT_EQ(program->introtrigger, 2);
  EXPECT_TRUE(program->previouslinefailed);
  run({scriptLine({"zzz"})});
  EXPECT_EQ(program->introtrigger, 0);
  program->introtrigger = 3;
  // The trigger is dropped although a `d` line after a failure does not itself run.
  run({scriptLine({"zzz", "", "", "", "d"})});
  EXPECT_EQ(program->introtrigger, 0);
}

TEST_F(Interpreting, aContingentRunIsTakenBackWhenTheNextLineFails) {
  // A spot line whose count text carries "c" belongs to the contingent run too.
  const QString spotFile = home() + "/spot.wav";
  ASSERT_TRUE(testaudio::makeTone(spotFile, 44100 * 3));
  auto flight = std::make_shared<TrafficFlight>();
  flight->Serial = "S1";
  flight->category = 1;
  flight->AudioFile = spotFile;
  flight->Start = program->TOTP - LocalSeconds::kDay;
  flight->Stop = program->TOTP + LocalSeconds::kDay;
  flight->FlightTimes = {"212"};
  TrafficModule::Flight.push_back(flight);
  BuildRun& r =
      start({pickLine(), pickLine("cu"), scriptLine({"spot", "", "", "", "1c", "1-News"}),
             pickLine("cu"), pickLine("", "Empty"), pickLine("u"), pickLine("u"), pickLine("u")});
  // The pre-pass comes between `start` and the interpreter so that the flight is already listed in
  // `QualifiedFlights` when the spot line runs. After the rollback the list must again hold its
  // one entry.
  SpotPrePass(r);
  ASSERT_EQ(Module1::QualifiedFlights.size(), 1);
  RunInterpreter(r);

  EXPECT_EQ(countLogged("Removed c=contingent track(s) due to failed line"), 1);
  // The first track stays; the two contingent tracks and the spot went, and their
  // tracks were free again for the unique lines after the failure.
  EXPECT_EQ(items(), 4);
  EXPECT_EQ(program->totaltime, 4 * 180);
  EXPECT_EQ(Module1::QualifiedFlights, QList<int>({0}));
  EXPECT_FALSE(program->ContingentTrigger);
  EXPECT_FALSE(itemField(1).contains("S1"));
  const QStringList titles = itemField(10);
  EXPECT_EQ(QSet<QString>(titles.begin(), titles.end()).size(), 4);
}

TEST_F(Interpreting, aContingentRunStaysWhenTheNextLineSucceeds) {
  run({pickLine("c"), pickLine("c"), pickLine(), pickLine("", "Empty")});
  EXPECT_EQ(items(), 3);
  EXPECT_EQ(countLogged("Removed c=contingent"), 0);
  program->outprogram.clear();
  run({pickLine(), pickLine("c"), pickLine("c")});
  EXPECT_EQ(items(), 3);  // at the end of the script the items stay
  program->outprogram.clear();
  // A contingent line that places nothing takes no snapshot (a build starts without one).
  program->ContingentTrigger = false;
  run({pickLine("c", "Empty"), pickLine("", "Empty")});
  EXPECT_EQ(countLogged("Removed c=contingent"), 0);
}

TEST_F(Interpreting, aLineThatGivesWayFailsAndTakesBackTheContingentRun) {
  // The contingent track ends at 3:00, past the next line's minimum of 2:00.
  run({pickLine("c"), scriptLine({"pick", "", "2:00", "", "", "Hits"}), pickLine("f"),
       pickLine("d")});
  EXPECT_TRUE(
      logged("Already beyond this minimum time with a potentially accomplishable minimum "
             "time in a subsequent script line, skipping this script line"));
  EXPECT_EQ(countLogged("Removed c=contingent"), 1);
  // The "f" line runs after the skip, the "d" line after the "f" line's success.
  EXPECT_EQ(items(), 2);
  // The removed track's 180 seconds are taken off again, and the two tracks that follow add 180
  // each.
  EXPECT_EQ(program->totaltime, 360);

  // The skip empties the separation memory.
  program->outprogram.clear();
  // 400 seconds is past the line's minimum of 5:00, which is 300, so the line gives way.
  program->totaltime = 400;
  Module1::lastartist = "Someone";
  run({scriptLine({"pick", "", "5:00", "", "", "Hits"})});
  EXPECT_TRUE(Module1::lastartist.isEmpty());
  EXPECT_TRUE(program->previouslinefailed);
}

TEST_F(Interpreting, theRotatedPlaylistStandsForTheLinesPlaylist) {
  program->rotatedPlaylist = "Hits";
  run({pickLine("", "\u2022rotated playlist")});
  EXPECT_TRUE(logged("Line 1      pick Hits"));
  EXPECT_EQ(items(), 1);

  // Without a rotated playlist the line looks for the empty name, as a line naming a
  // playlist the library lacks: it places nothing.
  program->outprogram.clear();
  program->rotatedPlaylist.clear();
  run({pickLine("", "\u2022Rotated Playlist")});
  EXPECT_EQ(items(), 0);
  EXPECT_TRUE(program->previouslinefailed);
  EXPECT_FALSE(readFile(Logging::ErrorLogPath()).contains("not available yet"));
}

TEST_F(Interpreting, aCancelEndsTheBuildBeforeTheNextLine) {
  const auto connection =
      QObject::connect(&Logging::OnScreen(), &OnScreenLog::lineAppended, [](const QString& line) {
        if (line.startsWith("Line 1")) Module1::CancelScheduling = true;
      });
  program->name = "Drive";
  BuildRun& r = run({scriptLine({"intro"}), pickLine()});
  EXPECT_EQ(r.end, BuildEnd::Cancelled);
  EXPECT_EQ(program->introtrigger, 2);  // the begun line ran to its end
  EXPECT_FALSE(logged("Line 2"));
  EXPECT_TRUE(
      logLines().last().startsWith("----------- Programming Segment Drive canceled by user"));
  EXPECT_TRUE(Module1::stopScheduling);
  EXPECT_TRUE(program->outprogram.isEmpty());
  QObject::disconnect(connection);
}
