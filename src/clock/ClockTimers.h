#pragma once

#include <QTimer>

// The clock's two one-second timers. Both are made at start-up and set repeating later;
// nothing runs on their ticks once Module1::IsQuitting is set.

// Module1::CheckProgramTimer: each tick calls Module1::CheckProgram with the local time.
class ExecutionTimer : public QTimer {
 public:
  explicit ExecutionTimer(QObject* parent = nullptr);
  ~ExecutionTimer() override;
};

// Module1::Timer1: each tick calls Module1::HousekeepingTick. Its fields are the tick's
// counters: the DJ watchdog's, the week refresh's (set to 13 to ask for a refresh on the
// next tick; Module1::RequestWeekRefresh does) and the program checks' countdown.
class TimerClass : public QTimer {
 public:
  explicit TimerClass(QObject* parent = nullptr);
  ~TimerClass() override;

  int interleve = 0;
  int minuteInterleve = 0;
  int ProgramstatusLine = 0;
};

namespace Module1 {

// Null until CreateClockTimers; reset to null when the timer is destroyed.
extern ExecutionTimer* CheckProgramTimer;
extern TimerClass* Timer1;

// Makes both timers as children of `parent`, not started.
void CreateClockTimers(QObject* parent);
// Sets both to repeat every 1000 ms and starts them, CheckProgramTimer first.
void StartClockTimers();
// True once StartClockTimers has run for the timers CreateClockTimers made last: until
// then nothing else may start them.
bool ClockTimersStarted();

}  // namespace Module1
