/*
 * Opens the playlist search window from the menu, sets its Find and Replace fields and checks
 * three results: the scripts in Module1::FormatSet, the count shown in the window and the rows of
 * the script editor. SetUp writes three program files and the list of known playlists, then opens
 * the programs. The selection in the program list decides which scripts may change, so tests
 * select first and search afterwards.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "library/MenuLists.h"
#include "store/FormatSegment.h"
#include "support/PageHarness.h"
#include "support/ProgramsWindow.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Controls.h"
#include "ui/dialogs/SearchWindow.h"
#include "ui/script/ScriptTab.h"

// Find & Replace Playlists on the real window, over programs read from their files.
namespace {

class SearchWindowTest : public ProgramsWindowTest {
 protected:
  // A stored script line: thirteen TAB-ended fields, the playlist sixth, the fallback
  // seventh, a studio timer and a stream profile last.
  static QString line(const QString& playlist, const QString& fallback) {
    const QStringList fields = {"pick", "1", "", "", "",        playlist,  fallback,
                                "0",    "",  "", "", "Timer 2", "Stream A"};
    // The join puts TABs only between the fields; the last one ends the thirteenth.
    return fields.join('\t') + '\t';
  }
  void SetUp() override {
    ProgramsWindowTest::SetUp();
    ProgramFileFields morning, noon, evening;
    // The spellings differ in case, and "Gold Hits" only begins with the searched name, so the
    // tests can tell a whole-field match that ignores case from other kinds.
    morning.script = {line("Gold", "gold"), line("Gold Hits", "Jazz")};
    noon.script = {line("GOLD", "")};
    evening.script = {line("Gold", "Rock")};
    ASSERT_TRUE(writeProgramFile(1, "Morning", morning));
    ASSERT_TRUE(writeProgramFile(2, "Noon", noon));
    ASSERT_TRUE(writeProgramFile(3, "Evening", evening));
    Module1::ExistingPlaylists = {"Gold", "Jazz", "R&&B"};
    // Comes last because the programs are read from the files written above.
    openPrograms();
  }
  void TearDown() override {
    // An ASSERT may have left the window open, and it must not reach the next test.
    delete SearchWindow::Existing();
    Module1::ExistingPlaylists.clear();
    ProgramsWindowTest::TearDown();
  }
  // Counts from 0 while the program files count from 1, so script(1) is Noon.
  static QString script(int program) { return Module1::FormatSet[std::size_t(program)]->Script; }
  static SearchWindow* openFromMenu() {
    EXPECT_TRUE(Menu::instance().choose("EditFindReplaceMenu"));
    return SearchWindow::Existing();
  }
  static QString scriptRowText(int row) {
    const ui::Listbox* list = page().script->ScriptListBox;
    QStringList cells;
    for (int c = 0; c < list->columnCount(); ++c) cells << list->cell(row, c);
    return cells.join('|');
  }
};

// Checks the fresh window, then that the menu brings back the same one with its typed text, and
// that only closing it leads to a new one.
TEST_F(SearchWindowTest, opensOnceWithItsLayoutAndThePlaylistRows) {
  selectProgram(0);
  SearchWindow* window = openFromMenu();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->windowTitle(), "Find & Replace Playlists");
  EXPECT_EQ(window->size(), QSize(SearchWindow::kWidth, SearchWindow::kHeight));
  EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(window->isModal());
  EXPECT_EQ(ui::designRect(window->FindMenu), QRect(165, 14, 294, 20));
  EXPECT_EQ(ui::designRect(window->ReplaceButton), QRect(259, 79, 200, 20));
  EXPECT_EQ(window->HowManyField->palette().color(QPalette::WindowText), QColor(125, 125, 125));
  EXPECT_TRUE(window->ReplaceButton->isDefault());
  // An empty row first, the names exactly as known.
  ASSERT_EQ(window->FindMenu->count(), 4);
  EXPECT_EQ(window->FindMenu->itemText(0), "");
  EXPECT_EQ(window->FindMenu->itemText(3), "R&&B");
  EXPECT_EQ(window->ReplaceMenu->itemText(2), "Jazz");
  EXPECT_EQ(window->FindMenu->currentText(), "");
  EXPECT_TRUE(grabScreen(window, "search-window.png"));

  // Asked again: the same window, its rows not refilled.
  Module1::ExistingPlaylists << "Later";
  window->FindMenu->setEditText("Jazz");
  EXPECT_EQ(openFromMenu(), window);
  EXPECT_EQ(window->FindMenu->count(), 4);
  EXPECT_EQ(window->FindMenu->currentText(), "Jazz");
  // Closing deletes it; the next one starts afresh.
  window->close();
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(SearchWindow::Existing());
  frontWindow();
  SearchWindow* next = openFromMenu();
  ASSERT_TRUE(next);
  // The new window reads the list again: the empty row, the three names and "Later".
  EXPECT_EQ(next->FindMenu->count(), 5);
  EXPECT_EQ(next->FindMenu->currentText(), "");
}

// Rows 0 and 2 are selected. Noon's "GOLD" would match too, so its unchanged script shows that the
// selection is respected.
TEST_F(SearchWindowTest, replacesInTheSelectedProgramsOnlyAndCounts) {
  const QString noonBefore = script(1);
  selectRows(page().ProgramListBox, {0, 2});
  SearchWindow* window = openFromMenu();
  ASSERT_TRUE(window);
  window->FindMenu->setEditText("gold");
  window->ReplaceMenu->setEditText("New\tGold");
  window->ReplaceButton->click();
  // Replaced fields are counted, not lines: two in Morning's first line and one in Evening.
  EXPECT_EQ(window->HowManyField->text(), "3 replaced");
  // Both fields of the first line, the evening's playlist; "Gold Hits" is no match, and a
  // TAB typed into Replace adds no field.
  EXPECT_EQ(script(0), line("New Gold", "New Gold") + '\r' + line("Gold Hits", "Jazz"));
  EXPECT_EQ(script(2), line("New Gold", "Rock"));
  EXPECT_EQ(script(1), noonBefore);

  // No match: nothing changes and the count reads 0.
  window->ReplaceButton->click();
  EXPECT_EQ(window->HowManyField->text(), "0 replaced");
  EXPECT_EQ(script(2), line("New Gold", "Rock"));
}

TEST_F(SearchWindowTest, reloadsTheEditorWhenOneProgramIsSelected) {
  selectProgram(1);
  ASSERT_TRUE(scriptRowText(0).contains("GOLD"));
  SearchWindow* window = openFromMenu();
  ASSERT_TRUE(window);
  window->FindMenu->setEditText("Gold");
  window->ReplaceMenu->setEditText("Jazz");
  // Return in the Find field reaches Replace, the default button.
  QTest::keyClick(window->FindMenu, Qt::Key_Return);
  EXPECT_EQ(window->HowManyField->text(), "1 replaced");
  EXPECT_EQ(script(1), line("Jazz", ""));
  // The row was filled before the replacement, so it shows the new name only if the editor was
  // loaded again.
  EXPECT_TRUE(scriptRowText(0).contains("Jazz")) << scriptRowText(0).toStdString();
}

// An empty Find text would match each empty field of a script, so it has to be refused. The test
// tries the disabled button's state, the Return key and a direct call of the action.
TEST_F(SearchWindowTest, anEmptyFindReplacesNothing) {
  selectProgram(1);
  const QString before = script(1);
  SearchWindow* window = openFromMenu();
  ASSERT_TRUE(window);
  window->ReplaceMenu->setEditText("Jazz");
  EXPECT_FALSE(window->ReplaceButton->isEnabled());
  QTest::keyClick(window->FindMenu, Qt::Key_Return);
  window->ReplaceButton_Action();
  // The count stays blank and does not read "0 replaced", since no search was made.
  EXPECT_EQ(window->HowManyField->text(), "");
  EXPECT_EQ(script(1), before);
  window->FindMenu->setEditText("x");
  EXPECT_TRUE(window->ReplaceButton->isEnabled());
}

}  // namespace
