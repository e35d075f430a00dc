/*
 * Opens the chooser from the program, flight and task editors in turn and follows each answer into
 * the stored record and the editor's own widgets. A click on a date button creates the window
 * behind CalModule::CalTimeChooser, whose container carries the editor's number in ProgTrafTask
 * and the side in isStart. The answer is a calendar signal or the None button, after which the
 * test waits for the window to go before it reads results. Timer1's minuteInterleve is the shared
 * mark for a requested refresh: zeroed before each opening and compared with 13 afterwards.
 */
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QPushButton>
#include <QTest>

#include "clock/ClockTimers.h"
#include "log/Logging.h"
#include "platform/Calendar.h"
#include "store/FormatSegment.h"
#include "tasks/TaskClass.h"
#include "tasks/ui/TasksPage.h"
#include "traffic/TrafficModule.h"
#include "traffic/TrafficText.h"
#include "traffic/ui/TrafficEditorPage.h"
#include "traffic/ui/TrafficWindow.h"
#include "ui/controls/Controls.h"
#include "ui/dialogs/DateTimeWindow.h"
#include "ui/programs/ProgramsPage.h"

// The date chooser as the editors' date buttons open it on the real window: a pick and
// "None" for the program, the flight and the task, and a chooser whose target is no
// editor's.
namespace {

using platform::LocalSeconds;

class DateChooserWindowTest : public TrafficWindowTest {
 protected:
  // The flight is saved before the traffic window opens, and the test later finds it there as the
  // only row. Its indexes count half hours: 12 is 06:00 and 24 is 12:00, in step with the times in
  // Start and Stop.
  void SetUp() override {
    TrafficWindowTest::SetUp();
    Logging::SetClock([] { return QDateTime(QDate(2026, 12, 14), QTime(15, 47)); });
    ASSERT_TRUE(writeProgramFile(1, "Morning", ProgramFileFields{}));
    TrafficFlight bakery;
    bakery.Serial = "3,880,051,200.100";
    bakery.AccountName = "Harbor Bakery";
    bakery.Start = LocalSeconds::from(QDate(2026, 12, 1), QTime(6, 0));
    bakery.starttimeIndex = 12;
    bakery.Stop = LocalSeconds::from(QDate(2026, 12, 31), QTime(12, 0));
    bakery.stoptimeIndex = 24;
    bakery.FlightTimes = {"012"};
    ASSERT_TRUE(bakery.SaveSettings());
    openTraffic();
  }
  void TearDown() override {
    // A failed assertion can leave a chooser open, so it is deleted before the base class takes
    // down the rest.
    if (CalModule::CalTimeChooser) delete CalModule::CalTimeChooser.data();
    Logging::SetClock({});
    TrafficWindowTest::TearDown();
  }
  // The mark is zeroed before the click, so a 13 found later belongs to this opening. A function
  // that returns a value can't use ASSERT, so a missing chooser comes back as null and the
  // caller's ASSERT_TRUE ends the test.
  static Date_Time_Container* open(QWidget* button) {
    Module1::Timer1->minuteInterleve = 0;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(CalModule::CalTimeChooser);
    return CalModule::CalTimeChooser ? CalModule::CalTimeChooser->Date_Time_Container1 : nullptr;
  }
  // Emits the calendar's signal directly, so the day need not be on the month shown.
  static void pick(Date_Time_Container* chooser, const QDate& day) {
    emit chooser->Calendar1->clicked(day);
  }
  // Waits up to 30 seconds for the shared pointer to become null; the next opening should not meet
  // the old window.
  static bool chooserGone() {
    return serveUntil([] { return CalModule::CalTimeChooser.isNull(); }, 30000);
  }
  static bool refreshAsked() { return Module1::Timer1->minuteInterleve == 13; }
  static FormatSegment& program() { return *Module1::FormatSet[0]; }
};

TEST_F(DateChooserWindowTest, eachEditorTakesAPickAndANoneAndAnyOtherTargetNothing) {
  // The program: the picked day at the start menu's half hour (none shown: 00:00).
  ASSERT_TRUE(Menu::instance().choose("ViewPrograms"));
  selectProgram(0);
  ProgramsPage& programs = page();
  Date_Time_Container* chooser = open(programs.ProgramStartTimeButton);
  ASSERT_TRUE(chooser);
  EXPECT_EQ(chooser->ProgTrafTask, 0);
  EXPECT_TRUE(chooser->isStart);
  pick(chooser, QDate(2027, 3, 7));
  EXPECT_TRUE(chooserGone());
  EXPECT_EQ(program().StartDate, LocalSeconds::from(QDate(2027, 3, 7)));
  EXPECT_EQ(programs.ProgramStartTimeButton->text(),
            "Sun, " + platform::abbreviatedDateText(QDate(2027, 3, 7)));
  // The half-hour menu goes from no choice to index 0, which is 00:00, and None below takes it
  // back to -1 and disables it.
  EXPECT_EQ(programs.StartDatePopup->currentIndex(), 0);
  EXPECT_TRUE(programs.StartDatePopup->isEnabled());
  EXPECT_TRUE(refreshAsked());
  chooser = open(programs.ProgramStartTimeButton);
  ASSERT_TRUE(chooser);
  chooser->NoneButton->click();
  EXPECT_TRUE(chooserGone());
  EXPECT_FALSE(program().StartDate.has_value());
  EXPECT_EQ(programs.ProgramStartTimeButton->text(), "Always");
  EXPECT_EQ(programs.StartDatePopup->currentIndex(), -1);
  EXPECT_FALSE(programs.StartDatePopup->isEnabled());
  EXPECT_TRUE(refreshAsked());

  // A target that is no editor's: a pick writes nothing and asks for nothing; None asks
  // for the refresh only. Both close the chooser.
  programs.ProgramStopTimeButton->setText("Never");
  // Runs the pick first and None second on the same button, whose text is set beforehand so that a
  // change would show.
  for (const bool none : {false, true}) {
    chooser = open(programs.ProgramStopTimeButton);
    ASSERT_TRUE(chooser);
    // Changed after opening, because the button itself sets the program's number. The editors in
    // this test use 0, 1 and 2, so 3 matches none of them.
    chooser->ProgTrafTask = 3;
    if (none)
      chooser->NoneButton->click();
    else
      pick(chooser, QDate(2027, 4, 1));
    EXPECT_TRUE(chooserGone()) << none;
    EXPECT_EQ(refreshAsked(), none);
    EXPECT_FALSE(program().StopDate.has_value()) << none;
    EXPECT_FALSE(program().StartDate.has_value()) << none;
    EXPECT_EQ(programs.ProgramStopTimeButton->text(), "Never") << none;
  }

  // The flight: the picked day at the flight editor's half hour, its list cell; None
  // empties the stop.
  frontWindow();
  ASSERT_TRUE(Menu::instance().choose("ViewTraffic"));
  TrafficEditorPage& flights = traffic();
  ASSERT_EQ(flights.FlightsListBox->listCount(), 1);
  // The flight's date buttons act on the selected row, so a row is selected before the button is
  // used.
  selectRows(flights.FlightsListBox, {0});
  ASSERT_TRUE(flights.StartTimeButton->isEnabled());
  chooser = open(flights.StartTimeButton);
  ASSERT_TRUE(chooser);
  EXPECT_EQ(chooser->ProgTrafTask, 1);
  pick(chooser, QDate(2027, 1, 9));
  EXPECT_TRUE(chooserGone());
  const TrafficFlight& flight = *TrafficModule::Flight[0];
  // Only the day changes: half hour 12 still gives 06:00 on the new date.
  EXPECT_EQ(flight.Start, LocalSeconds::from(QDate(2027, 1, 9), QTime(6, 0)));
  EXPECT_EQ(flights.FlightsListBox->cell(0, 1), "2027-01-09 06:00:00 (Sat)");
  EXPECT_EQ(flights.StartTimeButton->text(),
            TrafficModule::DateCaption(LocalSeconds::from(QDate(2027, 1, 9))));
  EXPECT_TRUE(refreshAsked());
  chooser = open(flights.StopTimeButton);
  ASSERT_TRUE(chooser);
  EXPECT_FALSE(chooser->isStart);
  chooser->NoneButton->click();
  EXPECT_TRUE(chooserGone());
  EXPECT_FALSE(flight.Stop.has_value());
  // Removing the stop date leaves its half-hour index at 24.
  EXPECT_EQ(flight.stoptimeIndex, 24);
  EXPECT_EQ(flights.StopTimeButton->text(), "None");
  EXPECT_EQ(flights.FlightsListBox->cell(0, 2), "");
  EXPECT_TRUE(refreshAsked());

  // The task: a pick asks for no refresh, None does.
  auto task = std::make_shared<TaskClass>();
  task->Name = "Nightly Backup";
  // The task joins the shared list before the page is shown and ShowTasks fills the list box, so
  // row 0 exists to be selected.
  TasksModule::Tasks.push_back(task);
  ProgramList::instance().ViewTasks();
  TasksPage& tasks = *ProgramList::instance().tasksPage();
  tasks.ShowTasks();
  selectRows(tasks.TasksListBox, {0});
  chooser = open(tasks.TaskStartTimeButton);
  ASSERT_TRUE(chooser);
  EXPECT_EQ(chooser->ProgTrafTask, 2);
  pick(chooser, QDate(2027, 2, 3));
  EXPECT_TRUE(chooserGone());
  ASSERT_TRUE(task->StartDate.has_value());
  // Compares the day alone; the time of day stored with it is not checked here.
  EXPECT_EQ(LocalSeconds::date(*task->StartDate), QDate(2027, 2, 3));
  EXPECT_EQ(tasks.TaskStartTimeButton->text(), "Wednesday, February 3, 2027");
  EXPECT_FALSE(refreshAsked());
  chooser = open(tasks.TaskStopTimeButton);
  ASSERT_TRUE(chooser);
  chooser->NoneButton->click();
  EXPECT_TRUE(chooserGone());
  EXPECT_FALSE(task->StopDate.has_value());
  EXPECT_EQ(tasks.TaskStopTimeButton->text(), "Never");
  EXPECT_TRUE(refreshAsked());
}

}  // namespace
