/*
 * Tests the row operations of ScriptList (remove, duplicate, paste, drag) and the one-step
 * ScriptUndo. Rows are named by a letter or command in column 0, so the resulting order can be
 * compared as plain names. The selection holds row indexes, which go stale as rows come and go, so
 * most cases check it along with the order. For the undo, take() must run before the list and text
 * change; back() then rebuilds the list from the kept text.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "store/ScriptList.h"

namespace {

// A list of rows named by their column 0, with the given rows selected.
ScriptList listOf(const QStringList& commands, std::vector<int> selected) {
  ScriptList list;
  for (const QString& command : commands) {
    ScriptRow row;
    row.cells[0] = command;
    list.rows.push_back(row);
  }
  list.selected = std::move(selected);
  return list;
}

// Reads column 0 back, the reverse of listOf().
QStringList commands(const ScriptList& list) {
  QStringList out;
  for (const ScriptRow& row : list.rows) out << row.cells[0];
  return out;
}

TEST(ScriptList, removingSelectsTheRowAfterTheFirstRemovedOrTheNewLast) {
  const struct {
    const char* what;
    std::vector<int> selected;
    QStringList left;
    std::vector<int> after;
  } cases[] = {
      {"the first", {0}, {"b", "c", "d"}, {0}},
      {"a middle row", {1}, {"a", "c", "d"}, {1}},
      {"two apart", {1, 3}, {"a", "c"}, {1}},
      {"the last two", {2, 3}, {"a", "b"}, {1}},
      {"all", {0, 1, 2, 3}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptList list = listOf({"a", "b", "c", "d"}, c.selected);
    // The new selection is the first removed index, cut to the last row left. Removing 1 and 3
    // leaves a and c with index 1, now c, selected; removing 2 and 3 leaves two rows, so 2 becomes
    // 1. An emptied list has no selection.
    list.removeSelected();
    EXPECT_EQ(commands(list), c.left);
    EXPECT_EQ(list.selected, c.after);
  }
}

TEST(ScriptList, duplicatingCopiesOneRowWithItsTimerAndProfile) {
  ScriptList list = listOf({"a", "b"}, {0});
  list.rows[0].cells[4] = "tm";
  // Column 9 is filled only to show that a copy leaves it out, unlike the timer and the profile.
  list.rows[0].cells[9] = "nine";
  list.rows[0].studioTimer = "1,05:00";
  list.rows[0].streamProfile = "Main";
  list.rows[0].orphanPlaylist = true;
  ASSERT_TRUE(list.duplicateSelected());
  EXPECT_EQ(commands(list), QStringList({"a", "a", "b"}));
  // The copy goes directly below its source and takes over the selection.
  EXPECT_EQ(list.selected, std::vector<int>{1});
  const ScriptRow& copy = list.rows[1];
  EXPECT_EQ(copy.cells[4], "tm");
  EXPECT_EQ(copy.studioTimer, "1,05:00");
  EXPECT_EQ(copy.streamProfile, "Main");
  EXPECT_TRUE(copy.cells[9].isEmpty());
  // With no row or several rows selected nothing is copied.
  for (const std::vector<int>& selected : {std::vector<int>{}, std::vector<int>{0, 1}}) {
    ScriptList other = listOf({"a", "b"}, selected);
    EXPECT_FALSE(other.duplicateSelected());
    EXPECT_EQ(commands(other), QStringList({"a", "b"}));
  }
}

TEST(ScriptList, pastedRowsGoInAtTheSelectedRowOrAfterTheLastAndAreSelected) {
  const std::vector<ScriptRow> pasted = listOf({"x", "y"}, {}).rows;
  const struct {
    const char* what;
    QStringList rows;
    std::vector<int> selected;
    QStringList after;
    std::vector<int> afterSelected;
  } cases[] = {
      {"at the one selected row", {"a", "b", "c"}, {1}, {"a", "x", "y", "b", "c"}, {1, 2}},
      {"no row selected", {"a", "b"}, {}, {"a", "b", "x", "y"}, {2, 3}},
      {"several selected", {"a", "b"}, {0, 1}, {"a", "b", "x", "y"}, {2, 3}},
      {"an empty list", {}, {}, {"x", "y"}, {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptList list = listOf(c.rows, c.selected);
    // With just one row selected the new rows push it down: pasting x and y at index 1 moves b to
    // 3. With none or several selected they are appended, and the new rows end up selected either
    // way.
    list.paste(pasted);
    EXPECT_EQ(commands(list), c.after);
    EXPECT_EQ(list.selected, c.afterSelected);
  }
  ScriptList unchanged = listOf({"a"}, {0});
  // An empty paste must also leave the selection alone, not only the rows.
  unchanged.paste({});
  EXPECT_EQ(commands(unchanged), QStringList({"a"}));
  EXPECT_EQ(unchanged.selected, std::vector<int>{0});
}

TEST(ScriptUndo, undoAndRedoAlternateWithTheirSelections) {
  const QStringList categories(21, "Default");
  ScriptList list = listOf({"pick", "fill"}, {1});
  QString stored = ScriptText::fromRows(list.rows);
  const QString before = stored;
  ScriptUndo undo;
  EXPECT_FALSE(undo.available());
  // One change: a pasted row at the selected one.
  undo.take(stored, list);
  // Row 1 is selected, so play goes in between pick and fill.
  list.paste(ScriptPaste::parse("play\tJazz"));
  stored = ScriptText::fromRows(list.rows);
  const QString pasted = stored;
  ASSERT_TRUE(undo.available());

  // The state being left becomes the new snapshot, which is why the second back() further down
  // returns the pasted text.
  ASSERT_TRUE(undo.back(stored, list, categories));
  EXPECT_EQ(stored, before);
  EXPECT_EQ(commands(list), QStringList({"pick", "fill"}));
  EXPECT_EQ(list.selected, std::vector<int>{1});
  // The flag must be down again once back() returns, or later calls of take() would be ignored.
  EXPECT_FALSE(undo.undoing);
  // A snapshot taken while the undo runs is passed over.
  undo.undoing = true;
  undo.take("other", list);
  undo.undoing = false;
  // Had the take() above been accepted, this would bring back "other" instead of the pasted
  // script.
  ASSERT_TRUE(undo.back(stored, list, categories));
  EXPECT_EQ(stored, pasted);
  EXPECT_EQ(commands(list), QStringList({"pick", "play", "fill"}));
  EXPECT_EQ(list.selected, std::vector<int>{1});

  // A kept selection beyond the rebuilt list's last row is passed over.
  ScriptList longer = listOf({"a", "b", "c"}, {2});
  ScriptUndo shorter;
  shorter.take(ScriptText::fromRows(listOf({"a"}, {}).rows), longer);
  QString now = ScriptText::fromRows(longer.rows);
  // The snapshot pairs a one-row text with the selected index 2. After the rebuild only index 0
  // exists, so the selection ends up empty rather than pointing past the end.
  ASSERT_TRUE(shorter.back(now, longer, categories));
  EXPECT_EQ(commands(longer), QStringList({"a"}));
  EXPECT_TRUE(longer.selected.empty());
}

TEST(ScriptUndo, aChangeToAnEmptyScriptCannotBeUndone) {
  ScriptList list;
  QString stored;
  ScriptUndo undo;
  // An empty text counts as no snapshot, so the paste that follows has nothing to go back to.
  undo.take(stored, list);
  list.paste(ScriptPaste::parse("pick"));
  stored = ScriptText::fromRows(list.rows);
  EXPECT_FALSE(undo.available());
  // A refused back() leaves the list as it is.
  EXPECT_FALSE(undo.back(stored, list, {}));
  EXPECT_EQ(commands(list), QStringList({"pick"}));
  // Another program's load drops the snapshot.
  undo.take(stored, list);
  EXPECT_TRUE(undo.available());
  undo.clear();
  EXPECT_FALSE(undo.available());
}

}  // namespace

// The drop row is an index in the list before the move, so selected rows above it shift the
// landing place up. Moving a from 0 to before 4 puts it at 3; moving a and d (0 and 3) to before 2
// puts them at 1 and 2, in their old order. A position past the end, such as 99, means the end.
TEST(ScriptList, aDragMovesTheSelectedRowsTogetherBeforeTheDropRow) {
  const struct {
    const char* what;
    std::vector<int> selected;
    int before;
    QStringList order;
    std::vector<int> after;
  } cases[] = {
      {"the first below the fourth", {0}, 4, {"b", "c", "d", "a", "e"}, {3}},
      {"the last to the top", {4}, 0, {"e", "a", "b", "c", "d"}, {0}},
      {"two apart to the end", {0, 2}, 5, {"b", "d", "e", "a", "c"}, {3, 4}},
      {"two apart between them", {0, 3}, 2, {"b", "a", "d", "c", "e"}, {1, 2}},
      {"beyond the end", {1}, 99, {"a", "c", "d", "e", "b"}, {4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptList list = listOf({"a", "b", "c", "d", "e"}, c.selected);
    ASSERT_TRUE(list.moveSelected(c.before));
    EXPECT_EQ(commands(list), c.order);
    EXPECT_EQ(list.selected, c.after);
  }
  // Dropping row 1 before itself or before the row after it leaves the order unchanged, so the
  // move reports false and a caller knows that nothing happened.
  for (int before : {1, 2}) {
    ScriptList list = listOf({"a", "b", "c"}, {1});
    EXPECT_FALSE(list.moveSelected(before));
    EXPECT_EQ(commands(list), QStringList({"a", "b", "c"}));
  }
  ScriptList none = listOf({"a", "b"}, {});
  EXPECT_FALSE(none.moveSelected(0));
}
