/*
 * Reads and replaces the labels in Module1::SpotCategories. Numbers are tested against both the
 * limit of 20 and the list's real size, so a shorter list is not indexed past its end.
 */
#include "traffic/CategoryLabels.h"

#include "store/Module1.h"
#include "store/TextValues.h"

namespace TrafficModule {

namespace {

constexpr qint64 kLastCategory = 20;

}  // namespace

QString CategoryLabel(qint64 category) {
  return category >= 0 && category <= kLastCategory && category < Module1::SpotCategories.size()
             ? Module1::SpotCategories[static_cast<qsizetype>(category)]
             : QString();
}

QString CleanCategoryLabel(const QString& text) {
  QString label = text;
  for (QChar& c : label)
    if (c == u'\t' || c == u'\r' || c == u'\n') c = u' ';
  return label;
}

void SetCategoryLabels(const QStringList& texts) {
  // The texts start at category 1, so category 3 takes texts[2].
  for (qint64 category = 1; category <= kLastCategory; ++category)
    if (category < Module1::SpotCategories.size())
      Module1::SpotCategories[static_cast<qsizetype>(category)] =
          CleanCategoryLabel(texts.value(static_cast<qsizetype>(category - 1)));
}

QString RelabelledCategoryCell(const QString& cell) {
  // "3-Pre-Roll" is cut at its first dash: 3 is looked up again and the old label is dropped
  // whole.
  const qsizetype dash = cell.indexOf('-');
  const int category =
      store::leadingInteger(dash < 0 ? QStringView(cell) : QStringView(cell).left(dash));
  return QString::number(category) + '-' + CategoryLabel(category);
}

}  // namespace TrafficModule
