#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "store/ScriptText.h"

// The script list as a value: its rows and which of them are selected. Each operation
// changes the rows and the selection as the list's buttons and Paste do; the caller then
// stores the script (ScriptText::fromRows) and shows the rows.
struct ScriptList {
  std::vector<ScriptRow> rows;
  std::vector<int> selected;  // row indices, ascending

  // The first selected row, or -1.
  int selectedIndex() const { return selected.empty() ? -1 : selected.front(); }
  void select(int row);  // only that row; nothing when it is outside the rows

  // "+" with exactly one row selected: a copy of it goes below it and is selected alone.
  // The copy keeps its studio timer and stream profile, so a "t" or "m" mark never stands
  // without its value. False (nothing changed) unless exactly one row is selected.
  bool duplicateSelected();

  // "-": removes every selected row, then selects the row that followed the first removed
  // one, or the new last row when the removed rows were the last.
  void removeSelected();

  // Paste: with exactly one row selected the rows go in at its place (it moves below them),
  // otherwise after the last row; afterwards exactly the pasted rows are selected. Nothing
  // changes for no rows.
  void paste(const std::vector<ScriptRow>& pasted);

  // A drag: the selected rows, in their order, go before the row at `before` (a position in
  // the rows as they are, the row count for the end) and stay selected. False when that
  // leaves the order as it was.
  bool moveSelected(int before);
};

// The one-level undo of a program's script: the stored script before the last change and
// which rows were selected then. Undo swaps it with the present state, so undo and redo
// alternate. The caller acts only while exactly one program is selected.
struct ScriptUndo {
  QString script;                // empty: nothing to undo
  std::vector<bool> selections;  // per row, first to last
  bool undoing = false;          // while an undo runs no snapshot is taken

  bool available() const { return !script.isEmpty(); }
  void clear();

  // Keeps the stored script and the list's selection before a change.
  void take(const QString& storedScript, const ScriptList& list);

  // Puts the kept script back into `storedScript`, rebuilds `list` from it and selects the
  // kept rows that the rebuilt list has; keeps what it replaced for the next undo. False
  // (nothing changed) when there is nothing to undo.
  bool back(QString& storedScript, ScriptList& list, const QStringList& spotCategories);
};
