/*
 * Edits the script rows and the selection together, so that each finished edit leaves `selected`
 * pointing into the new rows. ScriptUndo holds one script text with one flag per row; stepping
 * back rebuilds the rows from that text and keeps the replaced state in its place, which makes the
 * next step back a redo.
 */
#include "store/ScriptList.h"

#include <QtGlobal>

void ScriptList::select(int row) {
  selected.clear();
  if (row >= 0 && row < int(rows.size())) selected.push_back(row);
}

bool ScriptList::duplicateSelected() {
  if (selected.size() != 1) return false;
  const int e = selected.front();
  ScriptRow copy = rows[std::size_t(e)];
  copy.cells[ScriptRow::kColumns - 1].clear();
  // The audit marks the copy at its next run, as it does every row.
  copy.orphanPlaylist = copy.orphanFallback = false;
  rows.insert(rows.begin() + e + 1, std::move(copy));
  select(e + 1);
  return true;
}

void ScriptList::removeSelected() {
  int d = 0;  // the row removed last, the first of them
  // Runs from the highest index down, so an erase never shifts a row still to be removed.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    if (*it < 0 || *it >= int(rows.size())) continue;
    rows.erase(rows.begin() + *it);
    d = *it;
  }
  const int m = int(rows.size());
  // With rows 3 and 4 of five removed, d and m are both 3, so row 2 is selected; an emptied list
  // gives -1, which selects nothing.
  select(d == m ? d - 1 : d);
}

void ScriptList::paste(const std::vector<ScriptRow>& pasted) {
  if (pasted.empty()) return;
  const int at = selected.size() == 1 ? selected.front() : int(rows.size());
  rows.insert(rows.begin() + at, pasted.begin(), pasted.end());
  selected.clear();
  for (int i = 0; i < int(pasted.size()); ++i) selected.push_back(at + i);
}

bool ScriptList::moveSelected(int before) {
  const int count = int(rows.size());
  before = qBound(0, before, count);
  std::vector<bool> moving(std::size_t(count), false);
  for (int row : selected)
    if (row >= 0 && row < count) moving[std::size_t(row)] = true;
  // Rows 0 and 2 of four dropped before row 3 give the order 1, 0, 2, 3 with `at` 1, so rows 1 and
  // 2 end up selected.
  std::vector<int> order;  // the old index of each new row
  for (int row = 0; row < before; ++row)
    if (!moving[std::size_t(row)]) order.push_back(row);
  const int at = int(order.size());
  for (int row = 0; row < count; ++row)
    if (moving[std::size_t(row)]) order.push_back(row);
  const int moved = int(order.size()) - at;
  for (int row = before; row < count; ++row)
    if (!moving[std::size_t(row)]) order.push_back(row);
  bool same = true;
  for (int row = 0; row < count; ++row) same = same && order[std::size_t(row)] == row;
  if (moved == 0 || same) return false;
  std::vector<ScriptRow> reordered;
  reordered.reserve(rows.size());
  // Rows are moved out only after the refusal above, so a refused drag leaves them intact.
  for (int row : order) reordered.push_back(std::move(rows[std::size_t(row)]));
  rows = std::move(reordered);
  selected.clear();
  for (int i = 0; i < moved; ++i) selected.push_back(at + i);
  return true;
}

void ScriptUndo::clear() {
  script.clear();
  selections.clear();
}

void ScriptUndo::take(const QString& storedScript, const ScriptList& list) {
  if (undoing) return;
  script = storedScript;
  selections.assign(list.rows.size(), false);
  for (int row : list.selected)
    if (row >= 0 && row < int(selections.size())) selections[std::size_t(row)] = true;
}

bool ScriptUndo::back(QString& storedScript, ScriptList& list, const QStringList& spotCategories) {
  if (!available()) return false;
  undoing = true;
  // The present state must be captured before the next lines overwrite it. This separate object
  // has its own clear `undoing`, so its take() is not blocked.
  ScriptUndo replaced;
  replaced.take(storedScript, list);
  storedScript = script;
  list.rows = ScriptText::toRows(storedScript, spotCategories);
  list.selected.clear();
  for (std::size_t row = 0; row < selections.size() && row < list.rows.size(); ++row)
    if (selections[row]) list.selected.push_back(int(row));
  script = replaced.script;
  selections = replaced.selections;
  undoing = false;
  return true;
}
