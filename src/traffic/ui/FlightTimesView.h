#pragma once

#include <QObject>
#include <QPointer>

#include "ui/controls/Listbox.h"

class TrafficEditorPage;

// The flight-times list's cells: the page's background under the list's own text and
// check box; no row is ever drawn selected or focused. A check box the user changes (a
// click on it, the space key) goes to the page's tick handler; ticks set by code do not.
class FlightTimesDelegate : public ui::ListboxDelegate {
 public:
  FlightTimesDelegate(ui::Listbox* list, TrafficEditorPage* page);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 protected:
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 private:
  QPointer<TrafficEditorPage> page_;
};

// The list's events that the page handles: every press goes to its click handler first,
// and the click (press, moves, release) goes on only when the handler lets it; the empty area below
// the last row is painted as the rows beyond the count; pointer moves over the list and the pointer
// leaving it.
class FlightTimesEvents : public QObject {
 public:
  FlightTimesEvents(ui::Listbox* list, TrafficEditorPage* page);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ui::Listbox* list_;
  QPointer<TrafficEditorPage> page_;
  bool clickGoesOn_ = false;
};
