#include <gtest/gtest.h>

#include <QDir>
#include <QDropEvent>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QStandardItem>
#include <QTest>
#include <memory>

#include "clock/ClockState.h"
#include "store/FormatSegment.h"
#include "traffic/ui/TrafficEditorPage.h"
#include "ui/programs/ProgramListView.h"
#include "ui/programs/ProgramListWindow.h"

namespace {

class ProgramListHandlers : public ProgramListWindowTest {
 protected:
  // The selected rows' data dragged onto a point of the list's viewport and dropped there
  // from outside (a drag made without the list has no source, as one of another process);
  // whether any of the events was accepted.
  static bool foreignDropAt(const QPoint& at) {
    ui::Listbox* list = page().ProgramListBox;
    std::unique_ptr<QMimeData> data(
        list->model()->mimeData(list->selectionModel()->selectedIndexes()));
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    QDragMoveEvent move(at, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    QDropEvent drop(QPointF(at), actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &drop);
    QApplication::processEvents();
    return enter.isAccepted() || move.isAccepted() || drop.isAccepted();
  }
  // The selected rows dragged with the mouse from the first of them to a point of the
  // list's viewport and dropped there, through the list's own events (on the minimal
  // platform only: see ranInAChildOnTheMinimalPlatform).
  static void dragSelectedTo(const QPoint& at) {
    ui::Listbox* list = page().ProgramListBox;
    const QList<int> rows = selectedRows();
    ASSERT_FALSE(rows.isEmpty());
    const QRect first = list->visualRect(list->model()->index(rows.first(), 0));
    dragWithTheMouse(list, QPoint(20, first.center().y()), at);
  }
  // The program files of the Schedule folder, "001 - B: <its text>" in file order.
  QStringList storedPrograms() const {
    QStringList files;
    for (const QString& name : scheduleFiles())
      files << name + ": " + QString::fromUtf8(readFile(musicFolder() + "/Schedule/" + name));
    return files;
  }
  // A point in the upper or lower half of a row; past the rows for -1.
  static QPoint pointOfRow(int row, bool lowerHalf) {
    ui::Listbox* list = page().ProgramListBox;
    if (row < 0) {
      const QRect last = list->visualRect(list->model()->index(list->listCount() - 1, 0));
      return QPoint(20, last.bottom() + 30);
    }
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    return QPoint(20, lowerHalf ? rect.bottom() - 2 : rect.top() + 2);
  }

  static QColor pixel(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }
};

const QStringList kFive = {"A", "B", "C", "D", "E"};

// A drag of the mouse drops the selected rows before the row under the pointer (after it
// in its lower half, last below every row), less the selected rows above it; the page
// shows them there selected, and File > Save stores that order: the files renumbered,
// each with its own program's text, and the store read back in that order.
using ProgramListDrop = ProgramListHandlers;

TEST_F(ProgramListDrop, theDroppedRowsLandBeforeTheDropRowLessTheSelectedRowsAboveIt) {
  if (ranInAChildOnTheMinimalPlatform()) return;
  struct Case {
    QList<int> selected;
    int dropRow;  // -1: the empty area below the rows
    bool lowerHalf;
    QStringList order;
    QList<int> selectedAfter;
  };
  const Case cases[] = {
      {{1, 3}, 0, false, {"B", "D", "A", "C", "E"}, {0, 1}},
      {{1, 3}, 4, false, {"A", "C", "B", "D", "E"}, {2, 3}},
      // Below a row just above a selected one: that selected row is not above the drop.
      {{1, 3}, 2, true, {"A", "C", "B", "D", "E"}, {2, 3}},
      {{0}, 2, true, {"B", "C", "A", "D", "E"}, {2}},
      {{0}, 3, false, {"B", "C", "A", "D", "E"}, {2}},
      {{0}, -1, false, {"B", "C", "D", "E", "A"}, {4}},
      {{1}, 4, true, {"A", "C", "D", "E", "B"}, {4}},
      {{2, 4}, 1, false, {"A", "C", "E", "B", "D"}, {1, 2}},
      {{1, 2}, 3, false, {"A", "B", "C", "D", "E"}, {1, 2}},
      {{0, 1, 2, 3, 4}, -1, false, {"A", "B", "C", "D", "E"}, {0, 1, 2, 3, 4}},
  };
  openWith(kFive);
  // Each program's file text as a save writes it, by its name.
  ASSERT_TRUE(saveFromMenu());
  QHash<QString, QString> text;
  for (const QString& file : storedPrograms())
    text[file.section(": ", 0, 0).section(" - ", 1)] = file.section(": ", 1);
  ASSERT_EQ(text.size(), 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order.join(QString()).toStdString());
    // Back to A … E in the set and the rows.
    std::sort(Module1::FormatSet.begin(), Module1::FormatSet.end(),
              [](const auto& a, const auto& b) { return a->name < b->name; });
    Module1::RenumberMyIndex();
    for (int row = 0; row < 5; ++row) page().AssembleAProgram(row, false);
    selectRows(page().ProgramListBox, c.selected);
    page().ProgramCountLabel->setText(QStringLiteral("untouched"));

    dragSelectedTo(pointOfRow(c.dropRow, c.lowerHalf));

    EXPECT_EQ(rowNames(), c.order);
    EXPECT_EQ(setNames(), c.order);
    EXPECT_EQ(selectedRows(), c.selectedAfter);
    EXPECT_TRUE(numbered());
    // The selection handler did not run.
    EXPECT_EQ(page().ProgramCountLabel->text(), QStringLiteral("untouched"));

    ASSERT_TRUE(saveFromMenu());
    QStringList stored;
    for (int i = 0; i < c.order.size(); ++i)
      stored << QString("%1 - %2: %3")
                    .arg(i + 1, 3, 10, QChar('0'))
                    .arg(c.order[i], text.value(c.order[i]));
    EXPECT_EQ(storedPrograms(), stored);
    // Read back into an empty set, as a start-up reads it.
    Module1::FormatSet.clear();
    ASSERT_TRUE(Module1::ReadFormatSegmentSettings());
    EXPECT_EQ(setNames(), c.order);
  }
}

TEST_F(ProgramListHandlers, theDropRowIsBeforeARowsUpperHalfAfterItsLowerHalfAndLastBelowAll) {
  openWith(kFive);
  const ui::Listbox& list = *page().ProgramListBox;
  EXPECT_EQ(ProgramListEvents::DropRow(list, pointOfRow(0, false)), 0);
  EXPECT_EQ(ProgramListEvents::DropRow(list, pointOfRow(2, true)), 3);
  EXPECT_EQ(ProgramListEvents::DropRow(list, pointOfRow(4, false)), 4);
  EXPECT_EQ(ProgramListEvents::DropRow(list, pointOfRow(-1, false)), 5);
}

TEST_F(ProgramListHandlers, aDropFromOutsideTheListIsRefusedAndMovesNothing) {
  openWith(kFive);
  selectRows(page().ProgramListBox, {1, 3});
  EXPECT_FALSE(foreignDropAt(pointOfRow(0, false)));
  EXPECT_EQ(setNames(), kFive);
  EXPECT_EQ(rowNames(), kFive);
  EXPECT_EQ(selectedRows(), QList<int>({1, 3}));
}

TEST_F(ProgramListDrop, theProgramOnAirKeepsItsIndexAndMarkThroughAReorder) {
  if (ranInAChildOnTheMinimalPlatform()) return;
  openWith(kFive);
  Module1::CurrentFormatSet = 3;
  page().ApplyOnAirMark();
  selectRows(page().ProgramListBox, {3, 4});
  dragSelectedTo(pointOfRow(0, false));
  ASSERT_EQ(rowNames(), QStringList({"D", "E", "A", "B", "C"}));
  EXPECT_EQ(Module1::CurrentFormatSet, 0);
  page().ApplyOnAirMark();  // the clock's next mark lands where the moved one is
  for (int row = 0; row < 5; ++row)
    EXPECT_EQ(ProgramsPage::BoldMark(*page().ProgramListBox, row), row == 0) << row;

  // Rows moving past it shift it too.
  selectRows(page().ProgramListBox, {2});
  dragSelectedTo(pointOfRow(0, false));
  ASSERT_EQ(rowNames(), QStringList({"A", "D", "E", "B", "C"}));
  EXPECT_EQ(Module1::CurrentFormatSet, 1);
  EXPECT_EQ(setNames()[1], QStringLiteral("D"));
}

TEST_F(ProgramListHandlers, theTimeListIsBoldOnlyWhenTheSelectedRowCarriesTheOnAirMark) {
  ProgramFileFields fields;
  fields.startSlots = QStringLiteral("20/21");
  fields.masks = QStringLiteral("SMTWTFS/SMTWTFS");
  openWith({"A", "B"}, fields);
  const auto bold = [] {
    QList<bool> rows;
    for (int row = 0; row < page().TimeListbox->listCount(); ++row)
      rows << ProgramsPage::BoldMark(*page().TimeListbox, row);
    return rows;
  };
  Module1::CurrentFormatSet = 1;
  page().ApplyOnAirMark();
  selectProgram(1);
  page().ShowCurrentTimeRows(1, {1});
  EXPECT_EQ(bold(), QList<bool>({false, true}));
  // The index says row 0 but the mark is on row 1: row 0's times stay plain.
  Module1::CurrentFormatSet = 0;
  selectProgram(0);
  page().ShowCurrentTimeRows(0, {1});
  EXPECT_EQ(bold(), QList<bool>({false, false}));
  selectProgram(1);
  page().ShowCurrentTimeRows(0, {0});
  EXPECT_EQ(bold(), QList<bool>({true, false}));
}

// A drag during a build is refused by the page and the view removes no row; the
// reorder itself refuses a set without a selected row (a drag always has one).
TEST_F(ProgramListDrop, noDropMovesAnythingWithoutASelectionOrWhileABuildRuns) {
  if (ranInAChildOnTheMinimalPlatform()) return;
  openWith(kFive);
  ASSERT_TRUE(saveFromMenu());
  const QStringList stored = storedPrograms();
  EXPECT_FALSE(page().ProgramListBox_DragReorderRows(0));
  EXPECT_EQ(setNames(), kFive);

  selectRows(page().ProgramListBox, {3});
  Module1::Scheduling = true;
  dragSelectedTo(pointOfRow(0, false));
  Module1::Scheduling = false;
  EXPECT_EQ(setNames(), kFive);
  EXPECT_EQ(rowNames(), kFive);
  EXPECT_EQ(selectedRows(), QList<int>({3}));
  EXPECT_TRUE(todaysLog().contains("reordering programs is refused"));
  ASSERT_TRUE(saveFromMenu());
  EXPECT_EQ(storedPrograms(), stored);
}

TEST_F(ProgramListHandlers, aHeadingClickKeepsTheOrderAndShowsNoSortIndicator) {
  openWith({"Zed", "Alpha", "Mid"});
  QHeaderView* header = page().ProgramListBox->header();
  for (int column : {0, 1, 2}) {
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
  }
  EXPECT_EQ(rowNames(), QStringList({"Zed", "Alpha", "Mid"}));
  EXPECT_EQ(setNames(), QStringList({"Zed", "Alpha", "Mid"}));
  EXPECT_FALSE(header->isSortIndicatorShown());
}

TEST_F(ProgramListHandlers, theBackgroundHandlerFillsColoursStripesAndDividers) {
  openWith({"A", "B", "C"});
  Module1::FormatSet[0]->colorLabel = {10, 300, -5};
  Module1::FormatSet[1]->colorLabel = {1, 2, 3};
  const QColor untouched(Qt::magenta);
  struct Case {
    int row, column;
    bool dark;
    QColor inside, divider;
  };
  const Case cases[] = {
      {0, 0, false, QColor(0xF3F6FA), QColor(0xCFCFCF)},
      {1, 0, false, untouched, QColor(0xCFCFCF)},
      {0, 1, false, QColor(10, 255, 0), QColor(0xCFCFCF)},
      {1, 2, false, QColor(1, 2, 3), QColor(0xCFCFCF)},
      // The empty area below the rows continues the stripes in every column.
      {4, 1, false, QColor(0xF3F6FA), QColor(0xCFCFCF)},
      {3, 2, false, untouched, QColor(0xCFCFCF)},
      {0, 0, true, QColor(0x222222), QColor(0x666666)},
      {4, 2, true, QColor(0x222222), QColor(0x666666)},
      {0, 1, true, QColor(10, 255, 0), QColor(0x666666)},
  };
  const QPalette light = QApplication::palette();
  QPalette dark = light;
  dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column << (c.dark ? " dark" : ""));
    QApplication::setPalette(c.dark ? dark : light);
    const int width = page().ProgramListBox->header()->sectionSize(c.column);
    QImage cell(qMin(width, 300), 17, QImage::Format_RGB32);
    cell.fill(untouched);
    {
      QPainter g(&cell);
      g.setClipRect(cell.rect());
      EXPECT_FALSE(page().ProgramListBox_CellBackgroundPaint(g, c.row, c.column));
    }
    EXPECT_EQ(pixel(cell, 5, 8), c.inside);
    if (width <= 300) {
      EXPECT_EQ(pixel(cell, width - 1, 8), c.divider);
    }
  }
  QApplication::setPalette(light);
}

