#include "ui/script/ListBoxScript.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QStyle>

#include "ui/script/ScriptTab.h"

namespace {

// Paints on a painter moved to the cell's top left and clipped to it, as the tab's paint
// expects.
template <typename Paint>
void inCell(QPainter& painter, const QRect& cell, Paint paint) {
  painter.save();
  painter.translate(cell.topLeft());
  painter.setClipRect(QRect(QPoint(0, 0), cell.size()), Qt::IntersectClip);
  paint();
  painter.restore();
}

}  // namespace

ListBoxScript::ListBoxScript(QWidget* parent) : ui::Listbox(parent) {}

ScriptListDelegate::ScriptListDelegate(ui::Listbox* list, ScriptTab* tab)
    : ui::ListboxDelegate(list), tab_(tab) {}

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
  inCell(*painter, cell.rect,
         [&] { tab_->ScriptListBox_CellBackgroundPaint(*painter, row, column); });
  if (cell.state & QStyle::State_Selected) {
    const QPalette::ColorGroup group =
        cell.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    painter->fillRect(cell.rect, cell.palette.brush(group, QPalette::Highlight));
  }
  QColor text = Qt::black;
  inCell(*painter, cell.rect, [&] {
    painter->setPen(text);
    tab_->ScriptListBox_CellTextPaint(*painter, row, column);
    text = painter->pen().color();
  });
  if (cell.text.isEmpty()) return;
  const int offset = column < offsets_.size() ? offsets_[column] : 0;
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
  list_->viewport()->installEventFilter(this);
}

bool ScriptListEvents::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::Paint:
      // Before the rows: the view paints nothing below them.
      if (tab_) paintEmptyArea();
      return false;
    case QEvent::DragEnter:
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
  QWidget* viewport = list_->viewport();
  const int count = list_->listCount();
  const int rowHeight = list_->rowHeight() > 0 ? list_->rowHeight() : 18;
  int top = 0;
  if (count > 0) {
    const QRect last = list_->visualRect(list_->model()->index(count - 1, 0));
    if (!last.isValid()) return;
    top = last.bottom() + 1;
  }
  if (top >= viewport->height()) return;
  QPainter painter(viewport);
  const QHeaderView* header = list_->header();
  for (int row = count, y = top; y < viewport->height(); ++row, y += rowHeight) {
    for (int column = 0; column < header->count(); ++column) {
      const int width = header->sectionSize(column);
      if (header->isSectionHidden(column) || width <= 0) continue;
      const QRect cell(header->sectionViewportPosition(column), y, width, rowHeight);
      inCell(painter, cell, [&] { tab_->ScriptListBox_CellBackgroundPaint(painter, row, column); });
    }
  }
}

bool ScriptListEvents::ownRows(const QDropEvent& event) const {
  if (event.source() != list_) return false;
  const QStringList types = list_->model()->mimeTypes();
  return event.mimeData() && !types.isEmpty() && event.mimeData()->hasFormat(types[0]);
}

void ScriptListEvents::drop(QDropEvent* event) {
  bool moved = false;
  if (tab_ && ownRows(*event)) {
    moved = tab_->ScriptListBox_DragReorderRows(ui::dropRow(*list_, event->position().toPoint()));
  }
  if (moved) {
    // No action: the rows are in place already, and a move would have the view remove
    // the originals.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
  } else {
    event->ignore();
  }
  // The view's own drop handling never runs; a leave ends its drag state and auto-scroll.
  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(list_->viewport(), &leave);
}
