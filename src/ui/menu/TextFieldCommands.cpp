/*
 * Turns an Edit item's name and a widget into a closure to run and a flag telling whether it can
 * act now. The name is looked up first, then a combo or spin box is swapped for its inner line
 * edit, and the builder for the resulting class chooses the operation. The flag is a snapshot
 * taken at the call, so it goes stale once the selection, clipboard or undo history changes. The
 * closures capture the bare widget pointer and must not run after the widget is destroyed.
 */
#include "ui/menu/TextFieldCommands.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

enum class EditItem { Undo, Cut, Copy, Paste, Clear, SelectAll };

// Case is ignored, so "editcopy" finds Copy as "EditCopy" does; a name not in the table gives
// nullopt.
std::optional<EditItem> editItem(const QString& name) {
  static const std::pair<const char*, EditItem> kNames[] = {
      {"EditUndo", EditItem::Undo},   {"EditCut", EditItem::Cut},
      {"EditCopy", EditItem::Copy},   {"EditPaste", EditItem::Paste},
      {"EditClear", EditItem::Clear}, {"EditSelectAll", EditItem::SelectAll}};
  for (const auto& [itemName, item] : kNames)
    if (name.compare(QLatin1String(itemName), Qt::CaseInsensitive) == 0) return item;
  return std::nullopt;
}

bool clipboardHasText() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard && !clipboard->text().isEmpty();
}

TextFieldCommand lineEditCommand(QLineEdit* field, EditItem item) {
  // A password field never hands its text out.
  const bool shown = field->echoMode() == QLineEdit::Normal;
  const bool selected = field->hasSelectedText();
  const bool writable = !field->isReadOnly();
  switch (item) {
    case EditItem::Undo: return {[field] { field->undo(); }, writable && field->isUndoAvailable()};
    case EditItem::Cut: return {[field] { field->cut(); }, writable && selected && shown};
    case EditItem::Copy: return {[field] { field->copy(); }, selected && shown};
    case EditItem::Paste: return {[field] { field->paste(); }, writable && clipboardHasText()};
    // With a selection del() removes just that; without one it would delete the character after
    // the cursor, hence the test. Clear hands no text out, so a password field allows it.
    case EditItem::Clear: return {[field] { field->del(); }, writable && selected};
    case EditItem::SelectAll: return {[field] { field->selectAll(); }, !field->text().isEmpty()};
  }
  return {};
}

// QTextEdit and QPlainTextEdit share these operations without sharing a base that has them.
template <typename Edit>
TextFieldCommand textEditCommand(Edit* field, EditItem item) {
  const bool selected = field->textCursor().hasSelection();
  const bool writable = !field->isReadOnly();
  switch (item) {
    case EditItem::Undo:
      return {[field] { field->undo(); },
              writable && field->isUndoRedoEnabled() && field->document()->isUndoAvailable()};
    case EditItem::Cut: return {[field] { field->cut(); }, writable && selected};
    case EditItem::Copy: return {[field] { field->copy(); }, selected};
    // The widget judges the clipboard itself here, since a QTextEdit may take formats other than
    // plain text.
    case EditItem::Paste: return {[field] { field->paste(); }, writable && field->canPaste()};
    case EditItem::Clear:
      return {[field] {
                // textCursor() returns a copy: the removal edits the document, and setTextCursor()
                // then gives the widget the resulting cursor.
                QTextCursor cursor = field->textCursor();
                cursor.removeSelectedText();
                field->setTextCursor(cursor);
              },
              writable && selected};
    case EditItem::SelectAll:
      return {[field] { field->selectAll(); }, !field->document()->isEmpty()};
  }
  return {};
}

}  // namespace

std::optional<TextFieldCommand> TextFieldCommandFor(QWidget* field, const QString& itemName) {
  const std::optional<EditItem> item = editItem(itemName);
  if (!field || !item) return std::nullopt;
  // An editable combo box and a spin box keep the focus themselves for their text part.
  if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit())
    field = combo->lineEdit();
  else if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
    field = spin->findChild<QLineEdit*>();
  // A spin box without a line edit has left `field` null here; qobject_cast passes null through,
  // so it ends at nullopt, as does a combo box that is not editable.
  if (auto* line = qobject_cast<QLineEdit*>(field)) return lineEditCommand(line, *item);
  if (auto* text = qobject_cast<QTextEdit*>(field)) return textEditCommand(text, *item);
  if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) return textEditCommand(plain, *item);
  return std::nullopt;
}
