#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QHeaderView>
#include <QImage>
#include <QMimeData>
#include <QPalette>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/ProgramFile.h"
#include "support/ProgramsWindow.h"
#include "support/QtPrinters.h"

// The start times of one program, edited through the time list and the day controls of
// the real window, then saved by File > Save and read back from the program file.
namespace {

class TimeHandlers : public ProgramsWindowTest {
 protected:
  // One program "Show" with these lists, selected: the load puts its start times into the
  // time list, no row selected, and turns the list and "+" on.
  ProgramsPage& openShow(const QString& starts, const QString& masks, int lengthMins = 60) {
    ProgramFileFields fields;
    fields.startSlots = starts;
    fields.masks = masks;
    fields.lengthMins = lengthMins;
    EXPECT_TRUE(writeProgramFile(1, "Show", fields));
    EXPECT_TRUE(writeProgramFile(2, "Other", {}));
    ProgramsPage& p = openPrograms();
    selectProgram(0);
    EXPECT_TRUE(p.TimeListbox->isEnabled());
    EXPECT_TRUE(p.NewTimeButton->isEnabled());
    EXPECT_EQ(p.TimeListbox->listCount(), starts.isEmpty() ? 0 : starts.count('/') + 1);
    EXPECT_EQ(p.TimeListbox->listIndex(), -1);
    return p;
  }

  // Ends one case of a table: the window and the program set go, the files stay.
  static void closeWindow() {
    ProgramList::destroyInstance();
    store::ResetStores();
    Module1::FormatSet.clear();
    registerFileSave();
  }

  static FormatSegment& show() { return *Module1::FormatSet[0]; }

  static void selectTime(int row) { selectRows(page().TimeListbox, {row}); }

  static void click(QWidget* w) {
    ASSERT_TRUE(w) << "no control";
    ASSERT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // A check box takes the click on its box; a bevel button anywhere.
    const QPoint at = qobject_cast<QCheckBox*>(w) ? QPoint(8, w->height() / 2) : w->rect().center();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
  }

  // The start and mask lines of "Show"'s file after File > Save.
  std::pair<QString, QString> savedLists() const {
    EXPECT_TRUE(saveFromMenu());
    const Module1::ProgramFileRead read = Module1::ReadProgramFile(programFilePath(1, "Show"));
    if (!read.record) return {"unread", "unread"};
    return {read.record->starttime, read.record->daysoftheweek};
  }

  // The week and parity buttons that are down, as "1 3 E".
  static QString downButtons() {
    QStringList down;
    for (int n = 1; n <= 5; ++n)
      if (page().WkCheckbox[size_t(n)]->value()) down << QString::number(n);
    if (page().Even->value()) down << "E";
    if (page().Odd->value()) down << "O";
    return down.join(' ');
  }

  static QString dayBoxes() {
    const QCheckBox* boxes[] = {page().SundayCheckbox,   page().MondayCheckbox,
                                page().TuesdayCheckbox,  page().WednesdayCheckbox,
                                page().ThursdayCheckbox, page().FridayCheckbox,
                                page().SaturdayCheckbox};
    QString text;
    for (const QCheckBox* box : boxes) text += box->isChecked() ? 'x' : '.';
    return text;
  }

  // The day boxes a mask of seven days puts on, as dayBoxes() shows them.
  static QString boxesOf(const QString& mask) {
    QString text;
    for (QChar c : mask.left(7)) text += c == '_' ? '.' : 'x';
    return text;
  }

