/*
 * Converts between a stored script row and the line editor's menus, boxes and fields, and keeps
 * those controls consistent. stateFromRow fills a state from a row, choosing the command first
 * because the parameter menus depend on it; composeRow writes a state back into a row. A stored
 * name that a menu lacks can make the round trip as an extra last row, which MenuState adds and
 * drops without renumbering the offered rows. commandResets, applyExclusion and applyLayout adjust
 * an existing state. Composing can change the state as well, since some parameters rewrite the box
 * text or empty the length limits.
 */
#include "store/LineEditorState.h"

#include <QChar>

#include "store/ScriptText.h"
#include "store/TextValues.h"

namespace {

// Marks match in either case, so a stored "F" ticks the same box as "f".
bool hasMark(const QString& marks, QChar mark) { return marks.contains(mark, Qt::CaseInsensitive); }

// The text up to its last " [": a playlist row without its track count.
QString cut(const QString& text) {
  // Only the last " [" counts, so an earlier bracket in the name survives: "Live [2001] [40]"
  // becomes "Live [2001]".
  const qsizetype at = text.lastIndexOf(QLatin1String(" ["));
  return at < 0 ? text : text.left(at);
}

constexpr char16_t kLineInOff = 0x21E3;  // ⇣
constexpr char16_t kLineInOn = 0x21E1;   // ⇡

std::vector<MenuRow> rowsOf(const QStringList& texts) {
  std::vector<MenuRow> rows;
  for (const QString& text : texts) rows.push_back({text, text});
  return rows;
}

// Builds the marks in a fixed order and sets the row's two tags on the way, clearing each first so
// that a switched-off timer or stream leaves nothing behind. With failover and random ticked,
// line-in off pressed, timer row 1 at 10:30 and no script or stream, the marks are "fr⇣t" and the
// timer tag is "1,10:30".
QString marksOf(const LineEditorState& state, ScriptRow& row) {
  QString marks;
  const std::pair<bool, char16_t> boxes[] = {
      {state.failover, u'f'},      {state.dependent, u'd'}, {state.contingent, u'c'},
      {state.random, u'r'},        {state.unique, u'u'},    {state.artist, u'a'},
      {state.hourAvoidance, u'h'}, {state.stationId, u'i'}, {state.noLoop, u'n'},
  };
  for (const auto& [ticked, mark] : boxes)
    if (ticked) marks += QChar(mark);
  if (state.lineInOff)
    marks += QChar(kLineInOff);
  else if (state.lineInOn)
    marks += QChar(kLineInOn);
  const QString& script = state.appleScript.text;
  // "None" earns no mark, though composeRow still writes that text to column 8.
  if (!script.isEmpty() && !store::sameIgnoringCase(script, QStringLiteral("None"))) marks += u's';
  row.studioTimer.clear();
  // Row 0 is "Off". A timer kind without a time is left out too, mark and tag alike.
  if (state.studioTimer.chosen >= 1 && !state.studioTimerTime.isEmpty()) {
    marks += u't';
    row.studioTimer = QString::number(state.studioTimer.chosen) + u',' + state.studioTimerTime;
  }
  row.streamProfile.clear();
  // Row 0 is the empty row, but an extra row also sits at index 0 when the menu offers no rows, so
  // it is tested separately.
  if (state.stream.chosen >= 1 || state.stream.extraChosen()) {
    marks += u'm';
    row.streamProfile = state.stream.text;
  }
  return marks;
}

// Column 5 from the parameter box; the silence-break row empties the length limits.
QString parameterOf(LineEditorState& state) {
  MenuState& box = state.playlist;
  // With no row chosen the text was typed or is empty, so there is no row value to take and a
  // trailing track count has to be cut from the text itself.
  if (box.chosen < 0) return cut(box.text);
  const QString& command = state.command.text;
  if (store::sameIgnoringCase(command, QStringLiteral("load"))) return box.chosenValue();
  // The extra row can have index 0 or 1 when few rows are offered. A stored name there must not be
  // taken for the default category or the silence-break row.
  const bool offeredRow = !box.extraChosen();
  if (store::sameIgnoringCase(command, QStringLiteral("spot")) && box.chosen == 0 && offeredRow) {
    // The box text changes together with the stored parameter, so the control and the row agree.
    box.text = QStringLiteral("0-Default");
    return box.text;
  }
  // A spot line stores its category as the row shows it, number and name.
  const QString parameter = store::sameIgnoringCase(command, QStringLiteral("spot"))
                                ? box.chosenRow()->text
                                : box.chosenValue();
  if (box.chosen == 1 && offeredRow) {
    state.minimum.clear();
    state.maximum.clear();
  }
  return parameter;
}

// Chooses the first row whose value satisfies `matches` from row `from` on; a name no row
// offers is kept as the extra row.
template <typename Matches>
void chooseStored(MenuState& menu, const QString& stored, int from, Matches matches) {
  // This also drops the extra row of the previous line, so the search below sees offered rows only
  // and cannot match a leftover name.
  menu.chooseNone();
  for (int j = from; j < int(menu.rows.size()); ++j) {
    if (matches(menu.rows[std::size_t(j)])) {
      menu.choose(j);
      return;
    }
  }
  if (!stored.isEmpty()) menu.keepExtra(stored);
}

void chooseByText(MenuState& menu, const QString& stored) {
  chooseStored(menu, stored, 0,
               [&](const MenuRow& row) { return store::sameIgnoringCase(row.text, stored); });
}

void chooseByValue(MenuState& menu, const QString& stored, int from = 0) {
  chooseStored(menu, stored, from,
               [&](const MenuRow& row) { return store::sameIgnoringCase(row.value, stored); });
}

// The new value is assigned first because applyExclusion reads it from the state.
void setBox(LineEditorState& state, bool& box, bool ticked, LineEditor::Toggle toggle) {
  box = ticked;
  LineEditor::applyExclusion(state, toggle);
}

}  // namespace

