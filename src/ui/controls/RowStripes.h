#pragma once

#include <QRect>

class QPainter;

// Lists that paint their own rows tint rows 0, 2, 4 … and draw a one-point divider at each
// column's right edge, in colours of the light or the dark appearance. Both take a
// painter moved to the cell's top left and clipped to the cell.
namespace ui {

// Fills `fill` with the stripe colour on an even row; an odd row keeps the list's own
// background.
void paintRowStripe(QPainter& g, int row, const QRect& fill, bool dark);
// The vertical divider at x = columnWidth − 1, from y = −1 to y = bottom.
void paintColumnRule(QPainter& g, int columnWidth, int bottom, bool dark);

}  // namespace ui
