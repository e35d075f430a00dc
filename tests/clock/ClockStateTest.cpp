/*
 * Holds the clock's globals to one list of expected values at two moments: in a newly started
 * process, and after a reset of all state. Sharing the list means a default changed in only one of
 * the two places fails a test.
 */
#include <gtest/gtest.h>

#include "clock/ClockState.h"
#include "store/StateReset.h"
#include "support/FreshProcess.h"
#include "support/TestStation.h"

namespace {

// The clock's globals before its first minute: no program on air, none next.
void expectStartUpValues() {
  using namespace Module1;
  EXPECT_EQ(lastCheckTotalSeconds, 0);
  EXPECT_FALSE(runningMaintenance);
  EXPECT_EQ(CurrentFormatSet, -1);
  EXPECT_EQ(CurrentWeekViewRow, -1);
  EXPECT_EQ(CurrentWeekViewColumn, -1);
  EXPECT_EQ(NextUpFormatSeg, -1);
  EXPECT_EQ(NextUpTime, -1);
  EXPECT_EQ(NextFormatSeg, -1);
  EXPECT_EQ(NextTime, -1);
  EXPECT_TRUE(CurrentHourArrayText.isEmpty() && NextProgramText.isEmpty());
  EXPECT_EQ(RefreshInSecs, 0);
}

class ClockState : public TestStation {};

}  // namespace

TEST(ClockStartUp, clockGlobalsHoldTheirDefaultsWhenTheProgramStarts) {
  // Other tests in this process may already have changed the globals, so the values are read in a
  // process of their own.
  if (InFreshProcess()) {
    expectStartUpValues();
    return;
  }
  // The text must equal this test's suite and name.
  ExpectPassesInFreshProcess("ClockStartUp.clockGlobalsHoldTheirDefaultsWhenTheProgramStarts");
}

TEST_F(ClockState, theResetOfAllStatePutsEveryClockGlobalBack) {
  using namespace Module1;
  // Each value differs from its default, so a global the reset misses shows up.
  lastCheckTotalSeconds = 99;
  runningMaintenance = true;
  CurrentFormatSet = CurrentWeekViewRow = CurrentWeekViewColumn = 7;
  NextUpFormatSeg = NextUpTime = NextFormatSeg = NextTime = 7;
  CurrentHourArrayText = NextProgramText = "x";
  RefreshInSecs = 2;
  store::ResetAllState();
  expectStartUpValues();
}
