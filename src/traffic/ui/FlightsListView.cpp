/*
 * Passes the flights list's painting, pointer and drag events to its page. The event filter
 * watches both the list and its viewport. Drags are screened by takesDrag on enter and move, and
 * again on drop, because the page's permission may have changed in between.
 */
#include "traffic/ui/FlightsListView.h"

#include <QDropEvent>
#include <QMouseEvent>

#include "traffic/ui/TrafficEditorPage.h"

FlightsListDelegate::FlightsListDelegate(ui::Listbox* list, TrafficEditorPage* page)
    : ui::HandledCellsDelegate(list), page_(page) {}

bool FlightsListDelegate::hasPage() const { return page_; }

void FlightsListDelegate::paintBackground(QPainter& g, int row, int column) const {
  page_->FlightsListBox_CellBackgroundPaint(g, row, column);
}

FlightsListEvents::FlightsListEvents(ui::Listbox* list, TrafficEditorPage* page)
    : QObject(list), list_(list), page_(page) {
  // Without tracking, Qt reports moves only while a button is held, and the page would miss plain
  // hovering.
  list_->viewport()->setMouseTracking(true);
  list_->viewport()->installEventFilter(this);
  list_->installEventFilter(this);
}

bool FlightsListEvents::takesDrag(const QDropEvent& event) const {
  return page_ && page_->FlightsDragAllowed() && ui::ownRowsDrag(*list_, event);
}

bool FlightsListEvents::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::DragEnter || type == QEvent::DragMove) {
    // The list's own drags are the view's to follow (it scrolls near the edges).
    if (takesDrag(*static_cast<QDropEvent*>(event))) return false;
    event->ignore();
    return true;
  }
  // Handled before the page check, so a drop is consumed here even when the page is gone; the view
  // never carries out its own move.
  if (type == QEvent::Drop) {
    drop(static_cast<QDropEvent*>(event));
    return true;
  }
  if (!page_) return false;
  if (watched == list_) {
    if (type == QEvent::Leave) page_->FlightsListBox_MouseExit();
    return false;
  }
  if (type == QEvent::MouseMove) {
    const QPoint at =
        list_->viewport()->mapTo(list_, static_cast<QMouseEvent*>(event)->position().toPoint());
    page_->FlightsListBox_MouseMove(at.x(), at.y());
  }
  return false;
}

void FlightsListEvents::drop(QDropEvent* event) {
  bool moved = false;
  if (takesDrag(*event)) {
    // Collected in ascending row order, since the target is worked out from the drop row together
    // with the rows being moved.
    QList<int> selected;
    for (int row = 0; row < list_->listCount(); ++row)
      if (list_->selected(row)) selected.append(row);
    moved = page_->FlightsListBox_DragReorderRows(
        ui::moveTarget(ui::dropRow(*list_, event->position().toPoint()), selected));
  }
  // Reached for refused drops too, with moved still false, so the drag is ended in either case.
  ui::endOwnDrop(*list_, event, moved);
}
