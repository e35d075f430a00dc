#pragma once

#include <QColor>

#include "ui/controls/Controls.h"

// A colour swatch of the program editor: a canvas standing for its colour. The swatches
// get their colours and their clicks from the program editor.
class PickerCanvas : public ui::Canvas {
  Q_OBJECT
 public:
  explicit PickerCanvas(QWidget* parent) : ui::Canvas(parent) {}

  // The colour a click on the swatch gives the program; white until the swatch opens.
  QColor pickerColor{0xFF, 0xFF, 0xFF};
};
