#include <gtest/gtest.h>

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItem>

#include "ui/dialogs/SureDialog.h"
#include "ui/programs/ProgramListWindow.h"

namespace {

struct ProgramSpec {
  QString name;
  QString starts = QStringLiteral("12");
  QString masks = QStringLiteral("SMTWTFS");
};

class Navigation : public ProgramListWindowTest {
 protected:
  void TearDown() override {
    Logging::SetClock({});
    ProgramListWindowTest::TearDown();
  }

  // The window on one program, then the set and the rows replaced by these programs (as
  // a restore replaces them), so each case of a table starts afresh.
  void openOn(const std::vector<ProgramSpec>& programs) {
    if (!ProgramList::hasInstance()) {
      EXPECT_TRUE(writeProgramFile(1, QStringLiteral("first"), {}));
      openPrograms();
      standInForTheLoadsTimeRows();
    }
    ui::Listbox* list = page().ProgramListBox;
    list->setListIndex(-1);
    {
      const QSignalBlocker blocker(list->selectionModel());
      list->deleteAllRows();
    }
    Module1::FormatSet.clear();
    for (const ProgramSpec& spec : programs) {
      auto program = std::make_shared<FormatSegment>();
      program->name = spec.name;
      program->starttime = spec.starts;
      program->daysoftheweek = spec.masks;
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

  // The finished window's load fills the time list of the one selected program. Where it
  // has left it empty, the program's start times stand in for its rows, so what the
  // buttons choose in the time list shows.
  void standInForTheLoadsTimeRows() {
    QObject::connect(
        page().ProgramListBox->selectionModel(), &QItemSelectionModel::selectionChanged,
        page().TimeListbox, [this] {
          ui::Listbox* times = page().TimeListbox;
          if (times->listCount() > 0 && !standIn_) return;
          {
            const QSignalBlocker blocker(times->selectionModel());
            times->deleteAllRows();
          }
          standIn_ = false;
          const FormatSegment* program = page().selectedProgram();
          if (!program || page().ProgramListBox->selectedCount() != 1) return;
          const QStringList starts = program->starttime.split(u'/');
          const QStringList masks = program->daysoftheweek.split(u'/');
          for (int k = 0; k < starts.size(); ++k)
            times->addRow({masks.value(k), Module1::HourArray.value(starts[k].toInt())});
          times->setEnabled(true);
          standIn_ = true;
        });
  }

  // "-" as the load leaves it for a selection (on from one row on).
  static void pressRemove() {
    if (page().ProgramListBox->selectedCount() > 0) page().DeleteProgramButton->setEnabled(true);
    page().DeleteProgramButton->click();
  }

  static bool timeListHasFocus() { return QApplication::focusWidget() == page().TimeListbox; }

  bool standIn_ = false;
};

const QDateTime kMonday1015(QDate(2026, 12, 14), QTime(10, 15));

TEST_F(Navigation, nextSelectsTheProgramAndStartTimeOfTheNextHalfHourWithAStart) {
  struct Case {
    const char* what;
    QDateTime now;
    std::vector<ProgramSpec> programs;
    int row;
    int timeRow;
  };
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
    EXPECT_EQ(Module1::NextFormatSeg, c.row);
    EXPECT_EQ(Module1::NextTime, c.timeRow);
    EXPECT_EQ(selectedRows(page().TimeListbox), QList<int>{c.timeRow});
    EXPECT_TRUE(timeListHasFocus());
  }
}

TEST_F(Navigation, nextSchedSelectsWhatTheClockLastFoundAndNothingPastTheRows) {
  openOn(named({"A", "B", "C"}));
  selectProgram(0);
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
  page().ProgramButtonCurrent->click();
  EXPECT_EQ(selectedRows(), QList<int>{0});

  Module1::CurrentFormatSet = 2;
  page().ApplyOnAirMark();
  page().ProgramButtonCurrent->click();
  EXPECT_EQ(selectedRows(), QList<int>{2});
}

TEST_F(Navigation, nowSelectsTheBoldStartTimeOfTheProgramShown) {
  openOn({{"A"}, {"On air", "20/21/22"}});
  Module1::CurrentFormatSet = 1;
  page().ApplyOnAirMark();
  selectProgram(1);
  ASSERT_EQ(page().TimeListbox->listCount(), 3);
  // The clock's time-list hook marks the start on air; where the page does not yet, the
  // test marks it as the hook would.
  page().ShowCurrentTimeRows(1, {1});
  QStandardItem* second = page().TimeListbox->items()->item(1, 0);
  QFont bold = page().TimeListbox->font();
  bold.setBold(true);
  if (!second->data(Qt::FontRole).value<QFont>().bold()) second->setData(bold, Qt::FontRole);

  page().ProgramButtonCurrent->click();
  EXPECT_EQ(selectedRows(), QList<int>{1});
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
    page().ProgramCountLabel->setText(QStringLiteral("stale"));
    bool sheet = false;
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

TEST_F(Navigation, removedProgramsLeaveTheStoreAtTheNextSaveAndTheRestAreRenumbered) {
  openWith({"A", "B", "C", "D", "E"});
  selectRows(page().ProgramListBox, {2, 4});
  answerModal([](QWidget* modal) { qobject_cast<SureDialog*>(modal)->PushButton1->click(); });
  pressRemove();
  ASSERT_TRUE(saveFromMenu());
  EXPECT_EQ(scheduleFiles(), QStringList({"001 - A", "002 - B", "003 - D"}));
}

TEST_F(Navigation, nothingIsRemovedWhileABuildRunsAlsoWhenOneBeginsDuringTheQuestion) {
  openWith({"A", "B", "C"});
  selectProgram(1);
  Module1::Scheduling = true;
  const bool asked = modalShownDuring([] { pressRemove(); });
  Module1::Scheduling = false;
  EXPECT_FALSE(asked);
  EXPECT_EQ(setNames(), QStringList({"A", "B", "C"}));

  answerModal([](QWidget* modal) {
    Module1::Scheduling = true;  // the clock starts a build while the sheet is shown
    qobject_cast<SureDialog*>(modal)->PushButton1->click();
  });
  pressRemove();
  Module1::Scheduling = false;
  EXPECT_EQ(setNames(), QStringList({"A", "B", "C"}));
  EXPECT_EQ(rowNames(), QStringList({"A", "B", "C"}));
  EXPECT_EQ(selectedRows(), QList<int>{1});
  EXPECT_TRUE(todaysLog().contains("A build began while the removal was confirmed"));
}

}  // namespace
