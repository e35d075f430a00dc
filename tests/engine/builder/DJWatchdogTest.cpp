#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <memory>

#include "engine/EngineStation.h"
#include "engine/builder/DJLaunch.h"
#include "platform/Processes.h"
#include "settings/PreferenceValues.h"
#include "store/Module1.h"

namespace {

bool waitFor(const std::function<bool()>& condition) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > 5000) return false;
    QThread::msleep(20);
  }
  return true;
}

// A program started by the test, ended (and reaped) when it goes out of scope.
struct RunningProgram {
  QProcess process;
  QString name;
  ~RunningProgram() {
    process.kill();
    process.waitForFinished();
  }
};

}  // namespace

class DJWatchdog : public EngineStation {
 protected:
  void SetUp() override {
    // The watchdog looks for its DJ among all the machine's processes, so two of these
    // tests at once would see each other's stand-ins: they take turns.
    turn_ = ::open("/tmp/quillstone-djwatchdog-tests.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (turn_ >= 0) ::flock(turn_, LOCK_EX);
    EngineStation::SetUp();
    previousPath_ = qgetenv("PATH");
    bin_ = home() + "/bin";
    ASSERT_TRUE(QDir().mkpath(bin_));
    pidFile_ = home() + "/dj.pid";
    Module1::KVDJName = "Quillstone DJ";
  }
  void TearDown() override {
    endLaunched();
    qputenv("PATH", previousPath_);
    EngineStation::TearDown();
    if (turn_ >= 0) ::close(turn_);
  }

  // A copy of `sleep` under `name` in the test's bin folder, running for a while.
  std::unique_ptr<RunningProgram> startSleeper(const QString& name) {
    auto program = std::make_unique<RunningProgram>();
    program->name = name;
    const QString path = bin_ + "/" + name;
    QFile::remove(path);
    if (!QFile::copy(QStandardPaths::findExecutable("sleep"), path)) return nullptr;
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    program->process.start(path, {"60"});
    if (!program->process.waitForStarted()) return nullptr;
    if (!waitFor([&] { return platform::Processes::isRunning(name); })) return nullptr;
    return program;
  }

  // A stand-in DJ: a shell script that writes its pid and stays until it is ended.
  QString writeStandIn(const QString& name) {
    const QString path = bin_ + "/" + name;
    const QString body = "#!/bin/sh\necho $$ > '" + pidFile_ + "'\nwhile :; do sleep 0.2; done\n";
    if (!writeFile(path, body.toUtf8())) return {};
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return path;
  }

  // The pid the stand-in wrote, once it has; it is ended by the test.
  qint64 launchedPid() {
    qint64 pid = 0;
    waitFor([&] {
      pid = readFile(pidFile_).trimmed().toLongLong();
      return pid > 0;
    });
    if (pid > 0) launched_.append(pid);
    return pid;
  }

  // Ends what the stand-in started as, and forgets its pid file.
  void endLaunched() {
    for (qint64 pid : launched_) ::kill(pid_t(pid), SIGKILL);
    for (qint64 pid : launched_)
      waitFor([pid] { return readFile(QString("/proc/%1/cmdline").arg(pid)).isEmpty(); });
    launched_.clear();
    QFile::remove(pidFile_);
  }

  void putBinFirstOnPath() { qputenv("PATH", bin_.toUtf8() + ":" + previousPath_); }

  QString bin_, pidFile_;
  QList<qint64> launched_;

 private:
  QByteArray previousPath_;
  int turn_ = -1;
};

// Every check that meets the first instance's own names runs in this one test, so no
// other test's copy of "quillstone-dj" can be running meanwhile.
TEST_F(DJWatchdog, eachInstanceCountsOnlyItsOwnDJAndLaunchesItsDefaultExecutable) {
  ASSERT_FALSE(writeStandIn("quillstone-dj").isEmpty());
  ASSERT_FALSE(writeStandIn("quillstone-dj--north").isEmpty());
  putBinFirstOnPath();
  struct Case {
    QString running;  // the program that runs meanwhile, if any
    QString djName;   // KVDJName of the instance that asks
    QString answer;
  };
  const std::vector<Case> cases = {
      {"quillstone-dj", "Quillstone DJ", "running"},
      {"quillstone-dj", "Quillstone DJ--North", "launched"},
      {"quillstone-dj--north", "Quillstone DJ--North", "running"},
      {"quillstone-dj--north", "Quillstone DJ", "launched"},
      {"", "Quillstone DJ", "launched"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.running + " / " + c.djName);
    std::unique_ptr<RunningProgram> program;
    if (!c.running.isEmpty()) {
      // The sleeper replaces the stand-in of the same name for the while it runs.
      program = startSleeper(c.running);
      ASSERT_TRUE(program);
    }
    Module1::KVDJName = c.djName;
    Module1::BuildOpenDJAS();
    EXPECT_EQ(Module1::SendAEtoDJ(true), c.answer);
    if (c.answer == "launched") {
      const qint64 pid = launchedPid();
      ASSERT_GT(pid, 0);
      // The instance's own default executable, found on PATH.
      const QString expected =
          c.djName == "Quillstone DJ" ? "quillstone-dj" : "quillstone-dj--north";
      EXPECT_EQ(readFile(QString("/proc/%1/cmdline").arg(pid)).split('\0').value(1),
                (bin_ + "/" + expected).toUtf8());
      // While it runs, the launched DJ counts as running.
      EXPECT_EQ(Module1::SendAEtoDJ(true), "running");
    } else {
      EXPECT_FALSE(QFile::exists(pidFile_)) << "nothing is launched while the DJ runs";
    }
    program.reset();
    endLaunched();
    ASSERT_FALSE(writeStandIn("quillstone-dj").isEmpty());
    ASSERT_FALSE(writeStandIn("quillstone-dj--north").isEmpty());
  }
}

// A check looks first at the process the last one found: that one counts only while it
// runs and is still this DJ.
TEST_F(DJWatchdog, theDJFoundRunningCountsOnlyWhileItRuns) {
  const QString name = "qsdjgone" + QString::number(::getpid());
  std::unique_ptr<RunningProgram> program = startSleeper(name);
  ASSERT_TRUE(program);
  Module1::DJCommand = bin_ + "/" + name;
  Module1::BuildOpenDJAS();
  EXPECT_EQ(Module1::SendAEtoDJ(true), "running");
  EXPECT_EQ(Module1::SendAEtoDJ(true), "running");
  // Another instance's DJ is not this process, though it still runs.
  Module1::DJCommand = bin_ + "/other" + name;
  Module1::BuildOpenDJAS();
  EXPECT_EQ(Module1::SendAEtoDJ(true), "not found");
  Module1::DJCommand = bin_ + "/" + name;
  Module1::BuildOpenDJAS();
  EXPECT_EQ(Module1::SendAEtoDJ(true), "running");
  program.reset();
  // Ended: the DJ is launched again (sleep without its argument ends at once).
  EXPECT_EQ(Module1::SendAEtoDJ(true), "launched");
}

TEST_F(DJWatchdog, isSkippedWhileMonitoringIsOff) {
  Module1::DJCommand = writeStandIn("qsdjoff" + QString::number(::getpid()));
  Module1::MonitorDJ = false;
  Module1::BuildOpenDJAS();
  EXPECT_EQ(Module1::SendAEtoDJ(Module1::MonitorDJ), "skipped");
  QThread::msleep(200);
  EXPECT_FALSE(QFile::exists(pidFile_));
}

TEST_F(DJWatchdog, theDJCommandIsAProgramWithArgumentsStartedWithoutAShell) {
  const QString name = "dj stand in " + QString::number(::getpid());
  const QString path = writeStandIn(name);
  const QString marker = home() + "/shell-ran";
  // Quoted, because the path holds blanks; the rest are its arguments, not shell text.
  Module1::DJCommand = "\"" + path + "\" --queue \"two words\" ; touch " + marker;
  Module1::BuildOpenDJAS();
  EXPECT_EQ(Module1::OpenDJAS.program, path);
  EXPECT_EQ(Module1::OpenDJAS.arguments,
            QStringList({"--queue", "two words", ";", "touch", marker}));
  EXPECT_EQ(Module1::OpenDJAS.executable, name);
  EXPECT_EQ(Module1::SendAEtoDJ(true), "launched");
  const qint64 pid = launchedPid();
  ASSERT_GT(pid, 0);
  EXPECT_EQ(readFile(QString("/proc/%1/cmdline").arg(pid)).split('\0').mid(1, 6),
            QByteArrayList({path.toUtf8(), "--queue", "two words", ";", "touch", marker.toUtf8()}));
  EXPECT_EQ(Module1::SendAEtoDJ(true), "running");
  EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(DJWatchdog, aDJStartedThroughAnInterpreterCountsOnlyWithItsArguments) {
  const QString suffix = QString::number(::getpid());
  const QString script = writeStandIn("qsdjsh" + suffix);
  const QString otherScript = bin_ + "/other/qsdjsh" + suffix;
  ASSERT_TRUE(QDir().mkpath(bin_ + "/other"));
  ASSERT_TRUE(writeFile(otherScript, "while :; do sleep 0.2; done\n"));
  struct Case {
    QStringList unrelated;  // a shell that runs meanwhile and is not this DJ
  };
  const std::vector<Case> cases = {
      {{"-c", "while :; do sleep 0.2; done"}},
      {{otherScript}},  // the same script name in another folder
  };
  Module1::DJCommand = "/bin/sh " + script;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unrelated.join(' '));
    RunningProgram shell;
    shell.process.start("/bin/sh", c.unrelated);
    ASSERT_TRUE(shell.process.waitForStarted());
    ASSERT_TRUE(waitFor([] { return platform::Processes::isRunning("sh"); }));
    Module1::BuildOpenDJAS();
    EXPECT_EQ(Module1::SendAEtoDJ(true), "launched");
    ASSERT_GT(launchedPid(), 0);
    EXPECT_EQ(Module1::SendAEtoDJ(true), "running");
    endLaunched();
  }
}

