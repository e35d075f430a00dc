/*
 * Rebuilds a menu's rows and finds the earlier choice again by its text, with the menu's signals
 * left on.
 */
#include "ui/controls/MenuRefill.h"

#include <QComboBox>

namespace ui {

int refillMenu(QComboBox* menu, const QStringList& fixedRows, const QStringList& names) {
  const QString kept = menu->currentText();
  menu->clear();
  menu->addItems(fixedRows);
  menu->addItems(names);
  int row = -1;
  // Searching from the end lets a name win over a fixed row of the same text.
  for (int k = menu->count() - 1; k >= 0; --k) {
    if (menu->itemText(k).compare(kept, Qt::CaseInsensitive) == 0) {
      row = k;
      break;
    }
  }
  menu->setCurrentIndex(row);
  return row;
}

}  // namespace ui