  static QString hour(int slot) { return Module1::HourArray[slot]; }
};

TEST_F(TimeHandlers, theDayControlsStoreTheMaskOfTheSelectedStartTime) {
  const struct {
    const char* masks;
    const char* starts;
    int row;
    std::vector<const char*> clicks;
    const char* stored;  // the file's mask line
    const char* down;    // week and parity buttons down afterwards
  } cases[] = {
      {"_______", "12", 0, {"MondayCheckbox"}, "_M_____", ""},
      {"SMTWTFS",
       "12",
       0,
       {"WkCheckbox(1)", "WkCheckbox(2)", "WkCheckbox(3)", "WkCheckbox(4)", "WkCheckbox(5)"},
       "SMTWTFS",
       ""},
      {"SMTWTFS", "12", 0, {"WkCheckbox(2)", "Even"}, "SMTWTFSE", "E"},
      {"SMTWTFS", "12", 0, {"WkCheckbox(2)", "Even", "WkCheckbox(3)"}, "SMTWTFS3", "3"},
      {"SMTWTFS", "12", 0, {"Even", "Odd"}, "SMTWTFSO", "O"},
      {"SMTWTFS", "12", 0, {"Even", "Even"}, "SMTWTFS", ""},
      {"SMTWTFS", "12", 0, {"WkCheckbox(1)", "WkCheckbox(4)", "WkCheckbox(1)"}, "SMTWTFS4", "4"},
      {"S______", "12", 0, {"WeekdaysButton"}, "SMTWTF_", ""},
      {"_M_____", "12", 0, {"WeekendsButton"}, "SM____S", ""},
      {"SMTWTFS2", "12", 0, {"NoDaysButton"}, "_______2", "2"},
      {"SMTWTFS/_M_____/______S",
       "12/36/40",
       1,
       {"TuesdayCheckbox"},
       "SMTWTFS/_MT____/______S",
       ""},
      // A short mask loads with its missing days off and is stored whole.
      {"_M", "12", 0, {"FridayCheckbox"}, "_M___F_", ""},
      // A mask list shorter than the start list is padded up to the entry changed.
      {"SMTWTFS", "12/36/40", 2, {"MondayCheckbox"}, "SMTWTFS/_______/_M_____", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.masks) + " row " + std::to_string(c.row));
    ProgramsPage& p = openShow(c.starts, c.masks);
    selectTime(c.row);
    for (const char* name : c.clicks) click(control(name));
    EXPECT_EQ(p.TimeListbox->cell(c.row, 0), QString(c.stored).section('/', c.row, c.row));
    EXPECT_EQ(downButtons(), c.down);
    EXPECT_EQ(savedLists(), std::make_pair(QString(c.starts), QString(c.stored)));
    closeWindow();
  }
}

TEST_F(TimeHandlers, selectingAStartTimeShowsItsMaskAndSlotAndWritesNothing) {
  ProgramsPage& p = openShow("12/36", "SMTWTFS/_M_____13");
  ASSERT_EQ(p.TimeListbox->listCount(), 2);
  EXPECT_EQ(p.TimeListbox->cell(0, 0), "SMTWTFS");
  EXPECT_EQ(p.TimeListbox->cell(0, 1), hour(12));
  EXPECT_EQ(p.TimeListbox->cell(1, 0), "_M_____13");
  EXPECT_EQ(p.TimeListbox->cell(1, 1), hour(36));
  EXPECT_EQ(p.TimeListbox->listIndex(), -1);
  EXPECT_FALSE(p.MondayCheckbox->isEnabled());
  EXPECT_FALSE(p.StartTimePopup->isEnabled());
  EXPECT_FALSE(p.DeleteTimeButton->isEnabled());
  ASSERT_EQ(p.StartTimePopup->listCount(), 48);

  selectTime(1);
  EXPECT_EQ(p.StartTimePopup->listIndex(), 36);
  EXPECT_EQ(dayBoxes(), ".x.....");
  EXPECT_EQ(downButtons(), "1 3");
  EXPECT_TRUE(p.MondayCheckbox->isEnabled());
  EXPECT_TRUE(p.WkCheckbox[5]->isEnabled());
  EXPECT_TRUE(p.Odd->isEnabled());
  EXPECT_TRUE(p.DeleteTimeButton->isEnabled());
  EXPECT_TRUE(p.ScheduleButton->isEnabled());
  EXPECT_FALSE(window().dayClick());
  EXPECT_EQ(show().daysoftheweek, "SMTWTFS/_M_____13");
  EXPECT_EQ(show().starttime, "12/36");

  // A heading click sorts nothing and marks no heading.
  for (int column : {0, 1}) {
    const QHeaderView* header = p.TimeListbox->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    EXPECT_EQ(p.TimeListbox->cell(0, 1), hour(12));
    EXPECT_FALSE(header->isSortIndicatorShown());
  }

  // During a build the button keeps the caption the build gave it, and stays off.
  p.ScheduleButton->setText("Building...");
  selectTime(0);
  EXPECT_FALSE(p.ScheduleButton->isEnabled());
  EXPECT_TRUE(p.DeleteTimeButton->isEnabled());

  // Back to no row: the controls go off and up.
  selectRows(p.TimeListbox, {});
  EXPECT_EQ(dayBoxes(), ".......");
  EXPECT_EQ(downButtons(), "");
  EXPECT_EQ(p.StartTimePopup->listIndex(), -1);
  EXPECT_FALSE(p.Even->isEnabled());
  EXPECT_FALSE(p.ScheduleButton->isEnabled());
}

