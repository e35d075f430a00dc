#include "ui/script/ListBoxScript.h"

#include <QDropEvent>

ListBoxScript::ListBoxScript(QWidget* parent) : ui::Listbox(parent) {}

int ListBoxScript::dropRow(const QPoint& at) const {
  const QModelIndex over = indexAt(at);
  if (!over.isValid()) return listCount();
  const QRect cell = visualRect(over);
  return over.row() + (at.y() > cell.center().y() ? 1 : 0);
}

void ListBoxScript::dropEvent(QDropEvent* event) {
  // Only drags that started in this list reach here (the list accepts internal moves only).
  // The moved rows go in at the row boundary nearest the pointer; the drag then removes them
  // from where they were.
  const int row = dropRow(event->position().toPoint());
  if (model()->dropMimeData(event->mimeData(), Qt::MoveAction, row, 0, QModelIndex())) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
  stopAutoScroll();
  setState(NoState);
  viewport()->update();
}
