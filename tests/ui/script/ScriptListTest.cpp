/*
 * Drives the script list through menu choices, button clicks, a mouse drag and direct calls, then
 * compares the rows shown, the selection and the stored script, which holds one line of
 * TAB-separated fields per row. The paint tests grab the viewport as an image and read its pixels,
 * after pending events are processed so that layout and painting have caught up. Undo works both
 * ways: a second undo brings the change back together with its selection, so several tests choose
 * it twice.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>

#include "ScriptWindow.h"
#include "support/PaintCount.h"
#include "support/PaintedTexts.h"

// The script list on the real window: its rows, paint, line buttons, paste, drag and undo.
namespace {

using ScriptList = ScriptWindowTest;

// Five TABs put the name in field 5. The three commands differ, so the list of commands alone
// shows the order of the rows.
const QStringList kThree = {"pick\t\t\t\t\tA", "fill\t\t\t\t\tB", "play\t\t\t\t\tC"};

// The colour at a point of a cell of the list's picture, `dx` in from the cell's left.
QRgb colourAt(const QImage& picture, const ui::Listbox& list, int row, int column, int dx) {
  const int x = list.header()->sectionViewportPosition(column) + dx;
  // The middle of the row, counted from the viewport's top, so the list must not be scrolled down.
  // A row number past the last one gives a point in the empty area below.
  const int y = row * list.rowHeight() + list.rowHeight() / 2;
  // The alpha byte is dropped, so the result compares with a plain RRGGBB value.
  return picture.pixel(x, y) & 0xFFFFFF;
}

TEST_F(ScriptList, rowsArePaintedByTheirCommandAndTheEmptyAreaIsStriped) {
  Module1::SpotCategories[0] = QStringLiteral("Default");
  ScriptTab& s = openScript({"pick\t\t\t\t\tA", "SPOT\t\t\t\t1\t0-Default", "play\t\t\t\t\tC"});
  ASSERT_EQ(s.ScriptListBox->listCount(), 3);
  EXPECT_EQ(s.ScriptListBox->cell(1, 5), "0-Default");
  QApplication::processEvents();
  const QImage picture = s.ScriptListBox->viewport()->grab().toImage();
  ASSERT_FALSE(picture.isNull());
  // Far enough into the cells that no text stands there.
  EXPECT_EQ(colourAt(picture, *s.ScriptListBox, 0, 5, 140), 0xFFFFFFu);
  // The command stands in capitals and its row still gets the colour of spot, in empty cells too.
  EXPECT_EQ(colourAt(picture, *s.ScriptListBox, 1, 5, 140), 0xF6C8FEu);
  EXPECT_EQ(colourAt(picture, *s.ScriptListBox, 1, 2, 40), 0xF6C8FEu);
  EXPECT_EQ(colourAt(picture, *s.ScriptListBox, 2, 6, 140), 0xBAD5FEu);
  // Below the rows, by the position's number: even F3F6FA, odd white.
  EXPECT_EQ(colourAt(picture, *s.ScriptListBox, 3, 2, 20), 0xFFFFFFu);
  // With rows 0 to 2 filled, position 3 is the first empty one; 4 and 6 are even.
  EXPECT_EQ(colourAt(picture, *s.ScriptListBox, 4, 2, 20), 0xF3F6FAu);
  EXPECT_EQ(colourAt(picture, *s.ScriptListBox, 6, 6, 20), 0xF3F6FAu);
  // The grid line at each column's last pixel, in rows and below them.
  EXPECT_EQ(colourAt(picture, *s.ScriptListBox, 1, 2, s.ScriptListBox->columnWidth(2) - 1),
            0xCFCFCFu);
  EXPECT_EQ(colourAt(picture, *s.ScriptListBox, 5, 4, s.ScriptListBox->columnWidth(4) - 1),
            0xCFCFCFu);
  EXPECT_TRUE(QDir().mkpath(QStringLiteral(QS_SCREENS)));
  EXPECT_TRUE(window().grab().save(QStringLiteral(QS_SCREENS "/script-tab-window.png")));

  // The first column of each row shows the row's number, counted from 1, then its command.
  const PaintedTexts::Texts painted = PaintedTexts::of(s.ScriptListBox->viewport());
  const QStringList shown[] = {{"1", "pick"}, {"2", "SPOT"}, {"3", "play"}};
  for (int r = 0; r < 3; ++r) {
    // Texts are gathered by the cell's rectangle, and the number and the command are expected as
    // two separate texts in that order.
    const QRect cell = s.ScriptListBox->visualRect(s.ScriptListBox->model()->index(r, 0));
    EXPECT_EQ(painted.inside(cell), shown[r]) << r;
  }
}

TEST_F(ScriptList, aPlaylistTheAuditMarksShowsTheCautionPictureUntilTheListIsRebuilt) {
  ScriptTab& s = openScript(kThree);
  s.ScriptListBox->setCellTag(0, 5, QStringLiteral("orphan"));
  QApplication::processEvents();
  const QImage marked = s.ScriptListBox->viewport()->grab().toImage();
  // Row 0 is a pick line on white, so any other colour in this square of 16 by 16 pixels belongs
  // to something drawn over it.
  int coloured = 0;
  for (int dx = 142; dx < 158; ++dx)
    for (int y = 1; y < 17; ++y) {
      const QRgb c = marked.pixel(s.ScriptListBox->header()->sectionViewportPosition(5) + dx, y);
      if ((c & 0xFFFFFF) != 0xFFFFFF) ++coloured;
    }
  EXPECT_GT(coloured, 20);
  // The mark is kept in the list's cell and not in the script, so building the rows anew drops it.
  page().BuildScriptList(0);
  EXPECT_FALSE(s.ScriptListBox->cellTag(0, 5).isValid());
}

// One paste: the clipboard's text, the rows selected before it, and the commands and selection
// expected after it.
struct PasteCase {
  const char* what;
  QString text;
  QList<int> selectedBefore;
  QStringList commandsAfter;
  QList<int> selectedAfter;
};

TEST_F(ScriptList, pastedLinesGoInAtTheSelectedRowOrAfterTheLastAsOneUndoStep) {
  // Eight TABs follow "Rock" in field 5. Cutting two leaves six, which reach field 11; the timer
  // goes there, and two more TABs bring the line back to 13.
  const QString thirteen =
      line({"pick", "", "", "", "t", "Rock"}).chopped(2) + QStringLiteral("2,59:00\t\t");
  // With exactly one row selected the lines go in before it: row 1 gives places 1 and 2. With none
  // or two selected they go after the last of the three rows, at 3 and 4. Empty lines are skipped,
  // and a control character inside a word is dropped, so "lo", character 1 and "ad" become "load".
  const PasteCase cases[] = {
      {"LF, one row selected",
       QStringLiteral("load\tx\nspot"),
       {1},
       {"pick", "load", "spot", "fill", "play"},
       {1, 2}},
      {"CRLF, none selected",
       QStringLiteral("load\r\nspot\r\n"),
       {},
       {"pick", "fill", "play", "load", "spot"},
       {3, 4}},
      {"CR, empty lines and controls, two selected",
       QStringLiteral("\rlo") + QChar(1) + QStringLiteral("ad\r\r\r") + QChar(0) +
           QStringLiteral("spot\r"),
       {0, 2},
       {"pick", "fill", "play", "load", "spot"},
       {3, 4}},
      {"a stored line keeps its timer", thirteen, {0}, {"pick", "pick", "fill", "play"}, {0}},
  };
  ScriptTab& s = openScript(kThree);
  const QString before = stored();
  for (const PasteCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Script, rows and undo are all put back, so that no case builds on the paste before it.
    stored() = before;
    page().BuildScriptList(0);
    s.ClearScriptUndo();
    selectRows(s.ScriptListBox, c.selectedBefore);
    QGuiApplication::clipboard()->setText(c.text);
    ASSERT_TRUE(enabledInList("EditPaste"));
    ASSERT_TRUE(chooseInList("EditPaste"));
    EXPECT_EQ(commands(), c.commandsAfter);
    EXPECT_EQ(selectedRows(), c.selectedAfter);
    // The stored script is the list, line for line, with no line end inside a field.
    const QStringList lines = storedLines();
    ASSERT_EQ(lines.size(), c.commandsAfter.size());
    for (int i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].section(u'\t', 0, 0), c.commandsAfter[i]);
      // A short pasted line is filled up to 14 fields: "spot" comes without a TAB and is stored
      // with 13.
      EXPECT_EQ(lines[i].count(u'\t'), 13);
      EXPECT_FALSE(lines[i].contains(u'\n'));
    }
    const QString pasted = stored();
    ASSERT_TRUE(enabledInList("EditUndo"));
    ASSERT_TRUE(chooseInList("EditUndo"));
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(commands(), QStringList({"pick", "fill", "play"}));
    EXPECT_EQ(selectedRows(), c.selectedBefore);
    // Undoing again goes forward to the pasted script and its selection. The check after the loop
    // relies on the last case ending in this state.
    ASSERT_TRUE(chooseInList("EditUndo"));
    EXPECT_EQ(stored(), pasted);
    EXPECT_EQ(selectedRows(), c.selectedAfter);
  }
  // The last case's stored line kept its studio timer.
  EXPECT_EQ(storedLines().value(0), thirteen);
}

TEST_F(ScriptList, anEmptyClipboardPastesNothingAndKeepsTheUndo) {
  ScriptTab& s = openScript(kThree);
  // The removal leaves an undo step, which an empty paste must not overwrite.
  selectRows(s.ScriptListBox, {2});
  QTest::mouseClick(s.RemoveScriptLineButton, Qt::LeftButton);
  ASSERT_EQ(commands(), QStringList({"pick", "fill"}));
  const QString undo = s.scriptUndo.script;
  ASSERT_FALSE(undo.isEmpty());
  QGuiApplication::clipboard()->clear();
  EXPECT_FALSE(enabledInList("EditPaste"));
  // Called directly, because the menu command is disabled at this point.
  s.AddScriptRows();
  EXPECT_EQ(commands(), QStringList({"pick", "fill"}));
  EXPECT_EQ(s.scriptUndo.script, undo);
  // Any text enables Paste, also one without a TAB.
  QGuiApplication::clipboard()->setText(QStringLiteral("x"));
  EXPECT_TRUE(enabledInList("EditPaste"));
}

// Each command's rows in its own colour, the command's letter case ignored; any other
// command, and none, on white.
TEST_F(ScriptList, everyCommandPaintsItsRowsInItsColour) {
  const std::pair<const char*, quint32> colours[] = {
      {"fill", 0xBAD5FE},   {"PLAY", 0xBAD5FE},    {"time", 0xFEF7AC},   {"intro", 0x97E8DB},
      {"outro", 0xFDB6A4},  {"Combo", 0xFED898},   {"upnext", 0xD0D0D0}, {"spot", 0xF6C8FE},
      {"load", 0x8BFF92},   {"podcast", 0xEE88EE}, {"pick", 0xFFFFFF},   {"twin", 0xFFFFFF},
      {"date-1", 0xFFFFFF}, {"month", 0xFFFFFF},   {"", 0xFFFFFF},
  };
  QStringList lines;
  // Four TABs give five fields, all empty but the command, so no text stands over the colour in
  // column 2.
  for (const auto& [command, colour] : colours) lines << QString::fromLatin1(command) + "\t\t\t\t";
  ScriptTab& s = openScript(lines);
  ASSERT_EQ(s.ScriptListBox->listCount(), int(std::size(colours)));
  // A selection highlight could cover a row's own colour.
  s.ScriptListBox->selectionModel()->clear();
  // Room for 15 rows of 20 pixels, 300 in all. The check in the loop ends the test if a row would
  // still begin below the picture.
  s.ScriptListBox->setMinimumHeight(20 * int(std::size(colours)));
  QApplication::processEvents();
  const QImage picture = s.ScriptListBox->viewport()->grab().toImage();
  for (int r = 0; r < int(std::size(colours)); ++r) {
    ASSERT_LT(r * s.ScriptListBox->rowHeight(), picture.height()) << r;
    EXPECT_EQ(colourAt(picture, *s.ScriptListBox, r, 2, 40), colours[r].second) << colours[r].first;
  }
}

TEST_F(ScriptList, tenThousandPastedLinesArriveInOneRepaint) {
  ScriptTab& s = openScript(kThree);
  QStringList lines;
  for (int i = 0; i < 10000; ++i) lines << QStringLiteral("pick\t\t\t\t\tLine %1").arg(i);
  QGuiApplication::clipboard()->setText(lines.join(u'\n'));
  PaintCount count;
  QApplication::processEvents();
  // The filter goes in after the events left from opening the script are processed, so that the
  // paints counted are those of the paste.
  s.ScriptListBox->viewport()->installEventFilter(&count);
  // The rows go in with one insertion, and no cell makes the model announce a layout change.
  QStandardItemModel* model = s.ScriptListBox->items();
  int insertions = 0, layouts = 0;
  const auto inserted =
      QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
  const auto laidOut =
      QObject::connect(model, &QAbstractItemModel::layoutChanged, [&] { ++layouts; });
  ASSERT_TRUE(chooseInList("EditPaste"));
  QApplication::processEvents();
  // Both lambdas refer to counters on this function's stack, so they are cut off before it
  // returns.
  QObject::disconnect(inserted);
  QObject::disconnect(laidOut);
  EXPECT_EQ(insertions, 1);
  EXPECT_EQ(layouts, 0);
  EXPECT_LE(count.paints, 2);
  const Qt::ItemFlags flags = model->index(10002, 5).flags();
  EXPECT_FALSE(flags & Qt::ItemIsEditable);
  EXPECT_FALSE(flags & Qt::ItemIsDropEnabled);
  EXPECT_TRUE(flags & Qt::ItemIsDragEnabled);
  EXPECT_EQ(s.ScriptListBox->listCount(), 10003);
  EXPECT_EQ(s.ScriptListBox->selectedCount(), 10000);
  EXPECT_EQ(storedLines().size(), 10003);
  EXPECT_EQ(s.ScriptListBox->cell(10002, 5), "Line 9999");
  s.ScriptListBox->viewport()->removeEventFilter(&count);
}

TEST_F(ScriptList, addAndRemoveStoreTheScriptAndUndoOneStepEach) {
  ScriptTab& s = openScript(kThree);
  const QString before = stored();
  // "+" with no row selected: a pick line with "a then h off", selected alone.
  QTest::mouseClick(s.AddScriptLineButton, Qt::LeftButton);
  EXPECT_EQ(commands(), QStringList({"pick", "fill", "play", "pick"}));
  EXPECT_EQ(selectedRows(), QList<int>({3}));
  EXPECT_EQ(storedLines().value(3), line({"pick", "", "", "", "", "", "", "a then h off"}));
  EXPECT_TRUE(s.BuildGroupBox->isEnabled());
  EXPECT_TRUE(s.RemoveScriptLineButton->isEnabled());
  ASSERT_TRUE(chooseInList("EditUndo"));
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(selectedRows(), QList<int>());
  EXPECT_FALSE(s.BuildGroupBox->isEnabled());
  // The second undo puts the added row back, which the next step needs: four rows, pick, fill,
  // play and pick.
  ASSERT_TRUE(chooseInList("EditUndo"));
  EXPECT_EQ(selectedRows(), QList<int>({3}));

  // "-" with rows 0 and 2 of four: the former row 1 follows, then 3.
  selectRows(s.ScriptListBox, {0, 2});
  const QString four = stored();
  QTest::mouseClick(s.RemoveScriptLineButton, Qt::LeftButton);
  EXPECT_EQ(commands(), QStringList({"fill", "pick"}));
  // Row 1, fill, moves up to 0 once the row above it is gone, and it alone is selected.
  EXPECT_EQ(selectedRows(), QList<int>({0}));
  EXPECT_EQ(storedLines().size(), 2);
  ASSERT_TRUE(chooseInList("EditUndo"));
  EXPECT_EQ(stored(), four);
  EXPECT_EQ(selectedRows(), QList<int>({0, 2}));
  // Two rows are selected again, and the line editor is enabled for a single row only.
  EXPECT_FALSE(s.BuildGroupBox->isEnabled());
}

TEST_F(ScriptList, selectAllSelectsEveryRowAndFocusesTheListOnlyWhileItIsEnabled) {
  ScriptTab& s = openScript(kThree);
  page().ProgramListBox->setFocus();
  QApplication::processEvents();
  // The command acts on the script list although the program list has the focus.
  ASSERT_TRUE(Menu::instance().choose(QStringLiteral("EditSelectAll")));
  EXPECT_EQ(selectedRows(), QList<int>({0, 1, 2}));
  EXPECT_EQ(QApplication::focusWidget(), s.ScriptListBox);
  EXPECT_FALSE(s.BuildGroupBox->isEnabled());

  // With no program selected the script list is disabled; the command is then refused and the
  // focus stays where it was.
  selectRows(page().ProgramListBox, {});
  ASSERT_FALSE(s.ScriptListBox->isEnabled());
  page().ProgramListBox->setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(Menu::instance().choose(QStringLiteral("EditSelectAll")));
  EXPECT_EQ(QApplication::focusWidget(), page().ProgramListBox);
}

TEST_F(ScriptList, aRowDraggedBelowAnotherMovesWithItsTagsAndUndoPutsItBack) {
  if (ranInAChildOnTheMinimalPlatform()) return;
  ScriptTab& s = openScript({line({"pick", "", "", "", "t", "A", "", "", "", "", "", "1,5:00"}),
                             "fill\t\t\t\t\tB", "play\t\t\t\t\tC", "time"});
  const QString before = stored();
  selectRows(s.ScriptListBox, {0});
  const auto centre = [&](int row) {
    return s.ScriptListBox->visualRect(s.ScriptListBox->model()->index(row, 2)).center();
  };
  // Four pixels below the centre lies in the lower half of row 2, so the dragged row lands after
  // it: taken from 0, it ends at 2, with play now at 1. The time row at the end shows that it was
  // not simply put last.
  dragWithTheMouse(s.ScriptListBox, centre(0), centre(2) + QPoint(0, 4));
  EXPECT_EQ(commands(), QStringList({"fill", "play", "pick", "time"}));
  EXPECT_EQ(selectedRows(), QList<int>({2}));
  EXPECT_EQ(storedLines().value(2),
            line({"pick", "", "", "", "t", "A", "", "", "", "", "", "1,5:00"}));
  // The timer is field 11 of the stored line but a tag on column 4 in the list, so a move that
  // lost the tag would lose the timer too.
  EXPECT_EQ(s.ScriptListBox->cellTag(2, 4).toString(), "1,5:00");
  s.BacktoSnapshot();
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(selectedRows(), QList<int>({0}));
}

}  // namespace