TEST_F(TimeHandlers, masksTheFilesMayHoldLoadIntoTheButtons) {
  const struct {
    const char* mask;
    const char* days;
    const char* down;
  } cases[] = {{"_____F_E", ".....x.", "E"},
               {"SMTWTFS13E", "xxxxxxx", "1 3 E"},
               {"SMTWTFSEO", "xxxxxxx", "E"},
               {"______SO", "......x", "O"},
               {"s_t____", "x.x....", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    openShow("12", c.mask);
    selectTime(0);
    EXPECT_EQ(dayBoxes(), c.days);
    EXPECT_EQ(downButtons(), c.down);
    EXPECT_EQ(show().daysoftheweek, c.mask);
    closeWindow();
  }
}

TEST_F(TimeHandlers, aSlotThePopupCannotShowIsShownAsStoredAndSavedBackUnchanged) {
  ProgramsPage& p = openShow("52/x//12", "SMTWTFS/SMTWTFS/SMTWTFS/SMTWTFS");
  ASSERT_EQ(p.TimeListbox->listCount(), 4);
  EXPECT_EQ(p.TimeListbox->cell(0, 1), "52");
  EXPECT_EQ(p.TimeListbox->cell(1, 1), "x");
  EXPECT_EQ(p.TimeListbox->cell(2, 1), "");
  EXPECT_EQ(p.TimeListbox->cell(3, 1), hour(12));
  for (int row : {0, 1, 2}) {
    selectTime(row);
    EXPECT_EQ(p.StartTimePopup->listIndex(), -1) << row;
  }
  selectTime(3);
  EXPECT_EQ(p.StartTimePopup->listIndex(), 12);
  EXPECT_EQ(savedLists().first, "52/x//12");
}

TEST_F(TimeHandlers, choosingATimeChangesOnlyThatStartTime) {
  ProgramsPage& p = openShow("12/36/40", "SMTWTFS/_M_____/______S");
  selectTime(1);
  p.StartTimePopup->setFocus();
  QTest::keyClick(p.StartTimePopup, Qt::Key_Down);
  QTest::keyClick(p.StartTimePopup, Qt::Key_Down);
  EXPECT_EQ(p.TimeListbox->cell(1, 1), hour(38));
  EXPECT_EQ(savedLists(), std::make_pair(QString("12/38/40"), QString("SMTWTFS/_M_____/______S")));
}

TEST_F(TimeHandlers, theNewStartTimeFollowsTheLastByTheLengthWithItsMask) {
  const struct {
    const char* starts;
    const char* masks;
    int length;
    int selected;  // the row selected before "+"
    const char* storedStarts;
    const char* storedMasks;
  } cases[] = {
      {"", "", 60, -1, "0", "_______"},
      {"10/14", "SMTWTFS/_M_____", 60, 0, "10/14/16", "SMTWTFS/_M_____/_M_____"},
      {"46", "S______", 120, -1, "46/2", "S______/S______"},
      {"47", "S______", 30, -1, "47/0", "S______/S______"},
      {"12", "S______", 45, -1, "12/13", "S______/S______"},
      {"12", "S______", 1440, -1, "12/12", "S______/S______"},
      // A mask list longer than the start list: the new start time takes the mask at its
      // own place, and the extra mask follows it.
      {"10", "SMTWTFS/_M_____", 60, -1, "10/12", "SMTWTFS/SMTWTFS/_M_____"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.starts) + " + " + std::to_string(c.length));
    ProgramsPage& p = openShow(c.starts, c.masks, c.length);
    ASSERT_EQ(show().Lengthmins, c.length);
    if (c.selected >= 0) selectTime(c.selected);
    click(p.NewTimeButton);
    const int last = p.TimeListbox->listCount() - 1;
    EXPECT_EQ(last + 1, QString(c.storedStarts).count('/') + 1);
    EXPECT_EQ(p.TimeListbox->listIndex(), last);
    const int slot = QString(c.storedStarts).section('/', -1).toInt();
    EXPECT_EQ(p.TimeListbox->cell(last, 0), QString(c.storedMasks).section('/', last, last));
    EXPECT_EQ(dayBoxes(), boxesOf(QString(c.storedMasks).section('/', last, last)));
    EXPECT_EQ(p.TimeListbox->cell(last, 1), hour(slot));
    EXPECT_EQ(p.StartTimePopup->listIndex(), slot);
    EXPECT_TRUE(p.MondayCheckbox->isEnabled());
    EXPECT_EQ(savedLists(), std::make_pair(QString(c.storedStarts), QString(c.storedMasks)));
    closeWindow();
  }
}

