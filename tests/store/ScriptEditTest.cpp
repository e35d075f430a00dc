/*
 * Tests the editing logic behind the Script tab without a window. A test selects rows, which loads
 * the line editor from the list, changes editor fields, then calls an edit that writes both the
 * list's cells and the stored text; the two must agree afterwards. The undo holds a single
 * snapshot of text and selection, and going back exchanges it with the present state, so a second
 * undo is a redo. Stored lines are separated by CR, with a TAB after each field.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "store/ScriptEdit.h"
#include "store/TimeField.h"
#include "support/QtPrinters.h"

namespace {

// The position in this list is the category's number, so "1-News" names the second entry.
const QStringList kCategories = {"Default", "News", "Weather"};

// Rows whose shown text and stored value are the same.
std::vector<MenuRow> rowsOf(const QStringList& texts) {
  std::vector<MenuRow> rows;
  for (const QString& text : texts) rows.push_back({text, text});
  return rows;
}

// Passed to ScriptEdit as a callback that supplies the menus for a kind of command. Spots get
// numbered categories and no second menu, playlists get the same rows for the main and the
// fallback menu, and other kinds get a single blank row.
ParameterMenus menus(MenuKind kind) {
  if (kind == MenuKind::Spots)
    return {{{"0-Default", "0"}, {"1-News", "1"}, {"2-Weather", "2"}}, {}};
  if (kind != MenuKind::Playlists) return {rowsOf({""}), {}};
  // The tests choose by position: 1 is the silence break and 4 is Jazz. The shown text carries a
  // count that is not stored, so "Rock [12]" goes into the script as "Rock".
  std::vector<MenuRow> playlists = {{"", ""},
                                    {"•Break (silence)", "•Break (silence)"},
                                    {"•Rotated Playlist", "•Rotated Playlist"},
                                    {"Rock [12]", "Rock"},
                                    {"Jazz [3]", "Jazz"}};
  return {playlists, playlists};
}

// A program's script as the Script tab holds it: the stored text, the list built from it,
// the undo and the line editor.
struct Tab {
  QString script;
  ScriptList list;
  ScriptUndo undo;
  LineEditorState editor;
  CommandLayout::Layout layout;

  // Builds the list from the text with nothing selected. The script and stream menus are filled
  // here because the menus callback supplies only the parameter menus.
  explicit Tab(const QString& stored) : script(stored) {
    list.rows = ScriptText::toRows(script, kCategories);
    editor.appleScript.rows = rowsOf({"", "Fade.scpt"});
    editor.stream.rows = rowsOf({"", "• Stop •", "Main"});
  }
  // Edits made through the target reach this Tab's own list, undo and text. The text goes as a
  // pointer because it may be null, as the last test shows.
  ScriptEditTarget target() { return {list, undo, &script}; }
  // Replaces the selection and reloads the line editor from it. A test that sets list.selected
  // directly leaves the editor as it was.
  void select(std::vector<int> rows) {
    list.selected = std::move(rows);
    layout = ScriptEdit::selectionChanged(editor, list, menus);
  }
  void edited() { layout = ScriptEdit::lineEdited(editor, target()); }
  // The line editor is not part of the target, so an undo restores list, text and selection but
  // does not reload the editor's fields.
  bool undoOnce() { return ScriptEdit::undo(target(), kCategories); }
  // The list and the stored script agree after every action.
  bool agrees() const { return ScriptText::fromRows(list.rows) == script; }
};

// Thirteen fields: command, interrupt, minimum, maximum, options, playlist, fallback, fallback
// steps, script, two unused ones, studio timer and stream profile.
const QString kPick = "pick\t\t03:00\t05:00\tru\tRock\tJazz\ta off\tFade.scpt\t\t\t\t\t";
const QString kSpot = "spot\t\t\t\t2\t1-News\t\t\t\t\t\t\t\t";
const QString kTwo = kPick + "\r" + kSpot;

TEST(ScriptEdit, theSilenceBreakIsOneStepOfUndo) {
  Tab tab(kTwo);
  tab.select({0});
  tab.editor.playlist.choose(1);
  tab.edited();
  // Choosing the break does three things in this one edit: both length limits are emptied, "s"
  // joins the options ("ru" becomes "rus"), and the playlist is replaced.
  EXPECT_EQ(tab.script.section(u'\r', 0, 0),
            "pick\t\t\t\trus\t•Break (silence)\tJazz\ta off\tFade.scpt\t\t\t\t\t");
  EXPECT_TRUE(tab.agrees());
  EXPECT_FALSE(tab.layout.lengthLimitsEnabled);
  EXPECT_EQ(tab.undo.script, kTwo);
  ASSERT_TRUE(tab.undoOnce());
  EXPECT_EQ(tab.script, kTwo);
  EXPECT_EQ(tab.list.selected, std::vector<int>{0});
}

TEST(ScriptEdit, aFieldLeftStoresItsFinalTextInOneStep) {
  Tab tab(kTwo);
  tab.select({0});
  tab.editor.minimum = "3:5";
  tab.edited();
  const QString typed = tab.script;
  // "3:5" becomes "03:50": the minutes are filled up on the left, the seconds on the right.
  tab.editor.minimum = TimeField::normalise(TimeField::Kind::Minimum, tab.editor.minimum);
  tab.edited();
  EXPECT_TRUE(tab.script.startsWith("pick\t\t03:50\t05:00\t"));
  ASSERT_TRUE(tab.undoOnce());
  EXPECT_EQ(tab.script, typed);
  // The first undo left the normalised text in the snapshot, so this one brings 03:50 back instead
  // of going further into the past.
  ASSERT_TRUE(tab.undoOnce());
  EXPECT_TRUE(tab.script.startsWith("pick\t\t03:50\t"));
}

TEST(ScriptEdit, choosingSpotBlanksTheUnusedFieldsInTheStoredScriptAtOnce) {
  Tab tab(kTwo);
  tab.select({0});
  tab.editor.command.chooseText("spot");
  tab.layout = ScriptEdit::commandChosen(tab.editor, tab.target());
  // Limits, fallback and steps are emptied. The options column now holds the spot count, 1, and
  // the playlist column the first category; the script name stays because a spot can have one.
  EXPECT_EQ(tab.script.section(u'\r', 0, 0), "spot\t\t\t\t1\t0-Default\t\t\tFade.scpt\t\t\t\t\t");
  EXPECT_TRUE(tab.agrees());
  EXPECT_EQ(tab.layout.parameterCaption, "Category:");
  EXPECT_TRUE(tab.layout.spotCountShown);
  EXPECT_FALSE(tab.editor.random || tab.editor.unique);
  ASSERT_TRUE(tab.undoOnce());
  EXPECT_EQ(tab.script, kTwo);
}

TEST(ScriptEdit, aSelectionLaysTheControlsOutAndChangesNoCell) {
  const QString stored =
      "twin\t\t\t\tr\tRock\t\t\t\t\t\t\t\t\rplay\t\t02:00\t03:00\tfs\tRock\tJazz\tNone\tFade.scpt"
      "\t\t\t\t\t";
  Tab tab(stored);
  for (int row : {0, 1}) {
    tab.select({row});
    EXPECT_EQ(tab.script, stored);
    EXPECT_TRUE(tab.agrees());
    EXPECT_FALSE(tab.undo.available());
  }
  // The cell still holds 02:00, as the unchanged text above proves; only the editor shows the
  // field empty.
  EXPECT_EQ(tab.editor.minimum, "");
  // The next edit of the play line stores it as the layout shows it.
  tab.editor.interrupt = "01:00";
  tab.edited();
  // Now the hidden changes reach the text: both limits and "None" are gone, and the options "fs"
  // have become "s".
  EXPECT_EQ(tab.script.section(u'\r', 1, 1),
            "play\t01:00\t\t\ts\tRock\tJazz\t\tFade.scpt\t\t\t\t\t");
  EXPECT_TRUE(tab.agrees());
  tab.select({0});
  tab.editor.playlist.choose(4);
  tab.edited();
  // The same happens to the twin line: its options "r" are stored as "ru" once it is edited.
  EXPECT_EQ(tab.script.section(u'\r', 0, 0), "twin\t\t\t\tru\tJazz\t\t\t\t\t\t\t\t");
}

TEST(ScriptEdit, aKeptNameStaysWithinItsKindOfCommand) {
  Tab tab("pick\t\t\t\t\tGone\tOld\tNone\t\t\t\t\t\t");
  tab.select({0});
  // "Gone" is in no playlist menu, so the editor holds it as an extra row instead of losing the
  // stored name.
  ASSERT_TRUE(tab.editor.playlist.extraChosen());
  tab.editor.unique = true;
  tab.edited();
  EXPECT_EQ(tab.script, "pick\t\t\t\tu\tGone\tOld\tNone\t\t\t\t\t\t");
  tab.editor.command.chooseText("fill");
  ScriptEdit::commandChosen(tab.editor, tab.target());
  EXPECT_EQ(tab.script, "fill\t\t\t\tu\tGone\tOld\tNone\t\t\t\t\t\t");
  EXPECT_TRUE(tab.editor.playlist.extraChosen());
  tab.editor.command.chooseText("podcast");
  ScriptEdit::commandChosen(tab.editor, tab.target());
  // A podcast has no options or steps, so "u" and "None" go while both names stay in the text. The
  // extra rows are forgotten, since they belonged to the former kind of command.
  EXPECT_EQ(tab.script, "podcast\t\t\t\t\tGone\tOld\t\t\t\t\t\t\t");
  EXPECT_FALSE(tab.editor.playlist.extraLast || tab.editor.fallbackPlaylist.extraLast);
}

TEST(ScriptEdit, cellRulesWaitForASingleSelectedRow) {
  Tab tab(kTwo);
  tab.select({0, 1});
  // Two selected rows give the same layout as no command at all.
  EXPECT_EQ(tab.layout, CommandLayout::layoutFor("", false));
  tab.editor.command.chooseText("upnext");
  tab.layout = ScriptEdit::commandChosen(tab.editor, tab.target());
  EXPECT_TRUE(tab.agrees());
  const ScriptRow& first = tab.list.rows[0];
  EXPECT_EQ(first.cells[0], "upnext");
  EXPECT_EQ(tab.list.rows[1].cells[0], "spot");
}

TEST(ScriptEdit, addingWithoutOneRowSelectedAppendsAPickLineAndUndoRestoresTheSelection) {
  const std::vector<int> selections[] = {{}, {0, 1}};
  for (const auto& before : selections) {
    SCOPED_TRACE(before.size());
    Tab tab(kTwo);
    tab.select(before);
    tab.layout = ScriptEdit::add(tab.editor, tab.target(), menus);
    ASSERT_EQ(tab.list.rows.size(), 3u);
    EXPECT_EQ(tab.list.selected, std::vector<int>{2});
    // The new line comes with default fallback steps and is otherwise empty apart from its
    // command.
    EXPECT_EQ(tab.script.section(u'\r', 2, 2), "pick\t\t\t\t\t\t\ta then h off\t\t\t\t\t\t");
    EXPECT_TRUE(tab.agrees());
    EXPECT_EQ(tab.editor.fallbackSteps.text, "a then h off");
    ASSERT_TRUE(tab.undoOnce());
    EXPECT_EQ(tab.script, kTwo);
    EXPECT_EQ(tab.list.selected, before);
    ASSERT_TRUE(tab.undoOnce());
    // The second undo works as a redo and brings back both the added row and its selection.
    EXPECT_EQ(tab.list.rows.size(), 3u);
    EXPECT_EQ(tab.list.selected, std::vector<int>{2});
  }
}

TEST(ScriptEdit, addingWithOneRowSelectedCopiesItBelow) {
  Tab tab("pick\t\t\t\ttm\tRock\t\t\t\tx\t\t1,05:00\tMain\t");
  tab.select({0});
  ScriptEdit::add(tab.editor, tab.target(), menus);
  EXPECT_EQ(tab.list.selected, std::vector<int>{1});
  EXPECT_EQ(tab.list.rows[1].studioTimer, "1,05:00");
  // The editor was reloaded from the copy, so it shows the menu's text with the count although the
  // cell holds just "Rock".
  EXPECT_EQ(tab.editor.playlist.text, "Rock [12]");
  EXPECT_TRUE(tab.agrees());
  ASSERT_TRUE(tab.undoOnce());
  EXPECT_EQ(tab.list.rows.size(), 1u);
  EXPECT_EQ(tab.list.selected, std::vector<int>{0});
}

TEST(ScriptEdit, pasteRemoveAndDragEachTakeOneSnapshot) {
  Tab tab(kTwo);
  // Line ends alone give no rows, so the paste reports false and takes no snapshot that would
  // replace a useful one.
  EXPECT_FALSE(ScriptEdit::paste(tab.target(), "\n\r\n"));
  EXPECT_FALSE(tab.undo.available());

  tab.select({1});
  ASSERT_TRUE(ScriptEdit::paste(tab.target(), "fill\t\t\t\t\tJazz\nplay\r\n"));
  EXPECT_EQ(tab.list.selected, (std::vector<int>{1, 2}));
  EXPECT_TRUE(tab.agrees());
  EXPECT_EQ(tab.undo.script, kTwo);

  const QString pasted = tab.script;
  tab.list.selected = {0};
  // The drop position counts rows before the move: the list is pick, fill, play, spot, and 4 means
  // after the last. With pick taken out first, it lands at index 3.
  ASSERT_TRUE(ScriptEdit::moveSelected(tab.target(), 4));
  EXPECT_EQ(tab.list.rows[3].cells[0], "pick");
  EXPECT_EQ(tab.list.selected, std::vector<int>{3});
  EXPECT_TRUE(tab.agrees());
  EXPECT_EQ(tab.undo.script, pasted);
  // Row 3 is already the last, so nothing moves and the earlier snapshot must survive.
  EXPECT_FALSE(ScriptEdit::moveSelected(tab.target(), 4));
  EXPECT_EQ(tab.undo.script, pasted);

  const QString moved = tab.script;
  tab.list.selected = {0, 2};
  ASSERT_TRUE(ScriptEdit::remove(tab.target()));
  EXPECT_EQ(tab.list.rows.size(), 2u);
  EXPECT_TRUE(tab.agrees());
  ASSERT_TRUE(tab.undoOnce());
  EXPECT_EQ(tab.script, moved);
  EXPECT_EQ(tab.list.selected, (std::vector<int>{0, 2}));
}

TEST(ScriptEdit, withoutOneProgramNothingIsStoredOrKept) {
  Tab tab(kTwo);
  tab.select({0});
  tab.editor.interrupt = "01:00";
  // A null script stands for no single program: the edit still shows in the list's cells, but no
  // text is stored and no snapshot taken.
  ScriptEdit::lineEdited(tab.editor, {tab.list, tab.undo, nullptr});
  EXPECT_EQ(tab.list.rows[0].cells[1], "01:00");
  EXPECT_EQ(tab.script, kTwo);
  EXPECT_FALSE(tab.undo.available());
  EXPECT_FALSE(ScriptEdit::undo({tab.list, tab.undo, nullptr}, kCategories));
}

}  // namespace
