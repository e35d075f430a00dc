/*
 * Finds script files by name and runs them, or other programs, as child processes that lead their
 * own process groups. There are three ways to run: one that waits while still handling events and
 * collects the output, one that only confirms the start, and an object that reports its result
 * later through a signal. The last is configured first, started by `begin`, may be stopped early,
 * and deletes itself after it has reported. Time limits are enforced by killing the whole group.
 */
#include "platform/ScriptRunner.h"

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include "platform/DoEvents.h"

namespace platform {

namespace {

// The longest single wait between two rounds of event handling in `run`.
constexpr int kStepMs = 50;
constexpr int kStartMs = 10000;

// An executable file runs as itself (its first line picks the interpreter); any other
// text file is handed to /bin/sh as a file, never as a command string. The script gets
// its own process group, so a time-out can stop the children it started too.
void prepare(QProcess& process, const QString& scriptPath, const QStringList& arguments) {
  const QFileInfo info(scriptPath);
  const QString path = info.absoluteFilePath();
  if (info.isExecutable()) {
    process.setProgram(path);
    process.setArguments(arguments);
  } else {
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments(QStringList{path} + arguments);
  }
  // Runs in the child before the program is loaded. The new group's number equals the child's pid,
  // which is why the kill functions can use the process id as a group id.
  process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

// Standard input empty, output and errors nowhere.
void silence(QProcess& process) {
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
}

void killGroup(QProcess& process) {
  const qint64 pid = process.processId();
  // A negative pid addresses a group. The test matters because 0, the id of a process that is not
  // running, would address our own group.
  if (pid > 0) ::kill(-static_cast<pid_t>(pid), SIGKILL);
  process.kill();
}

QString startError(const QString& scriptPath, const QProcess& process) {
  return QStringLiteral("could not start %1: %2").arg(scriptPath, process.errorString());
}

}  // namespace

// The order is the order of preference in `find`: with both "Backup.scpt" and "Backup.sh" present,
// "Backup" gives the first.
const QStringList& ScriptRunner::suffixes() {
  static const QStringList list{".scpt", ".scptd", ".applescript", ".txt", ".sh"};
  return list;
}

QString ScriptRunner::find(const QString& folder, const QString& cleanName) {
  // The caller cleans the name; refuse anything that could still leave the folder.
  if (cleanName.isEmpty() || cleanName.contains(QLatin1Char('/')) ||
      cleanName == QLatin1String(".") || cleanName == QLatin1String(".."))
    return {};
  const QDir dir(folder);
  // A name that already fits a file as it stands wins over any suffix.
  const QFileInfo exact(dir.filePath(cleanName));
  if (exact.isFile()) return exact.filePath();
  for (const QString& suffix : suffixes()) {
    const QFileInfo candidate(dir.filePath(cleanName + suffix));
    if (candidate.isFile()) return candidate.filePath();
  }
  return {};
}

// Blocks its caller until the script ends, but handles events in between, so other code of the
// application can run before it returns. A time-out leaves `finished` unset and keeps the output
// read so far.
ScriptResult ScriptRunner::run(const QString& scriptPath, const QStringList& arguments,
                               int timeoutSecs) {
  ScriptResult result;
  QProcess process;
  prepare(process, scriptPath, arguments);
  process.start();
  if (!process.waitForStarted(kStartMs)) {
    result.error = startError(scriptPath, process);
    return result;
  }
  result.started = true;

  QElapsedTimer clock;
  clock.start();
  // -1 stands for no limit, used for a zero or negative `timeoutSecs`.
  const qint64 limitMs = timeoutSecs > 0 ? qint64(timeoutSecs) * 1000 : -1;
  while (process.state() != QProcess::NotRunning) {
    if (process.waitForFinished(kStepMs)) break;
    DoEvents();
    // The state is asked again because the script may have ended while events were handled, and
    // then it must not count as timed out.
    if (limitMs >= 0 && clock.elapsed() >= limitMs && process.state() != QProcess::NotRunning) {
      killGroup(process);
      process.waitForFinished(5000);
      result.timedOut = true;
      result.error = QStringLiteral("stopped after %1 seconds").arg(timeoutSecs);
      break;
    }
  }

  result.output = QString::fromUtf8(process.readAllStandardOutput());
  if (result.timedOut) return result;
  if (process.exitStatus() != QProcess::NormalExit) {
    result.error = QStringLiteral("ended abnormally: %1").arg(process.errorString());
    return result;
  }
  // Set for any normal exit; a nonzero code still counts as finished and is described in `error`.
  result.finished = true;
  result.exitCode = process.exitCode();
  if (result.exitCode != 0) {
    const QString stderrText = QString::fromUtf8(process.readAllStandardError()).trimmed();
    result.error = QStringLiteral("exit code %1").arg(result.exitCode);
    if (!stderrText.isEmpty()) result.error += QStringLiteral(": ") + stderrText;
  }
  return result;
}

// Returns once the script has started. Its later exit code, output or time-out is not reported to
// the caller.
ScriptResult ScriptRunner::start(const QString& scriptPath, const QStringList& arguments,
                                 int timeoutSecs) {
  ScriptResult result;
  // The process is cleaned up by the event loop, so there must be one.
  if (!QCoreApplication::instance()) {
    result.error = QStringLiteral("could not start %1: no application").arg(scriptPath);
    return result;
  }
  auto* process = new QProcess(QCoreApplication::instance());
  prepare(*process, scriptPath, arguments);
  silence(*process);
  QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
  process->start();
  if (!process->waitForStarted(kStartMs)) {
    result.error = startError(scriptPath, *process);
    // A process that failed to start emits no `finished`, so the connection above would not delete
    // it.
    delete process;
    return result;
  }
  result.started = true;
  if (timeoutSecs > 0)
    QTimer::singleShot(qint64(timeoutSecs) * 1000, process, [process] { killGroup(*process); });
  return result;
}

// Only wires up the process; nothing runs until `begin`. The time limit counts from the actual
// start, not from that call.
ScriptRun::ScriptRun(int timeoutSecs, QObject* parent)
    : QObject(parent), process_(new QProcess(this)), timeoutSecs_(timeoutSecs) {
  silence(*process_);
  connect(process_, &QProcess::started, this, [this] {
    result_.started = true;
    // Kept because QProcess forgets its id once the leader has ended, while children in the group
    // may still need a signal.
    group_ = process_->processId();
    if (timeoutSecs_ > 0) {
      limit_ = new QTimer(this);
      limit_->setSingleShot(true);
      connect(limit_, &QTimer::timeout, this, [this] {
        // Marked before the kill, so the `finished` handler keeps this error instead of reporting
        // an abnormal end.
        result_.timedOut = true;
        result_.error = QStringLiteral("stopped after %1 seconds").arg(timeoutSecs_);
        killGroup(SIGKILL);
      });
      limit_->start(qint64(timeoutSecs_) * 1000);
    }
  });
  connect(process_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
    if (!result_.timedOut && !stopped_) {
      if (status == QProcess::NormalExit) {
        result_.finished = true;
        result_.exitCode = code;
        if (code != 0) result_.error = QStringLiteral("exit code %1").arg(code);
      } else {
        result_.error = QStringLiteral("ended abnormally: %1").arg(process_->errorString());
      }
    }
    end();
  });
  connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    // Other errors, a crash for instance, are followed by `finished`, which closes the run. A
    // failed start is not, so it has to be closed here.
    if (error != QProcess::FailedToStart) return;
    result_.error =
        QStringLiteral("could not start %1: %2").arg(process_->program(), process_->errorString());
    end();
  });
}

