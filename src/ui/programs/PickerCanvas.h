#pragma once

#include <QColor>
#include <QImage>
#include <functional>

#include "ui/controls/Controls.h"

// A colour swatch of the program editor: its picture, framed grey while it is pressed, and
// its colour, given to the selected program when a press is released over it.
class PickerCanvas : public ui::Canvas {
  Q_OBJECT
 public:
  explicit PickerCanvas(QWidget* parent) : ui::Canvas(parent) {}

  // The swatch's picture, as large as the swatch; the paint copies it to the screen.
  QImage myPict;
  // The colour a click on the swatch gives the program; white until the swatch opens.
  QColor pickerColor{0xFF, 0xFF, 0xFF};

  // Whether a press is taken (exactly one program selected); none takes no press.
  std::function<bool()> acceptsPress;
  // A taken press released over the swatch: its colour is chosen.
  std::function<void(const QColor&)> colorChosen;

  // The frame over the picture's 2-point margin: grey while pressed, else white.
  void drawFrame(const QColor& color);

  void Event_Paint(QPainter& g);
  bool Event_MouseDown(int x, int y);
  void Event_MouseDrag(int x, int y);
  void Event_MouseUp(int x, int y);
  void Event_MouseExit();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool pressTaken_ = false;
};