const MenuRow* MenuState::chosenRow() const {
  return chosen >= 0 && chosen < int(rows.size()) ? &rows[std::size_t(chosen)] : nullptr;
}

QString MenuState::chosenValue() const {
  const MenuRow* row = chosenRow();
  return row ? row->value : QString();
}

void MenuState::choose(int row) {
  if (row < 0 || row >= int(rows.size())) {
    chooseNone();
    return;
  }
  // Only an index before the extra row gets here, so it is still valid after the last row is
  // removed.
  if (extraLast && row != int(rows.size()) - 1) dropExtra();
  chosen = row;
  text = rows[std::size_t(row)].text;
}

void MenuState::chooseNone() {
  dropExtra();
  chosen = -1;
  text.clear();
}

bool MenuState::chooseText(const QString& wanted) {
  for (int j = 0; j < int(rows.size()); ++j) {
    if (store::sameIgnoringCase(rows[std::size_t(j)].text, wanted)) {
      choose(j);
      return true;
    }
  }
  chooseNone();
  return false;
}

void MenuState::keepExtra(const QString& value) {
  dropExtra();
  rows.push_back({value, value});
  extraLast = true;
  chosen = int(rows.size()) - 1;
  text = value;
}

void MenuState::dropExtra() {
  if (!extraLast) return;
  // Tested before the row is removed, since extraChosen compares the choice with the last index.
  if (extraChosen()) {
    chosen = -1;
    text.clear();
  }
  rows.pop_back();
  extraLast = false;
}

LineEditorState::LineEditorState() {
  command.rows = rowsOf(CommandLayout::commands());
  fallbackSteps.rows = rowsOf({"None", "a off", "a then h off", "a, h, then u off"});
  spotCount.rows = rowsOf({"1", "2", "3", "4", "5", "6", "7", "8", "9"});
  studioTimer.rows = rowsOf({"Off", "Time", "Length"});
  studioTimer.choose(0);
}

