/*
 * Writes small shell scripts into a temporary folder and checks how they are found by name, run,
 * timed out and stopped. Three ways of running are covered: a call that serves the event loop
 * until the script ends, a call that returns at once, and a run object that reports its end by a
 * signal. The waitFor helper turns the last one into a plain result by connecting, beginning and
 * serving events. Scripts leave marker files or a process id in the folder, which shows what
 * happened outside the returned result.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "platform/ScriptRunner.h"
#include "support/QtPrinters.h"

using platform::ScriptRunner;

namespace {

class ScriptFolder : public ::testing::Test {
 protected:
  // Replaces a file of the same name and returns its full path. A failed open is an EXPECT because
  // gtest's ASSERT macros cannot be used in a function that returns a value.
  QString write(const QString& name, const QByteArray& text, bool executable = false) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    if (executable) file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
  }
  QString folder() const { return dir_.path(); }

  QTemporaryDir dir_;
};

}  // namespace

TEST_F(ScriptFolder, findTriesTheNameThenEachSuffixInOrder) {
  EXPECT_EQ(ScriptRunner::find(folder(), "Job"), QString());
  // The list goes from the lowest precedence to the highest. Earlier files stay in place, so once
  // Job.sh and Job.txt both exist find has to give Job.txt, and the bare Job written last wins
  // over all the others.
  const QStringList order{".sh", ".txt", ".applescript", ".scptd", ".scpt", ""};
  for (const QString& suffix : order) {
    write("Job" + suffix, "exit 0\n");
    EXPECT_EQ(ScriptRunner::find(folder(), "Job"), folder() + "/Job" + suffix);
  }
}

TEST_F(ScriptFolder, findSkipsFoldersAndRefusesNamesThatLeaveTheFolder) {
  // The bare name has the highest precedence, so this folder would hide Job.txt if folders
  // counted.
  ASSERT_TRUE(QDir(folder()).mkdir("Job"));
  write("Job.txt", "exit 0\n");
  EXPECT_EQ(ScriptRunner::find(folder(), "Job"), folder() + "/Job.txt");
  ASSERT_TRUE(QDir(folder()).mkdir("sub"));
  write("sub/inner.sh", "exit 0\n");
  // The script sub/inner.sh exists, so "sub/inner" is refused for its slash and not because
  // nothing is there.
  for (const char* name : {"", ".", "..", "sub/inner", "../x"})
    EXPECT_EQ(ScriptRunner::find(folder(), name), QString()) << name;
}

TEST_F(ScriptFolder, runPassesArgumentsAsAVectorAndReturnsTheOutput) {
  // A plain text file runs with /bin/sh; the argument with shell syntax stays one text.
  const QString plain = write("echo.txt", "printf '%s|%s' \"$1\" \"$#\"\n");
  // If a shell parsed this text, it would create the file pwned and replace $(id) by that
  // command's output.
  const QString tricky = "a b; touch " + folder() + "/pwned $(id)";
  auto result = ScriptRunner::run(plain, {tricky}, 10);
  EXPECT_TRUE(result.started);
  EXPECT_TRUE(result.finished);
  EXPECT_EQ(result.exitCode, 0);
  // The 1 is the script's argument count: the spaces did not split the text.
  EXPECT_EQ(result.output, tricky + "|1");
  EXPECT_FALSE(QFile::exists(folder() + "/pwned"));

  const QString executable = write("answer", "#!/bin/sh\necho \"answer $1\"\nexit 3\n", true);
  result = ScriptRunner::run(executable, {"42"}, 10);
  EXPECT_TRUE(result.finished);
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.output, "answer 42\n");
  // A script that ran to its end but exited with a status other than 0 also carries an error text.
  EXPECT_FALSE(result.error.isEmpty());
}

TEST_F(ScriptFolder, runReportsScriptsThatCannotStartOrFail) {
  // The kernel cannot execute a file whose interpreter is missing, so this fails before anything
  // has started.
  const QString badInterpreter = write("bad", "#!/nonexistent/interpreter\n", true);
  auto result = ScriptRunner::run(badInterpreter, {}, 10);
  EXPECT_FALSE(result.started);
  EXPECT_FALSE(result.finished);
  EXPECT_FALSE(result.error.isEmpty());

  // A missing file without the execute bit goes to /bin/sh, which does start and then fails by
  // itself. That is why the run counts as finished, with an exit code other than 0.
  result = ScriptRunner::run(folder() + "/missing.sh", {}, 10);
  EXPECT_TRUE(result.finished);
  EXPECT_NE(result.exitCode, 0);
  EXPECT_FALSE(result.error.isEmpty());
}

TEST_F(ScriptFolder, runServesTheEventLoopAndStopsAtItsTimeOut) {
  const QString sleeper = write("sleeper.sh", "echo begun\nsleep 30\n");
  bool timerFired = false;
  // Fires only if run serves the event loop while it waits, since nothing else does so before the
  // check.
  QTimer::singleShot(100, [&timerFired] { timerFired = true; });
  QElapsedTimer clock;
  clock.start();
  const auto result = ScriptRunner::run(sleeper, {}, 1);
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_TRUE(timerFired);
  EXPECT_TRUE(result.started);
  EXPECT_TRUE(result.timedOut);
  EXPECT_FALSE(result.finished);
  // What the script printed before it was ended is kept.
  EXPECT_EQ(result.output, "begun\n");
}

TEST_F(ScriptFolder, startReturnsBeforeTheScriptEnds) {
  const QString marker = folder() + "/done";
  const QString slow = write("slow.sh", ("sleep 1\ntouch '" + marker + "'\n").toUtf8());
  QElapsedTimer clock;
  clock.start();
  const auto result = ScriptRunner::start(slow, {});
  EXPECT_TRUE(result.started);
  // The limit lies well below the script's sleep of 1 s, so a start that waited for the end would
  // miss it.
  EXPECT_LT(clock.elapsed(), 500);
  EXPECT_FALSE(QFile::exists(marker));
  while (!QFile::exists(marker) && clock.elapsed() < 10000) QCoreApplication::processEvents();
  EXPECT_TRUE(QFile::exists(marker));

  EXPECT_FALSE(ScriptRunner::start(write("bad", "#!/nonexistent/interpreter\n", true), {}).started);
}

TEST_F(ScriptFolder, startKillsAScriptAtItsOwnTimeOut) {
  const QString marker = folder() + "/late";
  const QString slow = write("slow.sh", ("sleep 3\ntouch '" + marker + "'\n").toUtf8());
  // The script would write its marker after 3 s but may run for only 1 s. Watching for 4 s goes
  // past that moment, so a missing marker shows that the script was really ended.
  ASSERT_TRUE(ScriptRunner::start(slow, {}, 1).started);
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 4000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_FALSE(QFile::exists(marker));
}

namespace {

using platform::ScriptResult;
using platform::ScriptRun;

// Starts the run and serves the event loop until it reports its end (at most 20 s).
// `meanwhile` runs right after the start.
ScriptResult waitFor(ScriptRun* run, bool* reportedLater = nullptr,
                     const std::function<void(ScriptRun*)>& meanwhile = {}) {
  ScriptResult result;
  bool ended = false;
  // Connected before begin, so that an end reported during begin would not be lost.
  QObject::connect(run, &ScriptRun::finished, [&](const ScriptResult& r) {
    result = r;
    ended = true;
  });
  run->begin();
  // True when begin returned before the end was reported, which lets a test check that the signal
  // does not come from inside begin.
  if (reportedLater) *reportedLater = !ended;
  if (meanwhile) meanwhile(run);
  QElapsedTimer clock;
  clock.start();
  while (!ended && clock.elapsed() < 20000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(ended);
  return result;
}

// Whether the process whose number the file holds is gone (a zombie counts as gone: a
// killed orphan may wait a moment for its reaper).
bool processGone(const QString& pidFile) {
  // An unreadable file counts as not gone, so a caller that polls goes on waiting. A file still
  // empty leads to /proc//stat, the system's own statistics, which also gives false.
  QFile file(pidFile);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QFile stat("/proc/" + QString::fromLatin1(file.readAll().trimmed()) + "/stat");
  return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
}

}  // namespace

TEST_F(ScriptFolder, aRunReportsItsEndByItsSignalWithTheExitStatus) {
  const QString marker = folder() + "/marker";
  // The echo is redirected into the marker file, so the result's output stays empty and the file
  // shows both the line read and the argument.
  const QString script =
      write("job.sh", ("read line; echo \"[$line]$1\" >> '" + marker + "'; exit 4\n").toUtf8());
  bool reportedLater = false;
  ScriptResult result = waitFor(ScriptRun::script(script, {"x y"}, 10), &reportedLater);
  EXPECT_TRUE(reportedLater);
  EXPECT_TRUE(result.started && result.finished);
  EXPECT_EQ(result.exitCode, 4);
  EXPECT_TRUE(result.output.isEmpty());
  // Standard input is empty: the read finds nothing.
  QFile file(marker);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "[]x y\n");

  // A program with its arguments in a chosen folder; the shell text stays one argument.
  result =
      waitFor(ScriptRun::program("/bin/sh", {"-c", "pwd > here; echo $0", "name"}, folder(), 10));
  EXPECT_EQ(result.exitCode, 0);
  QFile here(folder() + "/here");
  ASSERT_TRUE(here.open(QIODevice::ReadOnly));
  // The shell may print its folder with symbolic links resolved, so the expected path is resolved
  // too.
  EXPECT_EQ(here.readAll().trimmed(), QDir(folder()).canonicalPath().toUtf8());

  // A program that cannot be started still reports its end by the signal; otherwise waitFor would
  // run into its limit of 20 s.
  result = waitFor(ScriptRun::program(folder() + "/missing", {}, {}, 10));
  EXPECT_FALSE(result.started);
  EXPECT_FALSE(result.error.isEmpty());
}

TEST_F(ScriptFolder, aRunPastItsTimeOutEndsWithEveryChildOfItsGroup) {
  const QString pidFile = folder() + "/child";
  QElapsedTimer clock;
  clock.start();
  // The shell puts a long sleep in the background, notes its process id and waits. Ending the
  // shell alone would leave that sleep running as an orphan, which the check of the noted id would
  // reveal.
  const ScriptResult result = waitFor(ScriptRun::program(
      "/bin/sh", {"-c", "sleep 600 & echo $! > '" + pidFile + "'; wait"}, {}, 1));
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_TRUE(result.started);
  EXPECT_TRUE(result.timedOut);
  EXPECT_FALSE(result.finished);
  ASSERT_TRUE(QFile::exists(pidFile));
  while (!processGone(pidFile) && clock.elapsed() < 15000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_TRUE(processGone(pidFile));
}

TEST_F(ScriptFolder, aStoppedRunEndsAtOnceAndStillReportsItsEnd) {
  QElapsedTimer clock;
  clock.start();
  // The shell ignores SIGTERM and its sleep inherits that, so only a stronger signal can end them
  // before the 600 s are over.
  const ScriptResult result =
      waitFor(ScriptRun::program("/bin/sh", {"-c", "trap '' TERM; sleep 600"}, {}, 0), nullptr,
              [](ScriptRun* run) {
                // Gives the shell time to set its trap before it is stopped.
                QElapsedTimer started;
                started.start();
                while (started.elapsed() < 300)
                  QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                run->stop(500);
              });
  EXPECT_LT(clock.elapsed(), 8000);
  EXPECT_FALSE(result.finished);
  EXPECT_EQ(result.error, "stopped");
}
