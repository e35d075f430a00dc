/*
 * Stores a table of text rows and serves it to item views, with tags and check states beside the
 * texts. data, setData and flags test an index with inRange before they use extraOf or extraFor,
 * which look into rows_ unchecked. A row may hold fewer cells than columns_, and a missing cell
 * reads as empty text. sort and moveRowsTo work out an order of row numbers and hand it to
 * reorder, which takes persistent indexes along, while replaceRows resets the model. Rows and
 * columns are added or removed between the matching begin and end calls, so that attached views
 * stay in step.
 */
#include "ui/controls/RowValueModel.h"

#include <algorithm>
#include <numeric>

namespace ui {

// A valid parent is a cell, and in a flat table cells have no children.
int RowValueModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RowValueModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

// The model test turns away an index of another model, such as a proxy's, whose row number would
// mean a different row here.
bool RowValueModel::inRange(const QModelIndex& index) const {
  return index.isValid() && index.model() == this && index.row() < rowCount() &&
         index.column() < columns_;
}

const RowValueModel::CellExtra* RowValueModel::extraOf(const QModelIndex& index) const {
  const std::vector<CellExtra>& extras = rows_[static_cast<size_t>(index.row())].extras;
  const auto column = static_cast<size_t>(index.column());
  // Null means nothing was set at this column or beyond it. An entry that exists can still be an
  // untouched default, made as filler for a later column.
  return column < extras.size() ? &extras[column] : nullptr;
}

RowValueModel::CellExtra& RowValueModel::extraFor(const QModelIndex& index) {
  std::vector<CellExtra>& extras = rows_[static_cast<size_t>(index.row())].extras;
  const auto column = static_cast<size_t>(index.column());
  // Setting column 3 first makes four entries, 0 to 2 being defaults. Growing can move the
  // entries, so a returned reference must not be kept across another call.
  if (column >= extras.size()) extras.resize(column + 1);
  return extras[column];
}

bool RowValueModel::checkable(const QModelIndex& index) const {
  // A cell gets its box from its column or from a check state of its own.
  if (checkColumns_.contains(index.column())) return true;
  const CellExtra* extra = extraOf(index);
  return extra && extra->check >= 0;
}

QVariant RowValueModel::data(const QModelIndex& index, int role) const {
  if (!inRange(index)) return {};
  const Row& row = rows_[static_cast<size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return index.column() < row.cells.size() ? row.cells[index.column()] : QString();
    case Qt::TextAlignmentRole: {
      const auto alignment = alignments_.constFind(index.column());
      if (alignment == alignments_.cend()) return {};
      return QVariant::fromValue(*alignment);
    }
    case Qt::CheckStateRole: {
      const CellExtra* extra = extraOf(index);
      // The cell's own state wins. In a check column a cell without one reads as unchecked;
      // elsewhere the invalid value means that no box is drawn.
      if (extra && extra->check >= 0) return extra->check;
      if (checkColumns_.contains(index.column())) return static_cast<int>(Qt::Unchecked);
      return {};
    }
    case kTagRole: {
      const CellExtra* extra = extraOf(index);
      return extra ? extra->tag : QVariant();
    }
    case kRowTagRole: return index.column() == 0 ? row.tag : QVariant();
    default: return {};
  }
}

bool RowValueModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!inRange(index)) return false;
  Row& row = rows_[static_cast<size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      // A short row is filled with empty cells up to this column.
      if (row.cells.size() <= index.column()) row.cells.resize(index.column() + 1);
      row.cells[index.column()] = value.toString();
      break;
    case Qt::CheckStateRole: extraFor(index).check = value.toInt(); break;
    case kTagRole: extraFor(index).tag = value; break;
    case kRowTagRole:
      // The tag belongs to the whole row, so column 0 alone reads and writes it.
      if (index.column() != 0) return false;
      row.tag = value;
      break;
    default: return false;
  }
  emit dataChanged(index, index, {role});
  return true;
}

