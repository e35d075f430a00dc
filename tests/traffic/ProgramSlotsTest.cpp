/*
 * Checks how a program's start slots and day masks become slot keys, and which program answers for
 * a given date and key. Starts and masks are parallel lists split by "/", and a program counts
 * only if its script places spots. The compare text is left in a global that each build replaces,
 * so it has to be read before the next build.
 */
#include "traffic/ProgramSlots.h"
#include "traffic/TrafficStation.h"

namespace {

using ProgramSlots = TrafficStation;
using TrafficModule::IsThereAProgramatThisTime;

TEST_F(ProgramSlots, buildsTheCompareTextOfAProgram) {
  addProgram("Mix", "12/30", "_M_W___/S_____S");
  // The capital "Spot" does not make this a spot line, so the program yields no text.
  addProgram("No spots", "12", "SMTWTFS")->Script = "Spot\tplaylist\t\r";
  addProgram("Single digit", "5/7", "_M_____13");  // the second start has no mask
  // Each start is joined with the days of its own mask: slot 12 with Monday and Wednesday gives
  // 112 and 312, slot 30 with Sunday and Saturday gives 030 and 630.
  TrafficModule::BuildProgramTimesforCompare1Program(0);
  EXPECT_EQ(TrafficModule::BuildProgramTimesForFlightCompare,
            QStringLiteral(":112-_M_W___:312-_M_W___:030-S_____S:630-S_____S:"));
  TrafficModule::BuildProgramTimesforCompare1Program(1);
  EXPECT_EQ(TrafficModule::BuildProgramTimesForFlightCompare, QString());
  TrafficModule::BuildProgramTimesforCompare1Program(2);
  EXPECT_EQ(TrafficModule::BuildProgramTimesForFlightCompare, QStringLiteral(":105-_M_____13:"));
}

TEST_F(ProgramSlots, answersWithTheLengthAndNameOfTheProgramThatStartsThen) {
  addProgram("Morning Show", "12", "_M_____", 60);
  const double monday = at(2025, 3, 3, 6, 0);
  EXPECT_EQ(IsThereAProgramatThisTime(monday, 0, "112"), QStringLiteral("60\tMorning Show"));
  EXPECT_EQ(IsThereAProgramatThisTime(monday, 0, "113"), QString());
  // The second argument is the last program index to look at, so -1 searches none.
  EXPECT_EQ(IsThereAProgramatThisTime(monday, -1, "112"), QString());
}

TEST_F(ProgramSlots, aPlaylistNameEndingInSpotCountsAsASpotLine) {
  addProgram("Playlist", "12", "_M_____")->Script = "playlist\tHotspot\t\r";
  EXPECT_EQ(IsThereAProgramatThisTime(at(2025, 3, 3, 6), 0, "112"), QStringLiteral("60\tPlaylist"));
}

TEST_F(ProgramSlots, weekOfMonthAndEvenOddMasksAdmitOnlyTheirWeeks) {
  addProgram("First and third", "12", "_M_____13");
  addProgram("Even weeks", "14", "_M_____E");
  addProgram("Odd weeks", "14", "_M_____O");
  // Mondays of March 2025: 3 (week of year 10), 10, 17, 24, 31.
  const int days[] = {3, 10, 17, 24, 31};
  // The digits after the mask are weeks of the month: "13" admits the 3rd and the 17th, the first
  // and third Mondays.
  const char* firstThird[] = {"60\tFirst and third", "", "60\tFirst and third", "", ""};
  // Weeks 10 to 14 alternate, beginning with an even one, so programs 1 and 2 take turns in the
  // same slot.
  const char* evenOdd[] = {"60\tEven weeks", "60\tOdd weeks", "60\tEven weeks", "60\tOdd weeks",
                           "60\tEven weeks"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(days[i]);
    EXPECT_EQ(IsThereAProgramatThisTime(at(2025, 3, days[i], 6), 2, "112"),
              QString::fromUtf8(firstThird[i]));
    EXPECT_EQ(IsThereAProgramatThisTime(at(2025, 3, days[i], 7), 2, "114"),
              QString::fromUtf8(evenOdd[i]));
  }
}

TEST_F(ProgramSlots, theFirstQualifyingProgramWinsAndOnlyItsFirstListingCounts) {
  addProgram("Disabled", "12", "_M_____")->enabled = false;
  addProgram("Ended", "12", "_M_____")->StopDate = at(2025, 3, 1);
  addProgram("Twice", "12/12", "_M_____2/_M_____");  // judged by "_M_____2" alone
  addProgram("Later", "12", "_M_____", 30);
  // The 3rd is the first Monday, which "_M_____2" refuses. The second listing would admit it but
  // is not consulted, so the search moves on to "Later".
  EXPECT_EQ(IsThereAProgramatThisTime(at(2025, 3, 3, 6), 3, "112"), QStringLiteral("30\tLater"));
  EXPECT_EQ(IsThereAProgramatThisTime(at(2025, 3, 10, 6), 3, "112"), QStringLiteral("60\tTwice"));
}

TEST_F(ProgramSlots, aProgramWithoutStartTimesOrDaysHasNoEntries) {
  addProgram("No starts", "", "SMTWTFS");
  addProgram("No days", "12", "_______");
  for (int i = 0; i < 2; ++i) {
    TrafficModule::BuildProgramTimesforCompare1Program(i);
    EXPECT_EQ(TrafficModule::BuildProgramTimesForFlightCompare, QString());
  }
  // An empty start text must not be read as slot 0, which would answer for Monday at midnight.
  EXPECT_EQ(IsThereAProgramatThisTime(at(2025, 3, 3, 0), 1, "100"), QString());
}

}  // namespace
