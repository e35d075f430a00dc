#pragma once

#include <QString>

// The clock's globals: the minute check's memory, the program on air and the next ones,
// read and written on the main thread.
namespace Module1 {

// The minute check (clock/MinuteCheck.h): the last minute handled and the 00:00
// maintenance in progress.
extern double lastCheckTotalSeconds;
extern bool runningMaintenance;

// The program on air (-1: none) and its half hour of the week (clock/SlotWalk.h).
extern int CurrentFormatSet;
extern QString CurrentHourArrayText;
extern int CurrentWeekViewRow, CurrentWeekViewColumn;
// The next program whose automatic build lies ahead, and the next to start (-1: none).
extern int NextUpFormatSeg, NextUpTime;
extern int NextFormatSeg, NextTime;
extern QString NextProgramText;

// The countdown, in housekeeping ticks, to the playlist menus' refresh (0: none due).
extern int RefreshInSecs;

// Puts the globals above back to their values before start-up (for tests; registered
// with store::ResetAllState).
void ResetClockGlobals();

}  // namespace Module1
