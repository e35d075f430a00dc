#pragma once

#include <QList>
#include <QPainter>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

#include "ui/controls/RowValueModel.h"

class QDropEvent;

namespace ui {

// Column widths from a width text: comma-separated entries, each pixels ("40"), a share
// of the list's width ("25%") or a share of what is left ("*", "2*"). Columns past the
// text get no width (hidden). nullopt for a malformed text.
std::optional<std::vector<int>> ParseColumnWidths(const QString& text, int totalWidth,
                                                  int columnCount);

// List box: a tree view on a flat model with uniform rows. No heading row hides the
// header; check-box columns are checkable cells; row and cell tags are cell data.
// No type-ahead: letters reach the window.
class Listbox : public QTreeView {
  Q_OBJECT
 public:
  // How the rows are kept: as items, which items() hands out, or as row values, which a
  // refill moves in whole without making an item per cell (a long list searched as the
  // user types). Every call below works on both.
  enum class Rows { Items, Values };
  explicit Listbox(QWidget* parent, Rows rows = Rows::Items);

  // Null on a list of row values.
  QStandardItemModel* items() const { return model_; }
  // Shows another flat model in place of the list's own rows (null: its own rows again);
  // the list does not own it. listCount, cell, the tags and the selection calls then read
  // that model; the calls that add, remove or write rows are the model's owner's.
  void showModel(QAbstractItemModel* rows);
  bool showsOtherModel() const { return shown_ != nullptr; }
  void setColumnCount(int columns);
  int columnCount() const;
  // Tab-separated headings; passes captionText.
  void setHeadings(const QString& tabSeparated);
  void setHasHeading(bool shown);
  // Re-applied on every resize. A malformed text keeps the widths, logged once.
  void setColumnWidths(const QString& text);
  QString columnWidthsText() const { return widths_; }
  void setCheckboxColumn(int column);
  bool isCheckboxColumn(int column) const;
  void setColumnAlignment(int column, Qt::Alignment alignment);
  void setRowHeight(int pixels);
  int rowHeight() const { return rowHeight_; }

  // Rows.
  int listCount() const;
  void addRow(const QStringList& cells);
  // Replaces every row at once: one model reset, so the view lays out once and the
  // selection is empty after (no selection signal is sent).
  void replaceRows(const std::vector<QStringList>& rows);
  void replaceRows(std::vector<QStringList>&& rows);
  // Runs `fill`, which removes, adds and writes rows, inside one model reset: the view
  // hears of the reset only, not of each row and cell, and the selection is empty after
  // (no selection signal is sent).
  void rebuildRows(const std::function<void()>& fill);
  void insertRow(int row, const QStringList& cells);
  void removeRow(int row);
  void deleteAllRows();
  // Moves `rows` (ascending) so that they stand together, in their order, at `target` of the
  // rows left without them (clamped); the row the first of them lands at. The selection is
  // the caller's to set after.
  int moveRowsTo(const QList<int>& rows, int target);
  QString cell(int row, int column) const;
  void setCell(int row, int column, const QString& text);
  bool cellCheck(int row, int column) const;
  void setCellCheck(int row, int column, bool ticked);
  QVariant rowTag(int row) const;
  void setRowTag(int row, const QVariant& tag);
  QVariant cellTag(int row, int column) const;
  void setCellTag(int row, int column, const QVariant& tag);
  // -1 when nothing is selected; the first selected row otherwise.
  int listIndex() const;
  void setListIndex(int row);
  bool selected(int row) const;
  void setSelected(int row, bool on);
  int selectedCount() const;
  // The selected rows, ascending.
  QList<int> selectedRowNumbers() const;
  // Selects rows first to last alone, the current row first, without a selection signal;
  // the view repaints.
  void selectRowRangeQuietly(int first, int last);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyboardSearch(const QString& search) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void applyWidths();
  void setModelColumns(int columns);
  // How a column's new items start: flags (no editing, and no drops onto a row: a dragged
  // row goes between rows, never under one), a check box, an alignment.
  struct CellForm {
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
    bool checkable = false;
    std::optional<Qt::Alignment> alignment;
  };
  std::vector<CellForm> cellForms() const;
  // A row's items into `items` (emptied first), one per column or cell.
  void fillRowItems(const QStringList& cells, const std::vector<CellForm>& forms,
                    QList<QStandardItem*>& items) const;
  QList<QStandardItem*> makeRowItems(const QStringList& cells) const;
  QStandardItem* itemAt(int row, int column) const;
  QModelIndex valueAt(int row, int column) const;
  // Exactly one of the two is set.
  QStandardItemModel* model_ = nullptr;
  // The model shown in place of them, when one is.
  QAbstractItemModel* shown_ = nullptr;
  RowValueModel* values_ = nullptr;
  QString widths_;
  QList<int> checkColumns_;
  QHash<int, Qt::Alignment> alignments_;
  int rowHeight_ = 0;
  bool loggedBadWidths_ = false;
};

// The list's item delegate: rows of the list's row height. Pages that paint cells
// subclass it.
class ListboxDelegate : public QStyledItemDelegate {
 public:
  explicit ListboxDelegate(Listbox* list) : QStyledItemDelegate(list), list_(list) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  Listbox* list_;
};

// Where Qt drops at a point of a list's viewport: before row k, the row count past the last.
int dropRow(const Listbox& list, const QPoint& at);
// Whether a drag or drop carries the list's own rows (another process's drag has no
// source here).
bool ownRowsDrag(const Listbox& list, const QDropEvent& event);
// The position in the rows without the selected ones (ascending) at which rows dropped
// before row `dropRow` land.
int moveTarget(int dropRow, const QList<int>& selectedRows);
// Ends a drop the page handled itself: with no action when it moved the rows (an internal
// move turns a Copy back into Move, after which the view would remove the moved rows
// again), refused otherwise; the view's drag state and auto-scroll end as on a leave.
void endOwnDrop(Listbox& list, QDropEvent* event, bool moved);

// A list whose page paints its cells: the page's background handler, the selection
// highlight over it, the page's text handler (icons, and the text colour it leaves in the
// pen), then the text in the cell's alignment. Without its page a cell paints as a plain
// list's.
class HandledCellsDelegate : public ListboxDelegate {
 public:
  using ListboxDelegate::ListboxDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 protected:
  // The gap between a cell's edges and its text.
  static constexpr int kTextMargin = 3;

