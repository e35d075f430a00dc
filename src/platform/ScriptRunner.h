#pragma once

#include <QString>
#include <QStringList>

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

}  // namespace platform