QMap<int, QVariant> RowValueModel::itemData(const QModelIndex& index) const {
  QMap<int, QVariant> values;
  if (!inRange(index)) return values;
  // The base class collects only roles below Qt::UserRole, so a dragged row would lose its tags
  // without this list. The edit role is left out because it gives the same text as the display
  // role.
  for (const int role : {int(Qt::DisplayRole), int(Qt::CheckStateRole), kTagRole, kRowTagRole}) {
    const QVariant value = data(index, role);
    if (value.isValid()) values.insert(role, value);
  }
  return values;
}

Qt::ItemFlags RowValueModel::flags(const QModelIndex& index) const {
  // The root takes drops, so that a dragged row goes between rows.
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags flags =
      Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
  if (inRange(index) && checkable(index)) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

QVariant RowValueModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::EditRole)) {
    const auto heading = headings_.constFind(section);
    if (heading != headings_.cend()) return *heading;
  }
  // A section without a heading gets the base class's answer, which is its number counted from 1.
  return QAbstractTableModel::headerData(section, orientation, role);
}

bool RowValueModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                  int role) {
  if (orientation != Qt::Horizontal || section < 0 || section >= columns_ ||
      (role != Qt::DisplayRole && role != Qt::EditRole))
    return false;
  headings_.insert(section, value);
  emit headerDataChanged(orientation, section, section);
  return true;
}

bool RowValueModel::insertRows(int row, int count, const QModelIndex& parent) {
  if (parent.isValid() || row < 0 || row > rowCount() || count <= 0) return false;
  // Both ends of the announced range are inclusive: 2 rows inserted at 3 are announced as 3 to 4.
  // A row equal to rowCount() appends.
  beginInsertRows(QModelIndex(), row, row + count - 1);
  rows_.insert(rows_.begin() + row, static_cast<size_t>(count), Row{});
  endInsertRows();
  return true;
}

bool RowValueModel::removeRows(int row, int count, const QModelIndex& parent) {
  if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount()) return false;
  beginRemoveRows(QModelIndex(), row, row + count - 1);
  rows_.erase(rows_.begin() + row, rows_.begin() + row + count);
  endRemoveRows();
  return true;
}

void RowValueModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= columns_) return;
  auto text = [this, column](int row) -> QString {
    const QStringList& cells = rows_[static_cast<size_t>(row)].cells;
    return column < cells.size() ? cells[column] : QString();
  };
  // Row numbers are sorted in place of the rows, because reorder needs to know where each row came
  // from.
  std::vector<int> sorted(rows_.size());
  std::iota(sorted.begin(), sorted.end(), 0);
  std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
    const int compared = text(a).compare(text(b));
    // Descending order turns the comparison round and does not reverse the result, so rows with
    // equal text keep their order both ways. Equal texts must give false here, as the sort
    // requires a strict order.
    return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
  });
  reorder(sorted);
}

Qt::DropActions RowValueModel::supportedDropActions() const {
  return Qt::CopyAction | Qt::MoveAction;
}

bool RowValueModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                 const QModelIndex& parent) {
  // A drop on a cell names that cell as the parent, so a drop on row 4 becomes an insertion before
  // row 4. The root as parent makes the base class insert rows where it would otherwise overwrite
  // the cells dropped on.
  if (parent.isValid()) row = parent.row();
  return QAbstractTableModel::dropMimeData(data, action, row, 0, QModelIndex());
}

void RowValueModel::setColumnCount(int columns) {
  columns = std::max(0, columns);
  if (columns == columns_) return;
  if (columns > columns_) {
    growColumns(columns);
    return;
  }
  // Going from 5 columns to 3 announces 3 to 4 as removed. The rows are not cut: their texts, tags
  // and check states past the new width stay stored and show again if the columns grow back.
  beginRemoveColumns(QModelIndex(), columns, columns_ - 1);
  columns_ = columns;
  endRemoveColumns();
}

