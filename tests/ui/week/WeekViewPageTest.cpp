/*
 * Checks the week grid on its own page: its place, headings, column widths and list settings. The
 * fixture puts a new page on harness page 2 and shows it before each test, so a test starts with
 * an empty grid. The tests then read the grid's state back, click its headings or grow the window.
 * The width check is shared, since the day columns must fit the same rule before and after the
 * window grows.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include "store/LocalizedStrings.h"
#include "support/PageHarness.h"
#include "support/QtPrinters.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/week/WeekViewPage.h"

// The Week View page: the week grid filling the page.
namespace {

class WeekViewPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    week = new WeekViewPage(harness.page(2));
    harness.showPage(2);
    harness.show();
  }

  // Columns 1 to 7 each take 13.6% of the grid's inner width.
  void expectWidths() const {
    const ui::Listbox* grid = week->Weeklist;
    EXPECT_EQ(grid->columnWidth(0), 64);
    // Read from the viewport at each call, so the check holds at any window size. An inner width
    // of 1000 gives 136 for each day; all seven get the same rounded width, while the time column
    // stays at 64.
    const int day = qRound(grid->viewport()->width() * 0.136);
    for (int c = 1; c < 8; ++c) EXPECT_EQ(grid->columnWidth(c), day) << c;
  }

  PageHarness harness;
  WeekViewPage* week = nullptr;
};

TEST_F(WeekViewPageTest, theGridFillsThePageWithItsHeadingsAndSettings) {
  // Looked up by object name under the page, which also proves the name and the place in the
  // widget tree.
  ui::Listbox* grid = harness.page(2)->findChild<ui::Listbox*>(QStringLiteral("Weeklist"));
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid, week->Weeklist);
  EXPECT_EQ(grid->parentWidget(), harness.page(2));
  EXPECT_EQ(ui::windowRect(grid), QRect(0, 36, 1052, 614));

  EXPECT_EQ(grid->columnCount(), 8);
  EXPECT_FALSE(grid->isHeaderHidden());
  QStringList headings;
  for (int c = 0; c < grid->columnCount(); ++c)
    headings << grid->model()->headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(headings, LocalizedStrings::dkTimeWeekdays().split(u'\t'));
  // The check above ties the headings to the string table; this one pins the words, so a changed
  // table fails here.
  EXPECT_EQ(headings, QStringList({"Time", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday",
                                   "Friday", "Saturday"}));
  expectWidths();
  EXPECT_EQ(grid->rowHeight(), 17);
  EXPECT_EQ(grid->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_TRUE(grid->dragEnabled());
  EXPECT_FALSE(grid->isSortingEnabled());
  EXPECT_FALSE(grid->header()->isSortIndicatorShown());
  // The user cannot resize the columns.
  for (int c = 0; c < grid->columnCount(); ++c)
    EXPECT_EQ(grid->header()->sectionResizeMode(c), QHeaderView::Fixed) << c;
  EXPECT_EQ(grid->listCount(), 0);
  EXPECT_TRUE(grid->isEnabled());
  // Asks only about the grid relative to its page; isVisible in the picture test needs every
  // ancestor shown too.
  EXPECT_TRUE(grid->isVisibleTo(harness.page(2)));
}

TEST_F(WeekViewPageTest, aClickOnAHeadingNeverSortsTheGrid) {
  ui::Listbox* grid = week->Weeklist;
  // Both columns run in descending order, so an ascending sort by either one would swap the rows.
  grid->addRow({"6:30 AM", "Zeta"});
  grid->addRow({"6:00 AM", "Alpha"});
  QHeaderView* header = grid->header();
  for (int c : {0, 1}) {
    // Ten pixels in from the section's left edge, clear of the boundary between two headings.
    const QPoint at(header->sectionViewportPosition(c) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }
  EXPECT_EQ(grid->cell(0, 0), "6:30 AM");
  EXPECT_EQ(grid->cell(1, 1), "Alpha");
}

TEST_F(WeekViewPageTest, growingTheWindowGrowsTheGridBothWays) {
  const QRect before = ui::windowRect(week->Weeklist);
  harness.grow(300, 200);
  // All the growth goes into the size: 1052 by 614 becomes 1352 by 814, with the top left corner
  // still at 0, 36.
  EXPECT_EQ(ui::windowRect(week->Weeklist), movedRect(before, 0, 0, 300, 200));
  // The day columns keep their share of the wider grid.
  expectWidths();
}

TEST_F(WeekViewPageTest, pictureOfThePage) {
  EXPECT_TRUE(harness.grab(QStringLiteral("page-2-week.png")));
  // What the picture shows: the grid alone, shown and empty under its eight headings.
  const ui::Listbox* grid = week->Weeklist;
  EXPECT_TRUE(grid->isVisible());
  EXPECT_TRUE(grid->header()->isVisible());
  EXPECT_EQ(grid->listCount(), 0);
  QStringList shown;
  for (int c = 0; c < grid->columnCount(); ++c)
    shown << grid->model()->headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(shown, QStringList({"Time", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday",
                                "Friday", "Saturday"}));
  EXPECT_EQ(ui::windowRect(grid), QRect(0, 36, 1052, 614));
  expectWidths();
}

}  // namespace
