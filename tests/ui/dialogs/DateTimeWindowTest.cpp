/*
 * Runs the chooser window without any editor: a recording object is registered as target 1 and
 * notes what the container tells it. Each case builds a new window, sets target number and side,
 * answers by key or mouse, then compares the recorded calls and Timer1's refresh mark before
 * waiting for the window to go. A second test checks the range of years and the date shown at the
 * start.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QPushButton>
#include <QTest>

#include "clock/ClockTimers.h"
#include "support/ServeUntil.h"
#include "ui/dialogs/DateTimeWindow.h"

namespace {

// An editor's side as the chooser sees it: what it was told, in order.
class RecordingTarget : public DateChooserTarget {
 public:
  // Writes side and ISO date as one text, such as "stop 2024-06-20", so a whole exchange compares
  // as a string list.
  void DateChosen(bool isStart, const QDate& day) override {
    calls << QStringLiteral("%1 %2").arg(isStart ? "start" : "stop", day.toString(Qt::ISODate));
  }
  void DateRemoved(bool isStart) override {
    calls << QStringLiteral("%1 none").arg(isStart ? "start" : "stop");
  }
  QStringList calls;
};

enum class Answer { Pick, PickTwice, None, Cancel };

TEST(DateChooser, answersItsTargetOnceAndClosesWhateverTheTarget) {
  QObject clockOwner;
  // The timers come first, since the loop writes to Timer1 in each case.
  Module1::CreateClockTimers(&clockOwner);
  RecordingTarget flights;
  Date_Time_Container::registerTarget(1, &flights);
  const struct {
    int task;
    bool isStart;
    Answer answer;
    QStringList calls;
    int refresh;
  } cases[] = {
      {1, false, Answer::Pick, {"stop 2024-06-20"}, 0},
      {1, true, Answer::PickTwice, {"start 2024-06-20"}, 0},
      {1, true, Answer::None, {"start none"}, 13},
      {1, false, Answer::Cancel, {}, 0},
      // A value no editor serves: nothing written, None still asks for the refresh.
      {7, true, Answer::Pick, {}, 0},
      {7, true, Answer::None, {}, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.task << " " << int(c.answer));
    flights.calls.clear();
    Module1::Timer1->minuteInterleve = 0;
    // The test never deletes this window: it goes by itself after the answer, and the wait at the
    // end of the loop watches for that through CalTimeChooser.
    auto* chooser = new DateTimeWindow(nullptr);
    CalModule::CalTimeChooser = chooser;
    Date_Time_Container* content = chooser->Date_Time_Container1;
    content->ProgTrafTask = c.task;
    content->isStart = c.isStart;
    // Starts on the 15th, so a recorded 20th can only come from the answer.
    chooser->SetCustomCalendarStartDate(QDate(2024, 6, 15), 2020, 2028);
    chooser->show();
    EXPECT_EQ(chooser->windowTitle(), DateTimeWindow::Title());
    EXPECT_TRUE(chooser->windowFlags().testFlag(Qt::Tool));
    auto* view = content->Calendar1->findChild<QAbstractItemView*>("qt_calendar_calendarview");
    ASSERT_NE(view, nullptr);
    switch (c.answer) {
      // Sends Return once here and again in the case below, yet only one call may be recorded.
      case Answer::PickTwice:
        content->Calendar1->setSelectedDate(QDate(2024, 6, 20));
        QTest::keyClick(view, Qt::Key_Return);
        [[fallthrough]];
      case Answer::Pick:
        content->Calendar1->setSelectedDate(QDate(2024, 6, 20));
        QTest::keyClick(view, Qt::Key_Return);
        break;
      case Answer::None: QTest::mouseClick(content->NoneButton, Qt::LeftButton); break;
      case Answer::Cancel: QTest::mouseClick(content->CancelButton, Qt::LeftButton); break;
    }
    EXPECT_EQ(flights.calls, c.calls);
    EXPECT_EQ(Module1::Timer1->minuteInterleve, c.refresh);
    EXPECT_TRUE(serveUntil([] { return CalModule::CalTimeChooser.isNull(); }, 30000));
  }
  // The target lives on this test's stack, so its registration is taken back before it is
  // destroyed.
  Date_Time_Container::registerTarget(1, nullptr);
}

TEST(DateChooser, offersTheYearsItIsGivenAndShowsTheDateFirst) {
  DateTimeWindow chooser(nullptr);
  // The two years are widened to whole ones: 2011 and 2028 give 1 January 2011 to 31 December
  // 2028.
  chooser.SetCustomCalendarStartDate(QDate(2011, 3, 10), 2011, 2028);
  QCalendarWidget* calendar = chooser.Date_Time_Container1->Calendar1;
  EXPECT_EQ(calendar->minimumDate(), QDate(2011, 1, 1));
  EXPECT_EQ(calendar->maximumDate(), QDate(2028, 12, 31));
  EXPECT_EQ(calendar->selectedDate(), QDate(2011, 3, 10));
  EXPECT_EQ(calendar->monthShown(), 3);
  EXPECT_EQ(calendar->yearShown(), 2011);
  EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Sunday);
}

}  // namespace
