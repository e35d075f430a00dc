#pragma once

#include <QObject>
#include <QPointer>

#include "ui/controls/Listbox.h"

class WeekViewPage;

// The week grid's cells: the page's background handler, the selection highlight over it,
// the page's icon handler, then the text in the cell's alignment and the colour that
// handler left set.
class WeekGridDelegate : public ui::ListboxDelegate {
 public:
  WeekGridDelegate(ui::Listbox* list, WeekViewPage* page);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  QPointer<WeekViewPage> page_;
};

// The grid's presses: a press on a cell goes to the page's click handler first, and only
// when that did not act does the list select the row.
class WeekGridEvents : public QObject {
 public:
  WeekGridEvents(ui::Listbox* list, WeekViewPage* page);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ui::Listbox* list_;
  QPointer<WeekViewPage> page_;
};
