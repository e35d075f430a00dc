#pragma once

#include <QStringList>

class QComboBox;

namespace ui {

// Refills a menu with the fixed rows and the names, as they are (an "&" or a "-" is no
// caption mark), then shows again the last row equal to the text shown before (case
// ignored); none when no row is equal. The row chosen, -1 for none.
int refillMenu(QComboBox* menu, const QStringList& fixedRows, const QStringList& names);

}  // namespace ui
