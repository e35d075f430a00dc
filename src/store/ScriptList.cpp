#include "store/ScriptList.h"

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
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    if (*it < 0 || *it >= int(rows.size())) continue;
    rows.erase(rows.begin() + *it);
    d = *it;
  }
  const int m = int(rows.size());
  select(d == m ? d - 1 : d);
}

void ScriptList::paste(const std::vector<ScriptRow>& pasted) {
  if (pasted.empty()) return;
  const int at = selected.size() == 1 ? selected.front() : int(rows.size());
  rows.insert(rows.begin() + at, pasted.begin(), pasted.end());
  selected.clear();
  for (int i = 0; i < int(pasted.size()); ++i) selected.push_back(at + i);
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
