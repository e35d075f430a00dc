/*
 * Builds a design-sized root widget with a stacked panel of pages, so tests can lay out, resize
 * and picture page controls without a main window. The constructor makes the whole tree. After
 * that show() and grow() size the root and run the event loop so that layouts follow, and grab()
 * hands a widget to grabScreen(), which saves it and then checks for a blank picture.
 */
#include "support/PageHarness.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QStackedWidget>
#include <QWidget>

#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Controls.h"
#include "ui/controls/Pages.h"

#ifndef QS_SCREENS
#define QS_SCREENS "screens"
#endif

PageHarness::PageHarness() : root_(new QWidget), panel_(nullptr) {
  root_->setObjectName(QStringLiteral("DesignRoot"));
  ui::setDesignRoot(root_, QSize(ui::kWindowDesignWidth, ui::kWindowDesignHeight));
  root_->setFont(ui::systemFont(11));
  new ui::AnchorLayout(root_);
  panel_ = ui::place(new QStackedWidget(root_), QStringLiteral("PagePanel1"),
                     QRect(ui::kPagePanelLeft, ui::kPagePanelTop, ui::kWindowDesignWidth,
                           ui::kWindowDesignHeight - ui::kPagePanelTop),
                     ui::kAllSides);
  for (int i = 0; i < ui::kPageCount; ++i)
    ui::addPanelPage(panel_, QStringLiteral("PagePanel1Page%1").arg(i));
  root_->resize(ui::kWindowDesignWidth, ui::kWindowDesignHeight);
}

// The panel and its pages are descendants of the root and go with it, so pointers from page() end
// here too.
PageHarness::~PageHarness() { delete root_; }

QWidget* PageHarness::page(int value) const { return panel_->widget(value); }

void PageHarness::showPage(int value) { panel_->setCurrentIndex(value); }

void PageHarness::show(int dw, int dh) {
  root_->show();
  grow(dw, dh);
}

void PageHarness::grow(int dw, int dh) {
  // Counted from the design size, not the present one: grow(300, 200) called twice still adds 300
  // x 200 once.
  root_->resize(ui::kWindowDesignWidth + dw, ui::kWindowDesignHeight + dh);
  // Layouts run on the posted events of the resize, down every level of containers.
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
}

bool PageHarness::grab(const QString& fileName, QWidget* w) const {
  return grabScreen(w ? w : root_, fileName);
}

QRect movedRect(const QRect& r, int dx, int dy, int sw, int sh) {
  return QRect(r.x() + dx, r.y() + dy, r.width() + sw, r.height() + sh);
}

bool grabScreen(QWidget* w, const QString& fileName) {
  QDir().mkpath(QStringLiteral(QS_SCREENS));
  const QImage image = w->grab().toImage();
  if (image.isNull()) return false;
  const QString path = QStringLiteral(QS_SCREENS) + u'/' + fileName;
  if (!image.save(path, "PNG")) return false;
  const QRgb first = image.pixel(0, 0);
  // Compares every third pixel each way with the top-left one: a mark lying between samples goes
  // unseen, and the PNG stays on disk even when the answer is false.
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3)
      if (image.pixel(x, y) != first) return true;
  return false;
}
