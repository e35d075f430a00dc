#pragma once

#include <QHash>
#include <QObject>

#include "ui/controls/Listbox.h"

class ProgramsPage;
class QDragMoveEvent;
class QDropEvent;

// The program list's cells: the page's background handler, the selection highlight over
// it, the page's text handler, then the text in the colour that handler left set.
class ProgramListDelegate : public ui::ListboxDelegate {
 public:
  ProgramListDelegate(ui::Listbox* list, ProgramsPage* page);

  // The text of the column starts this many pixels further right.
  void setColumnOffset(int column, int pixels) { offsets_[column] = pixels; }
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  ProgramsPage* page_;
  QHash<int, int> offsets_;
};

// The list's events that the page handles: the empty area below the last row, painted
// as the rows beyond the count; the drop of dragged rows, which the page moves itself (Qt
// would insert copies and remove the originals, out of step with the program set); pointer
// moves over the rows and the pointer leaving the list.
class ProgramListEvents : public QObject {
 public:
  ProgramListEvents(ui::Listbox* list, ProgramsPage* page);
  bool eventFilter(QObject* watched, QEvent* event) override;

  // Where Qt drops at a point of the viewport: before row k, the row count past the last.
  static int DropRow(const ui::Listbox& list, const QPoint& at);

 private:
  void paintEmptyArea();
  // Whether the event carries rows of the list's model.
  bool carriesRows(const QDropEvent& event) const;
  bool enterOrMove(QDragMoveEvent* event);
  void drop(QDropEvent* event);

  ui::Listbox* list_;
  ProgramsPage* page_;
};
