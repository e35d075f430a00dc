#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "platform/Calendar.h"
#include "support/QtPrinters.h"
#include "support/TestStation.h"
#include "tasks/TaskCheck.h"
#include "tasks/TaskClass.h"

namespace {

using platform::LocalSeconds;

// 2 March 2026 is a Monday.
double at(int day, int hour, int minute, int second = 0) {
  return LocalSeconds::from(QDate(2026, 3, day), QTime(hour, minute, second));
}

// The check with a starter that records the runs instead of running them; a started
// task reads as running, as a real run's would.
class TaskCheck : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    TasksModule::SetRunStarter([this](const std::shared_ptr<TaskClass>& task) {
      started << task->Name;
      task->working = 1;
    });
  }
  void TearDown() override {
    TasksModule::SetRunStarter(nullptr);
    TestStation::TearDown();
  }
  static std::shared_ptr<TaskClass> add(const QString& name, const QString& minute = "0",
                                        const QString& hour = "0") {
    auto task = std::make_shared<TaskClass>();
    task->Name = name;
    task->Minute = minute;
    task->Hour = hour;
    task->DOTW = "1111111";
    task->ShellText = "true";
    TasksModule::Tasks.push_back(task);
    return task;
  }
  static QStringList queued() {
    QStringList names;
    for (const auto& task : TasksModule::QueuedTasks) names << task->Name;
    return names;
  }
  QStringList started;
};

}  // namespace

TEST_F(TaskCheck, aTaskIsDueByItsMinutesHoursWeekdaysWorkAndDates) {
  struct Case {
    const char* what;
    std::function<void(TaskClass&)> set;
    double now;
    int times;
  };
  const double monday = at(2, 9, 5, 30);
  const std::vector<Case> cases = {
      {"minute 6 hour 10 at 09:05", [](TaskClass& t) { t.Minute = "6", t.Hour = "10"; }, monday, 1},
      {"minute 6 hour 10 at 09:06", [](TaskClass& t) { t.Minute = "6", t.Hour = "10"; },
       at(2, 9, 6), 0},
      {"minute 6 hour 10 at 10:05", [](TaskClass& t) { t.Minute = "6", t.Hour = "10"; },
       at(2, 10, 5), 0},
      {"every minute of every hour", [](TaskClass&) {}, monday, 1},
      {"no hours", [](TaskClass& t) { t.Minute = "31", t.Hour = ""; }, at(2, 9, 30), 0},
      {"no minutes", [](TaskClass& t) { t.Minute = ""; }, monday, 0},
      {"entries read by their leading number",
       [](TaskClass& t) { t.Minute = "6.9x", t.Hour = "10h"; }, monday, 1},
      {"an entry with no number is 0, every minute", [](TaskClass& t) { t.Minute = "x"; }, monday,
       1},
      {"out of range never matches", [](TaskClass& t) { t.Minute = "61", t.Hour = "25"; }, monday,
       0},
      {"each matching pair queues once", [](TaskClass& t) { t.Minute = "6,0", t.Hour = "10,0"; },
       monday, 4},
      {"weekdays only on a Monday", [](TaskClass& t) { t.DOTW = "0111110"; }, monday, 1},
      {"weekdays only on a Sunday", [](TaskClass& t) { t.DOTW = "0111110"; }, at(1, 9, 5), 0},
      {"no weekday flags", [](TaskClass& t) { t.DOTW = ""; }, monday, 0},
      {"a short flag list reaching Monday", [](TaskClass& t) { t.DOTW = "01"; }, monday, 1},
      {"a short flag list not reaching Wednesday", [](TaskClass& t) { t.DOTW = "011"; },
       at(4, 9, 5), 0},
      {"disabled", [](TaskClass& t) { t.Enabled = false; }, monday, 0},
      {"a local file alone is no work",
       [](TaskClass& t) { t.ShellText.clear(), t.LocalFile = "/tmp/x"; }, monday, 0},
      {"a URL is work", [](TaskClass& t) { t.ShellText.clear(), t.URLPath = "ftp://h/x"; }, monday,
       1},
      {"a script after is work", [](TaskClass& t) { t.ShellText.clear(), t.ASName1 = "S"; }, monday,
       1},
      {"before its start", [](TaskClass& t) { t.StartDate = at(2, 14, 0); }, at(2, 13, 59, 59), 0},
      {"at its start", [](TaskClass& t) { t.StartDate = at(2, 14, 0); }, at(2, 14, 0), 1},
      {"after its stop", [](TaskClass& t) { t.StopDate = at(2, 0, 0); }, at(2, 0, 0, 30), 0},
      {"at its stop", [](TaskClass& t) { t.StopDate = at(2, 9, 5, 30); }, monday, 1},
  };
  for (const Case& c : cases) {
    TaskClass task;
    task.Minute = task.Hour = "0";
    task.DOTW = "1111111";
    task.ShellText = "true";
    c.set(task);
    EXPECT_EQ(TasksModule::TimesDue(task, c.now), c.times) << c.what;
  }
}

