/*
 * Paints the list's cells through the page's handlers and passes the list's events on to the page.
 * The delegate settles font, pen and text position and leaves the drawing to the page; the event
 * filter covers the empty area, the pointer and the keys. Both hold the page by a QPointer, which
 * turns null when the page is destroyed: hasPage() then answers false and the filter lets every
 * event through.
 */
#include "voicework/ui/VoiceworkListView.h"

#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "voicework/ui/IntrosOutrosPage.h"
#include "voicework/ui/VoiceworkListModel.h"

VoiceworkListDelegate::VoiceworkListDelegate(ui::Listbox* list, IntrosOutrosPage* page)
    : ui::HandledCellsDelegate(list), page_(page) {}

void VoiceworkListDelegate::initStyleOption(QStyleOptionViewItem* option,
                                            const QModelIndex& index) const {
  ui::HandledCellsDelegate::initStyleOption(option, index);
  if (index.data(VoiceworkListModel::kBoldRole).toBool()) option->font.setBold(true);
}

bool VoiceworkListDelegate::hasPage() const { return page_; }

// Uses the page unchecked, as paintText does: both may run only while hasPage() is true.
void VoiceworkListDelegate::paintBackground(QPainter& g, int row, int column) const {
  page_->VoiceworkList_CellBackgroundPaint(g, row, column);
}

void VoiceworkListDelegate::paintText(QPainter& g, int row, int column, int x) const {
  if (list_->selected(row)) g.setPen(list_->palette().color(QPalette::HighlightedText));
  page_->VoiceworkList_CellTextPaint(g, row, column, x, 0);
}

int VoiceworkListDelegate::textX(int column) const {
  return column >= 2 && column <= 6 ? kKeyTextX : kTextMargin;
}

namespace {

// The width of a ramp's or length's decimals (".3"), kept by font: a paint measures the
// same ten texts in every row.
int decimalsWidth(const QFont& font, const QString& decimals) {
  static QFont measured;
  static QHash<QString, int> widths;
  // Widths hold for one font only, so another font empties the table; so does passing 64 entries,
  // which bounds its size.
  if (!(font == measured) || widths.size() > 64) {
    measured = font;
    widths.clear();
  }
  auto kept = widths.constFind(decimals);
  if (kept == widths.constEnd())
    kept = widths.insert(decimals, QFontMetrics(font).horizontalAdvance(decimals));
  return *kept;
}

}  // namespace

// With the cell's right edge at 100 and ".3" 9 pixels wide, the area ends at 100 - 12 + 9 = 97, so
// the decimals start just past 88; a text without a point ends at 88. Decimals wider than 12
// pixels stop at the cell's edge.
QRect VoiceworkListDelegate::textArea(const QStyleOptionViewItem& cell, int column) const {
  if (column > 1) return ui::HandledCellsDelegate::textArea(cell, column);
  // Right-aligned so that the decimal point (or the end of a text without one) stands at
  // the same place in every row.
  const qsizetype point = cell.text.indexOf(u'.');
  const int after = point < 0 ? 0 : decimalsWidth(cell.font, cell.text.mid(point));
  QRect area = cell.rect.adjusted(kTextMargin, 0, 0, 0);
  area.setRight(qMin(cell.rect.right(), cell.rect.right() - kDecimalFromRight + after));
  return area;
}

// The list owns this object as its parent. Mouse tracking brings pointer moves without a pressed
// button. Painting and pointer moves arrive at the viewport, keys and leaving are taken from the
// list, so both are filtered.
VoiceworkListEvents::VoiceworkListEvents(ui::Listbox* list, IntrosOutrosPage* page)
    : QObject(list), list_(list), page_(page) {
  list_->viewport()->setMouseTracking(true);
  list_->viewport()->installEventFilter(this);
  list_->installEventFilter(this);
}

bool VoiceworkListEvents::eventFilter(QObject* watched, QEvent* event) {
  if (!page_) return false;
  if (watched == list_) {
    switch (event->type()) {
      case QEvent::Leave: page_->VoiceworkList_MouseExit(); return false;
      case QEvent::KeyPress: return page_->VoiceworkList_KeyDown(*static_cast<QKeyEvent*>(event));
      default: return false;
    }
  }
  switch (event->type()) {
    case QEvent::Paint:
      // Before the rows: the view paints nothing below them.
      ui::paintEmptyRows(*list_, 18, [&](QPainter& painter, int row, int column) {
        page_->VoiceworkList_CellBackgroundPaint(painter, row, column);
      });
      // False lets the view go on to paint its own rows.
      return false;
    // The event's position is the viewport's; the page's handler gets it in the list's
    // coordinates.
    case QEvent::MouseMove: {
      const QPoint at =
          list_->viewport()->mapTo(list_, static_cast<QMouseEvent*>(event)->position().toPoint());
      page_->VoiceworkList_MouseMove(at.x(), at.y());
      return false;
    }
    default: return false;
  }
}
