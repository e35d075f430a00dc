#include <gtest/gtest.h>

#include "store/Module1.h"
#include "store/StateReset.h"
#include "support/QtPrinters.h"
#include "voicework/Plibsearch.h"
#include "voicework/Voicework.h"
#include "voicework/VoiceworkDisplay.h"

namespace {

LibraryCells cells(const QString& title, bool clear = false) {
  LibraryCells row;
  row.column[2] = title;
  row.column[8] = "file:///" + title;
  row.CellTags[0] = "1.5";
  row.CellTags[1] = "100";
  row.CellTags[8] = "ID" + title;
  row.rtag = 0xFF94C7FE;
  row.clear = clear;
  return row;
}

class SearchTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    store::ResetAllState();
    Voicework::SetDisplay(&display_);
    Module1::alreadyrunning = true;
  }
  void TearDown() override {
    Voicework::SetDisplay(nullptr);
    store::ResetAllState();
  }
  // The queue as the thread leaves it: the first row built at the end.
  static void queue(const QList<LibraryCells>& built) {
    for (const LibraryCells& row : built) SearchMod::LibCell.prepend(row);
  }
  static QStringList titles() {
    QStringList texts;
    for (int r = 0; r < Voicework::Rows().count(); ++r) texts << Voicework::Rows().row(r).cell(2);
    return texts;
  }
  Voicework::PlainVoiceworkDisplay display_;
};

}  // namespace

TEST_F(SearchTransfer, movesTheRowsInOrderAndEachResultReplacesTheLast) {
  // Before start-up has finished the timer moves nothing.
  Module1::alreadyrunning = false;
  queue({cells("a", true), cells("b")});
  SearchMod::LibSearchTimerAction();
  EXPECT_EQ(Voicework::Rows().count(), 0);
  Module1::alreadyrunning = true;

  SearchMod::LibSearchTimerAction();
  EXPECT_EQ(titles(), (QStringList{"a", "b"}));
  const Voicework::ListRow& a = Voicework::Rows().row(0);
  EXPECT_EQ(Voicework::Rows().tag(0, 0), "1.5");
  EXPECT_EQ(Voicework::Rows().tag(0, 1), "100");
  EXPECT_EQ(Voicework::Rows().tag(0, 8), "IDa");
  EXPECT_EQ(Voicework::Rows().tag(0, 2), "");
  EXPECT_EQ(a.color, 0xFF94C7FE);
  EXPECT_EQ(display_.resets, 1);
  EXPECT_TRUE(display_.listVisible);
  EXPECT_FALSE(SearchMod::busy);
  ASSERT_TRUE(SearchMod::LCell);
  EXPECT_EQ(SearchMod::LCell->column[2], "b");

  // Two results waiting: the newer one's first row empties the list again.
  queue({cells("c", true), cells("d"), cells("e", true)});
  const std::uint64_t fill = Voicework::Rows().fill();
  SearchMod::PopulateLibCellsFromSearch();
  EXPECT_EQ(titles(), QStringList{"e"});
  EXPECT_GT(Voicework::Rows().fill(), fill);
  EXPECT_EQ(display_.resets, 2);

  // Rows without a clear flag join the list's; an empty result empties it.
  queue({cells("f")});
  SearchMod::PopulateLibCellsFromSearch();
  EXPECT_EQ(titles(), (QStringList{"e", "f"}));
  SearchMod::clearList = true;
  SearchMod::PopulateLibCellsFromSearch();
  EXPECT_EQ(Voicework::Rows().count(), 0);
  EXPECT_FALSE(SearchMod::clearList);
  EXPECT_TRUE(display_.listVisible);

  // Nothing to do: nothing changes.
  const int resets = display_.resets;
  SearchMod::PopulateLibCellsFromSearch();
  EXPECT_EQ(display_.resets, resets);

  // While a transfer runs the timer starts none.
  queue({cells("g", true)});
  SearchMod::busy = true;
  SearchMod::LibSearchTimerAction();
  EXPECT_EQ(Voicework::Rows().count(), 0);
}

// Rows left ahead of a result's first row belong to the filling the last transfer left:
// on a list filled or emptied since, they are dropped, never mixed into it.
TEST_F(SearchTransfer, leftOverRowsJoinOnlyTheFillingTheyContinue) {
  queue({cells("a", true), cells("b")});
  SearchMod::PopulateLibCellsFromSearch();
  ASSERT_EQ(titles(), (QStringList{"a", "b"}));

  // The list is filled anew (here by hand) while rows of the old result wait.
  queue({cells("c"), cells("d")});
  std::vector<Voicework::ListRow> other(1);
  other[0].setCell(2, "x");
  Voicework::Rows().replace(std::move(other));
  SearchMod::PopulateLibCellsFromSearch();
  EXPECT_EQ(titles(), QStringList{"x"});
  EXPECT_TRUE(SearchMod::LibCell.isEmpty());
  EXPECT_TRUE(display_.listVisible);
  EXPECT_FALSE(SearchMod::busy);

  // Left-over rows, then a new result: only the new result's rows.
  queue({cells("e")});
  Voicework::Rows().clear();
  queue({cells("f", true), cells("g")});
  SearchMod::PopulateLibCellsFromSearch();
  EXPECT_EQ(titles(), (QStringList{"f", "g"}));

  // An empty result newer than left-over rows: the list stays empty.
  queue({cells("h")});
  SearchMod::clearList = true;
  SearchMod::PopulateLibCellsFromSearch();
  EXPECT_EQ(Voicework::Rows().count(), 0);
  EXPECT_TRUE(SearchMod::LibCell.isEmpty());
}
