#include <time.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include "clock/ClockState.h"
#include "clock/ClockStation.h"
#include "clock/ClockTimers.h"
#include "clock/Housekeeping.h"
#include "library/MenuLists.h"
#include "library/PlaylistList.h"
#include "settings/PreferenceValues.h"
#include "traffic/TrafficModule.h"

namespace {

// Counted ticks with every job observable: the task and week hooks record, the next-
// program check writes NextProgramText, the on-air check the week cell, and the watchdog
// launches a stand-in DJ that ends at once, so each run logs " found not running".
class Housekeeping : public ClockStation {
 protected:
  void SetUp() override {
    ClockStation::SetUp();
    Module1::CreateClockTimers(&owner);
    Module1::MonitorDJ = true;
    Module1::KVDJName = "Quillstone DJ";
    Module1::DJCommand.clear();
    Module1::AutoRefreshMenus = false;
    Module1::ClockHooks hooks;
    hooks.taskCheck = [this](double at) {
      ++tasks;
      taskNow = at;
    };
    hooks.weekRefresh = [this] {
      if (failWeek) throw std::runtime_error("grid gone");
      jobs << "week";
    };
    hooks.focusInTrafficText = [this] { return typing; };
    Module1::SetClockHooks(hooks);
  }

  // The jobs of one tick, e.g. "next watchdog".
  QString tick(int n) {
    jobs.clear();
    Module1::NextProgramText.clear();
    // A stand-in DJ that quits at once, named afresh for each tick and this test process,
    // so no launch before (here or in a parallel test) can count as the DJ running.
    const QString standIn =
        home() + QString("/qs%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
    QFile::link("/bin/true", standIn);
    Module1::DJCommand = standIn;
    Module1::CurrentWeekViewRow = -1;
    const qsizetype launchedBefore = Logging::OnScreen().text().count(" found not running");
    Module1::HousekeepingTick(now + n);
    if (!Module1::NextProgramText.isEmpty()) jobs << "next";
    if (Module1::CurrentWeekViewRow >= 0) jobs << "onair";
    if (Logging::OnScreen().text().count(" found not running") > launchedBefore) jobs << "watchdog";
    jobs.sort();
    return jobs.join(' ');
  }

  QObject owner;
  double now = seconds(at(2026, 6, 8, 9, 0));
  int tasks = 0;
  double taskNow = 0;  // the moment the last task check was given
  bool typing = false;
  bool failWeek = false;
  QStringList jobs;
};

std::map<int, QString> expectedJobs(const std::set<int>& week, const std::set<int>& next) {
  std::map<int, QString> all;
  for (int n = 1; n <= 28; ++n) {
    QStringList j;
    if (next.count(n) || week.count(n)) j << "next";
    if (n % 10 == 6) j << "onair";
    if (week.count(n)) j << "week";
    if (n >= 5 && (n - 5) % 4 == 0) j << "watchdog";
    j.sort();
    all[n] = j.join(' ');
  }
  return all;
}

TEST_F(Housekeeping, ticksOneToTwentyEightRunEachJobOnItsCount) {
  const auto expected = expectedJobs({14, 28}, {1, 11, 21});
  for (int n = 1; n <= 28; ++n) EXPECT_EQ(tick(n), expected.at(n)) << "tick " << n;
  EXPECT_EQ(tasks, 28);
  EXPECT_EQ(taskNow, now + 28);
  // The log sets an untagged line in its column of twelve blanks.
  const QRegularExpression launched("(^|\r) {12}\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d " +
                                    QRegularExpression::escape(Module1::KVDJName) +
                                    " found not running, Launching\r");
  EXPECT_TRUE(launched.match(Logging::OnScreen().text()).hasMatch());
}

TEST_F(Housekeeping, aRequestBringsTheRefreshToTheNextTick) {
  const auto expected = expectedJobs({4, 18}, {1, 11, 21});
  for (int n = 1; n <= 28; ++n) {
    if (n == 4) Module1::RequestWeekRefresh();
    EXPECT_EQ(tick(n), expected.at(n)) << "tick " << n;
  }
}

TEST_F(Housekeeping, typingInTheTrafficPageSkipsTheRefreshButRestartsItsCount) {
  for (int n = 1; n <= 13; ++n) tick(n);
  typing = true;
  TrafficModule::RefreshAllFlights = false;
  EXPECT_EQ(tick(14), "");
  EXPECT_EQ(Module1::Timer1->minuteInterleve, 0);
  EXPECT_TRUE(TrafficModule::RefreshAllFlights);
}

TEST_F(Housekeeping, duringABuildOnlyTasksRunAndCountersWait) {
  for (int n = 1; n <= 3; ++n) tick(n);
  Module1::Scheduling = true;
  for (int n = 4; n < 94; ++n) EXPECT_EQ(tick(n), "");
  EXPECT_EQ(tasks, 93);
  Module1::Scheduling = false;
  EXPECT_EQ(tick(94), "");
  EXPECT_EQ(tick(95), "watchdog");
  EXPECT_EQ(tick(96), "onair");
}

TEST_F(Housekeeping, aFailingJobIsLoggedAndComesDueAgain) {
  failWeek = true;
  for (int n = 1; n <= 14; ++n) tick(n);
  EXPECT_TRUE(errorLog().contains("The week refresh failed: grid gone"));
  failWeek = false;
  // The next-program check after the failed refresh still ran, and the count restarted.
  EXPECT_EQ(Module1::Timer1->minuteInterleve, 0);
  for (int n = 15; n < 28; ++n) tick(n);
  EXPECT_EQ(tick(28), expectedJobs({28}, {}).at(28));

  // A failing task check stops nothing after it.
  Module1::ClockHooks hooks = Module1::CurrentClockHooks();
  hooks.taskCheck = [](double) { throw std::runtime_error("task store locked"); };
  Module1::SetClockHooks(hooks);
  EXPECT_EQ(tick(29), "watchdog");
  EXPECT_TRUE(errorLog().contains("The task check failed: task store locked"));
}

TEST_F(Housekeeping, bothTimersRepeatEverySecondOnceStarted) {
  EXPECT_FALSE(Module1::CheckProgramTimer->isActive() || Module1::Timer1->isActive());
  Module1::StartClockTimers();
  for (QTimer* timer :
       {static_cast<QTimer*>(Module1::CheckProgramTimer), static_cast<QTimer*>(Module1::Timer1)}) {
    EXPECT_TRUE(timer->isActive());
    EXPECT_FALSE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 1000);
    timer->stop();
  }
}

// The refresh shows in the program list it publishes, from a program file the test writes.
TEST_F(Housekeeping, playlistMenusRefreshTwoTicksAfterAskingWhenAllowed) {
  ASSERT_TRUE(writeFile(musicFolder() + "/Programs/Hour.txt", "Duration:3600:0\r"));
  Module1::ITPrograms.clear();
  int n = 0;
  for (const bool allowed : {false, true}) {
    SCOPED_TRACE(allowed ? "automatic refresh on" : "automatic refresh off");
    Module1::AutoRefreshMenus = allowed;
    Module1::RefreshInSecs = 2;
    tick(++n);
    EXPECT_EQ(Module1::RefreshInSecs, 1);
    tick(++n);
    EXPECT_EQ(Module1::RefreshInSecs, 0);
    QDeadlineTimer deadline(30000);
    while (ThreadsMod::GetPLThreadA && ThreadsMod::GetPLThreadA->busy() && !deadline.hasExpired()) {
      QCoreApplication::processEvents();
      QThread::msleep(2);
    }
    EXPECT_EQ(Module1::ITPrograms, allowed ? QStringList({"", "Hour.txt"}) : QStringList());
  }
  Module1::IsQuitting = true;
  EXPECT_EQ(tick(++n), "");
  EXPECT_EQ(tasks, 4);
}

// A build asked for before a tick begins after it, not inside the week refresh's wait:
// meanwhile it shows as queued.
TEST_F(Housekeeping, aQueuedBuildBeginsAfterTheTickNotInsideIt) {
  addProgram("Due", "20");
  const auto lock = holdBuildLock();
  Module1::ResetBuildStarter();
  bool begun = false, begunInside = true, queuedInside = false;
  Module1::ClockHooks hooks = Module1::CurrentClockHooks();
  hooks.weekRefresh = [&] {
    begunInside = begun;
    queuedInside = Module1::BuildQueued() && Module1::CancelButtonVisible();
  };
  Module1::SetClockHooks(hooks);
  Module1::StartBuild(0, 20, false, [&](bool) { begun = true; });
  Module1::RequestWeekRefresh();
  tick(1);
  EXPECT_FALSE(begunInside);
  EXPECT_TRUE(queuedInside);
  QDeadlineTimer deadline(5000);
  while (!begun && !deadline.hasExpired()) {
    QCoreApplication::processEvents();
    QThread::msleep(1);
  }
  EXPECT_TRUE(begun);
  EXPECT_FALSE(Module1::CancelButtonVisible());
}

// While a flight evaluation runs, the refresh waits its 1/6 s for it, yielding the CPU.
TEST_F(Housekeeping, theRefreshWaitsForARunningEvaluationWithoutSpinning) {
  const auto threadCpuMs = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
  };
  TrafficModule::DoingRefresh = true;
  Module1::RequestWeekRefresh();
  const qint64 cpuBefore = threadCpuMs();
  QElapsedTimer wall;
  wall.start();
  EXPECT_EQ(tick(1), "next week");
  const qint64 wallMs = wall.elapsed();
  const qint64 cpuMs = threadCpuMs() - cpuBefore;
  TrafficModule::DoingRefresh = false;
  EXPECT_GE(wallMs, 1000 * 10 / 60);
  EXPECT_LT(cpuMs, wallMs / 2);
}

// A failing silence switch leaves the program on air but no start time current, and the
// time list is still shown.
TEST_F(Housekeeping, aFailingSilenceSwitchStillUpdatesTheTimeList) {
  addProgram("Show", "18").SilSenProf = "Studio";
  QList<int> shownFor;
  Module1::ClockHooks hooks = Module1::CurrentClockHooks();
  hooks.silenceSwitch = [](int) { throw std::runtime_error("sensor gone"); };
  hooks.currentTimeRows = [&](int program, const QList<int>& rows) {
    shownFor << program << int(rows.size());
  };
  Module1::SetClockHooks(hooks);
  for (int n = 1; n <= 6; ++n) tick(n);
  EXPECT_EQ(Module1::CurrentFormatSet, 0);
  EXPECT_TRUE(Module1::CurrentHourArrayText.isEmpty());
  EXPECT_EQ(shownFor, QList<int>({0, 0}));
  EXPECT_TRUE(
      errorLog().contains("Switching the silence profile for \"Show\" failed: sensor gone"));
}

}  // namespace
