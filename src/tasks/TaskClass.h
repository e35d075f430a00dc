#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

// One timed task: what it does (a script before, one file transfer, a shell command, a
// script after) and when (minutes, hours, weekdays, an optional date range).
class TaskClass : public std::enable_shared_from_this<TaskClass> {
 public:
  TaskClass();

  // Bounds of the task's runs, total seconds (platform::LocalSeconds); none = no bound.
  std::optional<double> StartDate;
  std::optional<double> StopDate;
  bool Enabled = true;
  QString Name = QStringLiteral("Task Name");
  // Seven "0"/"1" flags, Sunday first.
  QString DOTW;
  // Comma-separated row numbers of the hour menu (0 every hour, k the hour k - 1) and of
  // the minute menu (0 every minute, k the minute k - 1).
  QString Hour;
  QString Minute;
  QString ASName;   // script run first; empty for none
  QString ASName1;  // script run last; empty for none
  QString ShellText;
  bool Upload = false;
  QString URLPath;
  QString Username;
  QString Password;
  // The local side of the transfer, an absolute path; empty for none.
  QString LocalFile;
  // 0 waiting, 1 running, 2 done; never stored.
  int working = 0;
  // Names the task for the run (list rows, transfer results); never stored.
  const int id;

  // A sealed login read from the file that did not open here (other keys, another
  // system): written back as it stands while the field stays empty.
  QString keptUsername;
  QString keptPassword;
  // The sealed text each login was last read or written as, with the text it opens to:
  // written back as it stands while the login is unchanged, so a save of an unchanged
  // task leaves its file byte for byte as it was.
  struct SealedLogin {
    QString plain;
    QString sealed;
  };
  mutable SealedLogin sealedUsername;
  mutable SealedLogin sealedPassword;

  // Writes this task's file with the number `index` (1 for the first row) into the
  // Tasks folder, which must exist; a file that already holds the same bytes is left as
  // it is. False (logged) when the file was not written. `syncFolder` false leaves the
  // sync of the folder (after the rename) to the caller, who saves several.
  bool SaveSettings(int index, bool syncFolder = true) const;

  // Starts one run of the task (its steps on the event loop, see TasksModule::TaskRun) and
  // returns at once. `manual` for Run Now: its log line says so and a transfer it starts is
  // followed by the Tasks page. False when a run of this task is in progress (refused,
  // logged). The task must be held by a shared_ptr.
  bool ExecuteTask(bool manual);
};

namespace TasksModule {

// Every task, in the order of the Tasks page's rows.
extern std::vector<std::shared_ptr<TaskClass>> Tasks;
// The task of the single selected row; none otherwise.
extern std::shared_ptr<TaskClass> SelectedTask;
// Tasks that fell due, in the order queued.
extern std::vector<std::shared_ptr<TaskClass>> QueuedTasks;

// The task whose run-time id is `id`; none when no task has it.
std::shared_ptr<TaskClass> TaskWithId(int id);

}  // namespace TasksModule

namespace Module1 {

// <Preferences>/<KVFolder>/Tasks.
QString TasksFolder();

// Rewrites the Tasks folder from TasksModule::Tasks: one file per task numbered by its
// position, then the files no task was written to are removed. Files that could not be
// read at start-up are moved into its "Unread" folder first; other folders are left
// alone. False (each failure logged) when any step failed.
bool SaveTasks();

// Fills TasksModule::Tasks from the Tasks folder. A file that cannot be read gives no
// task (logged); false when the folder cannot be reached.
bool ReadTasks();

}  // namespace Module1
