#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include "ui/controls/Listbox.h"

class ProgramsPage;
class QDragMoveEvent;
class QDropEvent;

// The program list's cells, painted by the page's handlers. The page goes before its
// controls: without it a cell paints as a plain list's.
class ProgramListDelegate : public ui::HandledCellsDelegate {
 public:
  ProgramListDelegate(ui::Listbox* list, ProgramsPage* page);

  // The text of the column starts this many pixels further right.
  void setColumnOffset(int column, int pixels) { offsets_[column] = pixels; }

 protected:
  bool hasPage() const override;
  void paintBackground(QPainter& g, int row, int column) const override;
  void paintText(QPainter& g, int row, int column, int x) const override;
  int textX(int column) const override;

 private:
  QPointer<ProgramsPage> page_;
  QHash<int, int> offsets_;
};

// The list's events that the page handles: the empty area below the last row, painted
// as the rows beyond the count; the drop of dragged rows, which the page moves itself (Qt
// would insert copies and remove the originals, out of step with the program set); pointer
// moves over the rows and the pointer leaving the list. Only the list's own drags are
// dropped: rows from elsewhere (another process's drag has no source here) are refused.
// Nothing is handled once the page is gone.
class ProgramListEvents : public QObject {
 public:
  ProgramListEvents(ui::Listbox* list, ProgramsPage* page);
  bool eventFilter(QObject* watched, QEvent* event) override;

  // Where Qt drops at a point of the viewport: before row k, the row count past the last.
  static int DropRow(const ui::Listbox& list, const QPoint& at);
  // The position in the set without the selected rows (ascending) at which rows dropped
  // before row `dropRow` land.
  static int MoveTarget(int dropRow, const QList<int>& selectedRows);

 private:
  void paintEmptyArea();
  // Whether the event is a drag of the list's own rows.
  bool ownRows(const QDropEvent& event) const;
  bool enterOrMove(QDragMoveEvent* event);
  void drop(QDropEvent* event);

  ui::Listbox* list_;
  QPointer<ProgramsPage> page_;
};
