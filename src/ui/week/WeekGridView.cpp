/*
 * Forwards the week grid's cell painting and left presses to the page, which holds the grid's
 * data; presses are caught on the viewport before the list handles them.
 */
#include "ui/week/WeekGridView.h"

#include <QMouseEvent>

#include "ui/week/WeekViewPage.h"

WeekGridDelegate::WeekGridDelegate(ui::Listbox* list, WeekViewPage* page)
    : ui::HandledCellsDelegate(list), page_(page) {}

bool WeekGridDelegate::hasPage() const { return page_; }

void WeekGridDelegate::paintBackground(QPainter& g, int row, int column) const {
  page_->Weeklist_CellBackgroundPaint(g, row, column);
}

void WeekGridDelegate::paintText(QPainter& g, int row, int column, int x) const {
  page_->Weeklist_CellTextPaint(g, row, column, x, 0);
}

WeekGridEvents::WeekGridEvents(ui::Listbox* list, WeekViewPage* page)
    : QObject(list), list_(list), page_(page) {
  list_->viewport()->installEventFilter(this);
}

bool WeekGridEvents::eventFilter(QObject*, QEvent* event) {
  // The guarded pointer turns null once the page is destroyed; presses then pass on to the list.
  if (!page_) return false;
  // The second press of a quick pair arrives as a double click, so both types count.
  if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
    return false;
  auto* press = static_cast<QMouseEvent*>(event);
  if (press->button() != Qt::LeftButton) return false;
  const QPoint at = press->position().toPoint();
  const QModelIndex index = list_->indexAt(at);
  if (!index.isValid()) return false;
  // The page tests positions within the cell: a press at (80, 44) in a cell starting at (70, 34)
  // becomes (10, 10), inside its icon area of 2–12 by 6–16.
  const QPoint inCell = at - list_->visualRect(index).topLeft();
  return page_->Weeklist_CellClick(index.row(), index.column(), inCell.x(), inCell.y());
}
