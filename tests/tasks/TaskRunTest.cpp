/*
 * Runs tasks for real, with shell commands, scripts and transfers to loopback addresses, and
 * checks what they leave behind. A test fills in a TaskClass, starts it and serves the event loop
 * until working goes from 1 to 2, since a run advances from the loop and not inside the starting
 * call. The evidence is then read from a marker file, the two logs and the list of transfer
 * results. The transfer thread, the request adjuster and the log hooks are shared by the whole
 * process, so the fixture waits for the thread and resets the others after each test.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <functional>

#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "platform/Calendar.h"
#include "settings/PreferenceValues.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/SystemServices.h"
#include "support/QtPrinters.h"
#include "support/ServeUntil.h"
#include "support/TestStation.h"
#include "tasks/ErrorCodes.h"
#include "tasks/FTThread.h"
#include "tasks/TaskCheck.h"
#include "tasks/TaskClass.h"
#include "tasks/TaskRun.h"
#include "tasks/TasksView.h"

namespace {

// A port on 127.0.0.1 that takes connections (the kernel completes them) and never
// answers; closed with the object.
class SilentPort {
 public:
  // The address keeps port 0, so the kernel picks a free port at bind and getsockname reads back
  // which one. A failure in one of the chained calls leaves port_ at 0, which a test can check
  // for.
  SilentPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(fd_, 8) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port_ = ntohs(address.sin_port);
  }
  ~SilentPort() { ::close(fd_); }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

class TaskRuns : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    Logging::Install();
    FTModule::SetupErrorCodes();
    ASSERT_TRUE(QDir().mkpath(Module1::ScriptsFolder()));
    ASSERT_TRUE(QDir().mkpath(downloads()));
  }
  // The wait comes first, while the adjuster and log hooks are still in place for a transfer that
  // is ending. TransferThreadExists is asked before the thread itself is used.
  void TearDown() override {
    // A transfer left running by a failed test must not reach the next one.
    serveUntil(
        [] { return !FTModule::TransferThreadExists() || !FTModule::TransferThread().busy(); });
    FTModule::SetRequestAdjuster(nullptr);
    LogHook::Install({}, {});
    LogHook::InstallClock({});
    TestStation::TearDown();
  }
  QString marker() const { return home() + "/marker.txt"; }
  QString downloads() const { return home() + "/downloads"; }
  QString markerText() const { return QString::fromUtf8(readFile(marker())); }
  // A shell command line that appends `word` and a blank to the marker file.
  QString appendCommand(const QString& word) const {
    // The word serves as printf's format, and both it and the path stand in single quotes, so
    // neither may hold a single quote and the word no percent sign. Appending lets the marker show
    // order and repeats.
    return "printf '" + word + " ' >> '" + marker() + "'";
  }
  void writeScript(const QString& name, const QString& word) const {
    ASSERT_TRUE(writeFile(Module1::ScriptsFolder() + "/" + name,
                          ("#!/bin/sh\n" + appendCommand(word) + "\n").toUtf8()));
  }
  static std::shared_ptr<TaskClass> task(const QString& name) {
    auto t = std::make_shared<TaskClass>();
    t->Name = name;
    return t;
  }
  // Runs the task and serves the loop until it is done (2).
  static bool runToEnd(const std::shared_ptr<TaskClass>& t, bool manual = false) {
    // False means that ExecuteTask refused the start or that 60 seconds passed without working
    // reaching 2. A task that has ended can be run again through here.
    if (!t->ExecuteTask(manual)) return false;
    return serveUntil([&] { return t->working == 2; }, 60000);
  }
  static QString screenLog() { return Logging::OnScreen().text(); }
  QString errorLog() const { return QString::fromUtf8(readFile(Logging::ErrorLogPath())); }
};

}  // namespace

TEST_F(TaskRuns, theStepsRunInOrderEachAfterTheLastHasEnded) {
  // One file has the .sh ending and the other has none, while the task names both without it, so
  // both ways of finding a script are covered.
  writeScript("Before.sh", "before");
  writeScript("After", "after");
  auto t = task("Hourly News");
  t->ASName = "Before";
  // The pause makes an overlap visible: if After did not wait for this command, its word would
  // reach the marker first.
  t->ShellText = "sleep 0.3; " + appendCommand("shell");
  t->ASName1 = "After";
  ASSERT_TRUE(t->ExecuteTask(false));
  // The run goes on from the event loop: nothing has happened yet but the start.
  EXPECT_EQ(t->working, 1);
  ASSERT_TRUE(serveUntil([&] { return t->working == 2; }, 60000));
  EXPECT_EQ(markerText(), "before shell after ");
  const QString log = screenLog();
  const qsizetype ran = log.indexOf(" Scheduled task ran: Hourly News");
  const qsizetype before = log.indexOf(" Running TaskScript1 Applescript: Before");
  const qsizetype shell = log.indexOf(" Running shell script in task: Hourly News");
  const qsizetype after = log.indexOf(" Running TaskScript2 Applescript: After");
  // indexOf gives -1 for a missing line. With ran at 0 or more and each later position larger, the
  // chain proves that all four lines exist as well as their order.
  EXPECT_TRUE(ran >= 0 && ran < before && before < shell && shell < after) << log;
  EXPECT_TRUE(errorLog().isEmpty()) << errorLog();

  // A task with nothing to do logs its line and is done; a manual run says so.
  auto empty = task("Nothing");
  ASSERT_TRUE(runToEnd(empty, true));
  EXPECT_TRUE(screenLog().contains(" Manual task ran: Nothing"));
}

TEST_F(TaskRuns, aFailedTransferOrCommandStopsNoLaterStepAndIsLoggedWithoutItsSecrets) {
  writeScript("After.sh", "after");
  auto t = task("Push Page");
  t->URLPath = "ftp://127.0.0.1:1/pages";  // nothing listens on port 1
  t->LocalFile = home() + "/missing.html";
  t->Upload = true;
  t->Username = "stationuser";
  t->Password = "Pa55-word";
  // The command text repeats the password, so a log line quoting the command would be caught by
  // the loop at the end. The append stands before exit 3, so the marker still gets its word.
  t->ShellText = appendCommand("shell") + "; echo Pa55-word > /dev/null; exit 3";
  t->ASName1 = "After";
  ASSERT_TRUE(runToEnd(t));
  EXPECT_EQ(markerText(), "shell after ");
  const QList<FTModule::TransferResult> results = FTModule::TakeResults();
  ASSERT_EQ(results.size(), 1);
  EXPECT_EQ(results[0].status, "Couldn't open local file");
  EXPECT_EQ(results[0].TaskName, "Push Page");
  EXPECT_EQ(results[0].taskId, t->id);
  EXPECT_TRUE(errorLog().contains("Task \"Push Page\" shell command ended with exit status 3"));
  EXPECT_TRUE(screenLog().contains("Task \"Push Page\" shell command ended with exit status 3"));
  // The plain scheme's warning, once for the run.
  EXPECT_EQ(errorLog().count("its password may travel unencrypted over ftp://"), 1);
  for (const QString& log : {errorLog(), screenLog()}) {
    EXPECT_FALSE(log.contains("stationuser")) << log;
    EXPECT_FALSE(log.contains("Pa55-word")) << log;
  }
}

TEST_F(TaskRuns, aScriptNameWithoutItsFileIsLoggedByNameAndTheRestRuns) {
  auto t = task("Morning Jobs");
  t->ASName = "Gone Script";
  t->ShellText = appendCommand("shell");
  ASSERT_TRUE(runToEnd(t));
  EXPECT_EQ(markerText(), "shell ");
  const QString line = "Task \"Morning Jobs\" TaskScript1 Applescript not found: Gone Script";
  EXPECT_TRUE(screenLog().contains(line)) << screenLog();
  EXPECT_EQ(errorLog().count(line), 1) << errorLog();
}

// A task that runs every minute warns of its plain-scheme password once a day, not each run.
TEST_F(TaskRuns, thePlainSchemePasswordWarningIsLoggedOncePerTaskAndDay) {
  QDateTime now(QDate(2026, 3, 2), QTime(23, 58));
  // The clock reads now by reference, so changing the variable changes the date the log sees. It
  // stands at 23:58 through the three rounds, which makes six runs on one day.
  Logging::SetClock([&now] { return now; });
  auto first = task("Push Page");
  auto second = task("Push Logs");
  for (const auto& t : {first, second}) {
    t->URLPath = "ftp://127.0.0.1:1/pages";  // nothing listens on port 1
    t->LocalFile = home() + "/missing.html";
    t->Upload = true;
    t->Password = "Pa55-word";
  }
  const auto warnings = [this](const QString& name) {
    return errorLog().count("Task \"" + name + "\": its password may travel unencrypted");
  };
  for (int minute = 0; minute < 3; ++minute) {
    ASSERT_TRUE(runToEnd(first));
    ASSERT_TRUE(runToEnd(second));
  }
  EXPECT_EQ(warnings("Push Page"), 1);
  EXPECT_EQ(warnings("Push Logs"), 1);
  // 23:58 plus 180 seconds is 00:01 on 3 March. The counts cover the whole log, so the first task
  // goes from 1 to 2 while the second, not run again, stays at 1.
  now = now.addSecs(180);  // the next day
  ASSERT_TRUE(runToEnd(first));
  EXPECT_EQ(warnings("Push Page"), 2);
  EXPECT_EQ(warnings("Push Logs"), 1);
  Logging::SetClock({});
}

TEST_F(TaskRuns, aHungCommandIsStoppedWithItsChildrenAtTheTimeOut) {
  Module1::TaskShellTimeoutSecs = 1;
  const QString pidFile = home() + "/child.pid";
  auto t = task("Hung");
  // $! is the process id of the background sleep and not of the shell, so the check below follows
  // the child. wait keeps the shell alive until the 1 second limit strikes.
  t->ShellText = "sleep 600 & echo $! > '" + pidFile + "'; wait";
  ASSERT_TRUE(runToEnd(t));
  const QByteArray pid = readFile(pidFile).trimmed();
  ASSERT_FALSE(pid.isEmpty());
  // A killed process can remain as a zombie until it is reaped, so its end shows either as an
  // empty read of the stat file or as state Z after the bracketed name.
  EXPECT_TRUE(serveUntil(
      [&] {
        const QByteArray stat = readFile("/proc/" + QString::fromLatin1(pid) + "/stat");
        return stat.isEmpty() || stat.contains(") Z ");
      },
      10000));
  EXPECT_TRUE(errorLog().contains("Task \"Hung\" shell command stopped after 1 seconds"));
  EXPECT_FALSE(errorLog().contains("sleep 600"));
}

TEST_F(TaskRuns, aTaskRunsOnceWhileItsRunIsInProgress) {
  auto t = task("Slow");
  t->Minute = t->Hour = "0";
  t->DOTW = "1111111";
  // The sleep keeps the run in progress through the refused start and the next two checks; a
  // second run would add a second word.
  t->ShellText = "sleep 1; " + appendCommand("ran");
  TasksModule::Tasks.push_back(t);
  const double noon = platform::LocalSeconds::from(QDate(2026, 3, 2), QTime(12, 0));
  Module1::CheckTasks(noon);
  ASSERT_EQ(t->working, 1);
  // Run Now on it is refused; the next minute's scan passes it over.
  EXPECT_FALSE(t->ExecuteTask(true));
  EXPECT_TRUE(screenLog().contains("Task Slow is still running; not started again"));
  Module1::CheckTasks(noon + 60);
  Module1::CheckTasks(noon + 61);
  ASSERT_TRUE(serveUntil([&] { return t->working == 2; }, 60000));
  Module1::CheckTasks(noon + 62);  // the done head goes
  Module1::CheckTasks(noon + 63);
  // The last four checks share the minute 12:01, so an empty queue shows that the start passed
  // over at noon + 60 was not put off until the run had ended.
  EXPECT_TRUE(TasksModule::QueuedTasks.empty());
  serveUntil([] { return false; }, 300);
  EXPECT_EQ(markerText(), "ran ");
}

TEST_F(TaskRuns, aBusyTransferThreadSkipsTheTransferWithALogLine) {
  // A server that takes the connection and never answers holds the one thread.
  SilentPort silent;
  ASSERT_NE(silent.port(), 0);
  FTModule::SetRequestAdjuster([](FTModule::TransferRequest& r) { r.lowSpeedSecs = 3; });
  auto holder = task("Holder");
  holder->URLPath = QString("http://127.0.0.1:%1/file.mp3").arg(silent.port());
  holder->LocalFile = downloads();
  // The holder is started directly and not through a run, so the thread is already busy when the
  // run of News begins. The non-zero return is the sign that it started.
  ASSERT_NE(FTModule::StartTaskTransfer(*holder, false), 0u);
  auto t = task("News");
  t->URLPath = holder->URLPath;
  t->LocalFile = downloads();
  t->ShellText = appendCommand("shell");
  ASSERT_TRUE(runToEnd(t));
  EXPECT_EQ(markerText(), "shell ");
  EXPECT_TRUE(
      errorLog().contains("Task \"News\" File Transfer skipped: another transfer is running"));
  EXPECT_TRUE(screenLog().contains("Task \"News\" File Transfer skipped"));
  // The holder must end before its result can be taken. The one result is its own, so a skipped
  // transfer leaves none.
  ASSERT_TRUE(serveUntil([] { return !FTModule::TransferThread().busy(); }));
  const auto results = FTModule::TakeResults();
  ASSERT_EQ(results.size(), 1);
  EXPECT_EQ(results[0].status, "Timeout (28)");
  EXPECT_TRUE(QDir(downloads()).isEmpty());
}

TEST_F(TaskRuns, quitEndsARunningRunAndItsCommand) {
  const QString pidFile = home() + "/shell.pid";
  auto t = task("Long");
  t->ShellText = "echo $$ > '" + pidFile + "'; sleep 600";
  ASSERT_TRUE(t->ExecuteTask(false));
  // $$ is the shell's own process id; once the file has text, the quit below is sure to meet a
  // running command.
  ASSERT_TRUE(serveUntil([&] { return !readFile(pidFile).isEmpty(); }));
  QElapsedTimer clock;
  clock.start();
  // No loop is served after this call, so the state 2, the log line and the end of the process
  // must all be reached before it returns. The 5 second bound is far below the command's 600.
  TasksModule::TaskRun::StopAllAtQuit();
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_EQ(t->working, 2);
  EXPECT_FALSE(TasksModule::TaskRun::AnyRunning());
  EXPECT_TRUE(screenLog().contains("Task \"Long\" run ended by quit"));
  const QByteArray stat =
      readFile("/proc/" + QString::fromLatin1(readFile(pidFile).trimmed()) + "/stat");
  EXPECT_TRUE(stat.isEmpty() || stat.contains(") Z "));
}

namespace {

// The Tasks page as the core sees it: what it was asked to show.
struct RecordingView : TasksModule::TasksView {
  void ShowTasks() override { calls << QString("list of %1").arg(TasksModule::Tasks.size()); }
  void ShowTransferBusy(bool upload, quint64) override {
    calls << (upload ? "busy uploading" : "busy downloading");
  }
  QStringList calls;
};

}  // namespace

TEST_F(TaskRuns, runNowMakesThePanelBusyAndItsTransferIsFollowed) {
  RecordingView view;
  TasksModule::SetTasksView(&view);
  auto t = task("Manual Fetch");
  // The port is let go at once: nothing listens there.
  t->URLPath = QString("http://127.0.0.1:%1/x.mp3").arg(SilentPort().port());
  t->LocalFile = downloads();
  ASSERT_TRUE(runToEnd(t, true));
  EXPECT_EQ(view.calls, QStringList{"busy downloading"});
  // The manual run raised this flag for its followed transfer; the test lowers it by hand before
  // the scheduled run.
  EXPECT_TRUE(FTModule::Test);
  const auto results = FTModule::TakeResults();
  ASSERT_EQ(results.size(), 1);
  EXPECT_TRUE(results[0].followed);
  EXPECT_EQ(results[0].status, "Couldn't connect (7)");
  // A scheduled run's transfer is not followed and leaves the panel alone.
  FTModule::Test = false;
  ASSERT_TRUE(runToEnd(t));
  EXPECT_EQ(view.calls.size(), 1);
  EXPECT_FALSE(FTModule::TakeResults().value(0).followed);
  // The read of the task files fills the list through the view.
  ASSERT_TRUE(Module1::ReadTasks());
  EXPECT_EQ(view.calls.last(), "list of 0");
  TasksModule::SetTasksView(nullptr);
}

// A local file stored as no absolute path cannot be transferred: the run says so and goes on.
TEST_F(TaskRuns, aTransferWhoseStoredLocalFileIsNoAbsolutePathIsRefusedAndTheRestRuns) {
  // The task is read from a file, so the relative path is met as stored text. The number and dash
  // of the file name are not part of the task's name, which the log gives as Fetch.
  ASSERT_TRUE(writeFile(Module1::TasksFolder() + "/001 - Fetch",
                        ("URLPath=https://127.0.0.1:1/news.mp3\nLocalFile=music/news.mp3\n"
                         "ShellText=" +
                         appendCommand("shell") + "\n")
                            .toUtf8()));
  ASSERT_TRUE(Module1::ReadTasks());
  ASSERT_EQ(TasksModule::Tasks.size(), 1u);
  ASSERT_TRUE(runToEnd(TasksModule::Tasks[0]));
  EXPECT_EQ(markerText(), "shell ");
  // The refusal comes before a transfer is started, so unlike a failed transfer it leaves no
  // result.
  EXPECT_TRUE(FTModule::TakeResults().isEmpty());
  const QString log = errorLog();
  EXPECT_TRUE(log.contains("Task \"Fetch\" File Transfer not run") &&
              log.contains("music/news.mp3"))
      << log.toStdString();
}
