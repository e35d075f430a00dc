#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace ui {

// Role of the tags in a list's cells.
constexpr int kTagRole = Qt::UserRole + 1;

// A flat table of rows of text for a list that is refilled whole: a refill moves the rows in
// and resets once, with no item made per cell. A row holds its cells' texts and its tag;
// cell tags and check states take room only in the rows where they are set. Check boxes and
// alignments are set per column; cells take no drops (a drop lands between rows) and are not
// editable.
class RowValueModel : public QAbstractTableModel {
 public:
  // Role of a row's tag, on its first cell.
  static constexpr int kRowTagRole = kTagRole + 1;

  explicit RowValueModel(QObject* parent) : QAbstractTableModel(parent) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // Text (display or edit role), check state, cell tag and row tag.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QMap<int, QVariant> itemData(const QModelIndex& index) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                     int role) override;
  // Empty rows.
  bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
  bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
  // Stable, by the column's text (case counts); a column out of range keeps the order.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
  Qt::DropActions supportedDropActions() const override;
  // A drop onto a row or over any column goes in before that row, from the first column.
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

  void setColumnCount(int columns);
  void setCheckColumn(int column);
  void setColumnAlignment(int column, Qt::Alignment alignment);

  // Every row replaced inside one reset. A row longer than the columns adds columns.
  void replaceRows(std::vector<QStringList> rows);
  void insertRow(int row, QStringList cells);
  // Moves `rows` (ascending) so that they stand together, in their order, at
  // `target` of the rows left without them (clamped); the first row they land at. Selections
  // and the current row follow the rows.
  int moveRowsTo(const QList<int>& rows, int target);

 private:
  // What a cell holds besides its text, kept only in rows where something was set.
  struct CellExtra {
    QVariant tag;
    int check = -1;  // a Qt::CheckState once set
  };
  struct Row {
    QStringList cells;
    QVariant tag;
    std::vector<CellExtra> extras;
  };

  bool inRange(const QModelIndex& index) const;
  const CellExtra* extraOf(const QModelIndex& index) const;
  CellExtra& extraFor(const QModelIndex& index);
  bool checkable(const QModelIndex& index) const;
  void growColumns(qsizetype columns);
  // Puts row order[i] at i for every i, in one layout change.
  void reorder(const std::vector<int>& order);

  std::vector<Row> rows_;
  int columns_ = 0;
  QList<int> checkColumns_;
  QHash<int, Qt::Alignment> alignments_;
  QHash<int, QVariant> headings_;
};

}  // namespace ui
