/*
 * Spreads the clock's background work over one-second ticks by counting them in the fields of
 * Timer1. Both HousekeepingTick forms end in tick(), which runs the task check first and then,
 * unless a build is running, the counted jobs in a fixed order. One PresentTime is shared by the
 * jobs of a tick, so they work with the same moment. Jobs may let the event loop run, which is why
 * Timer1 is tested again between them.
 */
#include "clock/Housekeeping.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

#include "clock/BuildStarter.h"
#include "clock/ClockHooks.h"
#include "clock/ClockState.h"
#include "clock/ClockTimers.h"
#include "clock/GuardedStep.h"
#include "clock/PresentTime.h"
#include "clock/SlotWalk.h"
#include "engine/builder/DJLaunch.h"
#include "library/PlaylistList.h"
#include "log/Logging.h"
#include "platform/Calendar.h"
#include "platform/DoEvents.h"
#include "settings/PreferenceValues.h"
#include "store/Module1.h"
#include "traffic/TrafficModule.h"

namespace Module1 {
namespace {

using clockjobs::PresentTime;

// How long a due refresh waits for a running flight evaluation to give way: 10 ticks
// of 1/60 s.
constexpr qint64 kRefreshWaitMs = 1000 * 10 / 60;
// The pause between two passes of that wait, so that it does not spin.
constexpr qint64 kRefreshPassMs = 5;

void djWatchdog(TimerClass& timer) {
  // The count goes back to 1, not 0, so after the first run at 5 only four more ticks are needed.
  if (++timer.interleve != 5) return;
  timer.interleve = 1;
  clockjobs::RunGuarded(QStringLiteral("The DJ watchdog"), [] {
    if (SendAEtoDJ(MonitorDJ) == QLatin1String("launched")) {
      Logging::LogIt(platform::sqlDateTimeText(Logging::Now()) + u' ' + KVDJName +
                     QStringLiteral(" found not running, Launching"));
    }
  });
}

// Polls until the evaluation has ended or 166 ms (1000 * 10 / 60 in whole numbers) have passed.
// Events are handled at least once, even when no evaluation is running.
void waitForFlightEvaluation() {
  TrafficModule::RedoRefreshWeek = TrafficModule::DoingRefresh;
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    platform::DoEvents();
    const qint64 left = kRefreshWaitMs - waited.elapsed();
    if (left < 0 || !TrafficModule::DoingRefresh) break;
    // With 0 ms left this still sleeps 1 ms, so that the next pass finds the time used up.
    QThread::msleep(static_cast<unsigned long>(std::min(left + 1, kRefreshPassMs)));
  }
}

void weekRefresh(TimerClass& timer, PresentTime& present) {
  if (++timer.minuteInterleve != 14) return;
  timer.minuteInterleve = 0;
  const ClockHooks& hooks = CurrentClockHooks();
  const bool typing = hooks.focusInTrafficText && hooks.focusInTrafficText();
  // While the user types in a traffic text the refresh is skipped, not postponed: the counter is
  // already 0, so the next one is fourteen ticks away unless requested.
  if (!typing) {
    const double now = present();
    waitForFlightEvaluation();
    TrafficModule::RedoRefreshWeek = false;
    if (hooks.weekRefresh)
      clockjobs::RunGuarded(QStringLiteral("The week refresh"), hooks.weekRefresh);
    clockjobs::RunGuarded(QStringLiteral("The next-program check"),
                          [now] { CheckForNextProgram(now); });
  }
  TrafficModule::RefreshAllFlights = true;
}

void playlistMenus() {
  if (RefreshInSecs == 2) {
    RefreshInSecs = 1;
  } else if (RefreshInSecs == 1) {
    // The countdown is used up even when AutoRefreshMenus is off, so turning it on later does not
    // set off an old refresh.
    RefreshInSecs = 0;
    if (AutoRefreshMenus)
      clockjobs::RunGuarded(QStringLiteral("The playlist menu refresh"),
                            [] { GetPlayLists(false); });
  }
}

void programChecks(TimerClass& timer, PresentTime& present) {
  if (timer.ProgramstatusLine == 5) {
    const double now = present();
    clockjobs::RunGuarded(QStringLiteral("The program-on-air check"),
                          [now] { CheckForCurrentProgram(now); });
    // Has to follow the program-on-air check, whose CurrentFormatSet it reads and passes on.
    clockjobs::RunGuarded(QStringLiteral("The time-list check"), [now] {
      const QList<int> rows = CheckforCurrentTimeList(now);
      if (const auto& show = CurrentClockHooks().currentTimeRows) show(CurrentFormatSet, rows);
    });
  } else if (timer.ProgramstatusLine == 0) {
    // The decrement below makes this 9, so the on-air checks find 5 five ticks later.
    timer.ProgramstatusLine = 10;
    const double now = present();
    clockjobs::RunGuarded(QStringLiteral("The next-program check"),
                          [now] { CheckForNextProgram(now); });
  }
  --timer.ProgramstatusLine;
}

void tick(PresentTime& now) {
  if (IsQuitting) return;
  // Lives until the tick returns, so that it covers all the jobs.
  const QueuedStartHold hold;
  if (const auto& taskCheck = CurrentClockHooks().taskCheck)
    clockjobs::RunGuarded(QStringLiteral("The task check"), [&] { taskCheck(now()); });
  // The counters stand still during a build and go on from the same values afterwards.
  if (Scheduling || !Timer1) return;
  djWatchdog(*Timer1);
  // A job that let the event loop run may have seen the timer go.
  if (Timer1) weekRefresh(*Timer1, now);
  if (!Timer1) return;
  playlistMenus();
  programChecks(*Timer1, now);
}

}  // namespace

void HousekeepingTick() {
  PresentTime now;
  tick(now);
}

void HousekeepingTick(double now) {
  PresentTime given(now);
  tick(given);
}

void RequestWeekRefresh() {
  // weekRefresh adds one before comparing with 14, so 13 makes the next counted tick the due one.
  if (Timer1) Timer1->minuteInterleve = 13;
}

}  // namespace Module1
