#include "ui/week/WeekGridView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "ui/week/WeekViewPage.h"

namespace {

// The gap between a cell's edges and its text.
constexpr int kTextMargin = 3;

}  // namespace

WeekGridDelegate::WeekGridDelegate(ui::Listbox* list, WeekViewPage* page)
    : ui::ListboxDelegate(list), page_(page) {}

void WeekGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  if (!page_) {
    ui::ListboxDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem cell(option);
  initStyleOption(&cell, index);
  const int row = index.row();
  const int column = index.column();
  ui::paintInCell(*painter, cell.rect,
                  [&] { page_->Weeklist_CellBackgroundPaint(*painter, row, column); });
  if (cell.state & QStyle::State_Selected) {
    const QPalette::ColorGroup group =
        cell.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    painter->fillRect(cell.rect, cell.palette.brush(group, QPalette::Highlight));
  }
  QColor text = cell.palette.color(QPalette::Text);
  ui::paintInCell(*painter, cell.rect, [&] {
    painter->setPen(text);
    page_->Weeklist_CellTextPaint(*painter, row, column, kTextMargin, 0);
    text = painter->pen().color();
  });
  if (cell.text.isEmpty()) return;
  const QRect area = cell.rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
  if (area.width() <= 0) return;
  painter->save();
  painter->setFont(cell.font);
  painter->setPen(text);
  const QString shown = QFontMetrics(cell.font).elidedText(cell.text, Qt::ElideRight, area.width());
  const Qt::Alignment horizontal = cell.displayAlignment & Qt::AlignHorizontal_Mask;
  painter->drawText(area, horizontal | Qt::AlignVCenter | Qt::TextSingleLine, shown);
  painter->restore();
}

WeekGridEvents::WeekGridEvents(ui::Listbox* list, WeekViewPage* page)
    : QObject(list), list_(list), page_(page) {
  list_->viewport()->installEventFilter(this);
}

bool WeekGridEvents::eventFilter(QObject*, QEvent* event) {
  if (!page_) return false;
  if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
    return false;
  auto* press = static_cast<QMouseEvent*>(event);
  if (press->button() != Qt::LeftButton) return false;
  const QPoint at = press->position().toPoint();
  const QModelIndex index = list_->indexAt(at);
  if (!index.isValid()) return false;
  const QPoint inCell = at - list_->visualRect(index).topLeft();
  return page_->Weeklist_CellClick(index.row(), index.column(), inCell.x(), inCell.y());
}
