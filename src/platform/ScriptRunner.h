#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;
class QTimer;

namespace platform {

// What became of one run of a user script. `output` is the script's standard output
// (read as UTF-8), its answer; `error` says in plain words why a run failed.
struct ScriptResult {
  bool started = false;
  bool finished = false;
  bool timedOut = false;
  int exitCode = -1;
  QString output;
  QString error;
};

// Runs the user's scripts. An executable file is run directly, any other file with
// /bin/sh; arguments always go as an argument vector, never through a shell string.
class ScriptRunner {
 public:
  // The suffixes tried after the bare name, in order.
  static const QStringList& suffixes();

  // The first regular file in `folder` named `cleanName`, then `cleanName` with each
  // suffix; empty when none exists. The name must already be one path component.
  static QString find(const QString& folder, const QString& cleanName);

  // Runs the script and waits for it, serving the event loop in 50 ms steps. After
  // `timeoutSecs` (none when ≤ 0) the script and its children are killed and the
  // result says timedOut.
  static ScriptResult run(const QString& scriptPath, const QStringList& arguments, int timeoutSecs);

  // Starts the script without waiting; its output is discarded. The runner owns the
  // process, deletes it when it ends and kills it after `timeoutSecs`. Only `started`
  // and `error` are filled.
  static ScriptResult start(const QString& scriptPath, const QStringList& arguments,
                            int timeoutSecs = 300);
};

// One run of a user script or of a program that the caller does not wait for: it reports
// its end by `finished`. The process gets its own process group (so a time-out or a stop
// reaches the children it started), its standard input is empty and its output goes
// nowhere. Make it with `ScriptRun::script` or `ScriptRun::program`, connect to
// `finished`, then `begin`: `finished` always comes once, from the event loop, also for a
// process that could not start. The object deletes itself after `finished`.
class ScriptRun : public QObject {
  Q_OBJECT

 public:
  // A script as `ScriptRunner::run` starts it: an executable file itself, any other with
  // /bin/sh; `arguments` as an argument vector.
  static ScriptRun* script(const QString& scriptPath, const QStringList& arguments, int timeoutSecs,
                           QObject* parent = nullptr);
  // `program` with `arguments` in `workingFolder` (empty: the present one).
  static ScriptRun* program(const QString& program, const QStringList& arguments,
                            const QString& workingFolder, int timeoutSecs,
                            QObject* parent = nullptr);
  ~ScriptRun() override;

  // Starts the process; once only.
  void begin();
  // True from `begin` until `finished` has been sent.
  bool running() const { return running_; }
  // Ends the run now, waiting: TERM to the process group, KILL after `graceMs`. `finished`
  // then comes from the event loop, with `error` "stopped".
  void stop(int graceMs = 2000);

 signals:
  // `started`, `finished` (a normal exit), `timedOut`, `exitCode` and `error` are filled;
  // `output` stays empty.
  void finished(const platform::ScriptResult& result);

 private:
  ScriptRun(int timeoutSecs, QObject* parent);
  void end();
  void killGroup(int signal);

  QProcess* process_ = nullptr;
  QTimer* limit_ = nullptr;
  int timeoutSecs_ = 0;
  qint64 group_ = 0;
  bool begun_ = false;
  bool running_ = false;
  bool stopped_ = false;
  bool ended_ = false;
  ScriptResult result_;
};

}  // namespace platform
