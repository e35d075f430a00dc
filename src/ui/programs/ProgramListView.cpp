/*
 * Routes the program list's painting and events to the page. The delegate forwards cell painting,
 * while the event filter sits on both the list and its viewport: the list supplies the leave
 * event, the viewport paints, pointer moves and drags. Both classes hold the page in a QPointer,
 * which turns null when the page is destroyed; the filter tests it first, and the delegate reports
 * it through hasPage().
 */
#include "ui/programs/ProgramListView.h"

#include <QApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "ui/programs/ProgramsPage.h"

ProgramListDelegate::ProgramListDelegate(ui::Listbox* list, ProgramsPage* page)
    : ui::HandledCellsDelegate(list), page_(page) {}

bool ProgramListDelegate::hasPage() const { return page_; }

// Uses page_ without a test, so it may be called only while hasPage() is true; the same holds for
// paintText().
void ProgramListDelegate::paintBackground(QPainter& g, int row, int column) const {
  page_->ProgramListBox_CellBackgroundPaint(g, row, column);
}

void ProgramListDelegate::paintText(QPainter& g, int row, int column, int x) const {
  page_->ProgramListBox_CellTextPaint(g, row, column, x, 0);
}

// A column with no offset set yields 0 from the hash and starts at the plain margin.
int ProgramListDelegate::textX(int column) const { return kTextMargin + offsets_.value(column); }

ProgramListEvents::ProgramListEvents(ui::Listbox* list, ProgramsPage* page)
    : QObject(list), list_(list), page_(page) {
  // Without tracking, Qt sends move events only while a button is held, and plain hovering would
  // go unnoticed.
  list_->viewport()->setMouseTracking(true);
  list_->viewport()->installEventFilter(this);
  list_->installEventFilter(this);
}

bool ProgramListEvents::eventFilter(QObject* watched, QEvent* event) {
  if (!page_) {
    // No drop moves rows behind the program set's back, also while the page goes.
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    event->ignore();
    return true;
  }
  if (watched == list_) {
    if (event->type() == QEvent::Leave) page_->ProgramListBox_MouseExit();
    return false;
  }
  switch (event->type()) {
    case QEvent::Paint:
      // Before the rows: the view paints nothing below them.
      paintEmptyArea();
      return false;
    case QEvent::DragEnter:
    // QDragEnterEvent derives from QDragMoveEvent, so the one cast serves both types.
    case QEvent::DragMove: return enterOrMove(static_cast<QDragMoveEvent*>(event));
    case QEvent::Drop: drop(static_cast<QDropEvent*>(event)); return true;
    case QEvent::MouseMove: {
      // The event's position is relative to the viewport, but the page's handler expects the
      // list's coordinates.
      const QPoint at =
          list_->viewport()->mapTo(list_, static_cast<QMouseEvent*>(event)->position().toPoint());
      page_->ProgramListBox_MouseMove(at.x(), at.y());
      return false;
    }
    default: return false;
  }
}

void ProgramListEvents::paintEmptyArea() {
  ui::paintEmptyRows(*list_, 17, [&](QPainter& painter, int row, int column) {
    page_->ProgramListBox_CellBackgroundPaint(painter, row, column);
  });
}

int ProgramListEvents::DropRow(const ui::Listbox& list, const QPoint& at) {
  return ui::dropRow(list, at);
}

int ProgramListEvents::MoveTarget(int dropRow, const QList<int>& selectedRows) {
  return ui::moveTarget(dropRow, selectedRows);
}

bool ProgramListEvents::ownRows(const QDropEvent& event) const {
  return ui::ownRowsDrag(*list_, event);
}

bool ProgramListEvents::enterOrMove(QDragMoveEvent* event) {
  // The list's own drags are the view's to follow (it scrolls near the edges); any other
  // drag is refused here.
  if (ownRows(*event)) return false;
  // Ignoring tells the source that the drop is not accepted; returning true keeps the event from
  // the view.
  event->ignore();
  return true;
}

void ProgramListEvents::drop(QDropEvent* event) {
  // Stays false for a drag from elsewhere and when the page moves nothing; endOwnDrop() is called
  // in these cases too.
  bool moved = false;
  if (ownRows(*event)) {
    QList<int> selected;
    // Scanning from the top yields the ascending order that MoveTarget() requires.
    for (int row = 0; row < list_->listCount(); ++row)
      if (list_->selected(row)) selected.append(row);
    moved = page_->ProgramListBox_DragReorderRows(
        MoveTarget(DropRow(*list_, event->position().toPoint()), selected));
  }
  // The view's own drop handling never runs.
  ui::endOwnDrop(*list_, event, moved);
}