TEST_F(ProgramListHandlers, theTextHandlerLeavesTheTextColourAndDrawsTabAndCautionIcon) {
  openWith({"A", "B", "Off"});
  Module1::FormatSet[2]->enabled = false;
  Module1::FormatSet[1]->colorLabel = {0, 0, 200};
  ui::Listbox* list = page().ProgramListBox;
  // The programs share their start: the week refresh tagged their rows with the collision.
  for (int row = 0; row < list->listCount(); ++row) list->setRowTag(row, QString());
  selectRows(list, {1, 2});

  struct Case {
    int row, column;
    bool dark;
    QColor text;
  };
  const Case cases[] = {
      {1, 1, false, Qt::white},  // the first selected row
      {2, 1, false, Qt::black},  // selected, but not the first
      {0, 2, true, Qt::black},  {0, 0, false, Qt::black},        {0, 0, true, Qt::white},
      {1, 0, false, Qt::white}, {2, 0, false, QColor(0x888888)},  // disabled: grey, also when
                                                                  // selected
  };
  const QPalette light = QApplication::palette();
  QPalette dark = light;
  dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column << (c.dark ? " dark" : ""));
    QApplication::setPalette(c.dark ? dark : light);
    QImage cell(175, 17, QImage::Format_RGB32);
    QPainter g(&cell);
    g.setPen(Qt::red);
    EXPECT_FALSE(page().ProgramListBox_CellTextPaint(g, c.row, c.column, 3, 0));
    EXPECT_EQ(g.pen().color(), c.text);
  }
  QApplication::setPalette(light);

  // Column 0: the colour tab at the list's width less 38, and the caution icon over it
  // while the row is tagged: 40 in from the list's right edge at the designed width, 22
  // in from the column's end in a list wider than the column and 18.
  auto paintName = [&](int row) {
    QImage cell(175, 17, QImage::Format_RGB32);
    cell.fill(Qt::magenta);
    QPainter g(&cell);
    page().ProgramListBox_CellTextPaint(g, row, 0, 3, 0);
    return cell;
  };
  ASSERT_EQ(list->width(), 185);
  QImage plain = paintName(1);
  EXPECT_EQ(pixel(plain, 185 - 38 + 6, 8), QColor(0, 0, 200));
  EXPECT_EQ(pixel(plain, 185 - 38 - 3, 8), QColor(Qt::magenta));
  list->setCellTag(1, 0, QStringLiteral("Gone\t"));
  QImage tagged = paintName(1);
  EXPECT_NE(tagged.copy(145, 0, 16, 17), plain.copy(145, 0, 16, 17));
  EXPECT_EQ(tagged.copy(161, 0, 14, 17), plain.copy(161, 0, 14, 17));

  window().resize(window().width() + 300, window().height());
  QApplication::processEvents();
  ASSERT_GE(list->width(), 175 + 18);
  plain = paintName(0);
  list->setRowTag(0, QStringLiteral("Gone\t"));
  tagged = paintName(0);
  EXPECT_NE(tagged.copy(153, 0, 16, 17), plain.copy(153, 0, 16, 17));
  EXPECT_EQ(tagged.copy(0, 0, 153, 17), plain.copy(0, 0, 153, 17));
}

