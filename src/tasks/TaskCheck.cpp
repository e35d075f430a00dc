/*
 * Decides from the clock which tasks are due and runs them one after another. In a minute not
 * scanned yet, CheckTasks asks TimesDue about the tasks and appends the due ones to QueuedTasks;
 * every call then moves the head of that queue on by at most one step, judged by the task's
 * working field. WhyNeverQueued reads the same schedule fields to explain why a task cannot come
 * due.
 */
#include "tasks/TaskCheck.h"

#include <QStringView>
#include <cmath>

#include "log/Logging.h"
#include "platform/Calendar.h"
#include "store/StateReset.h"
#include "store/TextValues.h"
#include "tasks/TaskClass.h"
#include "tasks/TaskRun.h"

namespace TasksModule {

std::optional<qint64> SameTaskMinute;

namespace {

RunStarter& starter() {
  static RunStarter function;
  return function;
}

void startRun(const std::shared_ptr<TaskClass>& task) {
  if (starter())
    starter()(task);
  else
    task->ExecuteTask(false);
}

// Calls `entry` with each number of a comma-separated list; an empty list has none.
template <typename Entry>
void forEachEntry(QStringView list, Entry&& entry) {
  // Without this an empty list would give one empty entry, read as 0, which stands for every hour
  // or minute. A trailing comma does give one: "6," yields 6, then 0.
  if (list.isEmpty()) return;
  qsizetype from = 0;
  while (true) {
    const qsizetype comma = list.indexOf(u',', from);
    const QStringView part = comma < 0 ? list.mid(from) : list.mid(from, comma - from);
    entry(store::leadingInteger(part));
    if (comma < 0) return;
    from = comma + 1;
  }
}

bool hasWork(const TaskClass& task) {
  return !task.ASName.isEmpty() || !task.ASName1.isEmpty() || !task.ShellText.isEmpty() ||
         !task.URLPath.isEmpty();
}

// Forgetting the minute lets the next CheckTasks scan at once, even in a minute already scanned.
void resetState() {
  SameTaskMinute.reset();
  starter() = nullptr;
}

[[maybe_unused]] const bool kRegistered =
    store::RegisterReset(store::ResetRank::Records, "task check", &resetState);

}  // namespace

void SetRunStarter(RunStarter function) { starter() = std::move(function); }

int ListEntryNumber(const QString& entry) { return store::leadingInteger(entry); }

int TimesDue(const TaskClass& task, double now) {
  if (!task.Enabled || !hasWork(task)) return 0;
  // Stop dates read from a file end at 23:59:59, so the fraction is dropped to keep a moment such
  // as 23:59:59.7 within the last day.
  const double second = std::floor(now);
  const bool withinDates = (!task.StartDate || *task.StartDate <= second) &&
                           (!task.StopDate || second <= *task.StopDate);
  if (!withinDates) return 0;
  const QDate day = platform::LocalSeconds::date(now);
  const int weekday = platform::dayOfWeek(day);  // 1 = Sunday
  if (task.DOTW.size() < weekday || task.DOTW.at(weekday - 1) != u'1') return 0;
  const int secondOfDay = platform::LocalSeconds::secondsOfDay(now);
  // Rows count from 1 because 0 means every: at 14:05:30 secondOfDay is 50730, which gives
  // minuteRow 6 and hourRow 15.
  const int minuteRow = secondOfDay / 60 % 60 + 1;
  const int hourRow = secondOfDay / 3600 + 1;
  int hours = 0;
  forEachEntry(task.Hour, [&](int h) {
    if (h == 0 || h == hourRow) ++hours;
  });
  if (hours == 0) return 0;
  int times = 0;
  forEachEntry(task.Minute, [&](int m) {
    // Each matching minute entry adds all matching hours: Hour "0,15" with Minute "6" gives 2 at
    // 14:05.
    if (m == 0 || m == minuteRow) times += hours;
  });
  return times;
}

QString WhyNeverQueued(const TaskClass& task, double now) {
  QStringList reasons;
  const auto inMenu = [](const QString& list, int highest) {
    bool any = false;
    forEachEntry(list, [&](int entry) { any = any || (entry >= 0 && entry <= highest); });
    return any;
  };
  if (!hasWork(task)) reasons << QStringLiteral("it has nothing to do");
  if (!inMenu(task.Hour, 24)) reasons << QStringLiteral("no hour is chosen");
  if (!inMenu(task.Minute, 60)) reasons << QStringLiteral("no minute is chosen");
  if (!task.DOTW.contains(u'1')) reasons << QStringLiteral("no day is ticked");
  if (task.StopDate && *task.StopDate < std::floor(now))
    reasons << QStringLiteral("its stop date has passed");
  else if (task.StartDate && task.StopDate && *task.StopDate < *task.StartDate)
    reasons << QStringLiteral("it stops before it starts");
  return reasons.join(QStringLiteral("; "));
}

}  // namespace TasksModule

namespace Module1 {

void CheckTasks(double now) {
  using namespace TasksModule;
  if (Tasks.empty()) return;
  const auto minute = qint64(std::floor(now / 60.0));
  if (SameTaskMinute != minute) {
    SameTaskMinute = minute;
    for (const std::shared_ptr<TaskClass>& task : Tasks) {
      if (!task) break;
      const int times = TimesDue(*task, now);
      if (times == 0) continue;
      // A run in progress is left alone: resetting it would start it a second time.
      if (task->working == 1) {
        Logging::LogIt(platform::sqlDateTimeText(Logging::Now()) + QStringLiteral(" Task ") +
                       task->Name + QStringLiteral(" due again while still running"));
        continue;
      }
      // A finished earlier run leaves 2 here; without the reset the switch below would drop the
      // new entry unstarted.
      task->working = 0;
      for (int k = 0; k < times; ++k) QueuedTasks.push_back(task);
    }
  }
  if (QueuedTasks.empty()) return;
  const std::shared_ptr<TaskClass> head = QueuedTasks.front();
  // While working is 1 nothing happens, so the entries behind the head wait. Dropping a done head
  // and starting the next one take separate calls.
  switch (head->working) {
    case 0: startRun(head); break;
    case 2: QueuedTasks.erase(QueuedTasks.begin()); break;
    default: break;
  }
}

}  // namespace Module1
