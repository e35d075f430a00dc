#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

#include "platform/ScriptRunner.h"
#include "tasks/TransferResults.h"

class TaskClass;

namespace platform {
class ScriptRun;
}  // namespace platform

namespace TasksModule {

// One run of one task, as steps on the event loop: the script before, the file transfer,
// the shell command, the script after. Each step starts without waiting and the next starts
// when its end is signalled, so the housekeeping tick and the window go on meanwhile. The
// task's `working` is 1 from the start until the last step has ended, then 2, on every way
// out (a failed step, an error, quit, the run object going).
class TaskRun : public QObject {
  Q_OBJECT

 public:
  // Starts a run of `task` and returns at once; none when a run of it is in progress
  // (refused, logged) or the task is missing.
  static TaskRun* Start(const std::shared_ptr<TaskClass>& task, bool manual);
  ~TaskRun() override;

  const std::shared_ptr<TaskClass>& task() const { return task_; }
  bool manual() const { return manual_; }
  // What the steps gave, valid until the run object goes (after `ended`): the transfer's
  // result when one ran, whether it was skipped for a busy thread, the shell's end, and
  // whether every step that ran succeeded.
  const std::optional<FTModule::TransferResult>& transfer() const { return transfer_; }
  bool transferSkipped() const { return transferSkipped_; }
  const std::optional<platform::ScriptResult>& shell() const { return shell_; }
  bool succeeded() const;

  // Whether any run is in progress.
  static bool AnyRunning();
  // The quit step: cancels a running transfer and waits for its thread (5 s at most), ends
  // the scripts and commands under way (TERM to their process group, KILL after 2 s),
  // marks every run done and logs it.
  static void StopAllAtQuit();

 signals:
  // The run has ended; `working` is 2.
  void ended();

 private:
  enum class Step { ScriptBefore, Transfer, Shell, ScriptAfter, Done };

  TaskRun(std::shared_ptr<TaskClass> task, bool manual);
  void next();
  bool startStep(Step step);
  bool startScript(const QString& name, const QString& label);
  // A script the task names whose file is not in the Scripts folder: logged, a failed step.
  void logMissingScript(const QString& name, const QString& label);
  bool startTransfer();
  bool startShell();
  void scriptEnded(const QString& name, const QString& label, const platform::ScriptResult& r);
  void shellEnded(const platform::ScriptResult& result);
  void transferEnded(const FTModule::TransferResult& result);
  void finish();

  std::shared_ptr<TaskClass> task_;
  bool manual_ = false;
  Step step_ = Step::ScriptBefore;
  bool finished_ = false;
  QPointer<platform::ScriptRun> process_;
  quint64 transferId_ = 0;
  std::optional<FTModule::TransferResult> transfer_;
  std::optional<platform::ScriptResult> shell_;
  bool transferSkipped_ = false;
  bool failedSteps_ = false;
};

}  // namespace TasksModule
