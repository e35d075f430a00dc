#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The labels of the spot categories 0 to 20 (Module1::SpotCategories).
namespace TrafficModule {

// The label of a spot category, 0 to 20; "" for any other number.
QString CategoryLabel(qint64 category);

// A label as it is kept: TAB, CR and LF become blanks, so it stays one field of the
// preferences' line and one line wherever it is shown.
QString CleanCategoryLabel(const QString& text);

// Categories 1 to 20 take the texts in order (a missing text: empty); category 0 stays.
void SetCategoryLabels(const QStringList& texts);

// A flights-list category cell written anew with the current label of its number (the
// number before the first "-"), so a label holding "-" keeps its number.
QString RelabelledCategoryCell(const QString& cell);

}  // namespace TrafficModule
