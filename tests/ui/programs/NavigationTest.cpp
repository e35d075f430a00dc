/*
 * Drives the buttons of the programs page that jump to a program and start time, and the one that
 * removes programs. openOn replaces the shared Module1::FormatSet and the list rows without
 * reopening the window, and a fixed clock supplies the time. A test then clicks a button and
 * compares the selected rows, the time list, the focus and the Module1 indexes. Removal passes
 * through a modal question, so its answer is queued before the click. Clock, indexes and the
 * Scheduling flag are global, which is why tests set them explicitly.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItem>

#include "clock/ClockHooks.h"
#include "clock/ClockState.h"
#include "clock/SlotWalk.h"
#include "platform/Calendar.h"
#include "ui/dialogs/SureDialog.h"
#include "ui/programs/ProgramListWindow.h"

namespace {

// Start times are half-hour slots of the day joined by "/": 20 is 10:00, 21 is 10:30, and the
// default 12 is 6:00. Day masks are joined the same way, one for each start, with seven places
// from Sunday to Saturday and "_" for a day off.
struct ProgramSpec {
  QString name;
  QString starts = QStringLiteral("12");
  QString masks = QStringLiteral("SMTWTFS");
};

class Navigation : public ProgramListWindowTest {
 protected:
  void TearDown() override {
    // The fixed clock is global and would otherwise outlast the test.
    Logging::SetClock({});
    ProgramListWindowTest::TearDown();
  }

  // The window on one program, then the set and the rows replaced by these programs (as
  // a restore replaces them), so each case of a table starts afresh.
  void openOn(const std::vector<ProgramSpec>& programs) {
    // The window is opened on the first call; later calls in the same test reuse it and swap its
    // contents.
    if (!ProgramList::hasInstance()) {
      EXPECT_TRUE(writeProgramFile(1, QStringLiteral("first"), {}));
      openPrograms();
    }
    ui::Listbox* list = page().ProgramListBox;
    list->setListIndex(-1);
    {
      // While the rows go, the list and the set disagree. Blocking the selection model keeps
      // selection handlers from running against that half-changed state.
      const QSignalBlocker blocker(list->selectionModel());
      list->deleteAllRows();
    }
    Module1::FormatSet.clear();
    for (const ProgramSpec& spec : programs) {
      auto program = std::make_shared<FormatSegment>();
      program->name = spec.name;
      program->starttime = spec.starts;
      program->daysoftheweek = spec.masks;
      // Taken before the push, the size is the index the program is about to get: 0 for the first.
      program->myIndex = int(Module1::FormatSet.size());
      Module1::FormatSet.push_back(program);
    }
    page().AssembleProgramList();
  }

  static std::vector<ProgramSpec> named(const QStringList& names) {
    std::vector<ProgramSpec> programs;
    for (const QString& name : names) programs.push_back({name});
    return programs;
  }

  static void at(const QDateTime& now) {
    Logging::SetClock([now] { return now; });
  }

  // "-" pressed as a user presses it: the load left it on for a selection.
  static void pressRemove() {
    // click() does nothing on a disabled button, so without this check a wrongly disabled button
    // would look like a refused removal.
    if (page().ProgramListBox->selectedCount() > 0) {
      EXPECT_TRUE(page().DeleteProgramButton->isEnabled());
    }
    page().DeleteProgramButton->click();
  }

  // The housekeeping tick's program-on-air check and its time-list hook at `now`.
  static void clockFindsTheProgramOnAir(const QDateTime& now) {
    // The clock and the seconds passed on come from the same moment. The program check goes first
    // because the hook below reads the CurrentFormatSet it settles.
    at(now);
    const double seconds = platform::LocalSeconds::from(now);
    Module1::CheckForCurrentProgram(seconds);
    const QList<int> rows = Module1::CheckforCurrentTimeList(seconds);
    Module1::CurrentClockHooks().currentTimeRows(Module1::CurrentFormatSet, rows);
  }

  // The time list as the load left it: its rows' times, bold ones marked "*".
  static QStringList timeRows() {
    QStringList rows;
    const ui::Listbox& times = *page().TimeListbox;
    for (int row = 0; row < times.listCount(); ++row)
      rows << (ProgramsPage::BoldMark(times, row) ? QStringLiteral("*") : QString()) +
                  times.cell(row, 1);
    return rows;
  }

  static bool timeListHasFocus() { return QApplication::focusWidget() == page().TimeListbox; }
};

// 10:15 lies inside slot 20, so the next half hour to search is slot 21.
const QDateTime kMonday1015(QDate(2026, 12, 14), QTime(10, 15));

TEST_F(Navigation, nextSelectsTheProgramAndStartTimeOfTheNextHalfHourWithAStart) {
  struct Case {
    const char* what;
    QDateTime now;
    std::vector<ProgramSpec> programs;
    int row;
    int timeRow;
  };
  // The last two numbers are the expected program row and start-time row. In the Saturday case
  // both starts are slot 21, but the first mask covers Monday to Friday and the second the
  // weekend, so start-time row 1 is expected.
  const Case cases[] = {
      {"at 10:15 the 10:30 start, not the 10:00 one",
       kMonday1015,
       {{"Ten", "20"}, {"Half past", "21"}},
       1,
       0},
      {"at 10:30 exactly the search begins at 11:00",
       QDateTime(QDate(2026, 12, 14), QTime(10, 30)),
       {{"Ten", "20"}, {"Half past", "21"}, {"Eleven", "22"}},
       2,
       0},
      {"two programs in one half hour: the lower index",
       kMonday1015,
       {{"Ten", "20"}, {"First", "21"}, {"Second", "21"}},
       1,
       0},
      {"a Saturday: the start time whose mask holds it",
       QDateTime(QDate(2026, 12, 19), QTime(10, 15)),
       {{"Ten", "20"}, {"Both", "21/21", "_MTWTF_/S_____S"}},
       1,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openOn(c.programs);
    at(c.now);
    page().ProgramButtonNext->click();
    EXPECT_EQ(selectedRows(), QList<int>{c.row});
    // The load filled the time list of the program it selected.
    EXPECT_EQ(page().TimeListbox->listCount(), c.programs[size_t(c.row)].starts.split(u'/').size());
    EXPECT_EQ(Module1::NextFormatSeg, c.row);
    EXPECT_EQ(Module1::NextTime, c.timeRow);
    EXPECT_EQ(selectedRows(page().TimeListbox), QList<int>{c.timeRow});
    EXPECT_TRUE(timeListHasFocus());
  }
}

TEST_F(Navigation, nextSchedSelectsWhatTheClockLastFoundAndNothingPastTheRows) {
  openOn(named({"A", "B", "C"}));
  selectProgram(0);
  // The indexes are set by hand in place of a clock run, and A is selected first so that the jump
  // to C shows.
  Module1::NextUpFormatSeg = 2;
  Module1::NextUpTime = 0;
  page().ProgramButtonNext1->click();
  EXPECT_EQ(selectedRows(), QList<int>{2});
  EXPECT_EQ(selectedRows(page().TimeListbox), QList<int>{0});
  EXPECT_TRUE(timeListHasFocus());

  // Left from before a delete: nothing changes.
  Module1::NextUpFormatSeg = 3;
  page().ProgramButtonNext1->click();
  EXPECT_EQ(selectedRows(), QList<int>{2});

  // A start-time position past the program's rows selects the program only.
  Module1::NextUpFormatSeg = 1;
  // Each program here has the single default start, so 0 is its one valid position.
  Module1::NextUpTime = 4;
  page().ProgramButtonNext1->click();
  EXPECT_EQ(selectedRows(), QList<int>{1});
  EXPECT_TRUE(selectedRows(page().TimeListbox).isEmpty());

  // Never found: no program selected.
  Module1::NextUpFormatSeg = -1;
  Module1::NextUpTime = -1;
  page().ProgramButtonNext1->click();
  EXPECT_TRUE(selectedRows().isEmpty());
  EXPECT_TRUE(selectedRows(page().TimeListbox).isEmpty());
}

TEST_F(Navigation, nowSelectsTheBoldProgramAndLeavesTheSelectionWithoutOne) {
  openOn(named({"A", "B", "C"}));
  selectProgram(0);
  // With no bold row the button has no target, and the selection must stay where it was.
  page().ProgramButtonCurrent->click();
  EXPECT_EQ(selectedRows(), QList<int>{0});

  Module1::CurrentFormatSet = 2;
  // Setting the index does not by itself mark a row; this call makes row 2 bold before the button
  // looks for it.
  page().ApplyOnAirMark();
  page().ProgramButtonCurrent->click();
  EXPECT_EQ(selectedRows(), QList<int>{2});
}

TEST_F(Navigation, nowSelectsTheBoldStartTimeOfTheProgramShown) {
  // The starts are 10:00, 11:30 and 13:00 on every day. 11:45 falls in slot 23, the second start,
  // hence time row 1 below.
  openOn({{"A"}, {"On air", "20/23/26", "SMTWTFS/SMTWTFS/SMTWTFS"}});
  selectProgram(0);
  // Monday 11:45: the 11:30 start of "On air" is on air.
  clockFindsTheProgramOnAir(QDateTime(QDate(2026, 12, 14), QTime(11, 45)));
  ASSERT_EQ(Module1::CurrentFormatSet, 1);
  EXPECT_TRUE(ProgramsPage::BoldMark(*page().ProgramListBox, 1));
  // The program on air is not the one shown, so its start time must not be marked in A's list.
  EXPECT_EQ(timeRows(), QStringList{Module1::HourArray[12]});  // A's row stays plain

  page().ProgramButtonCurrent->click();
  EXPECT_EQ(selectedRows(), QList<int>{1});
  // The load filled the rows and marked the one on air.
  EXPECT_EQ(timeRows(), QStringList({Module1::HourArray[20], u'*' + Module1::HourArray[23],
                                     Module1::HourArray[26]}));
  EXPECT_EQ(selectedRows(page().TimeListbox), QList<int>{1});
  EXPECT_TRUE(timeListHasFocus());
}

TEST_F(Navigation, removalFollowsTheTableOfSelectionsAndAnswers) {
  struct Case {
    const char* what;
    int programs;
    QList<int> selected;
    bool ok;
    QStringList remaining;
    int selectedAfter;
  };
  // The last number is the index selected in the shortened list, -1 for none. Removing rows 2 and
  // 4 of five takes C and E, leaves A, B and D, and selects row 1, which is B.
  const Case cases[] = {
      {"the only program", 1, {0}, true, {}, -1},
      {"row 0 of 3", 3, {0}, true, {"B", "C"}, -1},
      {"rows 0 and 1 of 3", 3, {0, 1}, true, {"C"}, 0},
      {"rows 2 and 4 of 5", 5, {2, 4}, true, {"A", "B", "D"}, 1},
      {"Cancel", 3, {1}, false, {"A", "B", "C"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openOn(named(QStringList({"A", "B", "C", "D", "E"}).mid(0, c.programs)));
    selectRows(page().ProgramListBox, c.selected);
    // A marker text: if it is still there afterwards, the selection handler has not run.
    page().ProgramCountLabel->setText(QStringLiteral("stale"));
    bool sheet = false;
    // The answer is set up before the click because the click does not return until the question
    // is closed. A failed assertion inside ends this callback, not the test.
    answerModal([&](QWidget* modal) {
      auto* sure = qobject_cast<SureDialog*>(modal);
      ASSERT_NE(sure, nullptr);
      sheet = sure->windowModality() == Qt::WindowModal && sure->parentWidget() == &window();
      (c.ok ? sure->PushButton1 : sure->PushButton2)->click();
    });
    pressRemove();
    EXPECT_TRUE(sheet);
    EXPECT_EQ(setNames(), c.remaining);
    EXPECT_EQ(rowNames(), c.remaining);
    EXPECT_TRUE(numbered());
    EXPECT_EQ(page().selectedIndex(), c.selectedAfter);
    // The selection handler ran once the rows were gone, also when it left none selected.
    EXPECT_EQ(page().ProgramCountLabel->text(),
              c.ok ? QString::number(c.remaining.size() - 1) : QStringLiteral("stale"));
  }
}

TEST_F(Navigation, theProgramOnAirKeepsItsIndexThroughARemovalAndLosesItWithIt) {
  openOn(named({"A", "B", "C", "D", "E"}));
  // D is on air at index 3. Removing A and B below it must move the index to 3 - 2 = 1, still on
  // D.
  Module1::CurrentFormatSet = 3;
  page().ApplyOnAirMark();
  const auto removeRows = [](const QList<int>& rows) {
    selectRows(page().ProgramListBox, rows);
    answerModal([](QWidget* modal) { qobject_cast<SureDialog*>(modal)->PushButton1->click(); });
    pressRemove();
  };
  removeRows({0, 1});
  ASSERT_EQ(setNames(), QStringList({"C", "D", "E"}));
  EXPECT_EQ(Module1::CurrentFormatSet, 1);
  EXPECT_TRUE(ProgramsPage::BoldMark(*page().ProgramListBox, 1));

  // Row 1 is now D itself, so no program is on air afterwards, and applying the mark again must
  // leave no row bold.
  removeRows({1});
  EXPECT_EQ(Module1::CurrentFormatSet, -1);
  page().ApplyOnAirMark();
  for (int row = 0; row < page().ProgramListBox->listCount(); ++row)
    EXPECT_FALSE(ProgramsPage::BoldMark(*page().ProgramListBox, row)) << row;
}

TEST_F(Navigation, removedProgramsLeaveTheStoreAtTheNextSaveAndTheRestAreRenumbered) {
  openWith({"A", "B", "C", "D", "E"});
  selectRows(page().ProgramListBox, {2, 4});
  answerModal([](QWidget* modal) { qobject_cast<SureDialog*>(modal)->PushButton1->click(); });
  pressRemove();
  ASSERT_TRUE(saveFromMenu());
  // D was the fourth program and is saved as 003, so the file numbers close up over the removed
  // ones.
  EXPECT_EQ(scheduleFiles(), QStringList({"001 - A", "002 - B", "003 - D"}));
}

TEST_F(Navigation, nothingIsRemovedWhileABuildRunsAlsoWhenOneBeginsDuringTheQuestion) {
  openWith({"A", "B", "C"});
  selectProgram(1);
  // With a build already running, the question must not even be asked.
  Module1::Scheduling = true;
  const bool asked = modalShownDuring([] { pressRemove(); });
  Module1::Scheduling = false;
  EXPECT_FALSE(asked);
  EXPECT_EQ(setNames(), QStringList({"A", "B", "C"}));

  // The flag is down at the click and goes up before OK is pressed, so a check made just before
  // the question would miss it. It has to be read again after the answer.
  answerModal([](QWidget* modal) {
    Module1::Scheduling = true;  // the clock starts a build while the sheet is shown
    qobject_cast<SureDialog*>(modal)->PushButton1->click();
  });
  pressRemove();
  Module1::Scheduling = false;
  EXPECT_EQ(setNames(), QStringList({"A", "B", "C"}));
  EXPECT_EQ(rowNames(), QStringList({"A", "B", "C"}));
  // The refused removal keeps the selection too, so the user can try again on the same program.
  EXPECT_EQ(selectedRows(), QList<int>{1});
  EXPECT_TRUE(todaysLog().contains("A build began while the removal was confirmed"));
}

}  // namespace
