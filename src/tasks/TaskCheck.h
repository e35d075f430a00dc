#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

class TaskClass;

namespace TasksModule {

// Starts one run of a queued task (manual = false). The default is TaskClass::ExecuteTask;
// tests and benchmarks record the runs instead. An empty function restores the default.
using RunStarter = std::function<void(const std::shared_ptr<TaskClass>& task)>;
void SetRunStarter(RunStarter starter);

// The whole local minute (platform::LocalSeconds / 60, rounded down) that the minute check
// scanned last; none before its first call.
extern std::optional<qint64> SameTaskMinute;

// The leading whole number of one entry of an hour or minute list; 0 when it has none.
int ListEntryNumber(const QString& entry);

// Whether `task` is due in the minute `now` (platform::LocalSeconds): enabled, with work,
// a matching minute and hour entry, within its dates, and its weekday flag set. Gives how
// many times the scan would queue it (once per matching minute and hour pair).
int TimesDue(const TaskClass& task, double now);

// Why `task` can never be queued from `now` on ("no minute is chosen; no day is
// ticked"), or empty when some minute can queue it. A task switched off is not counted.
QString WhyNeverQueued(const TaskClass& task, double now);

}  // namespace TasksModule

namespace Module1 {

// The housekeeping tick's task step, at the tick's moment `now` (platform::LocalSeconds).
// Once per new whole local minute it queues the tasks due in it, in row order; then it
// serves the head of the queue: starts it when waiting, drops it when done. A task whose
// run is still going is never queued again nor restarted ("due again while still running"
// is logged).
void CheckTasks(double now);

}  // namespace Module1