TEST_F(ProgramListHandlers, theEmptyAreaBelowTheRowsContinuesStripesAndDividers) {
  openWith({"A", "B"});
  window().resize(window().width() + 300, window().height());
  QApplication::processEvents();
  ui::Listbox* list = page().ProgramListBox;
  const QImage shot = list->viewport()->grab().toImage();
  writePicture(*list, QStringLiteral("ProgramListEmptyArea"));
  const QRect second = list->visualRect(list->model()->index(1, 0));
  const int below = second.bottom() + 1;
  const int col1 = list->header()->sectionViewportPosition(1);
  auto at = [&](int x, int rowBelow) { return pixel(shot, x, below + rowBelow * 17 + 8); };
  // Rows 2, 4 … are striped across the columns, rows 3, 5 … show the list's background.
  EXPECT_EQ(at(5, 0), QColor(0xF3F6FA));
  EXPECT_EQ(at(col1 + 5, 0), QColor(0xF3F6FA));
  EXPECT_EQ(at(col1 + 80, 2), QColor(0xF3F6FA));
  EXPECT_EQ(at(5, 1), list->palette().color(QPalette::Base));
  for (int rowBelow : {0, 1, 2}) {
    EXPECT_EQ(at(174, rowBelow), QColor(0xCFCFCF));
    EXPECT_EQ(at(col1 + 74, rowBelow), QColor(0xCFCFCF));
  }
  // The program rows' Length cells in the program's colour.
  EXPECT_EQ(pixel(shot, col1 + 30, second.center().y()), QColor(153, 204, 226));
}