// After a delete the pop-up and every day, week and parity control show the start time
// that is selected, so the next click changes that one only. Qt itself moves the
// selection onto a neighbour when the first row, or the last of several, goes.
TEST_F(TimeHandlers, deletingAStartTimeSelectsItsNeighbourAndTheControlsShowIt) {
  const struct {
    const char* starts;
    const char* masks;
    int row;
    const char* storedStarts;
    const char* storedMasks;  // after the delete and a click on Wednesday
    int selectedAfter;
    int slotShown;
    const char* days;
    const char* down;
  } cases[] = {
      {"18/16", "SMT___S/_MT____", 0, "16", "_MTW___", 0, 16, ".xx....", ""},
      {"18/16", "SMT___S/_MT____", 1, "18", "SMTW__S", 0, 18, "xxx...x", ""},
      {"18/16/40", "SMT___S2/_MT____E/_____FSO", 0, "16/40", "_MTW___E/_____FSO", 0, 16, ".xx....",
       "E"},
      {"18/16/40", "SMT___S2/_MT____E/_____FSO", 1, "18/40", "SMTW__S2/_____FSO", 0, 18, "xxx...x",
       "2"},
      {"18/16/40", "SMT___S2/_MT____E/_____FSO", 2, "18/16", "SMT___S2/_MTW___E", 1, 16, ".xx....",
       "E"},
      {"18/16/40/44", "SMT___S2/_MT____E/_____FSO/S______", 2, "18/16/44",
       "SMT___S2/_MTW___E/S______", 1, 16, ".xx....", "E"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.masks) + " row " + std::to_string(c.row));
    ProgramsPage& p = openShow(c.starts, c.masks);
    selectTime(c.row);
    click(p.DeleteTimeButton);
    ASSERT_EQ(p.TimeListbox->listIndex(), c.selectedAfter);
    EXPECT_EQ(p.StartTimePopup->listIndex(), c.slotShown);
    EXPECT_EQ(p.StartTimePopup->currentText(), hour(c.slotShown));
    EXPECT_EQ(p.TimeListbox->cell(c.selectedAfter, 1), hour(c.slotShown));
    EXPECT_EQ(dayBoxes(), QString(c.days));
    EXPECT_EQ(downButtons(), QString(c.down));
    EXPECT_TRUE(p.WednesdayCheckbox->isEnabled());
    EXPECT_TRUE(p.Even->isEnabled());
    EXPECT_TRUE(p.DeleteTimeButton->isEnabled());
    EXPECT_FALSE(window().dayClick());

    click(p.WednesdayCheckbox);
    EXPECT_EQ(p.TimeListbox->cell(c.selectedAfter, 0),
              QString(c.storedMasks).section('/', c.selectedAfter, c.selectedAfter));
    EXPECT_EQ(savedLists(), std::make_pair(QString(c.storedStarts), QString(c.storedMasks)));
    closeWindow();
  }
}

