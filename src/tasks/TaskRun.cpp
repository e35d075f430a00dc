/*
 * Runs a task as a chain of steps driven by the event loop instead of a blocking loop. next()
 * walks the chain: a starter that returns true has work under way, so control goes back to the
 * event loop until that work's end handler calls next() again, while false moves straight on. A
 * failed step is recorded but does not stop the later ones. Every run ends in finish() or the
 * destructor, which both set the task's working to 2 and take the run off the static list that the
 * quit step walks.
 */
#include "tasks/TaskRun.h"

#include <QDir>
#include <exception>

#include "log/Logging.h"
#include "platform/Calendar.h"
#include "platform/ScriptRunner.h"
#include "settings/PreferenceValues.h"
#include "store/Module1.h"
#include "store/PathComponent.h"
#include "store/SystemServices.h"
#include "tasks/FTThread.h"
#include "tasks/TaskClass.h"
#include "tasks/TasksView.h"

namespace TasksModule {

namespace {

constexpr int kQuitGraceMs = 2000;

// Holds guarded pointers, so an entry whose run has been deleted reads as null; the loops below
// check for that.
QList<QPointer<TaskRun>>& runs() {
  static QList<QPointer<TaskRun>> list;
  return list;
}

QString nowText() { return platform::sqlDateTimeText(Logging::Now()); }

QString quoted(const QString& name) { return u'"' + name + u'"'; }

}  // namespace

TaskRun* TaskRun::Start(const std::shared_ptr<TaskClass>& task, bool manual) {
  if (!task) return nullptr;
  // A second run beside the first would reset and repeat its steps.
  if (task->working == 1) {
    Logging::LogIt(nowText() + QStringLiteral(" Task ") + task->Name +
                   QStringLiteral(" is still running; not started again"));
    return nullptr;
  }
  // The run has no parent: it owns itself until finish() schedules its deletion.
  auto* run = new TaskRun(task, manual);
  // The steps start from the event loop, so the caller can connect to `ended` first.
  QMetaObject::invokeMethod(
      run, [run] { run->next(); }, Qt::QueuedConnection);
  return run;
}

TaskRun::TaskRun(std::shared_ptr<TaskClass> task, bool manual)
    : task_(std::move(task)), manual_(manual) {
  runs().append(this);
  // Set here rather than in the first step, so a second Start() made before the queued next() runs
  // is already refused.
  task_->working = 1;
  Logging::LogIt(
      nowText() +
      (manual_ ? QStringLiteral(" Manual task ran: ") : QStringLiteral(" Scheduled task ran: ")) +
      task_->Name);
}

TaskRun::~TaskRun() {
  // Does nothing after finish(), which has already removed the entry; it matters when the run is
  // deleted midway.
  runs().removeAll(this);
  // However the run went, the queue must see it done.
  if (!finished_) task_->working = 2;
}

bool TaskRun::AnyRunning() {
  for (const QPointer<TaskRun>& run : runs())
    if (run && !run->finished_) return true;
  return false;
}

void TaskRun::next() {
  try {
    while (!finished_ && step_ != Step::Done) {
      const Step step = step_;
      // Advanced before the step starts, so the end handler's next() resumes at the following one:
      // while Transfer (1) is under way, step_ already reads Shell (2).
      step_ = Step(int(step_) + 1);
      if (startStep(step)) return;
    }
  } catch (const std::exception& error) {
    // An exception drops the remaining steps, but control still falls through to finish(), so the
    // task does not stay marked as working.
    Logging::LogError(QStringLiteral("Task ") + quoted(task_->Name) +
                      QStringLiteral(" run stopped by an error: ") +
                      QString::fromUtf8(error.what()));
  }
  finish();
}

bool TaskRun::startStep(Step step) {
  switch (step) {
    case Step::ScriptBefore: return startScript(task_->ASName, QStringLiteral("TaskScript1"));
    case Step::Transfer: return startTransfer();
    case Step::Shell: return startShell();
    case Step::ScriptAfter: return startScript(task_->ASName1, QStringLiteral("TaskScript2"));
    case Step::Done: break;
  }
  return false;
}

bool TaskRun::startScript(const QString& name, const QString& label) {
  const QString path = Module1::FindNamedAppleScript(name, label);
  if (path.isEmpty()) {
    logMissingScript(name, label);
    return false;
  }
  auto* process = platform::ScriptRun::script(path, {}, Module1::ScriptTimeoutSecs, this);
  // The name and label are captured by value because the references passed in may not outlive this
  // call. With the run as context object, the connection ends when the run goes.
  connect(process, &platform::ScriptRun::finished, this,
          [this, name, label](const platform::ScriptResult& result) {
            scriptEnded(name, label, result);
          });
  process_ = process;
  process->begin();
  return true;
}

void TaskRun::logMissingScript(const QString& name, const QString& label) {
  // An empty name asks for no script; one that cannot be a file name was logged as refused.
  if (name.isEmpty() || PathComponent(name).isEmpty()) return;
  const QString text = QStringLiteral("Task ") + quoted(task_->Name) + u' ' + label +
                       QStringLiteral(" Applescript not found: ") + name;
  Logging::LogIt(QStringLiteral("<time>") + text);
  Logging::LogError(text);
  failedSteps_ = true;
}

void TaskRun::scriptEnded(const QString& name, const QString& label,
                          const platform::ScriptResult& result) {
  process_ = nullptr;
  if (finished_) return;
  Module1::LogScriptEnd(name, label, result);
  // Only the flag is set; the next step starts whatever the script's exit code was.
  if (!result.finished || result.exitCode != 0) failedSteps_ = true;
  next();
}

bool TaskRun::startTransfer() {
  // A URL is set and LocalFile is empty, but a kept file name remains: the transfer was wanted and
  // cannot run, so this counts as a failure. Without a kept name, the check below passes over the
  // step silently.
  if (!task_->URLPath.isEmpty() && task_->LocalFile.isEmpty() && !task_->keptLocalFile.isEmpty()) {
    const QString text = QStringLiteral("Task ") + quoted(task_->Name) +
                         QStringLiteral(" File Transfer not run: its local file ") +
                         quoted(task_->keptLocalFile) +
                         QStringLiteral(" is not an absolute path; choose the file again");
    Logging::LogIt(QStringLiteral("<time>") + text);
    Logging::LogError(text);
    failedSteps_ = true;
    return false;
  }
  if (task_->URLPath.isEmpty() || task_->LocalFile.isEmpty()) return false;
  FTModule::FTThread& thread = FTModule::TransferThread();
  // The run does not wait for the other transfer. The skip has its own flag and leaves
  // failedSteps_ alone, so succeeded() can still be true.
  if (thread.busy()) {
    const QString text = QStringLiteral("Task ") + quoted(task_->Name) +
                         QStringLiteral(" File Transfer skipped: another transfer is running");
    Logging::LogIt(QStringLiteral("<time>") + text);
    Logging::LogError(text);
    transferSkipped_ = true;
    return false;
  }
  if (manual_) FTModule::Test = true;
  // Connected before the start, so that the transfer cannot end with nobody listening.
  connect(&thread, &FTModule::FTThread::transferEnded, this, &TaskRun::transferEnded);
  transferId_ = FTModule::StartTaskTransfer(*task_, manual_);
  // An id of 0 means no transfer began, so the connection and the Test flag set just above are
  // undone and the chain moves on.
  if (transferId_ == 0) {
    disconnect(&thread, &FTModule::FTThread::transferEnded, this, &TaskRun::transferEnded);
    if (manual_) FTModule::Test = false;
    return false;
  }
  // Once the transfer has its id: the page's Cancel stops this one.
  if (manual_)
    if (TasksView* view = CurrentTasksView()) view->ShowTransferBusy(task_->Upload, transferId_);
  return true;
}

void TaskRun::transferEnded(const FTModule::TransferResult& result) {
  // The signal comes from the one shared transfer thread, so the end of a transfer with another id
  // must not advance this run.
  if (result.transferId != transferId_) return;
  disconnect(&FTModule::TransferThread(), &FTModule::FTThread::transferEnded, this,
             &TaskRun::transferEnded);
  transferId_ = 0;
  transfer_ = result;
  if (finished_) return;
  // The result itself reaches the log and the page through the housekeeping tick.
  next();
}

bool TaskRun::startShell() {
  if (task_->ShellText.isEmpty()) return false;
  Logging::LogIt(nowText() + QStringLiteral(" Running shell script in task: ") + task_->Name);
  // The command line is the user's own: one argument of /bin/sh, in the home folder.
  auto* process = platform::ScriptRun::program(
      QStringLiteral("/bin/sh"), {QStringLiteral("-c"), task_->ShellText}, QDir::homePath(),
      Module1::TaskShellTimeoutSecs, this);
  connect(process, &platform::ScriptRun::finished, this, &TaskRun::shellEnded);
  process_ = process;
  process->begin();
  return true;
}

void TaskRun::shellEnded(const platform::ScriptResult& result) {
  process_ = nullptr;
  shell_ = result;
  if (finished_) return;
  // The command text itself is never logged: it may hold what it logs in with.
  QString why;
  // The first match wins, so the order matters: a timeout is named as such before the more general
  // checks, and the exit code is read only for a command that finished. Exit code 3 gives "ended
  // with exit status 3"; 0 leaves the text empty and the step counts as good.
  if (result.timedOut)
    why = QStringLiteral("stopped after %1 seconds").arg(Module1::TaskShellTimeoutSecs);
  else if (!result.started)
    why = QStringLiteral("could not start");
  else if (!result.finished)
    why = QStringLiteral("ended abnormally");
  else if (result.exitCode != 0)
    why = QStringLiteral("ended with exit status %1").arg(result.exitCode);
  if (!why.isEmpty()) {
    const QString text =
        QStringLiteral("Task ") + quoted(task_->Name) + QStringLiteral(" shell command ") + why;
    Logging::LogIt(QStringLiteral("<time>") + text);
    Logging::LogError(text);
    failedSteps_ = true;
  }
  next();
}

// A transfer that never ran does not count against the run.
bool TaskRun::succeeded() const { return !failedSteps_ && (!transfer_ || !transfer_->failed()); }

void TaskRun::finish() {
  if (finished_) return;
  // Set before the signal, so a slot that leads back here returns at once. working is also 2 by
  // then, so a listener may start the task again. Deletion is deferred because next() and the
  // slots may still be using this object.
  finished_ = true;
  step_ = Step::Done;
  task_->working = 2;
  emit ended();
  runs().removeAll(this);
  deleteLater();
}

void TaskRun::StopAllAtQuit() {
  // A Test Run's transfer too.
  FTModule::StopTransferAtQuit();
  // A copy, because finish() removes entries from the list while this loop walks it.
  const QList<QPointer<TaskRun>> under = runs();
  for (const QPointer<TaskRun>& run : under) {
    if (!run || run->finished_) continue;
    if (run->process_) {
      // Cut off before the stop; otherwise the process's end would reach its handler and start the
      // next step during quit.
      disconnect(run->process_, nullptr, run, nullptr);
      run->process_->stop(kQuitGraceMs);
    }
    Logging::LogIt(QStringLiteral("<time>Task ") + quoted(run->task_->Name) +
                   QStringLiteral(" run ended by quit"));
    run->finish();
  }
}

}  // namespace TasksModule

bool TaskClass::ExecuteTask(bool manual) {
  // Empty when no shared_ptr owns this task; the run needs shared ownership to keep the task alive
  // across its steps. True means only that a run started, not that it succeeded.
  const std::shared_ptr<TaskClass> self = weak_from_this().lock();
  if (!self) return false;
  return TasksModule::TaskRun::Start(self, manual) != nullptr;
}
