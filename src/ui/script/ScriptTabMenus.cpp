// The Script tab's menus that the menu refill fills.
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include "store/MenuRows.h"
#include "ui/controls/MenuFill.h"
#include "ui/script/ScriptTab.h"

namespace {

// Refills a combo box's rows. Text typed into it (no row shows it) stays, with its selection:
// the script holds that text until the box checks it, so box and script keep agreeing.
void refillKeepingTyped(QComboBox* box, const MenuFill& fill) {
  QLineEdit* edit = box->lineEdit();
  if (!edit || edit->text() == box->itemText(box->currentIndex())) {
    ui::fillMenu(box, fill);
    return;
  }
  const QString typed = edit->text();
  const int selectionStart = edit->selectionStart();
  const int selectionLength = int(edit->selectedText().size());
  const int cursor = edit->cursorPosition();
  ui::fillMenu(box, fill);
  const QSignalBlocker blocker(box);
  box->setCurrentIndex(-1);
  edit->setText(typed);
  if (selectionStart >= 0)
    edit->setSelection(selectionStart, selectionLength);
  else
    edit->setCursorPosition(cursor);
}

}  // namespace

void ScriptTab::FillParameterMenus(const MenuFill& playlist, const MenuFill& fallback) {
  refillKeepingTyped(PlaylistMenu, playlist);
  refillKeepingTyped(FallbackplaylistMenu, fallback);
}

void ScriptTab::FillAppleScriptMenu(const MenuFill& fill) { ui::fillMenu(AppleScriptMenu, fill); }

void ScriptTab::FillStreamMenu(const MenuFill& fill) { ui::fillMenu(StreamMenu, fill); }
