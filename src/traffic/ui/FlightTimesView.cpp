/*
 * Links the flight-times list to its page: the delegate handles painting and check boxes cell by
 * cell, the event filter handles the pointer and the area below the rows. Both hold the page
 * through a QPointer and fall back to plain list behaviour once it is gone. The answer to a press
 * is remembered and decides what happens to the moves and release after it.
 */
#include "traffic/ui/FlightTimesView.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>

#include "traffic/ui/TrafficEditorPage.h"

FlightTimesDelegate::FlightTimesDelegate(ui::Listbox* list, TrafficEditorPage* page)
    : ui::ListboxDelegate(list), page_(page) {}

void FlightTimesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  QStyleOptionViewItem cell(option);
  // Cleared on a copy, so the base class paints every row as unselected and unfocused while the
  // list's real selection stays as it is.
  cell.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
  if (page_) {
    const int row = index.row();
    const int column = index.column();
    ui::paintInCell(*painter, cell.rect,
                    [&] { page_->FlightTimesBox_CellBackgroundPaint(*painter, row, column); });
  }
  ui::ListboxDelegate::paint(painter, cell, index);
}

bool FlightTimesDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                      const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
  // The base class decides whether an event toggles the box, so comparing the state before and
  // after is how a real change is told from a click elsewhere in the cell.
  const QVariant before = index.data(Qt::CheckStateRole);
  const bool handled = ui::ListboxDelegate::editorEvent(event, model, option, index);
  if (page_ && index.data(Qt::CheckStateRole) != before)
    page_->FlightTimesBox_CellAction(index.row(), index.column());
  return handled;
}

FlightTimesEvents::FlightTimesEvents(ui::Listbox* list, TrafficEditorPage* page)
    : QObject(list), list_(list), page_(page) {
  list_->viewport()->setMouseTracking(true);
  list_->viewport()->installEventFilter(this);
  list_->installEventFilter(this);
}

bool FlightTimesEvents::eventFilter(QObject* watched, QEvent* event) {
  if (!page_) return false;
  if (watched == list_) {
    if (event->type() == QEvent::Leave) page_->FlightTimesBox_MouseExit();
    return false;
  }
  switch (event->type()) {
    case QEvent::Paint:
      // Before the rows: the view paints nothing below them.
      ui::paintEmptyRows(*list_, list_->rowHeight(), [this](QPainter& g, int row, int column) {
        page_->FlightTimesBox_CellBackgroundPaint(g, row, column);
      });
      return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      const QModelIndex index = list_->indexAt(at);
      // Below the last row there is no index, so the column comes from the header at the same x
      // and the row is reported as -1.
      const int column = index.isValid() ? index.column() : list_->header()->logicalIndexAt(at.x());
      clickGoesOn_ = !page_->FlightTimesBox_CellClick(index.isValid() ? index.row() : -1, column);
      // Returning true swallows the press, so the list neither selects the row nor toggles a check
      // box.
      return !clickGoesOn_;
    }
    // The rest of a click follows the answer to its press.
    case QEvent::MouseButtonRelease: return !clickGoesOn_;
    case QEvent::MouseMove: {
      const auto& move = *static_cast<QMouseEvent*>(event);
      const QPoint at = list_->viewport()->mapTo(list_, move.position().toPoint());
      page_->FlightTimesBox_MouseMove(at.x(), at.y());
      // Hover moves, with no button held, reach the list even after a refused press.
      return move.buttons() != Qt::NoButton && !clickGoesOn_;
    }
    default: return false;
  }
}
