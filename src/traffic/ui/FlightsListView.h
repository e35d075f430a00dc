#pragma once

#include <QObject>
#include <QPointer>

#include "ui/controls/Listbox.h"

class TrafficEditorPage;
class QDragMoveEvent;
class QDropEvent;

// The flights list's cells: the page's band and divider under the list's own selection
// and text. Without its page a cell paints as a plain list's.
class FlightsListDelegate : public ui::HandledCellsDelegate {
 public:
  FlightsListDelegate(ui::Listbox* list, TrafficEditorPage* page);

 protected:
  bool hasPage() const override;
  void paintBackground(QPainter& g, int row, int column) const override;
  void paintText(QPainter&, int, int, int) const override {}

 private:
  QPointer<TrafficEditorPage> page_;
};

// The flights list's events that the page handles: pointer moves and the pointer leaving
// the list; drags, taken only from the list itself and only while the page allows them,
// the dropped rows moved by the page (Qt's own move would insert copies and remove the
// originals, and would take rows from another list of the same kind). Nothing is dropped
// once the page is gone.
class FlightsListEvents : public QObject {
 public:
  FlightsListEvents(ui::Listbox* list, TrafficEditorPage* page);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool takesDrag(const QDropEvent& event) const;
  void drop(QDropEvent* event);

  ui::Listbox* list_;
  QPointer<TrafficEditorPage> page_;
};
