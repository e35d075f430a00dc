#pragma once

#include <QObject>
#include <QPointer>

#include "ui/controls/Listbox.h"

class WeekViewPage;

// The week grid's cells, painted by the page's handlers.
class WeekGridDelegate : public ui::HandledCellsDelegate {
 public:
  WeekGridDelegate(ui::Listbox* list, WeekViewPage* page);

 protected:
  bool hasPage() const override;
  void paintBackground(QPainter& g, int row, int column) const override;
  void paintText(QPainter& g, int row, int column, int x) const override;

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