TEST_F(ProgramListHandlers, theSelectionHandlerWritesTheUpperBoundOfTheSetIntoTheHiddenLabel) {
  openWith(kFive);
  selectProgram(2);
  EXPECT_EQ(page().ProgramCountLabel->text(), QStringLiteral("4"));
  EXPECT_TRUE(page().ProgramCountLabel->isHidden());
}

TEST_F(ProgramListHandlers, theTimesCellFollowsTheSelectedProgramsStartTimes) {
  openWith({"A", "B"});
  const QString before = page().ProgramListBox->cell(1, 2);
  Module1::FormatSet[1]->starttime = QStringLiteral("12/36");
  Module1::FormatSet[1]->daysoftheweek = QStringLiteral("_MTWTF_/S_____S");
  page().UpdateProgramListWithTimes();
  EXPECT_EQ(page().ProgramListBox->cell(1, 2), before);  // no row selected

  selectProgram(1);
  page().UpdateProgramListWithTimes();
  EXPECT_EQ(page().ProgramListBox->cell(1, 2), QStringLiteral("_MTWTF_ 6:00 AM, S_____S 6:00 PM"));
}

TEST_F(ProgramListHandlers, theTrafficProgramsMenuListsTheNamesAsTheyStandInOneBlockedFill) {
  openWith({"R&&B", "News"});
  ui::PopupMenu* menu = window().trafficPage()->CheckButtonProgramsMenu;
  menu->addItem(QStringLiteral("old"));
  menu->setCurrentIndex(1);
  int changes = 0;
  QObject::connect(menu, &QComboBox::currentIndexChanged, [&] { ++changes; });
  page().ResetCheckButtonProgramsMenu();
  QStringList rows;
  for (int i = 0; i < menu->count(); ++i) rows << menu->itemText(i);
  EXPECT_EQ(rows, QStringList({"All Programs", "R&&B", "News"}));
  EXPECT_EQ(menu->currentIndex(), 0);
  EXPECT_EQ(changes, 0);

  Module1::FormatSet.clear();
  page().ResetCheckButtonProgramsMenu();
  EXPECT_EQ(menu->count(), 1);
  EXPECT_EQ(menu->currentIndex(), 0);
}