TEST_F(TimeHandlers, deletingTheOnlyStartTimeEmptiesBothListsAndTurnsTheControlsOff) {
  ProgramsPage& p = openShow("12", "SMTWTFS3");
  selectTime(0);
  click(p.DeleteTimeButton);
  EXPECT_EQ(p.TimeListbox->listCount(), 0);
  EXPECT_EQ(p.TimeListbox->listIndex(), -1);
  EXPECT_EQ(p.StartTimePopup->listIndex(), -1);
  EXPECT_FALSE(p.StartTimePopup->isEnabled());
  EXPECT_FALSE(p.DeleteTimeButton->isEnabled());
  EXPECT_FALSE(p.MondayCheckbox->isEnabled());
  EXPECT_FALSE(p.WkCheckbox[3]->isEnabled());
  EXPECT_EQ(dayBoxes(), ".......");
  EXPECT_EQ(downButtons(), "");
  EXPECT_EQ(savedLists(), std::make_pair(QString(), QString()));
}

TEST_F(TimeHandlers, backspaceDeletesTheSelectedStartTimeAndForwardDeleteDoesNot) {
  ProgramsPage& p = openShow("12/36", "SMTWTFS/_M_____");
  // No row selected: nothing to delete.
  QTest::keyClick(p.TimeListbox, Qt::Key_Backspace);
  EXPECT_EQ(show().starttime, "12/36");
  selectTime(1);
  QTest::keyClick(p.TimeListbox, Qt::Key_Delete);
  EXPECT_EQ(show().starttime, "12/36");
  EXPECT_EQ(p.TimeListbox->listCount(), 2);
  QTest::keyClick(p.TimeListbox, Qt::Key_Backspace);
  EXPECT_EQ(p.TimeListbox->listCount(), 1);
  EXPECT_EQ(p.TimeListbox->listIndex(), 0);
  EXPECT_EQ(p.StartTimePopup->listIndex(), 12);
  EXPECT_EQ(dayBoxes(), "xxxxxxx");
  EXPECT_EQ(savedLists(), std::make_pair(QString("12"), QString("SMTWTFS")));
}

// Drops the selected row of the time list at a point of its viewport, as a drag ends.
void dropSelectedRowAt(ui::Listbox* list, const QPoint& at) {
  const QModelIndexList rows = list->selectionModel()->selectedIndexes();
  std::unique_ptr<QMimeData> data(list->model()->mimeData(rows));
  ASSERT_TRUE(data);
  QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &enter);
  QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &move);
  QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &drop);
}

// A point in the lower half of a row (a drop after it) or the upper half (before it).
QPoint lowerHalf(ui::Listbox* list, int row) {
  const QRect r = list->visualRect(list->model()->index(row, 0));
  return {r.center().x(), r.bottom() - 2};
}
QPoint upperHalf(ui::Listbox* list, int row) {
  const QRect r = list->visualRect(list->model()->index(row, 0));
  return {r.center().x(), r.top() + 2};
}

