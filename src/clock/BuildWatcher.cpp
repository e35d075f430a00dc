/*
 * Turns the builder's flags into window updates and follow-up work, one timer tick at a time.
 * tick() shows a moved playlist and does the idle upkeep, then stopScheduling decides: while it is
 * false a kept build may start, once it is true recordBuildEnd() runs. The work goes through
 * RunGuarded step by step, so the flags between the steps are cleared even after a failure.
 */
#include "clock/BuildWatcher.h"

#include "clock/BuildStarter.h"
#include "clock/ClockTimers.h"
#include "clock/GuardedStep.h"
#include "clock/MinuteCheck.h"
#include "clock/PresentTime.h"
#include "clock/SlotWalk.h"
#include "engine/builder/BuildDisplay.h"
#include "engine/builder/Builder.h"
#include "log/LogMaintenance.h"
#include "settings/Preferences.h"
#include "settings/WindowSettings.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

namespace Module1 {
namespace {

using clockjobs::PresentTime;

constexpr int kIdleLogTimerMs = 500;

void showMovedPlaylist(engine::BuildDisplay& display) {
  const int moved = StartiTunesPlaylistUpdate;
  if (moved < 0) return;
  // Taken before the work, so a failure is not repeated at each tick. A move of a program that is
  // not selected is dropped.
  StartiTunesPlaylistUpdate = -1;
  clockjobs::RunGuarded(QStringLiteral("Showing the moved playlist"), [&display, moved] {
    if (display.SelectedProgram() != moved || std::size_t(moved) >= FormatSet.size() ||
        !FormatSet[std::size_t(moved)])
      return;
    display.SetPlaylistField(FormatSet[std::size_t(moved)]->PlayiTunesPlaylist);
  });
}

// Only once start-up has started the clock's timers: before that, the housekeeping tick
// must not run ahead of the minute check.
void keepHousekeepingRepeating() {
  if (!Timer1 || !ClockTimersStarted()) return;
  if (Timer1->isSingleShot()) Timer1->setSingleShot(false);
  // Started only when inactive: a restart at every 100 ms tick would begin the 1000 ms anew each
  // time, and the timer would never fire.
  if (!Timer1->isActive()) Timer1->start(1000);
}

void idleUpkeep(engine::BuildDisplay& display) {
  clockjobs::RunGuarded(QStringLiteral("The idle timer upkeep"), [&display] {
    if (display.LogTimerPeriod() != kIdleLogTimerMs) display.SetLogTimerPeriod(kIdleLogTimerMs);
    keepHousekeepingRepeating();
  });
}

// A kept build also waits on a build that never came to an end (one BeginScheduling
// refused), so the idle ticks start it as well.
void startKeptWhileIdle(PresentTime& present) {
  if (KeptBuilds().empty() || CancelButtonVisible()) return;
  const double now = present();
  clockjobs::RunGuarded(QStringLiteral("Starting a kept build"),
                        [now] { StartNextKeptBuild(now); });
}

// The label shows the last-build line unless the user chose the next-program line.
void lastBuildLabel(engine::BuildDisplay& display) {
  // A reference into the window settings, so the new text is also what the preferences hold when
  // they are written later.
  QString& label = Preferences::Window().NextLastScheduleLabel;
  if (label.left(4) == QLatin1String("Last") || label.isEmpty()) {
    label = LastScheduledText;
    display.SetNextLastScheduleLabel(label);
  }
}

void recordBuildEnd(engine::BuildDisplay& display, PresentTime& present) {
  const double now = present();
  const auto step = [](const char* what, const std::function<void()>& work) {
    clockjobs::RunGuarded(QStringLiteral("After the build, ") + QLatin1String(what), work);
  };
  step("restoring the window", [&display] { display.ShowIdle(); });
  step("enabling Manually Build", [&display] { display.EnableManualBuildButton(); });
  step("the next/last label", [&display] { lastBuildLabel(display); });
  CancelScheduling = false;
  // Cleared before the kept build is started, since CancelButtonVisible() reports a running build
  // while this is true.
  Scheduling = false;
  step("the next-program check", [now] { CheckForNextProgram(now); });
  step("writing the preferences", [] { WritePreferences(); });
  step("restarting the housekeeping timer", keepHousekeepingRepeating);
  // Until this is false, another tick would record the same end again.
  stopScheduling = false;
  step("clearing the badge", [&display] { display.ClearBadge(); });
  step("saving the log", [] { SaveLog(); });
  step("releasing the power hold", [] { engine::WakeForActivity(engine::WakeHold::Release); });
  // Comes after the release, which would otherwise fall after the next build's start.
  step("starting a kept build", [now] { StartNextKeptBuild(now); });
}

void tick(PresentTime& now) {
  const QueuedStartHold hold;
  engine::BuildDisplay& display = engine::CurrentBuildDisplay();
  showMovedPlaylist(display);
  if (!Scheduling) idleUpkeep(display);
  if (!stopScheduling) {
    // Also reached while a build runs; CancelButtonVisible() then holds the kept ones back.
    startKeptWhileIdle(now);
    return;
  }
  recordBuildEnd(display, now);
}

}  // namespace

void BuildWatcherTick() {
  PresentTime now;
  tick(now);
}

void BuildWatcherTick(double now) {
  PresentTime given(now);
  tick(given);
}

}  // namespace Module1
