/*
 * Draws the stripe and the column divider for one cell, in colours picked by the dark flag.
 */
#include "ui/controls/RowStripes.h"

#include <QColor>
#include <QPainter>

namespace ui {

namespace {

const QColor kStripeLight(0xF3, 0xF6, 0xFA);
const QColor kStripeDark(0x22, 0x22, 0x22);
const QColor kDividerLight(0xCF, 0xCF, 0xCF);
const QColor kDividerDark(0x66, 0x66, 0x66);

}  // namespace

void paintRowStripe(QPainter& g, int row, const QRect& fill, bool dark) {
  if (row % 2 == 0) g.fillRect(fill, dark ? kStripeDark : kStripeLight);
}

void paintColumnRule(QPainter& g, int columnWidth, int bottom, bool dark) {
  // The painter keeps this pen afterwards, so later drawing by the caller has to set its own.
  g.setPen(dark ? kDividerDark : kDividerLight);
  // With a columnWidth of 100 the line runs at x = 99, still inside the cell.
  g.drawLine(columnWidth - 1, -1, columnWidth - 1, bottom);
}

}  // namespace ui
