#pragma once

#include <QList>
#include <functional>

// What the clock asks of subsystems that sit above it (tasks, week view, traffic page,
// silence sensor, program editor). Each registers its part at start-up; an empty function
// means that subsystem is not there and the clock skips the call.
namespace Module1 {

struct ClockHooks {
  // Module1::CheckTasks: every housekeeping tick, also during builds, at the tick's moment
  // (platform::LocalSeconds).
  std::function<void(double now)> taskCheck;
  // ProgramList.refreshweek: rebuilds the week view and the traffic grid.
  std::function<void()> weekRefresh;
  // True while the keyboard focus is in the Traffic page's flight-information text or
  // account name field; a due week refresh is then skipped.
  std::function<bool()> focusInTrafficText;
  // Switches the silence sensor to the profile of the program on air (index in
  // FormatSet), whose SilSenProf is not empty: "•Off•" stops a monitored profile; a name
  // starts the first profile of that name, only when it is not the one monitored. The
  // reason given to the sensor is "program " and the program's name in quotation marks.
  std::function<void(int program)> silenceSwitch;
  // The program editor's time list: bold the rows (positions in the start-time list) of
  // the program on air, `program` (-1: none on air), when that program is selected;
  // every other row plain. Called after each program-on-air check of the housekeeping tick.
  std::function<void(int program, const QList<int>& rows)> currentTimeRows;
};

// Replaces every hook at once; ClockHooks{} removes them.
void SetClockHooks(ClockHooks hooks);
const ClockHooks& CurrentClockHooks();

}  // namespace Module1
