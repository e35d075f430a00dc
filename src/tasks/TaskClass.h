#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "store/FileSet.h"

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
  // A LocalFile line read from the file that names no absolute path: written back as it
  // stands while LocalFile stays empty; a run refuses the transfer.
  QString keptLocalFile;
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

  // This task's file with the number `index` (1 for the first row), as Module1::SaveTasks
  // writes it with the others; none (logged) when a login cannot be sealed.
  std::optional<store::FileSetWrite> SaveSettings(int index) const;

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

// Rewrites the Tasks folder from TasksModule::Tasks in one step (store::SaveFileSet): one
// file per task numbered by its position, and the files read as tasks that no task was
// written to are removed; a kill or a failure leaves the old set of files or the new one.
// Files that could not be read are moved into its "Unread" folder first (logged); hidden
// files, files that were not read and folders are left alone. False (logged, naming the
// task or file and why) when the set was not saved. Returns once it and every save asked
// before it have ended.
bool SaveTasks();
// The same save with its disk work on the save worker: the files are made here and written
// there, after every save asked before; `done` gets the outcome on this thread's event
// loop (a failure is logged first). False at once (logged) when the set cannot be made.
bool StartTaskSave(const std::function<void(bool saved)>& done = {});

// Fills TasksModule::Tasks from the Tasks folder, once a save that a kill interrupted is
// finished and its work files are removed. A file that cannot be read, or that is not
// UTF-8 text, gives no task (logged); false when the folder cannot be reached.
bool ReadTasks();

}  // namespace Module1
