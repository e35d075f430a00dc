#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include "ui/controls/Listbox.h"

class QDragMoveEvent;
class QDropEvent;
class ScriptTab;

// The script list: one row per script line. Rows are reordered by dragging inside the list; a
// drop always lands between rows, never inside one, so no script line is nested out of sight.
class ListBoxScript : public ui::Listbox {
  Q_OBJECT
 public:
  explicit ListBoxScript(QWidget* parent);
};

// The script list's cells: the tab's background, the selection highlight over it, the
// tab's text paint, then the text in the colour that paint left set, at the column's
// offset. Without the tab a cell paints as a plain list's.
class ScriptListDelegate : public ui::ListboxDelegate {
 public:
  ScriptListDelegate(ui::Listbox* list, ScriptTab* tab);

  void setColumnOffset(int column, int pixels);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  QPointer<ScriptTab> tab_;
  QList<int> offsets_;
};

// The list's events that the tab handles: the empty area below the last row, painted as
// the rows beyond the count, and the drop of the list's own dragged rows, which the tab
// moves itself and ends with no action, so the view removes nothing. Drags from elsewhere
// are refused.
class ScriptListEvents : public QObject {
 public:
  ScriptListEvents(ui::Listbox* list, ScriptTab* tab);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void paintEmptyArea();
  bool ownRows(const QDropEvent& event) const;
  void drop(QDropEvent* event);

  ui::Listbox* list_;
  QPointer<ScriptTab> tab_;
};
