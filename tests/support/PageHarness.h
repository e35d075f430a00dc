#pragma once

#include <QRect>
#include <QString>

class QStackedWidget;
class QWidget;

// The main window's content area without the window: a 1052 × 650 design root with the
// page panel at 0, 30, 1052, 620 (anchored on all sides) and its ten pages, each with the
// AnchorLayout the window gives it. Pages are built on page(n) as the window builds them.
class PageHarness {
 public:
  PageHarness();
  ~PageHarness();

  QWidget* root() const { return root_; }
  QStackedWidget* panel() const { return panel_; }
  QWidget* page(int value) const;
  void showPage(int value);

  // Shows the root (offscreen) at its design size plus (dw, dh) and lays it out.
  void show(int dw = 0, int dh = 0);
  void grow(int dw, int dh);

  // Writes a PNG of w (default the root) to the build's screens/ folder; false when it
  // was not written or is one colour.
  bool grab(const QString& fileName, QWidget* w = nullptr) const;

 private:
  QWidget* root_;
  QStackedWidget* panel_;
};

// Design rect r after its container grew by (dw, dh) and it moved by (dx, dy) and
// stretched by (sw, sh): the rect a control should have.
QRect movedRect(const QRect& r, int dx, int dy, int sw, int sh);
// Writes a PNG of any widget to the screens folder; false when not written or one colour.
bool grabScreen(QWidget* w, const QString& fileName);
