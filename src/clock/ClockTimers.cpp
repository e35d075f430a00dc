/*
 * Drives the clock from two repeating Qt timers, whose timeouts call the minute check and the
 * housekeeping tick until a quit begins. CreateClockTimers has to come before StartClockTimers,
 * which passes over a null timer.
 */
#include "clock/ClockTimers.h"

#include "clock/Housekeeping.h"
#include "clock/MinuteCheck.h"
#include "platform/Calendar.h"
#include "store/Module1.h"

namespace Module1 {
ExecutionTimer* CheckProgramTimer = nullptr;
TimerClass* Timer1 = nullptr;
}  // namespace Module1

ExecutionTimer::ExecutionTimer(QObject* parent) : QTimer(parent) {
  connect(this, &QTimer::timeout, this, [] {
    if (!Module1::IsQuitting) Module1::CheckProgram(platform::currentLocalMoment());
  });
}

ExecutionTimer::~ExecutionTimer() {
  // Only the timer the global still points to clears it, so destroying an older timer leaves its
  // replacement reachable.
  if (Module1::CheckProgramTimer == this) Module1::CheckProgramTimer = nullptr;
}

TimerClass::TimerClass(QObject* parent) : QTimer(parent) {
  connect(this, &QTimer::timeout, this, [] {
    if (!Module1::IsQuitting) Module1::HousekeepingTick();
  });
}

TimerClass::~TimerClass() {
  if (Module1::Timer1 == this) Module1::Timer1 = nullptr;
}

namespace Module1 {
namespace {
bool& timersStarted() {
  static bool started = false;
  return started;
}
}  // namespace

void CreateClockTimers(QObject* parent) {
  CheckProgramTimer = new ExecutionTimer(parent);
  Timer1 = new TimerClass(parent);
  // New timers count as not started, even if an earlier pair had been running.
  timersStarted() = false;
}

void StartClockTimers() {
  for (QTimer* timer : {static_cast<QTimer*>(CheckProgramTimer), static_cast<QTimer*>(Timer1)}) {
    if (!timer) continue;
    timer->setSingleShot(false);
    timer->start(1000);
  }
  timersStarted() = true;
}

bool ClockTimersStarted() { return timersStarted(); }

}  // namespace Module1
