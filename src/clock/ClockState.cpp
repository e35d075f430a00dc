#include "clock/ClockState.h"

#include "store/StateReset.h"

namespace Module1 {

// Every global is given its value before start-up by ResetClockGlobals() below.
double lastCheckTotalSeconds;
bool runningMaintenance;
int CurrentFormatSet;
QString CurrentHourArrayText;
int CurrentWeekViewRow, CurrentWeekViewColumn;
int NextUpFormatSeg, NextUpTime;
int NextFormatSeg, NextTime;
QString NextProgramText;
int RefreshInSecs;

void ResetClockGlobals() {
  lastCheckTotalSeconds = 0;
  runningMaintenance = false;
  CurrentFormatSet = -1;
  CurrentHourArrayText.clear();
  CurrentWeekViewRow = CurrentWeekViewColumn = -1;
  NextUpFormatSeg = NextUpTime = NextFormatSeg = NextTime = -1;
  NextProgramText.clear();
  RefreshInSecs = 0;
}

namespace {

// Runs after every definition above, which come first in this file.
[[maybe_unused]] const bool kRegistered =
    (ResetClockGlobals(),
     store::RegisterReset(store::ResetRank::Clock, "clock globals", &ResetClockGlobals));

}  // namespace

}  // namespace Module1
