/*
 * Sets, moves and removes a program's start and stop dates through the date chooser and the two
 * half-hour menus, then checks the record, the button captions, the menu rows and the saved lines.
 * A click on a date button puts a chooser into the shared pointer CalModule::CalTimeChooser; a
 * picked day, None or Cancel closes it, and the tests serve events until that pointer is null
 * before they go on. The clock is fixed at June 15, 2024, 10:00, which settles what "today" and
 * the calendar's years are. Records are changed before the program is selected, because the load
 * is what fills the controls.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest/QTest>

#include "log/Logging.h"
#include "platform/Calendar.h"
#include "store/FormatSegment.h"
#include "store/ScopedFlag.h"
#include "traffic/TrafficModule.h"
#include "ui/dialogs/DateTimeWindow.h"
#include "ui/programs/EditorFixture.h"

namespace {

using platform::LocalSeconds;

// A date in the form the records hold it, seconds in a double. at(2024, 3, 14, 7) lies 25200
// seconds after that day's midnight, which is row 14 of a half-hour menu (25200 / 1800).
double at(int y, int m, int d, int h = 0, int min = 0) {
  return LocalSeconds::from(QDate(y, m, d), QTime(h, min));
}

class ProgramDates : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    // Set before the page opens. The expected years and the day shown for a program without a date
    // all follow from this fixed day.
    Logging::SetClock([] { return QDateTime(QDate(2024, 6, 15), QTime(10, 0)); });
    ASSERT_TRUE(writeProgramFile(1, "Morning", {}));
    ASSERT_TRUE(writeProgramFile(2, "Night", {}));
    openPrograms();
  }
  void TearDown() override {
    // A test that stops at an ASSERT can leave its chooser open. It is deleted here, before the
    // base class takes down the rest, so that the next test starts with none.
    if (CalModule::CalTimeChooser) delete CalModule::CalTimeChooser.data();
    Logging::SetClock({});
    EditorTest::TearDown();
  }

  static ui::PopupMenu* menu(bool isStart) {
    return isStart ? page().StartDatePopup : page().StopDatePopup;
  }
  static ui::BevelButton* button(bool isStart) {
    return isStart ? page().ProgramStartTimeButton : page().ProgramStopTimeButton;
  }

  // Selects the program (from no selection, so the editor loads it even when it was
  // selected) and checks the date controls as the load leaves them: the buttons on, each
  // menu at its date's half hour, or at no row and off.
  static void selectLoaded(int row) {
    selectRows(page().ProgramListBox, {});
    selectProgram(row);
    for (bool isStart : {true, false}) {
      SCOPED_TRACE(isStart ? "start" : "stop");
      const std::optional<double>& date = isStart ? program(row).StartDate : program(row).StopDate;
      EXPECT_TRUE(button(isStart)->isEnabled());
      // The row is the number of whole half hours since midnight: 9:30 is 34200 seconds, and 34200
      // / 1800 gives 19. A time between two half hours falls to the earlier row.
      EXPECT_EQ(menu(isStart)->listIndex(),
                date ? int(LocalSeconds::secondsOfDay(*date) / 1800) : -1);
      EXPECT_EQ(menu(isStart)->isEnabled(), date.has_value());
    }
  }
  // Makes `front` the active window.
  static void activate(QWidget* front) {
    QApplication::setActiveWindow(front);
    // The change of active window can arrive later as an event, so it is awaited for up to 30
    // seconds. A failed ASSERT returns from this helper only, not from the test that called it.
    ASSERT_TRUE(serveUntil([&] { return QApplication::activeWindow() == front; }, 30000));
  }

  // Returns a plain pointer, null when no chooser opened, which must not be used once the chooser
  // has closed. Tests that outlive a chooser hold it in a QPointer instead.
  static DateTimeWindow* openChooser(bool isStart) {
    QTest::mouseClick(button(isStart), Qt::LeftButton);
    return CalModule::CalTimeChooser.data();
  }
  // Needs an open chooser, as the shared pointer is followed without a check.
  static QCalendarWidget* calendar() {
    return CalModule::CalTimeChooser->Date_Time_Container1->Calendar1;
  }
  // A click on the day's cell of the month shown.
  static void clickDay(const QDate& day) {
    // Turns to the day's month first; the search below sees just the cells of the page shown.
    calendar()->setCurrentPage(day.year(), day.month());
    // This is the object name Qt gives the table inside a QCalendarWidget. The calendar offers no
    // public access to it.
    auto* view = calendar()->findChild<QAbstractItemView*>("qt_calendar_calendarview");
    ASSERT_NE(view, nullptr);
    // Row 0 holds the weekday names. The first cell with the day's number is taken, and the top
    // row can show the end of the month before, so the helper suits days such as the 14th to 21st
    // used here, not the last days of a month.
    for (int row = 1; row < view->model()->rowCount(); ++row) {
      for (int column = 0; column < view->model()->columnCount(); ++column) {
        const QModelIndex cell = view->model()->index(row, column);
        if (cell.data().toInt() != day.day()) continue;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        return;
      }
    }
    ADD_FAILURE() << "no cell for " << day.toString().toStdString();
  }
  // The chooser answered and gone.
  static bool chooserGone() {
    // The chooser may be destroyed only while events are served, so a plain null check after the
    // click could come too early. Gives false after 30 seconds.
    return serveUntil([] { return CalModule::CalTimeChooser.isNull(); }, 30000);
  }
};

TEST_F(ProgramDates, theChooserOpensBesideItsButtonOnTheStoredDateWithTheYearsAroundIt) {
  program(0).StartDate = at(2011, 3, 10, 7);
  program(1).StopDate = at(2035, 2, 1);
  // The calendar runs from four years before the current one to four after, 2020 to 2028 here, and
  // is stretched to take in the stored year: 2011 moves the first day back, 2035 moves the last
  // day on.
  const struct {
    int row;
    bool isStart;
    QDate shown, first, last;
  } cases[] = {
      {0, true, {2011, 3, 10}, {2011, 1, 1}, {2028, 12, 31}},
      {0, false, {2024, 6, 15}, {2020, 1, 1}, {2028, 12, 31}},  // none: today
      {1, false, {2035, 2, 1}, {2020, 1, 1}, {2035, 12, 31}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown.toString().toStdString());
    selectLoaded(c.row);
    DateTimeWindow* chooser = openChooser(c.isStart);
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->windowTitle(), "Choose Date");
    // The chooser must not block the main window: other tests switch tabs and change the selection
    // while it is open.
    EXPECT_EQ(chooser->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The expected place is the button's right edge, 90 pixels above its top.
    EXPECT_EQ(chooser->geometry().topLeft(),
              button(c.isStart)->mapToGlobal(QPoint(button(c.isStart)->width(), -90)));
    EXPECT_EQ(calendar()->selectedDate(), c.shown);
    EXPECT_EQ(calendar()->minimumDate(), c.first);
    EXPECT_EQ(calendar()->maximumDate(), c.last);
    EXPECT_EQ(chooser->Date_Time_Container1->isStart, c.isStart);
    EXPECT_EQ(chooser->Date_Time_Container1->ProgTrafTask, 0);
    if (c.isStart) writePicture(*chooser, "DateChooser");
    QTest::mouseClick(chooser->Date_Time_Container1->CancelButton, Qt::LeftButton);
    EXPECT_TRUE(chooserGone());
  }
}

TEST_F(ProgramDates, aPickedDayKeepsTheMenusHalfHourOrStartsAtMidnightAndStopsAt2330) {
  // `row` is the half hour expected after the pick. Without a date the start takes row 0 and the
  // stop row 47, which is 47 * 30 = 1410 minutes or 23:30; a start at 7:00 keeps row 14, or 420
  // minutes. The saved line holds the day, a TAB and those minutes.
  const struct {
    bool isStart;
    std::optional<double> before;
    QDate day;
    int row;
    QString line;
  } cases[] = {
      {true, std::nullopt, {2024, 3, 14}, 0, "Mar 14, 2024\t0"},
      {false, std::nullopt, {2024, 3, 17}, 47, "Mar 17, 2024\t1410"},
      {true, at(2023, 1, 1, 7), {2024, 3, 14}, 14, "Mar 14, 2024\t420"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.toStdString());
    // A reference into the record, so the check after the pick reads what the editor stored there,
    // not a copy from before.
    std::optional<double>& date = c.isStart ? program(0).StartDate : program(0).StopDate;
    date = c.before;
    selectLoaded(0);
    Module1::Timer1->minuteInterleve = 0;
    openChooser(c.isStart);
    clickDay(c.day);
    EXPECT_TRUE(chooserGone());
    EXPECT_EQ(date, LocalSeconds::from(c.day) + c.row * 1800);
    EXPECT_EQ(menu(c.isStart)->listIndex(), c.row);
    EXPECT_TRUE(menu(c.isStart)->isEnabled());
    EXPECT_EQ(button(c.isStart)->text(), Module1::WeekArray[platform::dayOfWeek(c.day) - 1] + ", " +
                                             platform::abbreviatedDateText(c.day));
    EXPECT_EQ(Module1::Timer1->minuteInterleve, 13);
    EXPECT_TRUE(savedLines(1, "Morning").contains(c.line));
  }
  // A Sunday reads "Sun"; Return on the selected day picks it as a click does.
  EXPECT_EQ(page().ProgramStopTimeButton->text(), "Sun, Mar 17, 2024");
  openChooser(false);
  calendar()->setSelectedDate(QDate(2024, 4, 2));
  QTest::keyClick(calendar()->findChild<QAbstractItemView*>("qt_calendar_calendarview"),
                  Qt::Key_Return);
  EXPECT_TRUE(chooserGone());
  // The stop menu still stands at row 47 from the second case, so the new day gets 23:30 as well.
  EXPECT_EQ(program(0).StopDate, at(2024, 4, 2, 23, 30));
}

TEST_F(ProgramDates, noneRemovesTheDateAndCancelChangesNothing) {
  program(0).StartDate = at(2024, 3, 14, 9, 30);
  program(0).StopDate = at(2024, 9, 1, 18);
  selectLoaded(0);
  Module1::Timer1->minuteInterleve = 0;
  DateTimeWindow* chooser = openChooser(true);
  QTest::mouseClick(chooser->Date_Time_Container1->NoneButton, Qt::LeftButton);
  EXPECT_TRUE(chooserGone());
  EXPECT_FALSE(program(0).StartDate.has_value());
  EXPECT_EQ(page().ProgramStartTimeButton->text(), "Always");
  EXPECT_EQ(page().StartDatePopup->listIndex(), -1);
  EXPECT_FALSE(page().StartDatePopup->isEnabled());
  EXPECT_EQ(Module1::Timer1->minuteInterleve, 13);

  Module1::Timer1->minuteInterleve = 0;
  const QString stopCaption = page().ProgramStopTimeButton->text();
  chooser = openChooser(false);
  QTest::mouseClick(chooser->Date_Time_Container1->CancelButton, Qt::LeftButton);
  EXPECT_TRUE(chooserGone());
  EXPECT_EQ(program(0).StopDate, at(2024, 9, 1, 18));
  EXPECT_EQ(page().ProgramStopTimeButton->text(), stopCaption);
  // The stop time of 18:00 is 64800 seconds, and 64800 / 1800 is row 36.
  EXPECT_EQ(page().StopDatePopup->listIndex(), 36);

  const QStringList lines = savedLines(1, "Morning");
  // The start and stop dates are the lines at index 8 and 9. value() gives an empty string past
  // the end, so a file that is too short fails the check and does not end the run.
  EXPECT_EQ(lines.value(8), "Always");
  EXPECT_EQ(lines.value(9), "Sep 1, 2024\t1080");
}

TEST_F(ProgramDates, theHalfHourMenusRetimeTheDayOnlyForOneProgramOutsideTheLoad) {
  program(0).StartDate = at(2024, 3, 14, 7);
  program(1).StartDate = at(2024, 5, 1, 7);
  selectLoaded(0);
  ui::PopupMenu* start = page().StartDatePopup;
  // Set to true first, so that the change to false by the start menu can be seen.
  TrafficModule::RefreshAllFlights = true;
  Module1::Timer1->minuteInterleve = 0;
  // Five steps down from row 14, 7:00, reach row 19, 9:30.
  for (int i = 0; i < 5; ++i) QTest::keyClick(start, Qt::Key_Down);
  EXPECT_EQ(start->listIndex(), 19);
  EXPECT_EQ(program(0).StartDate, at(2024, 3, 14, 9, 30));
  EXPECT_FALSE(TrafficModule::RefreshAllFlights);
  EXPECT_EQ(Module1::Timer1->minuteInterleve, 13);

  // While the editor fills its controls nothing is written and no refresh asked for.
  TrafficModule::RefreshAllFlights = true;
  Module1::Timer1->minuteInterleve = 0;
  {
    ScopedFlag filling(page().host().dayClick());
    QTest::keyClick(start, Qt::Key_Down);
  }
  EXPECT_EQ(program(0).StartDate, at(2024, 3, 14, 9, 30));
  EXPECT_TRUE(TrafficModule::RefreshAllFlights);
  EXPECT_EQ(Module1::Timer1->minuteInterleve, 0);

  // With two programs selected nothing is written, but the refresh is still asked for;
  // the stop menu leaves the flights flag alone.
  selectRows(page().ProgramListBox, {0, 1});
  // Program 0 has no stop date, so the load left this menu off, and a disabled widget takes no
  // keys. It is switched on by hand to reach its handler. The stop menu goes before the start
  // menu, while the flights flag is still true.
  page().StopDatePopup->setEnabled(true);
  QTest::keyClick(page().StopDatePopup, Qt::Key_Down);
  EXPECT_TRUE(TrafficModule::RefreshAllFlights);
  EXPECT_EQ(Module1::Timer1->minuteInterleve, 13);
  start->setEnabled(true);
  QTest::keyClick(start, Qt::Key_Down);
  EXPECT_EQ(program(0).StartDate, at(2024, 3, 14, 9, 30));
  EXPECT_EQ(program(1).StartDate, at(2024, 5, 1, 7));
  EXPECT_FALSE(program(0).StopDate.has_value());
  EXPECT_FALSE(program(1).StopDate.has_value());
}

TEST_F(ProgramDates, aTabSwitchClosesTheChooserOnlyWhenItIsInFront) {
  selectLoaded(0);
  QTabBar* tabs = page().TabPanel1->tabBar();
  // Another of our windows in front: the chooser stays open.
  QPointer<DateTimeWindow> chooser = openChooser(true);
  QWidget other;
  other.setWindowTitle(QStringLiteral("Other"));
  other.show();
  activate(&other);
  // The click goes straight to the tab bar and does not activate the main window, so `other` is
  // still in front when the tab changes.
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  ASSERT_EQ(page().TabPanel1->currentIndex(), 1);
  ASSERT_TRUE(chooser);
  EXPECT_TRUE(chooser->isVisible());

  // The main window active: the chooser floats over it, so it is in front and closes.
  activate(&window());
  // Each click goes to the tab that is not shown, since pressing the current one would switch
  // nothing.
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
  ASSERT_EQ(page().TabPanel1->currentIndex(), 0);
  EXPECT_TRUE(chooserGone());

  // The chooser itself active.
  chooser = openChooser(true);
  activate(chooser);
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  EXPECT_TRUE(chooserGone());
}

TEST_F(ProgramDates, aNewChooserClosesTheOldOneAndAPickNeedsOneSelectedProgram) {
  selectLoaded(0);
  // Held in a QPointer, which turns null when the first chooser is destroyed; a plain pointer
  // could not show that.
  QPointer<DateTimeWindow> first = openChooser(true);
  DateTimeWindow* second = openChooser(false);
  EXPECT_NE(first.data(), second);
  EXPECT_TRUE(serveUntil([&] { return first.isNull(); }, 30000));
  EXPECT_EQ(CalModule::CalTimeChooser.data(), second);
  // The pick goes to the date of the second chooser, the stop, and leaves the start date empty.
  clickDay(QDate(2024, 6, 20));
  EXPECT_TRUE(chooserGone());
  EXPECT_FALSE(program(0).StartDate.has_value());
  EXPECT_EQ(program(0).StopDate, at(2024, 6, 20, 23, 30));

  // Two programs selected while another of our windows is in front, so the chooser stays
  // open: the pick writes nothing.
  openChooser(true);
  QWidget other;
  other.setWindowTitle(QStringLiteral("Other"));
  other.show();
  activate(&other);
  selectRows(page().ProgramListBox, {0, 1});
  // An ASSERT, because clickDay follows the shared pointer and would crash without a chooser.
  ASSERT_FALSE(CalModule::CalTimeChooser.isNull());
  clickDay(QDate(2024, 6, 21));
  // The chooser closes after the pick even though neither program takes the day.
  EXPECT_TRUE(chooserGone());
  EXPECT_FALSE(program(0).StartDate.has_value());
  EXPECT_FALSE(program(1).StartDate.has_value());
}

}  // namespace
