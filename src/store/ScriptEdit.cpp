#include "store/ScriptEdit.h"

namespace ScriptEdit {

namespace {

// The one snapshot of an action, before it changes anything.
void takeSnapshot(const ScriptEditTarget& target) {
  if (target.storedScript) target.undo.take(*target.storedScript, target.list);
}

void store(const ScriptEditTarget& target) {
  if (target.storedScript) *target.storedScript = ScriptText::fromRows(target.list.rows);
}

// Writes the controls into the first selected row, with the command's cell rules when it is
// the only one selected.
void writeSelectedRow(LineEditorState& state, ScriptList& list) {
  const int row = list.selectedIndex();
  if (row < 0 || row >= int(list.rows.size())) return;
  ScriptRow& written = list.rows[std::size_t(row)];
  const bool one = list.selected.size() == 1;
  if (one && !CommandLayout::isKnown(state.command.text)) {
    LineEditor::composeUnknownRow(state, written);
    return;
  }
  LineEditor::composeRow(state, written);
  if (one) CommandLayout::applyCellRules(state.command.text, written);
}

void keepValues(CommandLayout::Layout& layout) {
  layout.untickAttributes = layout.tickTwinAttributes = layout.clearStream = false;
  layout.emptyLengthLimits = layout.emptyFallbackPlaylist = false;
  layout.clearAppleScript = layout.clearFallbackSteps = false;
}

// Lays the controls out for the command shown, `oneRow` when they show one row.
CommandLayout::Layout layOut(LineEditorState& state, bool oneRow) {
  const MenuState& parameter = state.playlist;
  const bool breakChosen = parameter.chosen == 1 && !parameter.extraChosen();
  CommandLayout::Layout layout = CommandLayout::layoutFor(state.command.text, breakChosen);
  // A command the editor does not know is laid out as a plain one, but its line's values stay
  // shown: none of them may be lost by an edit of another control.
  if (oneRow && !CommandLayout::isKnown(state.command.text)) keepValues(layout);
  LineEditor::applyLayout(state, layout);
  return layout;
}

void showSelection(LineEditorState& state, const ScriptList& list,
                   const ParameterRowsFor& rowsFor) {
  const int row = list.selectedIndex();
  if (list.selected.size() == 1 && row < int(list.rows.size()))
    LineEditor::stateFromRow(state, list.rows[std::size_t(row)], rowsFor);
  else
    LineEditor::stateForNoRow(state);
}

}  // namespace

CommandLayout::Layout lineEdited(LineEditorState& state, ScriptEditTarget target) {
  // A control set to what it showed (a row picked again) changes nothing: the snapshot of
  // the real previous state stays for undo.
  const QString scriptBefore = target.storedScript ? *target.storedScript : QString();
  const ScriptList& list = target.list;
  const int row = list.selectedIndex();
  const QString before =
      row >= 0 && row < int(list.rows.size()) ? list.rows[std::size_t(row)].cells[0] : QString();
  writeSelectedRow(state, target.list);
  // A stored name kept in the parameter menus is one of the rows of the line's old kind; the
  // line has it now, and the menus will offer another kind.
  if (CommandLayout::menuKind(before) != CommandLayout::menuKind(state.command.text)) {
    state.playlist.dropExtra();
    state.fallbackPlaylist.dropExtra();
  }
  if (target.storedScript && ScriptText::fromRows(list.rows) != scriptBefore)
    target.undo.take(scriptBefore, list);
  store(target);
  return layOut(state, list.selected.size() == 1);
}

CommandLayout::Layout commandChosen(LineEditorState& state, ScriptEditTarget target) {
  const ScriptList& list = target.list;
  if (list.selected.size() == 1 && list.selectedIndex() < int(list.rows.size()))
    LineEditor::commandResets(state, list.rows[std::size_t(list.selectedIndex())].cells[0]);
  return lineEdited(state, target);
}

CommandLayout::Layout selectionChanged(LineEditorState& state, const ScriptList& list,
                                       const ParameterRowsFor& rowsFor) {
  showSelection(state, list, rowsFor);
  return layOut(state, list.selected.size() == 1);
}

CommandLayout::Layout add(LineEditorState& state, ScriptEditTarget target,
                          const ParameterRowsFor& rowsFor) {
  takeSnapshot(target);
  ScriptList& list = target.list;
  if (list.duplicateSelected()) {
    store(target);
    return selectionChanged(state, list, rowsFor);
  }
  ScriptRow line;
  line.cells[0] = QStringLiteral("pick");
  list.rows.push_back(line);
  list.select(int(list.rows.size()) - 1);
  selectionChanged(state, list, rowsFor);
  // A new line is an empty pick line with the fallback steps "a then h off", written from
  // the controls as that choice writes it.
  state.fallbackSteps.choose(2);
  writeSelectedRow(state, list);
  store(target);
  return layOut(state, true);
}

bool remove(ScriptEditTarget target) {
  if (target.list.selected.empty()) return false;
  takeSnapshot(target);
  target.list.removeSelected();
  store(target);
  return true;
}

bool paste(ScriptEditTarget target, const QString& clipboardText) {
  const std::vector<ScriptRow> pasted = ScriptPaste::parse(clipboardText);
  if (pasted.empty()) return false;
  takeSnapshot(target);
  target.list.paste(pasted);
  store(target);
  return true;
}

bool moveSelected(ScriptEditTarget target, int before) {
  ScriptList moved = target.list;
  if (!moved.moveSelected(before)) return false;
  takeSnapshot(target);
  target.list = std::move(moved);
  store(target);
  return true;
}

bool undo(ScriptEditTarget target, const QStringList& spotCategories) {
  if (!target.storedScript) return false;
  return target.undo.back(*target.storedScript, target.list, spotCategories);
}

}  // namespace ScriptEdit