TEST_F(DJWatchdog, anOldUnquotedPathWithBlanksIsTheProgramItNames) {
  const QString suffix = QString::number(::getpid());
  ASSERT_TRUE(QDir().mkpath(bin_ + "/Quillstone DJ"));
  const QString path = writeStandIn("Quillstone DJ/qsdj old " + suffix);
  ASSERT_FALSE(path.isEmpty());
  const QString missing = bin_ + "/Quillstone DJ/gone " + suffix;
  struct Case {
    QString command;
    QString program;
    QStringList arguments;
    QString answer;
  };
  const std::vector<Case> cases = {
      {path, path, {}, "launched"},
      {"  " + path + " ", path, {}, "launched"},
      // No such file: split as a command line like any other value.
      {missing, bin_ + "/Quillstone", {"DJ/gone", suffix}, "not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Module1::DJCommand = c.command;
    Module1::BuildOpenDJAS();
    EXPECT_EQ(Module1::OpenDJAS.program, c.program);
    EXPECT_EQ(Module1::OpenDJAS.arguments, c.arguments);
    EXPECT_EQ(Module1::SendAEtoDJ(true), c.answer);
    if (c.answer == "launched") {
      ASSERT_GT(launchedPid(), 0);
      EXPECT_EQ(Module1::SendAEtoDJ(true), "running");
    }
    endLaunched();
  }
}

TEST_F(DJWatchdog, namesAreFixedWhenTheWatchdogIsBuilt) {
  Module1::DJCommand = writeStandIn("qsdjfix" + QString::number(::getpid()));
  Module1::BuildOpenDJAS();
  Module1::DJCommand = bin_ + "/missing";
  Module1::KVDJName = "Quillstone DJ--Later";
  EXPECT_EQ(Module1::SendAEtoDJ(true), "launched");
  EXPECT_GT(launchedPid(), 0);
}

TEST_F(DJWatchdog, aProgramThatCannotBeStartedIsNotFoundAndABadCommandFallsBackLogged) {
  const QString suffix = QString::number(::getpid());
  Module1::KVDJName = "Quillstone DJ--Missing" + suffix;
  struct Case {
    QString command;
    QString program;  // what the watchdog starts
    bool logged;
  };
  const QString fallback = "quillstone-dj--missing" + suffix;
  const std::vector<Case> cases = {
      {bin_ + "/no-such-dj", bin_ + "/no-such-dj", false},
      {"", fallback, false},
      {"   ", fallback, true},
      {"\"" + bin_ + "/dj --queue", fallback, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    QFile::remove(Logging::ErrorLogPath());
    Module1::DJCommand = c.command;
    Module1::BuildOpenDJAS();
    EXPECT_EQ(Module1::OpenDJAS.program, c.program);
    EXPECT_EQ(Module1::SendAEtoDJ(true), "not found");
    EXPECT_EQ(errorLog().contains("The DJCommand setting"), c.logged) << errorLog();
  }
  // Not built yet: the settings of the moment serve that call.
  Module1::ResetDJWatchdog();
  Module1::DJCommand = bin_ + "/no-such-dj";
  EXPECT_EQ(Module1::SendAEtoDJ(true), "not found");
  EXPECT_FALSE(Module1::OpenDJAS.built);
}

TEST_F(DJWatchdog, anUpdaterCountsOnlyWhenItWorksOnThisDJ) {
  const QString suffix = QString::number(::getpid());
  Module1::KVDJName = "Quillstone DJ--Upd" + suffix;
  const QString standIn = writeStandIn("qsdjupd" + suffix);
  Module1::DJCommand = standIn;
  // A shell script keeps its own name as comm, and its arguments as given.
  const QString updater = bin_ + "/Autoupdate";
  ASSERT_TRUE(writeFile(updater, "#!/bin/sh\nwhile :; do sleep 0.2; done\n"));
  QFile::setPermissions(updater, QFile::permissions(updater) | QFileDevice::ExeOwner);
  struct Case {
    QStringList arguments;
    QString answer;
  };
  const std::vector<Case> cases = {
      {{"--update", standIn}, "running"},
      {{"/Applications/" + Module1::KVDJName + ".app/Contents"}, "running"},
      {{"--update", "/opt/other/player"}, "launched"},
      {{"--update", standIn + "-old"}, "launched"},
      {{}, "launched"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' '));
    RunningProgram program;
    program.process.start(updater, c.arguments);
    ASSERT_TRUE(program.process.waitForStarted());
    ASSERT_TRUE(waitFor([] { return platform::Processes::isRunning("Autoupdate"); }));
    Module1::BuildOpenDJAS();
    EXPECT_EQ(Module1::SendAEtoDJ(true), c.answer);
    if (c.answer == "launched") {
      EXPECT_GT(launchedPid(), 0);
    }
    endLaunched();
  }
}

TEST_F(DJWatchdog, theBusyMarkerIsOneEmptyFileAndGoesTwiceWithoutFailing) {
  const QString marker = musicFolder() + "/iTunesBusy";
  ASSERT_FALSE(QFileInfo::exists(musicFolder()));
  EXPECT_TRUE(Module1::iTunesBusy(true));  // makes the data folder
  EXPECT_TRUE(QFileInfo(marker).isFile());
  ASSERT_TRUE(writeFile(marker, "left over"));
  EXPECT_TRUE(Module1::iTunesBusy(true));
  EXPECT_EQ(QFileInfo(marker).size(), 0);
  EXPECT_EQ(QDir(musicFolder()).entryList(QDir::Files), QStringList({"iTunesBusy"}));
  EXPECT_TRUE(Module1::iTunesBusy(false));
  EXPECT_FALSE(QFileInfo::exists(marker));
  EXPECT_TRUE(Module1::iTunesBusy(false));

  // A folder in the marker's place: neither call can succeed, and the folder stays.
  ASSERT_TRUE(QDir().mkpath(marker));
  EXPECT_FALSE(Module1::iTunesBusy(true));
  EXPECT_FALSE(Module1::iTunesBusy(false));
  EXPECT_TRUE(QFileInfo(marker).isDir());
  // A FIFO in its place is no reason to wait.
  ASSERT_TRUE(QDir(marker).removeRecursively());
  EXPECT_TRUE(EngineStation::returnsBesideFifo(marker, [] { Module1::iTunesBusy(true); }));
}
