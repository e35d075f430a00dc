/*
 * Exercises process lookup, launching, raising, environment reading and reaping against real
 * processes that the tests start themselves. The lookup tests run a copy of the system's sleep
 * program under a name built from the test's own process id, then poll until that name is seen or
 * give up. Other tests fork a child or swap the test's own output for a pipe, and read from /proc
 * what the kernel reports. Processes started through QProcess are killed and waited for before the
 * next step, because a leftover one would still be found by its name.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include "platform/Processes.h"
#include "support/QtPrinters.h"

using platform::Processes;

namespace {

// A copy of `sleep` under a name that nothing else on the machine runs.
QString sleeperNamed(const QTemporaryDir& dir, const QString& name) {
  const QString sleep = QStandardPaths::findExecutable("sleep");
  const QString path = dir.filePath(name);
  // An empty path tells the caller that there is no sleeper. QFile::copy does not overwrite, so a
  // name can be used only once in a folder.
  if (sleep.isEmpty() || !QFile::copy(sleep, path)) return {};
  QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
  return path;
}

// Asks at least once, then every 20 ms, until the answer is the expected one. Giving up after 3 s
// turns a wrong answer into a failed test instead of a hang.
bool waitForRunning(const QString& name, bool expected) {
  QElapsedTimer clock;
  clock.start();
  while (Processes::isRunning(name) != expected) {
    if (clock.elapsed() > 3000) return false;
    QThread::msleep(20);
  }
  return true;
}

}  // namespace

TEST(Processes, isRunningFindsShortAndLongExecutableNames) {
  QTemporaryDir dir;
  const QString unique = QString::number(::getpid());
  // With process id 12345 the names are "qsz12345", 8 characters, and
  // "quillstone-sleeper-test-12345", 29 characters, which comm shows as "quillstone-slee".
  const QString shortName = "qsz" + unique;                      // fits in comm
  const QString longName = "quillstone-sleeper-test-" + unique;  // comm cuts it at 15
  for (const QString& name : {shortName, longName}) {
    const QString path = sleeperNamed(dir, name);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_FALSE(Processes::isRunning(name)) << name;
    QProcess process;
    process.start(path, {"30"});
    ASSERT_TRUE(process.waitForStarted());
    EXPECT_TRUE(waitForRunning(name, true)) << name;
    // One character less is another program. The shortened long name still has the same first 15
    // characters, so a lookup that compared comm alone would wrongly find it.
    EXPECT_FALSE(Processes::isRunning(name.left(name.size() - 1))) << name;
    process.kill();
    process.waitForFinished();
    // waitForFinished has collected the child, so not even a zombie keeps the name and one look
    // without polling is enough.
    EXPECT_FALSE(Processes::isRunning(name)) << name;
  }
  EXPECT_FALSE(Processes::isRunning("no-such-program-" + unique));
  EXPECT_FALSE(Processes::isRunning(""));
}

TEST(Processes, anotherUsersProcessIsNotOurs) {
  if (::geteuid() != 0) GTEST_SKIP() << "starting a program as another user needs root";
  QTemporaryDir dir;
  // A temporary folder is open to its owner only. The other user needs to pass through it to reach
  // the program, and the copied file needs its own bits for others as well.
  ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ExeOwner | QFile::ReadOther |
                                                    QFile::ExeOther));
  const QString name = "qsu" + QString::number(::getpid());
  const QString path = sleeperNamed(dir, name);
  ASSERT_FALSE(path.isEmpty());
  ASSERT_TRUE(
      QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOther | QFile::ExeOther));
  QProcess theirs;
  // setpriv replaces itself with the program, so the process id that QProcess knows is also the
  // sleeper's.
  theirs.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", path, "30"});
  ASSERT_TRUE(theirs.waitForStarted());
  // setpriv becomes the sleeper: wait until the kernel shows it under its own name.
  const auto runsAsTheSleeper = [&] {
    QFile comm(QString("/proc/%1/comm").arg(theirs.processId()));
    return comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name.toUtf8();
  };
  QElapsedTimer clock;
  clock.start();
  while (!runsAsTheSleeper()) {
    ASSERT_LT(clock.elapsed(), 3000) << "the other user's sleeper did not start";
    QThread::msleep(20);
  }
  // This means something only after the loop above: before the name shows in comm, a false answer
  // could just as well come from a sleeper that is not there yet.
  EXPECT_FALSE(Processes::isRunning(name));
  // The same program run by us counts.
  QProcess ours;
  ours.start(path, {"30"});
  ASSERT_TRUE(ours.waitForStarted());
  EXPECT_TRUE(waitForRunning(name, true));
  for (QProcess* process : {&theirs, &ours}) {
    process->kill();
    process->waitForFinished();
  }
}

TEST(Processes, launchStartsADetachedProgram) {
  QTemporaryDir dir;
  const QString name = "qsl" + QString::number(::getpid());
  const QString path = sleeperNamed(dir, name);
  ASSERT_FALSE(path.isEmpty());
  // The test has no handle to kill a detached program, so this one sleeps for just 2 s and ends by
  // itself.
  ASSERT_TRUE(Processes::launch(path, {"2"}));
  EXPECT_TRUE(waitForRunning(name, true));
  EXPECT_FALSE(Processes::launch(dir.filePath("missing"), {}));
}

// A launched program outlives us; holding our output, it would keep a reader of our
// output through a pipe (`--build … | tee`) waiting for its end.
TEST(Processes, aLaunchedProgramHoldsNeitherOurOutputNorOurError) {
  QTemporaryDir dir;
  const QString seen = dir.filePath("fds");
  int pipeEnds[2];
  // Only the copies on our output and error may reach the program.
  ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
  // The saved descriptors close on exec, so they cannot reach the program. The copies that dup2
  // puts on 1 and 2 do not close on exec, so the program would inherit the pipe unless launch
  // replaces them.
  const int savedOut = ::fcntl(1, F_DUPFD_CLOEXEC, 0), savedErr = ::fcntl(2, F_DUPFD_CLOEXEC, 0);
  ::dup2(pipeEnds[1], 1);
  ::dup2(pipeEnds[1], 2);
  // The shell lists its own descriptors: $$ stays the main shell's id even inside $(...), where
  // output is a pipe. Writing to a .part file and renaming it makes the awaited file appear only
  // when complete. The sleep then keeps the program alive while the pipe is examined.
  const bool launched = Processes::launch(
      "/bin/sh", {"-c",
                  "fds=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2) && "
                  "printf '%s\\n' \"$fds\" >\"$0.part\" && mv \"$0.part\" \"$0\"; sleep 30",
                  seen});
  ::dup2(savedOut, 1);
  ::dup2(savedErr, 2);
  ::close(savedOut);
  ::close(savedErr);
  ::close(pipeEnds[1]);
  // Checked only now that output and error are restored; a failure message printed earlier would
  // have gone into the pipe.
  ASSERT_TRUE(launched);
  QElapsedTimer waited;
  waited.start();
  while (!QFile::exists(seen) && waited.elapsed() < 60000) QThread::msleep(20);
  QFile file(seen);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the launched program did not run";
  EXPECT_EQ(file.readAll(), "/dev/null\n/dev/null\n/dev/null\n");
  // With no other writer left, the pipe ends at once though the program still runs.
  pollfd reader{pipeEnds[0], POLLIN, 0};
  // The wait of 10 s is shorter than the program's sleep of 30 s, so an end seen here cannot come
  // from the program's exit. The read of 0 bytes below confirms end of file rather than data.
  ASSERT_EQ(::poll(&reader, 1, 10000), 1) << "the launched program holds our output";
  char byte = 0;
  EXPECT_EQ(::read(pipeEnds[0], &byte, 1), 0);
  ::close(pipeEnds[0]);
}

TEST(Processes, currentProcessSerialHoldsOurPid) {
  const QByteArray serial = Processes::currentProcessSerial();
  ASSERT_EQ(serial.size(), 8);
  // The serial is the process id as 8 bytes, lowest first: 258 would be 2, 1 and six zeros.
  EXPECT_EQ(qFromLittleEndian<quint64>(serial.constData()), quint64(::getpid()));
}

TEST(Processes, setFrontProcessRaisesOnlyOurOwnWindow) {
  const QByteArray ours = Processes::currentProcessSerial();
  EXPECT_FALSE(Processes::setFrontProcess(ours));  // no handler yet
  int raised = 0;
  Processes::setFrontHandler([&raised] { ++raised; });
  QByteArray other(8, '\0');
  // A well-formed serial for process 1, which is not this test. The handler must not run for it,
  // so the count ends at 1.
  qToLittleEndian<quint64>(1, other.data());
  EXPECT_FALSE(Processes::setFrontProcess(other));
  EXPECT_TRUE(Processes::setFrontProcess(ours));
  EXPECT_EQ(raised, 1);
  // The handler is set through a static call and refers to a local counter, so it has to be
  // removed before the test returns.
  Processes::setFrontHandler({});
}

// The environment a process started with, read from /proc: a set, an empty and an unset
// variable, and a process that is gone.
TEST(Processes, environmentVariableReadsWhatTheProcessStartedWith) {
  QTemporaryDir dir;
  const QString name = "qse" + QString::number(::getpid());
  const QString path = sleeperNamed(dir, name);
  ASSERT_FALSE(path.isEmpty());
  struct Case {
    const char* value;  // nullptr: unset
    QString expected;
  };
  for (const Case& c :
       {Case{"/srv/station one", "/srv/station one"}, Case{"", ""}, Case{nullptr, ""}}) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removes a value inherited from the test's own surroundings; otherwise the unset case would
    // not be unset.
    env.remove("QS_TEST_STATION");
    if (c.value) env.insert("QS_TEST_STATION", c.value);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(path, {"30"});
    ASSERT_TRUE(process.waitForStarted());
    ASSERT_TRUE(waitForRunning(name, true));
    const Processes::Variable read =
        Processes::environmentVariable(process.processId(), "QS_TEST_STATION");
    // Empty and unset both read as an empty value from a readable process, so readable only tells
    // whether the environment could be read.
    EXPECT_TRUE(read.readable);
    EXPECT_EQ(read.value, c.expected);
    process.kill();
    process.waitForFinished();
    EXPECT_FALSE(Processes::environmentVariable(process.processId(), "PATH").readable);
  }
}

// Only an ended child of ours is waited for: a running one is left alone.
TEST(Processes, reapEndedWaitsForAnEndedChildOnly) {
  // Gives the state letter from /proc, '-' when the process has no entry left and '?' when the
  // text is too short. The search starts from the last ')' because a command name may itself hold
  // one: in "42 (a) b) S 1" the letter is S.
  const auto state = [](pid_t pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return '-';
    const QByteArray text = stat.readAll();
    const qsizetype at = text.lastIndexOf(')') + 2;
    return at < text.size() ? text.at(at) : '?';
  };
  const pid_t running = ::fork();
  if (running == 0) {
    ::pause();
    ::_exit(0);
  }
  ASSERT_GT(running, 0);
  // The child is still paused here, so a call that waited for its end would hang the test.
  Processes::reapEnded(running);
  EXPECT_NE(state(running), '-');
  ::kill(running, SIGKILL);
  QElapsedTimer waited;
  waited.start();
  while (state(running) != 'Z' && waited.elapsed() < 10000) QThread::msleep(10);
  // A killed child stays a zombie until its parent waits for it, which is the state reapEnded has
  // to clear.
  ASSERT_EQ(state(running), 'Z');
  Processes::reapEnded(running);
  EXPECT_EQ(state(running), '-') << "the ended child is still a zombie";
  // Collects the child when the check above has failed, so that no zombie stays behind for later
  // tests.
  if (state(running) == 'Z') ::waitpid(running, nullptr, 0);
}
