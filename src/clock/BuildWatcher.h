#pragma once

// The build watcher, run by the main window's 100 ms timer Timer1W (and by anything else
// that drives builds without a window). Each tick: shows a playlist text that a playlist
// start has just moved on, when that program is selected; while no build runs, keeps the
// log timer at 500 ms and, once start-up has started the clock's timers, the housekeeping
// timer running; and once the builder has signalled the end of a build
// (Module1::stopScheduling), restores the window through engine::BuildDisplay, applies
// the next/last label rule, clears the build flags, checks the next program, writes the
// preferences, clears the badge, saves the log, releases the build's power hold
// (engine::WakeForActivity with WakeHold::Release) and starts the next kept build
// (clock/MinuteCheck.h). Each of those steps is guarded: a failing one is logged once and
// the rest still run, so the end is recorded exactly once. A tick that finds no build
// running, queued or ended starts the next kept build as well: the build before it may
// have been refused, and then no end comes.
// engine::RecordBuildEnd does nothing for an end this has recorded, and this sees no end
// after RecordBuildEnd has recorded it.
namespace Module1 {

// `now` is platform::LocalSeconds::now(): the next-program check and the kept builds'
// end times are measured from it.
void BuildWatcherTick(double now);
// The timer's tick: the clock is read only when a kept build or a build's end needs it.
void BuildWatcherTick();

}  // namespace Module1
