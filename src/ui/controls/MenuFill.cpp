/*
 * Fills combo boxes from rows of text and value and carries the choice over a refill. fillMenu
 * reads the present rows and choice back out of the item roles, lets MenuRows::chooseRow pick the
 * new row, and then clears and rebuilds. The menu itself holds the state: the extra row is known
 * by its role and looked for in the last place alone, so it must stay last.
 */
#include "ui/controls/MenuFill.h"

#include <QComboBox>
#include <QFont>
#include <QIcon>
#include <QSignalBlocker>
#include <QStandardItemModel>

#include "ui/resources/Pictures.h"

namespace ui {

namespace {

// A row added behind an extra row would make that one count as an ordinary row.
int extraRow(const QComboBox* menu) {
  const int last = menu->count() - 1;
  return last >= 0 && isExtraRow(menu, last) ? last : -1;
}

// The rows as plain items, in one insertion where the menu has its own item model, so the
// view and a completer follow once and not once per row.
void addRows(QComboBox* menu, const MenuRowList& rows) {
  if (auto* model = qobject_cast<QStandardItemModel*>(menu->model())) {
    QList<QStandardItem*> items;
    items.reserve(rows.size());
    for (const MenuRow& row : rows) {
      auto* item = new QStandardItem(row.text);
      item->setData(row.value, kMenuValueRole);
      items.append(item);
    }
    // The model takes ownership of the items here.
    model->invisibleRootItem()->appendRows(items);
    return;
  }
  for (const MenuRow& row : rows) {
    menu->addItem(row.text);
    menu->setItemData(menu->count() - 1, row.value, kMenuValueRole);
  }
}

void addExtraRow(QComboBox* menu, const QString& value) {
  menu->addItem(QIcon(Pictures::cautionicon()), value);
  const int row = menu->count() - 1;
  menu->setItemData(row, value, kMenuValueRole);
  menu->setItemData(row, true, kMenuExtraRole);
  QFont italic = menu->font();
  italic.setItalic(true);
  menu->setItemData(row, italic, Qt::FontRole);
}

}  // namespace

QString menuRowValue(const QComboBox* menu, int row) {
  if (row < 0 || row >= menu->count()) return {};
  // Invalid means the role was never set; an empty value that was set is valid and is returned as
  // it is.
  const QVariant value = menu->itemData(row, kMenuValueRole);
  return value.isValid() ? value.toString() : menu->itemText(row);
}

bool isExtraRow(const QComboBox* menu, int row) {
  return row >= 0 && row < menu->count() && menu->itemData(row, kMenuExtraRole).toBool();
}

MenuRowList menuRows(const QComboBox* menu) {
  MenuRowList rows;
  const int extra = extraRow(menu);
  // The extra row is last, so its index is also the number of ordinary rows: of 4 rows with the
  // extra one at index 3, rows 0 to 2 are returned.
  const int count = extra >= 0 ? extra : menu->count();
  rows.reserve(count);
  for (int k = 0; k < count; ++k) rows.append({menu->itemText(k), menuRowValue(menu, k)});
  return rows;
}

QStringList menuTexts(const QComboBox* menu) {
  QStringList texts;
  texts.reserve(menu->count());
  for (int k = 0; k < menu->count(); ++k) texts.append(menu->itemText(k));
  return texts;
}

MenuChoice menuChoice(const QComboBox* menu) {
  const int row = menu->currentIndex();
  if (row < 0) return {};
  return {true, menuRowValue(menu, row), isExtraRow(menu, row)};
}

int fillMenu(QComboBox* menu, const MenuFill& fill) {
  // An extra row is not part of this comparison, so with equal rows it stays whatever
  // fill.keepExtra says.
  if (menuRows(menu) == fill.rows) return menu->currentIndex();
  // Read before clear(), which loses the choice; the value is needed again to rebuild the extra
  // row.
  const MenuChoice before = menuChoice(menu);
  bool extraKept = false;
  const int row = MenuRows::chooseRow(fill, before, &extraKept);
  // Clearing and adding can both move the current index. Listeners hear nothing of it, nor of the
  // final choice, so a caller acts on the returned row.
  const QSignalBlocker blocker(menu);
  menu->clear();
  addRows(menu, fill.rows);
  if (extraKept) addExtraRow(menu, before.value);
  menu->setCurrentIndex(row);
  return row;
}

void chooseExtraRow(QComboBox* menu, const QString& value) {
  const QSignalBlocker blocker(menu);
  // Removing the old one first keeps the menu at one extra row, in the last place.
  if (const int extra = extraRow(menu); extra >= 0) menu->removeItem(extra);
  addExtraRow(menu, value);
  menu->setCurrentIndex(menu->count() - 1);
}

void dropExtraRow(QComboBox* menu) {
  const QSignalBlocker blocker(menu);
  if (const int extra = extraRow(menu); extra >= 0) {
    // Asked before the removal, after which Qt may already have moved the choice to a neighbouring
    // row.
    const bool chosen = menu->currentIndex() == extra;
    menu->removeItem(extra);
    if (chosen) menu->setCurrentIndex(-1);
  }
}

}  // namespace ui