TEST_F(ProgramListHandlers, theOnAirMarkIsBoldOnTheCurrentProgramsRowAndKeepsTheItalic) {
  openWith({"A", "B", "Hidden"});
  Module1::FormatSet[2]->Display = false;
  page().AssembleAProgram(2, false);
  auto font = [](int row) {
    return page().ProgramListBox->items()->item(row, 0)->data(Qt::FontRole).value<QFont>();
  };
  auto bold = [&](int row) {
    return page().ProgramListBox->items()->item(row, 0)->data(Qt::FontRole).isValid() &&
           font(row).bold();
  };
  Module1::CurrentFormatSet = 2;
  page().ApplyOnAirMark();
  EXPECT_FALSE(bold(0));
  EXPECT_FALSE(bold(1));
  EXPECT_TRUE(bold(2));
  EXPECT_TRUE(font(2).italic());

  for (int none : {-1, 3, 99}) {
    Module1::CurrentFormatSet = none;
    page().ApplyOnAirMark();
    EXPECT_FALSE(bold(2));
    EXPECT_TRUE(font(2).italic());
  }
}

TEST_F(ProgramListHandlers, aBuildTurnsOffReorderAddAndRemoveUntilItEnds) {
  openWith(kFive);
  ui::Listbox* list = page().ProgramListBox;
  selectProgram(1);
  page().BuildStateChanged(true);
  EXPECT_FALSE(page().NewProgramButton->isEnabled());
  EXPECT_FALSE(page().DeleteProgramButton->isEnabled());
  EXPECT_FALSE(list->dragEnabled());
  // A selection change during the build leaves them off.
  Module1::Scheduling = true;
  selectRows(list, {2, 3});
  EXPECT_FALSE(page().NewProgramButton->isEnabled());
  EXPECT_FALSE(page().DeleteProgramButton->isEnabled());

  page().BuildStateChanged(false);
  Module1::Scheduling = false;
  EXPECT_FALSE(page().NewProgramButton->isEnabled());  // two rows selected
  EXPECT_TRUE(page().DeleteProgramButton->isEnabled());
  EXPECT_TRUE(list->dragEnabled());
  selectProgram(0);
  page().BuildStateChanged(false);
  EXPECT_TRUE(page().NewProgramButton->isEnabled());
  EXPECT_TRUE(page().DeleteProgramButton->isEnabled());
}

}  // namespace