TEST_F(TaskCheck, oneScanPerWholeMinuteFromTheFirstTickOn) {
  add("Hourly", "1", "0");  // minute 0 of every hour
  // A start-up during minute 0 scans it: before the first tick no minute counts as scanned.
  Module1::CheckTasks(at(2, 10, 0, 30));
  EXPECT_EQ(started, QStringList{"Hourly"});
  TasksModule::Tasks[0]->working = 2;
  Module1::CheckTasks(at(2, 10, 0, 31));  // same minute: the done head goes, no scan
  EXPECT_TRUE(queued().isEmpty());
  // A tick a whole hour after the last (the machine slept) is a new minute.
  Module1::CheckTasks(at(2, 11, 0, 31));
  EXPECT_EQ(started, QStringList({"Hourly", "Hourly"}));
  // The same minute number on another day too.
  TasksModule::Tasks[0]->working = 2;
  Module1::CheckTasks(at(2, 11, 0, 40));
  Module1::CheckTasks(at(3, 11, 0, 1));
  EXPECT_EQ(started.size(), 3);
}

TEST_F(TaskCheck, theQueueRunsOneTaskAtATimeInRowOrder) {
  auto a = add("A"), b = add("B"), c = add("C");
  auto outside = add("Outside");
  outside->StopDate = at(1, 0, 0);
  std::swap(TasksModule::Tasks[0], TasksModule::Tasks[3]);  // Outside, B, C, A
  Module1::CheckTasks(at(2, 12, 0));
  EXPECT_EQ(queued(), QStringList({"B", "C", "A"}));
  EXPECT_EQ(started, QStringList{"B"});
  Module1::CheckTasks(at(2, 12, 0, 1));  // B still running: nothing
  EXPECT_EQ(started, QStringList{"B"});
  b->working = 2;
  Module1::CheckTasks(at(2, 12, 0, 2));  // B removed
  EXPECT_EQ(queued(), QStringList({"C", "A"}));
  EXPECT_EQ(started, QStringList{"B"});
  Module1::CheckTasks(at(2, 12, 0, 3));  // C started
  EXPECT_EQ(started, QStringList({"B", "C"}));
  // A task run by hand while it waits in the queue is found running, then done, and
  // dropped without a second run.
  c->working = 2;
  Module1::CheckTasks(at(2, 12, 0, 4));
  a->working = 1;
  Module1::CheckTasks(at(2, 12, 0, 5));
  a->working = 2;
  Module1::CheckTasks(at(2, 12, 0, 6));
  EXPECT_TRUE(queued().isEmpty());
  EXPECT_EQ(started, QStringList({"B", "C"}));
}

TEST_F(TaskCheck, aTaskDueAgainWhileRunningIsPassedOverAndLogged) {
  auto slow = add("Slow");
  Module1::CheckTasks(at(2, 12, 0));
  ASSERT_EQ(started, QStringList{"Slow"});
  Module1::CheckTasks(at(2, 12, 1));  // due again, still running
  EXPECT_EQ(slow->working, 1);
  EXPECT_EQ(queued(), QStringList{"Slow"});
  EXPECT_TRUE(Logging::OnScreen().text().contains("Task Slow due again while still running"));
  slow->working = 2;
  Module1::CheckTasks(at(2, 12, 1, 1));
  Module1::CheckTasks(at(2, 12, 1, 2));
  EXPECT_EQ(started, QStringList{"Slow"});
}

TEST_F(TaskCheck, anEmptyListScansNothingAndServesNoQueue) {
  auto kept = std::make_shared<TaskClass>();
  kept->Name = "Kept";
  TasksModule::QueuedTasks.push_back(kept);
  Module1::CheckTasks(at(2, 12, 0));
  EXPECT_TRUE(started.isEmpty());
  EXPECT_FALSE(TasksModule::SameTaskMinute.has_value());
  // A disabled task already queued still runs: only queueing looks at the flag.
  auto off = add("Off");
  off->Enabled = false;
  Module1::CheckTasks(at(2, 12, 1));
  EXPECT_EQ(started, QStringList{"Kept"});
}
