/*
 * Lists the stored tasks, shows which of them are due at a given minute, or runs one of them to
 * its end. RunTasks first checks the command line, then whether another instance holds the
 * station, and after that does the start-up and reads the tasks, so a usage error costs no
 * start-up. The three sub-commands then work on the global TasksModule::Tasks list. Running a task
 * needs the Qt event loop, which runTask enters and leaves when the run reports its end.
 */
#include "support/DriveTasks.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

#include "app/InstanceLock.h"
#include "app/StartWithoutWindow.h"
#include "platform/Calendar.h"
#include "store/Module1.h"
#include "tasks/ErrorCodes.h"
#include "tasks/FTThread.h"
#include "tasks/TaskCheck.h"
#include "tasks/TaskClass.h"
#include "tasks/TaskRun.h"
#include "tasks/TaskUrl.h"

namespace drive {

namespace {

const QCommandLineOption kList("tasks", "List the tasks.");
const QCommandLineOption kDue("due-tasks", "The tasks that minute's scan queues.",
                              "YYYY-MM-DD HH:MM");
const QCommandLineOption kRun("run-task", "Run a task as Run Now does.", "NAME");
const QCommandLineOption kCaFile("ca-file", "With --run-task: certificates to trust.", "PATH");
const QCommandLineOption kKnownHosts("known-hosts", "With --run-task: SFTP keys to trust.", "PATH");

int usage(const QString& text) {
  app::printLine(text, stderr);
  return 2;
}

QString dateText(const std::optional<double>& date) {
  return date ? platform::sqlDateTimeText(platform::LocalSeconds::toDateTime(*date))
              : QStringLiteral("-");
}

// Builds the steps in the order script before, transfer, shell, script after, leaving out those
// with an empty field. A task with a shell command and a later script X gives "shell, script after
// X"; one without steps gives "-".
QString stepsText(const TaskClass& task) {
  QStringList steps;
  if (!task.ASName.isEmpty()) steps << QStringLiteral("script before ") + task.ASName;
  // The URL goes through URLWithoutUserPart so that credentials in it don't reach the output.
  if (!task.URLPath.isEmpty())
    steps << (task.Upload ? QStringLiteral("Upload ") : QStringLiteral("Download ")) +
                 TasksModule::URLWithoutUserPart(task.URLPath) + u' ' +
                 (task.LocalFile.isEmpty() ? QStringLiteral("(no local file)") : task.LocalFile);
  if (!task.ShellText.isEmpty()) steps << QStringLiteral("shell");
  if (!task.ASName1.isEmpty()) steps << QStringLiteral("script after ") + task.ASName1;
  return steps.isEmpty() ? QStringLiteral("-") : steps.join(QStringLiteral(", "));
}

int listTasks() {
  int number = 0;
  for (const auto& task : TasksModule::Tasks) {
    ++number;
    app::printLine(
        QStringList{QStringLiteral("%1").arg(number, 3, 10, QChar(u'0')), task->Name,
                    task->Enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"),
                    dateText(task->StartDate), dateText(task->StopDate), task->Hour, task->Minute,
                    task->DOTW, stepsText(*task)}
            .join(u'\t'));
  }
  return 0;
}

int dueTasks(const QDateTime& minute) {
  const double now = platform::LocalSeconds::from(minute);
  for (const auto& task : TasksModule::Tasks) {
    // A null entry ends the scan, so tasks after it are not listed.
    if (!task) break;
    const int times = TasksModule::TimesDue(*task, now);
    // A task that is due more than once in the minute is printed that many times, as TimesDue
    // counts it.
    for (int k = 0; k < times; ++k) app::printLine(task->Name);
  }
  return 0;
}

std::shared_ptr<TaskClass> taskNamed(const QString& name) {
  // An exact match beats an earlier one that differs in letter case. With "News" before "news" in
  // the list, "news" finds the second, while "NEWS" falls through to the next loop and finds the
  // first.
  for (const auto& task : TasksModule::Tasks)
    if (task->Name == name) return task;
  for (const auto& task : TasksModule::Tasks)
    if (task->Name.compare(name, Qt::CaseInsensitive) == 0) return task;
  return nullptr;
}

int runTask(const QString& name, const QString& caFile, const QString& knownHosts) {
  const std::shared_ptr<TaskClass> task = taskNamed(name);
  if (!task) {
    app::printLine(QStringLiteral("No task named \"%1\".").arg(name), stderr);
    return 2;
  }
  // An option that wasn't given arrives as an empty path and leaves the request's own value alone.
  // The paths are captured by value, so the adjuster doesn't depend on this call's arguments. It
  // has to be set before the run starts to reach that run's transfer.
  FTModule::SetRequestAdjuster([caFile, knownHosts](FTModule::TransferRequest& request) {
    if (!caFile.isEmpty()) request.caFile = caFile;
    if (!knownHosts.isEmpty()) request.knownHostsFile = knownHosts;
  });
  TasksModule::TaskRun* run = TasksModule::TaskRun::Start(task, true);
  if (!run) return 1;
  // Starts as failure, so leaving the event loop without the ended signal still returns 1. The
  // handler below writes it by reference, which works because exec() keeps this frame alive.
  int code = 1;
  QObject::connect(run, &TasksModule::TaskRun::ended, [run, &code] {
    // A run has a transfer result, was told to skip the transfer, or had none; in the last case
    // nothing is printed about it.
    if (const auto& transfer = run->transfer()) {
      app::printLine(QStringLiteral("Transfer: ") + transfer->status);
      FTModule::LogFailedResult(*transfer);
      // A host key that isn't known is reported on standard error besides the status, with the
      // fingerprint to compare before trusting it.
      if (!transfer->unknownHostKey.isEmpty()) {
        const FTModule::HostKey& key = transfer->unknownHostKey;
        app::printLine(QStringLiteral("The SFTP server %1 port %2 is not known (key %3); "
                                      "trust it with Test Run on the Tasks page.")
                           .arg(key.host)
                           .arg(key.port)
                           .arg(key.fingerprint()),
                       stderr);
      }
    } else if (run->transferSkipped()) {
      app::printLine(QStringLiteral("Transfer: skipped"));
    }
    if (const auto& shell = run->shell())
      app::printLine(QStringLiteral("Shell exit status: ") +
                     (shell->finished ? QString::number(shell->exitCode) : shell->error));
    code = run->succeeded() ? 0 : 1;
    // This just ends the loop; the result travels in code, not in the value given to exit.
    QCoreApplication::exit(0);
  });
  QCoreApplication::exec();
  FTModule::TakeResults();
  return code;
}

}  // namespace

void AddTaskOptions(QCommandLineParser& parser) {
  parser.addOptions({kList, kDue, kRun, kCaFile, kKnownHosts});
}

std::optional<int> RunTasks(const QCommandLineParser& parser,
                            const std::function<void()>& startUp) {
  // --ca-file and --known-hosts aren't counted: without a sub-command they give nullopt, and with
  // --tasks or --due-tasks they have no effect.
  const int commands = int(parser.isSet(kList)) + int(parser.isSet(kDue)) + int(parser.isSet(kRun));
  if (commands == 0) return std::nullopt;
  if (commands > 1) return usage(QStringLiteral("Give one task sub-command."));
  QDateTime minute;
  if (parser.isSet(kDue)) {
    // Parsed before the start-up, so a malformed minute or an impossible date such as February 30
    // ends with 2 and reads no tasks.
    minute =
        QDateTime::fromString(parser.value(kDue).trimmed(), QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!minute.isValid())
      return usage(
          QStringLiteral("Bad minute \"%1\": give \"YYYY-MM-DD HH:MM\".").arg(parser.value(kDue)));
  }
  // Comes after the usage checks, so a bad command line gives 2 even while the application is
  // running.
  if (app::InstanceLock::heldByAnother()) {
    app::printLine(Module1::KVDisplayName +
                       QStringLiteral(" is running for this station; use its Tasks page."),
                   stderr);
    return 3;
  }
  startUp();
  FTModule::SetupErrorCodes();
  if (!Module1::ReadTasks()) return 1;
  if (parser.isSet(kList)) return listTasks();
  if (parser.isSet(kDue)) return dueTasks(minute);
  return runTask(parser.value(kRun), parser.value(kCaFile), parser.value(kKnownHosts));
}

}  // namespace drive
