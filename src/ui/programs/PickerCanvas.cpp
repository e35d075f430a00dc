/*
 * Shows a swatch's picture and turns a left click on it into a chosen colour. The Qt overrides
 * pass events on to the Event_ methods, and pressTaken_ ties a press to its moves and release, so
 * a refused press leads to neither. The frame is drawn into myPict itself, and update() then
 * schedules the paint that copies it to the widget.
 */
#include "ui/programs/PickerCanvas.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kFrameWidth = 2;
const QColor kPressedFrame(0x88, 0x88, 0x88);
const QColor kPlainFrame(0xFF, 0xFF, 0xFF);

}  // namespace

// Each call overwrites the same edge strips, so a new colour replaces the old frame; in a picture
// 20 high the bottom strip covers y 18 and 19.
void PickerCanvas::drawFrame(const QColor& color) {
  if (myPict.isNull()) return;
  QPainter p(&myPict);
  const int w = myPict.width(), h = myPict.height();
  p.fillRect(0, 0, w, kFrameWidth, color);
  p.fillRect(0, h - kFrameWidth, w, kFrameWidth, color);
  p.fillRect(0, 0, kFrameWidth, h, color);
  p.fillRect(w - kFrameWidth, 0, kFrameWidth, h, color);
}

void PickerCanvas::Event_Paint(QPainter& g) {
  if (!myPict.isNull()) g.drawImage(0, 0, myPict);
}

bool PickerCanvas::Event_MouseDown(int, int) {
  if (!acceptsPress || !acceptsPress()) return false;
  drawFrame(kPressedFrame);
  update();
  return true;
}

void PickerCanvas::Event_MouseDrag(int x, int y) {
  // The line just right of and below the swatch still counts as inside here.
  if (x < 0 || y < 0 || x > width() || y > height()) {
    drawFrame(kPlainFrame);
    update();
  }
}

// Unlike the drag test, the far edges are outside: at width 20, x = 19 chooses the colour and x =
// 20 does not.
void PickerCanvas::Event_MouseUp(int x, int y) {
  drawFrame(kPlainFrame);
  update();
  if (x >= 0 && x < width() && y >= 0 && y < height() && colorChosen) colorChosen(pickerColor);
}

void PickerCanvas::Event_MouseExit() {
  drawFrame(kPlainFrame);
  update();
}

void PickerCanvas::paintEvent(QPaintEvent*) {
  QPainter g(this);
  Event_Paint(g);
}

void PickerCanvas::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  pressTaken_ = event->button() == Qt::LeftButton && Event_MouseDown(at.x(), at.y());
  if (!pressTaken_) event->ignore();
}

void PickerCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (!pressTaken_) return event->ignore();
  const QPoint at = event->position().toPoint();
  Event_MouseDrag(at.x(), at.y());
}

void PickerCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressTaken_ || event->button() != Qt::LeftButton) return event->ignore();
  // Cleared before the handler runs, so code called through colorChosen finds the press already
  // over.
  pressTaken_ = false;
  const QPoint at = event->position().toPoint();
  Event_MouseUp(at.x(), at.y());
}

void PickerCanvas::leaveEvent(QEvent*) { Event_MouseExit(); }
