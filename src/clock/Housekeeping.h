#pragma once

// The housekeeping tick of Module1::Timer1, once a second: the task check on every tick;
// outside builds the DJ watchdog (counted ticks 5, 9, 13 …), the week refresh (every
// fourteenth counted tick, or the next one after a request), the playlist-menu countdown,
// the next-program check (ticks 1, 11, 21 …) and the program-on-air checks (6, 16, 26 …).
// Its counters are the public fields of Module1::Timer1 (clock/ClockTimers.h).
namespace Module1 {

// One tick at `now` (platform::LocalSeconds). Each job is guarded: a failing one is
// logged and the later jobs still run; each counter is reset before its job, so a job
// that failed comes due again. Does nothing until the timers exist. A build asked for
// during the tick begins after it (clock/BuildStarter.h).
void HousekeepingTick(double now);
// The timer's tick: the clock is read only when a job that needs the time is due.
void HousekeepingTick();

// Asks for a week view and traffic refresh on the next housekeeping tick (editors and
// handlers call it after a change the week view or the traffic grid shows).
void RequestWeekRefresh();

}  // namespace Module1
