#pragma once

#include <QString>
#include <QStringList>

#include "store/CommandLayout.h"
#include "store/LineEditorState.h"
#include "store/ScriptList.h"

// What a script action changes: the list, the undo and the selected program's stored
// script (FormatSegment::Script). With no program or several selected `storedScript` is
// null: the list still changes, but nothing is stored or kept for undo.
struct ScriptEditTarget {
  ScriptList& list;
  ScriptUndo& undo;
  QString* storedScript = nullptr;
};

// The user's actions on a script, each one transaction: at most one undo snapshot, taken
// before anything changes; the rows changed, with the command's cell rules applied; the
// stored script written once, at the end, so list and stored script always agree. The
// functions that return a layout have also set the controls it empties or ticks in the
// state; the caller shows the state, the layout and the rows.
namespace ScriptEdit {

// A control of the line editor changed (the caller has put its new value, reset or
// exclusion into `state`): the selected row is written from the controls. A line whose
// command the editor does not know keeps every field the change did not touch, and its
// layout empties none of the values shown.
CommandLayout::Layout lineEdited(LineEditorState& state, ScriptEditTarget target);

// The command menu changed (its new choice is in `state`): the parameter resets of a
// change of kind, then as lineEdited.
CommandLayout::Layout commandChosen(LineEditorState& state, ScriptEditTarget target);

// The list's selection changed: the controls show the selected row (or are cleared) and
// are laid out for its command. No row changes.
CommandLayout::Layout selectionChanged(LineEditorState& state, const ScriptList& list,
                                       const ParameterRowsFor& rowsFor);

// "+": with one row selected a copy of it goes below it; otherwise a new "pick" line with
// the fallback steps "a then h off" is appended and selected. Undo restores the rows and
// the selection from before.
CommandLayout::Layout add(LineEditorState& state, ScriptEditTarget target,
                          const ParameterRowsFor& rowsFor);

// "-": the selected rows removed. False when none was selected.
bool remove(ScriptEditTarget target);

// Edit > Paste: the clipboard's lines go in as rows. False (nothing changed, no snapshot)
// when the text holds no line.
bool paste(ScriptEditTarget target, const QString& clipboardText);

// A drag of the selected rows dropped before row `before` (a position in the list as it was
// before the move; the row count for the end). False when nothing moved.
bool moveSelected(ScriptEditTarget target, int before);

// Edit > Undo: the script and selection before the last action; a second undo redoes it.
bool undo(ScriptEditTarget target, const QStringList& spotCategories);

}  // namespace ScriptEdit
