#pragma once

#include <QString>
#include <QStringList>

#include "store/MenuRows.h"

class QComboBox;

// Menus whose rows are MenuRow values: each row shows its text as it is (added with
// addItem, so "-" is no separator and "&&" stays two characters) and keeps its value in
// kMenuValueRole. A menu may end in one marked extra row (italic, the caution icon): a
// stored name the rows do not offer, kept so the row numbers of the others hold.
namespace ui {

constexpr int kMenuValueRole = Qt::UserRole + 40;
constexpr int kMenuExtraRole = Qt::UserRole + 41;

// The value of a row: its kMenuValueRole, else its text (a row added by other code).
QString menuRowValue(const QComboBox* menu, int row);
// Whether the row is the marked extra row.
bool isExtraRow(const QComboBox* menu, int row);
// The rows the menu holds, the extra row left out; the texts of all its rows.
MenuRowList menuRows(const QComboBox* menu);
QStringList menuTexts(const QComboBox* menu);
// What the menu shows now: the chosen row's value, and whether it is the extra row.
MenuChoice menuChoice(const QComboBox* menu);

// Fills the menu with the rows under a QSignalBlocker and chooses again the row of what it
// showed before, by fill's rule (MenuRows::chooseRow); a chosen extra row that the rows still
// do not offer stays when fill.keepExtra. Rows equal to the present ones are left alone, and
// so is the choice. The row chosen, -1 for none.
int fillMenu(QComboBox* menu, const MenuFill& fill);

// Shows a stored value no row offers as the extra last row and chooses it (replacing an
// extra row there is), under a QSignalBlocker.
void chooseExtraRow(QComboBox* menu, const QString& value);
// Removes the extra row, if any, under a QSignalBlocker; a choice of it becomes none.
void dropExtraRow(QComboBox* menu);

}  // namespace ui
