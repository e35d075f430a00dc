/*
 * Paints the script list's cells and steers its drag and drop on behalf of ScriptTab. The delegate
 * wraps the tab's two paint handlers around the highlight and the text, while the event filter
 * paints the empty rows and passes drops to the tab. Both hold the tab through a QPointer, so they
 * can outlive it and test it before use.
 */
#include "ui/script/ListBoxScript.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QStyle>

#include "ui/script/ScriptTab.h"

ListBoxScript::ListBoxScript(QWidget* parent) : ui::Listbox(parent) {}

ScriptListDelegate::ScriptListDelegate(ui::Listbox* list, ScriptTab* tab)
    : ui::ListboxDelegate(list), tab_(tab) {}

// Missing entries are filled with 0: setting column 3 on an empty list grows it to four. Negative
// columns are ignored.
void ScriptListDelegate::setColumnOffset(int column, int pixels) {
  if (column < 0) return;
  if (offsets_.size() <= column) offsets_.resize(column + 1, 0);
  offsets_[column] = pixels;
}

void ScriptListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  if (!tab_) {
    ui::ListboxDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem cell(option);
  initStyleOption(&cell, index);
  const int row = index.row();
  const int column = index.column();
  ui::paintInCell(*painter, cell.rect,
                  [&] { tab_->ScriptListBox_CellBackgroundPaint(*painter, row, column); });
  // Filled after the tab's background, which would otherwise cover the highlight.
  if (cell.state & QStyle::State_Selected) {
    const QPalette::ColorGroup group =
        cell.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    painter->fillRect(cell.rect, cell.palette.brush(group, QPalette::Highlight));
  }
  QColor text = Qt::black;
  ui::paintInCell(*painter, cell.rect, [&] {
    painter->setPen(text);
    tab_->ScriptListBox_CellTextPaint(*painter, row, column);
    text = painter->pen().color();
  });
  // Checked only after the tab's text paint has run, so that handler is also called for cells
  // without text.
  if (cell.text.isEmpty()) return;
  const int offset = column < offsets_.size() ? offsets_[column] : 0;
  // Only the left edge moves: a cell 60 wide with an offset of 20 leaves 40 for the text, which is
  // elided to fit.
  const QRect area = cell.rect.adjusted(offset, 0, 0, 0);
  if (area.width() <= 0) return;
  painter->save();
  painter->setFont(cell.font);
  painter->setPen(text);
  const QString shown = QFontMetrics(cell.font).elidedText(cell.text, Qt::ElideRight, area.width());
  painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
  painter->restore();
}

ScriptListEvents::ScriptListEvents(ui::Listbox* list, ScriptTab* tab)
    : QObject(list), list_(list), tab_(tab) {
  // Paint and drag events arrive at the viewport, not at the list widget itself.
  list_->viewport()->installEventFilter(this);
}

bool ScriptListEvents::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::Paint:
      // Before the rows: the view paints nothing below them.
      if (tab_) paintEmptyArea();
      return false;
    case QEvent::DragEnter:
    // Returning false passes the event on to the view; returning true ends it here.
    case QEvent::DragMove:
      // The list's own drags are the view's to follow (it scrolls near the edges).
      if (tab_ && ownRows(*static_cast<QDropEvent*>(event))) return false;
      event->ignore();
      return true;
    case QEvent::Drop: drop(static_cast<QDropEvent*>(event)); return true;
    default: return false;
  }
}

void ScriptListEvents::paintEmptyArea() {
  ui::paintEmptyRows(*list_, 18, [&](QPainter& painter, int row, int column) {
    tab_->ScriptListBox_CellBackgroundPaint(painter, row, column);
  });
}

bool ScriptListEvents::ownRows(const QDropEvent& event) const {
  return ui::ownRowsDrag(*list_, event);
}

// A foreign drag, or a tab that is gone, leaves moved false, yet the drop is still ended below.
void ScriptListEvents::drop(QDropEvent* event) {
  bool moved = false;
  if (tab_ && ownRows(*event)) {
    moved = tab_->ScriptListBox_DragReorderRows(ui::dropRow(*list_, event->position().toPoint()));
  }
  // The view's own drop handling never runs.
  ui::endOwnDrop(*list_, event, moved);
}
