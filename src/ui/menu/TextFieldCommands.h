#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// The Edit items a text field answers by itself: Undo, Cut, Copy, Paste, Clear and Select
// All on a QLineEdit (also the text of an editable combo box or a spin box), a QTextEdit
// (also a read-only HTML view) or a QPlainTextEdit.
struct TextFieldCommand {
  std::function<void()> run;
  bool ready = false;  // the field can do it now (a selection to copy, text to paste…)
};

// The command of the Edit item `itemName` on `field`; none when the widget is not a text
// field or the item is not one it answers.
std::optional<TextFieldCommand> TextFieldCommandFor(QWidget* field, const QString& itemName);