void RowValueModel::growColumns(qsizetype columns) {
  if (columns <= columns_) return;
  beginInsertColumns(QModelIndex(), columns_, static_cast<int>(columns) - 1);
  columns_ = static_cast<int>(columns);
  endInsertColumns();
}

void RowValueModel::setCheckColumn(int column) {
  if (checkColumns_.contains(column)) return;
  checkColumns_.append(column);
  // A column that does not exist yet is remembered and takes effect once the table is wide enough;
  // the signal goes out only for cells that are there now.
  if (!rows_.empty() && column >= 0 && column < columns_)
    emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::CheckStateRole});
}

void RowValueModel::setColumnAlignment(int column, Qt::Alignment alignment) {
  alignments_.insert(column, alignment);
  if (!rows_.empty() && column >= 0 && column < columns_)
    emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::TextAlignmentRole});
}

void RowValueModel::replaceRows(std::vector<QStringList> rows) {
  // Starting from the present width means that a refill can widen the table but does not narrow
  // it.
  qsizetype widest = columns_;
  for (const QStringList& cells : rows) widest = std::max(widest, cells.size());
  std::vector<Row> next(rows.size());
  // Only texts come in, so the old rows' tags and check states are gone after a refill, while
  // check columns, alignments and headings stay.
  for (size_t i = 0; i < rows.size(); ++i) next[i].cells = std::move(rows[i]);
  beginResetModel();
  // The old rows are freed after the views have heard of the reset.
  rows_.swap(next);
  columns_ = static_cast<int>(widest);
  endResetModel();
}

void RowValueModel::insertRow(int row, QStringList cells) {
  // A row below 0 goes in first and one past the end goes in last.
  row = std::clamp(row, 0, rowCount());
  // The columns grow before the row is announced, so a view can ask for all its cells at once. The
  // size also has to be read before cells is moved from below.
  growColumns(cells.size());
  beginInsertRows(QModelIndex(), row, row);
  rows_.insert(rows_.begin() + row, Row{std::move(cells), {}, {}});
  endInsertRows();
}

int RowValueModel::moveRowsTo(const QList<int>& rows, int target) {
  // With rows A to E, moving 1 and 3 to target 1 leaves 0, 2, 4 as the rest and gives the order 0,
  // 1, 3, 2, 4, that is A, B, D, C, E; the result is 1.
  std::vector<int> moved, rest;
  rest.reserve(rows_.size());
  // The binary search relies on ascending input. A number outside the table matches no row and a
  // repeated one counts once.
  for (int row = 0; row < rowCount(); ++row)
    (std::binary_search(rows.cbegin(), rows.cend(), row) ? moved : rest).push_back(row);
  // The target counts only the rows that stay, so a caller starting from a place in the full list
  // first subtracts the moved rows above it.
  const int at = std::clamp(target, 0, static_cast<int>(rest.size()));
  std::vector<int> order(rest.begin(), rest.begin() + at);
  order.insert(order.end(), moved.begin(), moved.end());
  order.insert(order.end(), rest.begin() + at, rest.end());
  reorder(order);
  return at;
}

// The order must name each row exactly once: a repeated number would take a row already moved
// from, and a missing one would lose its row.
void RowValueModel::reorder(const std::vector<int>& order) {
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // The inverse of order: {2, 0, 1} gives {1, 2, 0}, so an index on old row 2 moves to row 0.
  std::vector<int> placeOf(rows_.size());
  std::vector<Row> next;
  next.reserve(rows_.size());
  for (size_t i = 0; i < order.size(); ++i) {
    placeOf[static_cast<size_t>(order[i])] = static_cast<int>(i);
    next.push_back(std::move(rows_[static_cast<size_t>(order[i])]));
  }
  rows_.swap(next);
  // Fetched after layoutAboutToBeChanged, since views and proxies may make persistent indexes
  // while they handle that signal. These still carry the old row numbers, which placeOf
  // translates.
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& index : before)
    after.append(this->index(placeOf[static_cast<size_t>(index.row())], index.column()));
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace ui