  virtual bool hasPage() const = 0;
  // On a painter moved to the cell's top left and clipped to it.
  virtual void paintBackground(QPainter& g, int row, int column) const = 0;
  // The pen holds the list's text colour; the colour it is left with is the text's.
  virtual void paintText(QPainter& g, int row, int column, int x) const = 0;
  // Where the column's text starts, from the cell's left edge.
  virtual int textX(int) const { return kTextMargin; }
  // Where the cell's text is drawn, in its alignment: by default from textX to the margin
  // before the right edge.
  virtual QRect textArea(const QStyleOptionViewItem& cell, int column) const;
};

// Draws `text` on one line in `area`, vertically centred and aligned by `horizontal`, cut
// with an ellipsis where it is wider than the area: as QPainter::drawText draws the text
// QFontMetrics::elidedText gives, shaping a text that fits only once.
void drawCellText(QPainter& painter, const QRect& area, Qt::Alignment horizontal,
                  const QString& text);

// Runs paint on the painter moved to the cell's top left and clipped to the cell, as the
// pages' cell handlers expect; the painter's state is restored after.
template <typename Paint>
void paintInCell(QPainter& painter, const QRect& cell, Paint paint) {
  painter.save();
  painter.translate(cell.topLeft());
  painter.setClipRect(QRect(QPoint(0, 0), cell.size()), Qt::IntersectClip);
  paint();
  painter.restore();
}

// Paints the rows a list would have below its last one, down to the viewport's end, with
// each cell's background handler (painter at the cell, clipped); rows without a set height
// take rowHeight.
void paintEmptyRows(const Listbox& list, int rowHeight,
                    const std::function<void(QPainter&, int row, int column)>& paintBackground);

// The background of a cell of a list that paints its rows, on a painter at the cell's top
// left: rows 0, 2, 4 … banded (F3F6FA, 222222 in dark mode), a divider at the column's
// right edge (CFCFCF, 666666 in dark mode) from -1 to the row's height.
void paintBandAndDivider(QPainter& g, int row, int columnWidth, int rowHeight);

}  // namespace ui
