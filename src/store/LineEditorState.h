#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "store/CommandLayout.h"
#include "store/ScriptText.h"

// A menu or combo box of the line editor as a value: its rows, the chosen row and the text
// it shows. A combo box's text may be typed and then matches no row (chosen -1).
struct MenuState {
  std::vector<MenuRow> rows;
  int chosen = -1;
  QString text;
  // The last row is a stored name that the offered rows lack (shown marked); it keeps the
  // row numbers of the offered rows and lets the line write its name back unchanged.
  bool extraLast = false;

  int offeredCount() const { return int(rows.size()) - (extraLast ? 1 : 0); }
  bool extraChosen() const { return extraLast && chosen == int(rows.size()) - 1; }
  const MenuRow* chosenRow() const;
  // The value of the chosen row, or the empty text.
  QString chosenValue() const;

  // Chooses the row (its text shown); another row than the extra one drops the extra row.
  // An index outside the rows chooses no row.
  void choose(int row);
  // No row chosen, the text emptied.
  void chooseNone();
  // Chooses the first row whose text equals `text`, case ignored; false (no row) otherwise.
  bool chooseText(const QString& text);
  // Adds `value` as the extra last row (replacing an earlier one) and chooses it.
  void keepExtra(const QString& value);
  void dropExtra();

  bool operator==(const MenuState&) const = default;
};

// The line editor of the script tab as values: one per control that a script row is
// written from or shown in.
struct LineEditorState {
  MenuState command;  // the nineteen commands
  QString interrupt;
  QString minimum;
  QString maximum;
  MenuState playlist;  // the parameter: playlist, program, voice folder, category, podcast
  MenuKind playlistKind = MenuKind::None;  // what `playlist` and `fallbackPlaylist` hold
  MenuState fallbackPlaylist;
  MenuState fallbackSteps;  // "None", "a off", "a then h off", "a, h, then u off"
  MenuState spotCount;      // "1" to "9"

  bool failover = false;       // f
  bool dependent = false;      // d
  bool contingent = false;     // c
  bool random = false;         // r
  bool unique = false;         // u
  bool artist = false;         // a
  bool hourAvoidance = false;  // h
  bool stationId = false;      // i
  bool noLoop = false;         // n
  bool lineInOff = false;      // pressed in: "⇣"
  bool lineInOn = false;       // pressed in: "⇡"

  MenuState appleScript;    // an empty row, then the scripts
  MenuState studioTimer;    // "Off", "Time", "Length"
  QString studioTimerTime;  // its field
  MenuState stream;         // an empty row, "• Stop •", then the stream profiles

  // The fixed rows of the command, fallback-steps, spot-count and studio-timer menus, "Off"
  // chosen; the other menus are empty.
  LineEditorState();

  bool operator==(const LineEditorState&) const = default;
};

// The rows of the two parameter menus for one kind of content.
struct ParameterMenus {
  std::vector<MenuRow> playlist;
  std::vector<MenuRow> fallback;
};
using ParameterRowsFor = std::function<ParameterMenus(MenuKind)>;

namespace LineEditor {

// Writes the controls into columns 0 to 8 and the two tags of `row`: the command, the
// times, the marks (or a spot line's count), the parameter, the fallback playlist and
// steps, the AppleScript. The silence-break row of the parameter empties Min and Max in the
// state before they are read. Column 9 and the audit marks are left as they are. A TAB, CR
// or LF in any text written becomes a blank (comboText).
void composeRow(LineEditorState& state, ScriptRow& row);

// The same for a line whose command the editor does not know: a column (or tag) keeps the
// row's own text unless the controls now write it otherwise than they write the row as shown,
// so an edit changes only what it touched.
void composeUnknownRow(LineEditorState& state, ScriptRow& row);

// Shows the row in the controls. When the row's command needs other parameter rows than
// the state holds, `rowsFor` gives them. A stored name that a menu lacks is kept as that
// menu's extra row, chosen; an index outside a menu chooses no row. The row is not changed.
void stateFromRow(LineEditorState& state, const ScriptRow& row, const ParameterRowsFor& rowsFor);

// No row or several selected: the command, the times, the boxes, the combo boxes and the
// menus cleared; the line-in buttons and the spot count keep their state.
void stateForNoRow(LineEditorState& state);

// The command menu changed from `oldCommand` (the row's command) to the one it shows: the
// parameter goes back to the first row of the new command's menu when it takes another kind
// of parameter (the empty row, or a spot line's first category), and a spot line starts with
// one spot.
void commandResets(LineEditorState& state, const QString& oldCommand);

// The boxes and buttons of which at most one may be on.
enum class Toggle { Random, NoLoop, Failover, Dependent, LineInOff, LineInOn };
// After `toggle` changed: when it is now on, its partner goes off.
void applyExclusion(LineEditorState& state, Toggle toggle);

// Whether the combo box's text equals one of its rows as shown, case ignored.
bool textMatchesARow(const MenuState& box);

// Text typed or pasted into a combo box, with TAB, CR and LF made blanks, so that it can
// never shift a field or split a line.
QString comboText(const QString& typed);

// Text typed, pasted or dropped into a time field without its control characters (TAB, line
// ends), so that it can never shift a field or split a line.
QString timeFieldText(const QString& typed);

// Sets the controls the layout empties, ticks or clears.
void applyLayout(LineEditorState& state, const CommandLayout::Layout& layout);

}  // namespace LineEditor