ScriptRun::~ScriptRun() {
  // A run still going when its owner goes is ended with it, children too.
  if (process_->state() != QProcess::NotRunning) {
    // Waiting below would deliver `finished` to an object that is being destroyed, so its handlers
    // are cut off first.
    disconnect(process_, nullptr, this, nullptr);
    killGroup(SIGKILL);
    process_->waitForFinished(2000);
  }
}

// The run is returned unstarted, so the caller can connect before calling `begin`. It deletes
// itself after `finished`, so a pointer to it must not be used later.
ScriptRun* ScriptRun::script(const QString& scriptPath, const QStringList& arguments,
                             int timeoutSecs, QObject* parent) {
  auto* run = new ScriptRun(timeoutSecs, parent);
  prepare(*run->process_, scriptPath, arguments);
  return run;
}

// Runs the program directly, without the shell fallback for scripts. An empty `workingFolder`
// leaves the child in our own current folder.
ScriptRun* ScriptRun::program(const QString& program, const QStringList& arguments,
                              const QString& workingFolder, int timeoutSecs, QObject* parent) {
  auto* run = new ScriptRun(timeoutSecs, parent);
  run->process_->setProgram(program);
  run->process_->setArguments(arguments);
  if (!workingFolder.isEmpty()) run->process_->setWorkingDirectory(workingFolder);
  run->process_->setChildProcessModifier([] { ::setpgid(0, 0); });
  return run;
}

// A run is good for one start; further calls do nothing, even after it has ended.
void ScriptRun::begin() {
  if (begun_) return;
  begun_ = running_ = true;
  process_->start();
}

// Blocks for up to `graceMs`, and 2 more seconds if the polite signal was not enough. `finished`
// is still emitted afterwards from the event loop, with "stopped" as the error.
void ScriptRun::stop(int graceMs) {
  if (!running_ || process_->state() == QProcess::NotRunning) return;
  // Set before waiting, since the wait itself triggers the handler that would otherwise fill in an
  // exit code.
  stopped_ = true;
  result_.error = QStringLiteral("stopped");
  killGroup(SIGTERM);
  if (!process_->waitForFinished(graceMs)) {
    killGroup(SIGKILL);
    process_->waitForFinished(2000);
  }
  // Children that outlived the leader go too.
  killGroup(SIGKILL);
}

void ScriptRun::killGroup(int signal) {
  // The group is 0 until the process has started, and signalling group 0 would hit ourselves.
  if (group_ > 0) ::kill(-static_cast<pid_t>(group_), signal);
  if (signal == SIGKILL && process_->state() != QProcess::NotRunning) process_->kill();
}

// Closes the run once, whichever handler gets here first. `running_` stays true until the queued
// call is delivered.
void ScriptRun::end() {
  if (ended_) return;
  ended_ = true;
  if (limit_) limit_->stop();
  // Sent from the event loop, so a caller that connects after `begin` still hears it and
  // a slot may delete what it likes.
  QMetaObject::invokeMethod(
      this,
      [this] {
        running_ = false;
        emit finished(result_);
        deleteLater();
      },
      Qt::QueuedConnection);
}

}  // namespace platform