namespace LineEditor {

void composeRow(LineEditorState& state, ScriptRow& row) {
  row.cells[0] = state.command.text;
  row.cells[1] = state.interrupt;
  // Called for spot lines too, because it also sets the two tags; the marks themselves then give
  // way to the spot count.
  QString marks = marksOf(state, row);
  if (store::sameIgnoringCase(state.command.text, QStringLiteral("spot")))
    marks = state.spotCount.text;
  row.cells[4] = marks;
  // Must come before columns 2 and 3 are written: parameterOf may empty the limits in the state,
  // and the old limits would otherwise be stored.
  row.cells[5] = parameterOf(state);
  row.cells[2] = state.minimum;
  row.cells[3] = state.maximum;
  const MenuState& fallback = state.fallbackPlaylist;
  row.cells[6] = fallback.chosen < 0 ? cut(fallback.text) : fallback.chosenValue();
  row.cells[7] = state.fallbackSteps.text;
  row.cells[8] = state.appleScript.text;
  // A name from the lists (a playlist, a script, a stream) may hold a TAB or a line end:
  // it must not add a field or a line to the stored script.
  for (int c = 0; c <= 8; ++c) row.cells[c] = comboText(row.cells[c]);
  row.studioTimer = comboText(row.studioTimer);
  row.streamProfile = comboText(row.streamProfile);
}

// Composes the row twice, once from a copy of the state that shows the stored row and once from
// the controls as they are now, and copies only the differences. Stored marks "xf" compose as "f"
// both times while nothing is touched, so "xf" stays; once random is ticked the controls give "fr"
// and the column becomes "fr".
void composeUnknownRow(LineEditorState& state, ScriptRow& row) {
  LineEditorState shown = state;
  // Without a row supplier the copy keeps the parameter rows it has, so both compositions work
  // from the same offered rows.
  stateFromRow(shown, row, nullptr);
  ScriptRow asShown = row;
  composeRow(shown, asShown);
  ScriptRow now = row;
  composeRow(state, now);
  for (int c = 0; c <= 8; ++c)
    if (now.cells[c] != asShown.cells[c]) row.cells[c] = now.cells[c];
  if (now.studioTimer != asShown.studioTimer) row.studioTimer = now.studioTimer;
  if (now.streamProfile != asShown.streamProfile) row.streamProfile = now.streamProfile;
}

void stateFromRow(LineEditorState& state, const ScriptRow& row, const ParameterRowsFor& rowsFor) {
  const auto& cell = row.cells;
  chooseByText(state.command, cell[0]);
  state.interrupt = cell[1];
  state.minimum = cell[2];
  state.maximum = cell[3];

  const QString& marks = cell[4];
  // Where a row holds both marks of a pair, the box set later wins: "fd" ends with dependent on
  // and failover off, and "rn" ends with noLoop on and random off.
  setBox(state, state.failover, hasMark(marks, u'f'), Toggle::Failover);
  setBox(state, state.dependent, hasMark(marks, u'd'), Toggle::Dependent);
  state.contingent = hasMark(marks, u'c');
  setBox(state, state.random, hasMark(marks, u'r'), Toggle::Random);
  setBox(state, state.noLoop, hasMark(marks, u'n'), Toggle::NoLoop);
  state.unique = hasMark(marks, u'u');
  state.artist = hasMark(marks, u'a');
  state.hourAvoidance = hasMark(marks, u'h');
  state.stationId = hasMark(marks, u'i');
  state.lineInOff = marks.contains(QChar(kLineInOff));
  state.lineInOn = !state.lineInOff && marks.contains(QChar(kLineInOn));

  const QString& command = state.command.text;
  const MenuKind kind = CommandLayout::menuKind(command);
  // Both menus restart from an empty MenuState, so no choice or extra row of the old kind remains.
  // For an unchanged kind the rows are reused.
  if (kind != state.playlistKind && rowsFor) {
    ParameterMenus menus = rowsFor(kind);
    state.playlist = MenuState();
    state.playlist.rows = std::move(menus.playlist);
    state.fallbackPlaylist = MenuState();
    state.fallbackPlaylist.rows = std::move(menus.fallback);
    state.playlistKind = kind;
  }

  const QString& parameter = cell[5];
  if (store::sameIgnoringCase(command, QStringLiteral("load"))) {
    // Row 0 takes no part in the comparison, so it is never chosen from a stored parameter here.
    chooseByValue(state.playlist, parameter, 1);
  } else if (store::sameIgnoringCase(command, QStringLiteral("spot"))) {
    // Both sides are compared by what spotCategoryPart gives, but a parameter that matches no row
    // is kept whole as the extra row.
    const QString category = ScriptText::spotCategoryPart(parameter);
    chooseStored(state.playlist, parameter, 0, [&](const MenuRow& r) {
      return store::sameIgnoringCase(ScriptText::spotCategoryPart(r.text), category);
    });
  } else {
    chooseByValue(state.playlist, parameter);
  }
  chooseByValue(state.fallbackPlaylist, cell[6]);

  if (cell[7].isEmpty())
    state.fallbackSteps.choose(0);
  else
    state.fallbackSteps.chooseText(cell[7]);
  if (cell[8].isEmpty())
    state.appleScript.choose(0);
  else
    chooseByText(state.appleScript, cell[8]);

  if (hasMark(marks, u't')) {
    // "2,3:00" chooses row 2, "Length", with the time "3:00". A first part that is no number falls
    // back to "Off", and a number outside the menu chooses no row.
    const QStringList parts = row.studioTimer.split(u',');
    bool number = false;
    const int kindRow = parts.value(0).toInt(&number);
    state.studioTimer.choose(number ? kindRow : 0);
    state.studioTimerTime = parts.value(1);
  } else {
    state.studioTimer.choose(0);
    state.studioTimerTime.clear();
  }
  if (hasMark(marks, u'm'))
    chooseByText(state.stream, row.streamProfile);
  else
    state.stream.choose(0);

  if (store::sameIgnoringCase(command, QStringLiteral("spot"))) {
    const QChar first = marks.isEmpty() ? QChar() : marks.front();
    // Row numbers start at 0 and counts at 1, so "3" chooses row 2. A "0", another character or
    // empty marks give -1, which chooses no row.
    state.spotCount.choose(first >= u'0' && first <= u'9' ? first.unicode() - u'0' - 1 : -1);
  }
}

void stateForNoRow(LineEditorState& state) {
  state.command.chooseNone();
  state.interrupt.clear();
  state.minimum.clear();
  state.maximum.clear();
  state.failover = state.dependent = state.contingent = state.random = state.noLoop = false;
  state.unique = state.artist = state.hourAvoidance = state.stationId = false;
  state.playlist.chooseNone();
  state.fallbackPlaylist.chooseNone();
  state.fallbackSteps.chooseNone();
  state.appleScript.chooseNone();
  state.studioTimer.chooseNone();
  state.studioTimerTime.clear();
  state.stream.chooseNone();
}

// Compares only the first four letters of both commands. Going from a "play" command to a "pick"
// command keeps the parameter, as both are in one group; going from "play" to "load" clears it. A
// new command outside the groups changes nothing.
void commandResets(LineEditorState& state, const QString& oldCommand) {
  const QString now = state.command.text.left(4);
  const QString old = oldCommand.left(4);
  const auto inGroup = [](const QString& prefix, std::initializer_list<const char*> group) {
    for (const char* member : group)
      if (store::sameIgnoringCase(prefix, QLatin1String(member))) return true;
    return false;
  };
  const std::initializer_list<const char*> groups[] = {{"spot"},
                                                       {"load"},
                                                       {"time", "intr", "outr", "comb"},
                                                       {"play", "pick", "fill", "date", "mont"}};
  for (const auto& group : groups) {
    if (!inGroup(now, group)) continue;
    if (inGroup(old, group)) return;
    // The box still holds the old command's rows, whose first row may be a category or a
    // podcast; the playlist, program and voice menus begin with the empty row.
    if (store::sameIgnoringCase(now, QStringLiteral("spot"))) {
      state.playlist.choose(0);
      state.spotCount.choose(0);
    } else {
      state.playlist.chooseNone();
    }
    return;
  }
}

// Acts only when the toggled control is now on. Switching one off leaves its partner alone, so
// both may be off.
void applyExclusion(LineEditorState& state, Toggle toggle) {
  switch (toggle) {
    case Toggle::Random:
      if (state.random) state.noLoop = false;
      break;
    case Toggle::NoLoop:
      if (state.noLoop) state.random = false;
      break;
    case Toggle::Failover:
      if (state.failover) state.dependent = false;
      break;
    case Toggle::Dependent:
      if (state.dependent) state.failover = false;
      break;
    case Toggle::LineInOff:
      if (state.lineInOff) state.lineInOn = false;
      break;
    case Toggle::LineInOn:
      if (state.lineInOn) state.lineInOff = false;
      break;
  }
}

bool textMatchesARow(const MenuState& box) {
  for (const MenuRow& row : box.rows)
    if (store::sameIgnoringCase(row.text, box.text)) return true;
  return false;
}

QString comboText(const QString& typed) {
  QString text = typed;
  for (QChar& c : text)
    if (c == u'\t' || c == u'\r' || c == u'\n') c = u' ';
  return text;
}

QString timeFieldText(const QString& typed) {
  QString text = typed;
  text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
  return text;
}

void applyLayout(LineEditorState& state, const CommandLayout::Layout& layout) {
  // Unticking comes before the twin ticks, so a layout that asks for both ends with random and
  // unique on.
  if (layout.untickAttributes) {
    state.random = state.unique = state.artist = state.hourAvoidance = false;
    state.failover = state.dependent = state.contingent = state.noLoop = false;
    state.stationId = false;
  }
  if (layout.tickTwinAttributes) {
    state.random = state.unique = true;
    state.artist = false;
  }
  // The stream menu goes back to its empty row 0, while the menus below are left with no row
  // chosen.
  if (layout.clearStream) state.stream.choose(0);
  if (layout.emptyLengthLimits) {
    state.minimum.clear();
    state.maximum.clear();
  }
  if (layout.emptyFallbackPlaylist) state.fallbackPlaylist.chooseNone();
  if (layout.clearAppleScript) state.appleScript.chooseNone();
  if (layout.clearFallbackSteps) state.fallbackSteps.chooseNone();
}

}  // namespace LineEditor
