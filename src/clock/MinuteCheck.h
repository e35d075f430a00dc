#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

// The minute check: once per clock minute it starts the music-application playlists of
// the programs that begin in it, runs the 00:00 maintenance and starts the automatic build
// of the first program whose start lies schBMins minutes ahead. Module1::lastCheckTotalSeconds
// and Module1::runningMaintenance (clock/ClockState.h) are its globals.
namespace Module1 {

// Handles the minute of `now`, read on its own wall clock (the timer passes the local
// time, as platform::currentLocalMoment gives it; a moment with a fixed offset stands for
// local time wherever another moment is worked out from it). Each minute is handled once;
// a gap of two or three minutes of real time is made up one minute per call, a longer one
// is not. Across a daylight-saving change: when the clocks go forward between two
// successive minutes, the wall-clock minutes that never came have their build passes (and
// a skipped 00:00 maintenance) replayed one per later call, except those whose start
// would fall in that skipped range too; when they go back, no wall-clock minute is handled
// a second time and LastScheduledMark is kept, however long the gap. Only a clock set
// back in real time empties LastScheduledMark.
void CheckProgram(const QDateTime& now);

// An automatic build whose minute came while another build ran: kept, and started by the
// build watcher once the build before it has ended, unless its program has ended by then.
struct KeptBuild {
  int program = -1;  // index in FormatSet
  QString name;      // the program's name when kept, so a changed set does not mislead
  int slot = 0;
  double start = 0;  // the program start it is for (LocalSeconds)
};
const std::vector<KeptBuild>& KeptBuilds();
// Drops the kept builds whose program has ended by `now` (logged) and starts the first of
// the others (logged) when no build runs or is queued. True when one was started.
bool StartNextKeptBuild(double now);

// Forgets the minute check's own state: the handled minute, its UTC moment and offset, the
// minutes waiting for replay, the kept builds, the slot walk's memory (tests).
void ResetClockState();

}  // namespace Module1
