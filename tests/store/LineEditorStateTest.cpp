/*
 * Checks how the line editor turns a script row into the state of its controls and composes a row
 * from that state again. The round trips keep a fixed order: fill the controls from the row, lay
 * them out for the command, compose the row, then apply the command's cell rules. Other tests set
 * controls directly and look at one step alone. Row numbers in the expectations refer to the menus
 * built by stationRows and editor, so a row inserted there shifts them.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "store/CommandLayout.h"
#include "store/LineEditorState.h"
#include "store/ScriptText.h"
#include "support/QtPrinters.h"

namespace {

// A row from the fields of a stored line (TAB-separated): fields 1 to 10 are its columns,
// fields 12 and 13 its studio timer and stream profile.
ScriptRow line(const QString& fields) {
  // Empty fields are kept, so "pick\t\t03:00" puts 03:00 into column 2. Reading past the end with
  // value() gives an empty string, which lets a line have fewer than 13 fields.
  const QStringList parts = fields.split(u'\t');
  ScriptRow row;
  for (int column = 0; column < ScriptRow::kColumns; ++column)
    row.cells[std::size_t(column)] = parts.value(column);
  // Indexes count from 0, so these are fields 12 and 13. Index 10 is not read, and text in that
  // field would be lost here.
  row.studioTimer = parts.value(11);
  row.streamProfile = parts.value(12);
  return row;
}

QString fieldsOf(const ScriptRow& row) {
  QStringList parts(row.cells.begin(), row.cells.end());
  parts << QString() << row.studioTimer << row.streamProfile;
  return parts.join(u'\t');
}

std::vector<MenuRow> rows(std::initializer_list<std::pair<const char*, const char*>> list) {
  std::vector<MenuRow> out;
  for (const auto& [text, value] : list) out.push_back({text, value});
  return out;
}

// The parameter rows of a small station, as the menus offer them per kind.
ParameterMenus stationRows(MenuKind kind) {
  // The first list is for the parameter menu, the second for the fallback playlist menu. Voices,
  // spots and podcasts offer no fallback rows, while programs offer a single empty one.
  switch (kind) {
    case MenuKind::Programs:
      return {rows({{"", ""}, {"Morning Show (1:00:00)", "Morning Show"}, {"Jingles", "Jingles"}}),
              rows({{"", ""}})};
    case MenuKind::Voices: return {rows({{"", ""}, {"Default", "Default"}, {"Jane", "Jane"}}), {}};
    // The value of a spot row is the bare number, although the stored parameter is the whole text,
    // such as 2-Weather.
    case MenuKind::Spots:
      return {rows({{"0-Default", "0"}, {"1-News", "1"}, {"2-Weather", "2"}}), {}};
    case MenuKind::Podcasts: return {rows({{"Tech Talk", "Tech Talk"}}), {}};
    // Row 1 is the silence break, which tests select by that number. The shown texts end in a
    // bracketed count that the values lack, and Mix [live] has brackets of its own, so a cut at
    // the first bracket would damage the name.
    default: {
      const auto playlists = rows({{"", ""},
                                   {"•Break (silence)", "•Break (silence)"},
                                   {"•Rotated Playlist", "•Rotated Playlist"},
                                   {"Rock [1,234]", "Rock"},
                                   {"A & B [3]", "A & B"},
                                   {"Mix [live] [12]", "Mix [live]"}});
      return {playlists, playlists};
    }
  }
}

// A line editor whose script and stream menus hold the station's rows.
LineEditorState editor() {
  // The command, studio timer, fallback steps and spot count menus come filled from
  // LineEditorState itself.
  LineEditorState state;
  state.appleScript.rows = rows({{"", ""}, {"Fade.scpt", "Fade.scpt"}, {"None", "None"}});
  state.stream.rows = rows({{"", ""}, {"• Stop •", "• Stop •"}, {"Main", "Main"}});
  return state;
}

// The row shown in the line editor and written back from it with nothing touched: the
// selection lays the controls out for the command, as the list does.
ScriptRow shownAndWritten(LineEditorState& state, const ScriptRow& row) {
  // The layout depends on the command and parameter that stateFromRow has just put into the state,
  // so it cannot be chosen earlier. Row 1 of the parameter menu counts as the silence break.
  LineEditor::stateFromRow(state, row, stationRows);
  LineEditor::applyLayout(state,
                          CommandLayout::layoutFor(state.command.text, state.playlist.chosen == 1));
  ScriptRow written = row;
  LineEditor::composeRow(state, written);
  CommandLayout::applyCellRules(state.command.text, written);
  return written;
}

// The stored line (its 13 fields, each ended by TAB) read as the list reads a program's
// script, shown in the line editor, written back with nothing touched and stored again. The
// row it is written into holds none of the editor's columns or tags, so each stored field
// comes from the controls.
QString storedAgain(LineEditorState& state, const QString& stored) {
  // The names are the categories of the spot rows in stationRows, in the same order.
  const std::vector<ScriptRow> read = ScriptText::toRows(stored, {"Default", "News", "Weather"});
  EXPECT_EQ(read.size(), 1u);
  // EXPECT_EQ lets the function go on after a failure, so read[0] would otherwise index an empty
  // vector. ASSERT_EQ cannot stand in a function that returns a value.
  if (read.empty()) return {};
  LineEditor::stateFromRow(state, read[0], stationRows);
  LineEditor::applyLayout(state,
                          CommandLayout::layoutFor(state.command.text, state.playlist.chosen == 1));
  ScriptRow written = read[0];
  // A cell that composeRow fails to write shows up as x in the result. Column 9 is spared because
  // composeRow leaves it as it was.
  for (int column = 0; column < 9; ++column) written.cells[std::size_t(column)] = "x";
  written.studioTimer = written.streamProfile = "x";
  LineEditor::composeRow(state, written);
  CommandLayout::applyCellRules(state.command.text, written);
  return ScriptText::fromRows({written});
}

TEST(LineEditorState, linesTheEditorWritesComeBackUnchanged) {
  // A line has to be in the form composeRow writes, with its marks in table order, or the
  // comparison fails although no setting was lost.
  const char* lines[] = {
      "pick\t\t03:00\t05:00\tfruah⇡st\tRock\tA & B\ta then h off\tFade.scpt\t\t\t2,59:00\t",
      "fill\t01:00\t\t\tdcin⇣m\tMix [live]\t\tNone\t\t\t\t\t• Stop •",
      "date+2\t\tTOTH\t\tr\t•Rotated Playlist\t\ta off\t\t\t\t\t",
      "pick\t\t\t\tu\t•Break (silence)\t\tNone\t\t\t\t\t",
      "play\t02:00\t\t\tst\tRock\tA & B\t\tFade.scpt\t\t\t1,5:00\t",
      "time\t\t\t\t\tJane\t\t\t\t\t\t\t",
      "podcast\t\t\t\tt\tTech Talk\t\t\t\t\t\t2,10:00\t",
      "load\t\t\t\t\tMorning Show\t\t\t\t\t\t\t",
      "spot\t\t\t\t3\t2-Weather\t\t\t\t\t\t\t",
      "spot\t\t\t\t1\t0-Default\t\t\t\t\t\t\t",
      "twin\t\t\t\tru\tRock\t\t\t\t\t\t\t",
      "upnext\t\t\t\t\t\t\t\t\t\t\t\t",
      "intro\t\t\t\t\tDefault\t\t\t\t\t\t\t",
      // Names no menu offers, kept as they are.
      "pick\t\t\t\ts\tGone Playlist\tOld Fallback\tNone\tLost.scpt\t\t\t\t",
      "fill\t\t\t\tm\tRock\t\tNone\t\t\t\t\tGone Profile",
      "load\t\t\t\t\tDeleted Program\t\t\t\t\t\t\t",
      "spot\t\t\t\t2\t99-Special\t\t\t\t\t\t\t",
      "intro\t\t\t\t\tRetired Voice\t\t\t\t\t\t\t",
      "shuffle\t\t\t\t\tRock\t\t\t\t\t\t\t",
  };
  for (const char* text : lines) {
    SCOPED_TRACE(text);
    const ScriptRow row = line(QString::fromUtf8(text));
    LineEditorState state = editor();
    EXPECT_EQ(fieldsOf(shownAndWritten(state, row)), fieldsOf(row));
    LineEditorState fresh = editor();
    EXPECT_EQ(storedAgain(fresh, QString::fromUtf8(text) + u'\t'), QString::fromUtf8(text) + u'\t');
  }
}

// A name missing from the menu is appended as an extra row, so the offered rows 0 to 5 keep their
// numbers and Gone sits at 6. Choosing an offered row removes it again.
TEST(LineEditorState, aKeptNameIsAMarkedLastRowThatGoesWhenAnotherRowIsChosen) {
  LineEditorState state = editor();
  LineEditor::stateFromRow(state, line("pick\t\t\t\t\tGone\t\t\t\t\t\t\t"), stationRows);
  const MenuState& box = state.playlist;
  ASSERT_EQ(box.offeredCount(), 6);
  EXPECT_TRUE(box.extraChosen());
  EXPECT_EQ(box.rows.back(), (MenuRow{"Gone", "Gone"}));
  EXPECT_EQ(box.text, "Gone");

  state.playlist.choose(3);
  EXPECT_FALSE(state.playlist.extraLast);
  EXPECT_EQ(state.playlist.rows.size(), 6u);
  EXPECT_EQ(state.playlist.text, "Rock [1,234]");

  // Before the playlists have arrived the menu offers nothing, and the name is still kept.
  LineEditorState early = editor();
  LineEditor::stateFromRow(early, line("pick\t\t\t\t\tRock\t\t\t\t\t\t\t"),
                           [](MenuKind) { return ParameterMenus{}; });
  ScriptRow written = line("pick\t\t\t\t\tRock\t\t\t\t\t\t\t");
  LineEditor::composeRow(early, written);
  EXPECT_EQ(written.cells[5], "Rock");
  // Stored again from the controls alone, the kept name is the one written.
  LineEditorState later = editor();
  const QString gone = "pick\t\t\t\t\tGone\t\tNone\t\t\t\t\t\t";
  EXPECT_EQ(storedAgain(later, gone), gone);
}

// The order in which controls are set has no influence on the marks: the worked example gives f,
// r, u, a, h, ⇡, t. composeRow does not resolve conflicting boxes, so f and d as well as r and n
// are written together; the line-in pair is the exception, where Off wins.
TEST(LineEditorState, marksFollowTheTableOrderAndTheTagsTheirControls) {
  const struct {
    const char* what;
    void (*set)(LineEditorState&);
    const char* marks;
    const char* timer;
    const char* profile;
    const char* script;
  } cases[] = {
      {"the worked example",
       [](LineEditorState& s) {
         s.failover = s.random = s.unique = s.artist = s.hourAvoidance = s.lineInOn = true;
         s.studioTimer.choose(2);
         s.studioTimerTime = "59:00";
       },
       "fruah⇡t", "2,59:00", "", ""},
      {"every box",
       [](LineEditorState& s) {
         s.failover = s.dependent = s.contingent = s.random = s.unique = s.artist = true;
         s.hourAvoidance = s.stationId = s.noLoop = true;
       },
       "fdcruahin", "", "", ""},
      {"Off pressed in", [](LineEditorState& s) { s.lineInOff = s.lineInOn = true; }, "⇣", "", "",
       ""},
      {"a timer without a time", [](LineEditorState& s) { s.studioTimer.choose(1); }, "", "", "",
       ""},
      {"Time at 5:00",
       [](LineEditorState& s) {
         s.studioTimer.choose(1);
         s.studioTimerTime = "5:00";
       },
       "t", "1,5:00", "", ""},
      {"the script None", [](LineEditorState& s) { s.appleScript.choose(2); }, "", "", "", "None"},
      {"a script", [](LineEditorState& s) { s.appleScript.choose(1); }, "s", "", "", "Fade.scpt"},
      {"the stop row", [](LineEditorState& s) { s.stream.choose(1); }, "m", "", "• Stop •", ""},
      {"the empty stream row", [](LineEditorState& s) { s.stream.choose(0); }, "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LineEditorState state = editor();
    state.command.chooseText("pick");
    c.set(state);
    // Both tags start as old, so an empty expectation proves that composeRow clears a tag that has
    // no mark. Column 9 has to keep its nine.
    ScriptRow row = line("pick\t\t\t\t\t\t\t\t\tnine\t\told\told");
    LineEditor::composeRow(state, row);
    EXPECT_EQ(row.cells[4], QString::fromUtf8(c.marks));
    EXPECT_EQ(row.studioTimer, QString::fromUtf8(c.timer));
    EXPECT_EQ(row.streamProfile, QString::fromUtf8(c.profile));
    EXPECT_EQ(row.cells[8], QString::fromUtf8(c.script));
    EXPECT_EQ(row.cells[9], "nine");
  }
}

// On a spot line cell 4 holds the count alone, here 3 from row 2, so the ticked random box leaves
// no r. The timer and stream tags are still written, though their marks t and m have no place in
// the cell.
TEST(LineEditorState, aSpotLineWritesItsCountAndStillItsTags) {
  LineEditorState state = editor();
  state.command.chooseText("spot");
  state.playlist.rows = stationRows(MenuKind::Spots).playlist;
  state.spotCount.choose(2);
  state.random = true;
  state.studioTimer.choose(1);
  state.studioTimerTime = "02:00";
  state.stream.choose(2);
  // The chosen row outranks differing text: composeRow writes 0-Default and puts that text back
  // into the control. The cell takes the row's text and not its value 0.
  state.playlist.choose(0);
  state.playlist.text = "0-Something";
  ScriptRow row;
  LineEditor::composeRow(state, row);
  EXPECT_EQ(row.cells[4], "3");
  EXPECT_EQ(row.studioTimer, "1,02:00");
  EXPECT_EQ(row.streamProfile, "Main");
  EXPECT_EQ(row.cells[5], "0-Default");
  EXPECT_EQ(state.playlist.text, "0-Default");

  state.playlist.choose(2);
  LineEditor::composeRow(state, row);
  EXPECT_EQ(row.cells[5], "2-Weather");
}

// A chosen row gives its value untouched, while typed text loses its last bracketed part. So A [b]
// [c] becomes A [b], and row 5 keeps the brackets of Mix [live].
TEST(LineEditorState, theParameterIsTheRowsValueOrTheTypedTextCut) {
  const struct {
    const char* what;
    const char* command;
    MenuKind kind;
    int chosen;
    const char* typed;
    const char* parameter;
  } cases[] = {
      {"a playlist row", "pick", MenuKind::Playlists, 3, "", "Rock"},
      {"a name holding an ampersand", "fill", MenuKind::Playlists, 4, "", "A & B"},
      {"a name holding brackets", "play", MenuKind::Playlists, 5, "", "Mix [live]"},
      {"typed with its count", "pick", MenuKind::Playlists, -1, "Rock [1,234]", "Rock"},
      {"typed without", "pick", MenuKind::Playlists, -1, "Rock", "Rock"},
      {"typed holding two brackets", "pick", MenuKind::Playlists, -1, "A [b] [c]", "A [b]"},
      {"a program row", "load", MenuKind::Programs, 1, "", "Morning Show"},
      {"the empty program row", "load", MenuKind::Programs, 0, "", ""},
      {"a voice", "time", MenuKind::Voices, 2, "", "Jane"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LineEditorState state = editor();
    state.command.chooseText(c.command);
    state.playlist.rows = stationRows(c.kind).playlist;
    if (c.chosen >= 0)
      state.playlist.choose(c.chosen);
    else
      state.playlist.text = c.typed;
    ScriptRow row;
    LineEditor::composeRow(state, row);
    EXPECT_EQ(row.cells[5], QString::fromUtf8(c.parameter));
  }
}

// With parameter row 1 chosen, composeRow clears the limits in the state and not just in the
// cells. The row number decides: under time, row 1 is the voice Default, and the minimum is
// emptied there too.
TEST(LineEditorState, theSilenceBreakEmptiesTheLimitsBeforeTheyAreRead) {
  for (const char* command : {"pick", "twin", "time"}) {
    SCOPED_TRACE(command);
    LineEditorState state = editor();
    state.command.chooseText(command);
    state.playlist.rows = stationRows(CommandLayout::menuKind(command)).playlist;
    state.playlist.choose(1);
    state.minimum = "TOTH";
    state.maximum = "05:00";
    ScriptRow row;
    LineEditor::composeRow(state, row);
    EXPECT_EQ(row.cells[2], "");
    EXPECT_EQ(row.cells[3], "");
    EXPECT_EQ(state.minimum, "");
  }
  LineEditorState state = editor();
  state.command.chooseText("pick");
  state.playlist.rows = stationRows(MenuKind::Playlists).playlist;
  state.playlist.choose(3);
  state.minimum = "TOTH";
  ScriptRow row;
  LineEditor::composeRow(state, row);
  EXPECT_EQ(row.cells[2], "TOTH");
}

// Case is ignored, so FILL selects fill and F or D count as marks. With both halves of a pair
// present, dependent beats failover, no loop beats random and Off beats On. For the line-in pair
// the position in the text does not decide: ⇡ comes after ⇣ here and still loses.
TEST(LineEditorState, aRowSetsEveryControlWithTheLaterBoxOfAPairWinning) {
  LineEditorState state = editor();
  LineEditor::stateFromRow(
      state,
      line("FILL\t01:00\t02:00\t03:00\tFDRNUAHIC⇣⇡tm\tRock\tA & B\ta off\tFade.scpt\t\t\t"
           "2,59:00,x\tMain"),
      stationRows);
  EXPECT_EQ(state.command.text, "fill");
  EXPECT_EQ(state.interrupt, "01:00");
  EXPECT_EQ(state.minimum, "02:00");
  EXPECT_EQ(state.maximum, "03:00");
  EXPECT_FALSE(state.failover);
  EXPECT_TRUE(state.dependent);
  EXPECT_FALSE(state.random);
  EXPECT_TRUE(state.noLoop);
  EXPECT_TRUE(state.unique && state.artist && state.hourAvoidance && state.stationId &&
              state.contingent);
  EXPECT_TRUE(state.lineInOff);
  EXPECT_FALSE(state.lineInOn);
  EXPECT_EQ(state.playlist.text, "Rock [1,234]");
  EXPECT_EQ(state.fallbackPlaylist.text, "A & B [3]");
  EXPECT_EQ(state.fallbackSteps.text, "a off");
  EXPECT_EQ(state.appleScript.chosen, 1);
  // The tag splits at its commas into kind 2 and time 59:00, and the x after the second comma is
  // dropped.
  EXPECT_EQ(state.studioTimer.text, "Length");
  EXPECT_EQ(state.studioTimerTime, "59:00");
  EXPECT_EQ(state.stream.text, "Main");
}

// Here -1 means no selection. A tag counts only beside its mark, so 2,59:00 without t leaves timer
// row 0 and no time. Kind 5 selects nothing but keeps its time, while x, being no number, falls to
// row 0. The first character of a spot's cell 4 is its count: 3 gives row 2, 12 gives row 0
// through its 1, and 0 or an empty cell gives -1.
TEST(LineEditorState, eachControlOfARowsEdgeCases) {
  const struct {
    const char* what;
    const char* fields;
    const char* command;
    int steps;
    int script;
    int timer;
    const char* timerTime;
    int stream;
    int spotCount;
  } cases[] = {
      {"empty steps and script", "pick\t\t\t\t\t\t\t\t\t\t\t\t", "pick", 0, 0, 0, "", 0, -1},
      {"steps no row shows", "pick\t\t\t\t\t\t\tsome\t\t\t\t\t", "pick", -1, 0, 0, "", 0, -1},
      {"a tag without t", "pick\t\t\t\t\t\t\t\t\t\t\t2,59:00\tMain", "pick", 0, 0, 0, "", 0, -1},
      {"a timer kind no menu has", "spot\t\t\t\ttm3\t\t\t\t\t\t\t5,10:00\tMain", "spot", 0, 0, -1,
       "10:00", 2, -1},
      {"a timer kind that is no number", "pick\t\t\t\tt\t\t\t\t\t\t\tx,10:00\t", "pick", 0, 0, 0,
       "10:00", 0, -1},
      {"m without a profile", "pick\t\t\t\tm\t\t\t\t\t\t\t\t", "pick", 0, 0, 0, "", 0, -1},
      {"a count of three", "spot\t\t\t\t3\t\t\t\t\t\t\t\t", "spot", 0, 0, 0, "", 0, 2},
      {"an empty count", "spot\t\t\t\t\t\t\t\t\t\t\t\t", "spot", 0, 0, 0, "", 0, -1},
      {"a two-digit count", "spot\t\t\t\t12\t\t\t\t\t\t\t\t", "spot", 0, 0, 0, "", 0, 0},
      {"a count of nought", "spot\t\t\t\t0\t\t\t\t\t\t\t\t", "spot", 0, 0, 0, "", 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The controls first show another line, so nothing of it may be left over.
    LineEditorState state = editor();
    LineEditor::stateFromRow(state, line("spot\t\t\t\t7tm\t1-News\t\t\t\t\t\t2,01:00\t• Stop •"),
                             stationRows);
    LineEditor::stateFromRow(state, line(QString::fromUtf8(c.fields)), stationRows);
    EXPECT_EQ(state.command.text, c.command);
    EXPECT_EQ(state.fallbackSteps.chosen, c.steps);
    EXPECT_EQ(state.appleScript.chosen, c.script);
    EXPECT_EQ(state.studioTimer.chosen, c.timer);
    EXPECT_EQ(state.studioTimerTime, c.timerTime);
    EXPECT_EQ(state.stream.chosen, c.stream);
    // The count belongs to spot lines, so the -1 given for other commands is not compared.
    if (QString(c.command) == "spot") EXPECT_EQ(state.spotCount.chosen, c.spotCount);
  }
}

// The number before the dash finds the category: 2-Old Name selects the row with value 2, now
// shown as 2-Weather. Reading changes the controls alone, and the new name reaches a row when
// composeRow is called.
TEST(LineEditorState, aRenamedCategoryIsFoundByItsNumberAndTheRowIsLeftAlone) {
  LineEditorState state = editor();
  const ScriptRow row = line("spot\t\t\t\t1\t2-Old Name\t\t\t\t\t\t\t");
  LineEditor::stateFromRow(state, row, stationRows);
  EXPECT_EQ(state.playlist.chosen, 2);
  EXPECT_EQ(state.playlist.text, "2-Weather");
  ScriptRow written = row;
  LineEditor::composeRow(state, written);
  EXPECT_EQ(written.cells[5], "2-Weather");
}

// Clearing deselects the menus, empties the times and drops the extra row that kept the stream
// name Gone. The count 4 stays from the line just shown.
TEST(LineEditorState, noRowClearsAllButTheLineInButtonsAndTheSpotCount) {
  LineEditorState state = editor();
  LineEditor::stateFromRow(
      state,
      line("spot\t01:00\t02:00\t03:00\t4rf⇡tm\t1-News\tRock\tNone\tFade.scpt\t\t\t1,"
           "01:00\tGone"),
      stationRows);
  // Set by hand, so that the check below does not depend on how the ⇡ of a spot line is read.
  state.lineInOn = true;
  LineEditor::stateForNoRow(state);
  EXPECT_EQ(state.command.chosen, -1);
  EXPECT_EQ(state.command.text, "");
  EXPECT_EQ(state.interrupt + state.minimum + state.maximum + state.studioTimerTime, "");
  EXPECT_FALSE(state.random || state.failover);
  EXPECT_EQ(state.playlist.text, "");
  EXPECT_EQ(state.fallbackPlaylist.text, "");
  EXPECT_EQ(state.fallbackSteps.chosen, -1);
  EXPECT_EQ(state.appleScript.chosen, -1);
  EXPECT_EQ(state.studioTimer.chosen, -1);
  EXPECT_EQ(state.stream.chosen, -1);
  EXPECT_FALSE(state.stream.extraLast);
  EXPECT_TRUE(state.lineInOn);
  EXPECT_EQ(state.spotCount.text, "4");
}

// The state already holds the new command when commandResets runs, and the old one is passed
// beside it. Case is ignored, so LOAD to load keeps the parameter. An empty old command leads to a
// reset even toward fill, and pick to podcast does not.
TEST(LineEditorState, aCommandChangeResetsTheParameterOnlyAcrossKinds) {
  const struct {
    const char* from;
    const char* to;
    bool reset;
  } cases[] = {
      {"play", "pick", false}, {"play", "load", true},    {"play", "time", true},
      {"play", "spot", true},  {"time", "combo", false},  {"combo", "time", false},
      {"combo", "play", true}, {"spot", "play", true},    {"date=", "month", false},
      {"pick", "twin", false}, {"pick", "upnext", false}, {"pick", "podcast", false},
      {"spot", "spot", false}, {"LOAD", "load", false},   {"", "fill", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.to);
    LineEditorState state = editor();
    state.playlist.rows = stationRows(MenuKind::Playlists).playlist;
    state.playlist.choose(3);
    state.spotCount.choose(4);
    state.command.chooseText(c.to);
    LineEditor::commandResets(state, c.from);
    const bool toSpot = c.reset && QString(c.to) == "spot";
    // The new menu's first row: a spot line's first category, else the empty row.
    EXPECT_EQ(state.playlist.chosen, !c.reset ? 3 : toSpot ? 0 : -1);
    EXPECT_EQ(state.spotCount.text, toSpot ? "1" : "5");
  }
}

// applyExclusion runs after a box has changed and goes by its new value: a ticked box clears its
// partner, an unticked one leaves it alone. Pairs are listed in both directions, since either box
// may be the one changed.
TEST(LineEditorState, tickingOneOfAPairUnticksTheOther) {
  using LineEditor::Toggle;
  const struct {
    Toggle toggle;
    bool LineEditorState::*on;
    bool LineEditorState::*partner;
  } pairs[] = {
      {Toggle::Random, &LineEditorState::random, &LineEditorState::noLoop},
      {Toggle::NoLoop, &LineEditorState::noLoop, &LineEditorState::random},
      {Toggle::Failover, &LineEditorState::failover, &LineEditorState::dependent},
      {Toggle::Dependent, &LineEditorState::dependent, &LineEditorState::failover},
      {Toggle::LineInOff, &LineEditorState::lineInOff, &LineEditorState::lineInOn},
      {Toggle::LineInOn, &LineEditorState::lineInOn, &LineEditorState::lineInOff},
  };
  for (const auto& p : pairs) {
    LineEditorState state;
    state.*p.partner = true;
    state.*p.on = true;
    LineEditor::applyExclusion(state, p.toggle);
    EXPECT_FALSE(state.*p.partner);
    state.*p.partner = true;
    state.*p.on = false;
    LineEditor::applyExclusion(state, p.toggle);
    EXPECT_TRUE(state.*p.partner);
  }
}

// The whole shown text has to match, count included, so the value Rock is not enough. A kept extra
// row takes part as well.
TEST(LineEditorState, aComboTextCountsOnlyWhenItEqualsARowAsShown) {
  MenuState box;
  box.rows = stationRows(MenuKind::Playlists).playlist;
  box.text = "rock [1,234]";
  EXPECT_TRUE(LineEditor::textMatchesARow(box));
  box.text = "Rock";
  EXPECT_FALSE(LineEditor::textMatchesARow(box));
  box.keepExtra("Gone");
  box.text = "gone";
  EXPECT_TRUE(LineEditor::textMatchesARow(box));
  // TAB, CR and LF each become one space, so the CR LF pair leaves two. A TAB kept inside a field
  // would split it in the stored line.
  EXPECT_EQ(LineEditor::comboText("a\tb\r\nc"), "a b  c");
}

}  // namespace