TEST_F(TimeHandlers, draggingAStartTimeMovesItInBothListsAndKeepsItSelected) {
  ProgramsPage& p = openShow("12/36/40", "SMTWTFS/_M_____/______S");
  selectTime(0);
  // Selecting the moved row again would run the change handler; mark the boxes to see it.
  p.SaturdayCheckbox->setChecked(true);
  dropSelectedRowAt(p.TimeListbox, lowerHalf(p.TimeListbox, 2));
  EXPECT_EQ(show().starttime, "36/40/12");
  EXPECT_EQ(show().daysoftheweek, "_M_____/______S/SMTWTFS");
  ASSERT_EQ(p.TimeListbox->listCount(), 3);
  EXPECT_EQ(p.TimeListbox->cell(2, 0), "SMTWTFS");
  EXPECT_EQ(p.TimeListbox->cell(2, 1), hour(12));
  EXPECT_EQ(p.TimeListbox->cell(0, 1), hour(36));
  EXPECT_EQ(p.TimeListbox->listIndex(), 2);
  EXPECT_EQ(p.TimeListbox->selectedCount(), 1);
  EXPECT_TRUE(p.SaturdayCheckbox->isChecked());

  // Row 2 dropped before row 1.
  dropSelectedRowAt(p.TimeListbox, upperHalf(p.TimeListbox, 1));
  EXPECT_EQ(p.TimeListbox->cell(1, 1), hour(12));
  EXPECT_EQ(p.TimeListbox->listIndex(), 1);
  EXPECT_EQ(savedLists(), std::make_pair(QString("36/12/40"), QString("_M_____/SMTWTFS/______S")));
}

// A drag of the list's own row, as a user makes it: press, moves that start the view's
// drag, then a release over the last row's lower half. The drag's event loop runs only
// on the minimal platform (offscreen ends a drag at once), so the test runs itself there
// in a child process.
TEST_F(TimeHandlers, aRealDragOfAStartTimeMovesItOnceAndTheViewRemovesNoRow) {
  if (ranInAChildOnTheMinimalPlatform()) return;
  ProgramsPage& p = openShow("12/36/40", "SMTWTFS/_M_____/______S");
  selectTime(0);
  ui::Listbox* list = p.TimeListbox;
  // Counts the drops that reach the list and checks they come from the list itself. The
  // newest filter runs first, so this one sees each drop before the page's takes it.
  struct DropCounter : QObject {
    int* drops;
    explicit DropCounter(int* d) : drops(d) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Drop) {
        ++*drops;
        EXPECT_EQ(static_cast<QDropEvent*>(e)->source(), parent());
      }
      return false;
    }
  };
  int drops = 0;
  auto* seen = new DropCounter(&drops);
  seen->setParent(list);
  list->viewport()->installEventFilter(seen);
  dragWithTheMouse(list, list->visualRect(list->model()->index(0, 0)).center(), lowerHalf(list, 2));

  EXPECT_EQ(drops, 1);
  EXPECT_EQ(show().starttime, "36/40/12");
  EXPECT_EQ(show().daysoftheweek, "_M_____/______S/SMTWTFS");
  ASSERT_EQ(list->listCount(), 3);
  EXPECT_EQ(list->cell(0, 1), hour(36));
  EXPECT_EQ(list->cell(2, 0), "SMTWTFS");
  EXPECT_EQ(list->cell(2, 1), hour(12));
  EXPECT_EQ(list->listIndex(), 2);
  EXPECT_EQ(savedLists(), std::make_pair(QString("36/40/12"), QString("_M_____/______S/SMTWTFS")));
}

TEST_F(TimeHandlers, aDragOnAShortMaskListIsRefusedAndChangesNothing) {
  ProgramsPage& p = openShow("12/36/40", "SMTWTFS/_M_____");
  selectTime(2);
  dropSelectedRowAt(p.TimeListbox, upperHalf(p.TimeListbox, 0));
  EXPECT_EQ(p.TimeListbox->cell(2, 1), hour(40));
  EXPECT_EQ(p.TimeListbox->cell(0, 1), hour(12));
  EXPECT_EQ(p.TimeListbox->listIndex(), 2);
  EXPECT_EQ(savedLists(), std::make_pair(QString("12/36/40"), QString("SMTWTFS/_M_____")));

  // A program without start times refuses any move.
  closeWindow();
  openShow("", "");
  EXPECT_TRUE(page().TimeListbox_DragReorderRows(0));
  EXPECT_EQ(show().starttime, "");
}

// With two programs selected the load empties the time list and turns its controls off;
// the handlers, run all the same, change neither program.
TEST_F(TimeHandlers, withTwoProgramsSelectedNoStartTimeHandlerReachesAProgram) {
  ProgramsPage& p = openShow("12/36", "_______/S______");
  selectTime(1);
  selectRows(p.ProgramListBox, {0, 1});
  EXPECT_EQ(p.TimeListbox->listCount(), 0);
  EXPECT_FALSE(p.NewTimeButton->isEnabled());
  EXPECT_FALSE(p.MondayCheckbox->isEnabled());
  const auto lists = [] {
    return QStringList{Module1::FormatSet[0]->starttime, Module1::FormatSet[0]->daysoftheweek,
                       Module1::FormatSet[1]->starttime, Module1::FormatSet[1]->daysoftheweek};
  };
  const QStringList before = lists();
  p.MondayCheckbox->setChecked(true);
  p.DayoftheWeekBoxes();
  p.WeekdaysButton_Action();
  p.NewTimeButton_Action();
  p.StartTimePopup->setListIndex(20);
  p.StartTimePopup_Change();
  p.DeleteTimeAction();
  EXPECT_TRUE(p.TimeListbox_DragReorderRows(0));
  EXPECT_EQ(lists(), before);
  EXPECT_EQ(p.TimeListbox->listCount(), 0);
}

// The colour of a pixel of the time list's viewport.
QColor pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

TEST_F(TimeHandlers, theTimeListPaintsStripesSeparatorsAndTheCautionSign) {
  ProgramsPage& p = openShow("0/1/2/3/4", "_______/_______/_______/_______/_______");
  p.TimeListbox->setRowTag(1, QStringLiteral("2,3"));
  const int rowHeight = p.TimeListbox->visualRect(p.TimeListbox->model()->index(0, 0)).height();
  ASSERT_GT(rowHeight, 0);
  const int width0 = p.TimeListbox->columnWidth(0);

  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const QPalette before = QApplication::palette();
    if (dark) {
      QPalette night = before;
      night.setColor(QPalette::Window, QColor(30, 30, 30));
      night.setColor(QPalette::Base, QColor(20, 20, 20));
      QApplication::setPalette(night);
    }
    const QColor stripe = dark ? QColor(0x22, 0x22, 0x22) : QColor(0xF3, 0xF6, 0xFA);
    const QColor line = dark ? QColor(0x66, 0x66, 0x66) : QColor(0xCF, 0xCF, 0xCF);
    const QImage image = p.TimeListbox->viewport()->grab().toImage();
    for (int row = 0; row < 5; ++row) {
      const int y = row * rowHeight + rowHeight / 2;
      // Near the right edge of the Days cell, past its text.
      const QColor at = pixel(image, width0 - 4, y);
      if (row % 2 == 0)
        EXPECT_EQ(at, stripe) << row;
      else
        EXPECT_NE(at, stripe) << row;
      EXPECT_EQ(pixel(image, width0 - 1, y), line) << row;
    }
    // The caution sign stands in the Start Time cell of the tagged row only.
    const int iconX = width0 + width0 - 23 + 8;
    EXPECT_NE(pixel(image, iconX, rowHeight + rowHeight / 2),
              pixel(image, iconX, 3 * rowHeight + rowHeight / 2));
    QApplication::setPalette(before);
    if (!dark) writePicture(*p.TimeListbox, "TimeListbox");
  }
}

}  // namespace
