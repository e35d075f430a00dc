/*
 * Serves the rows of a Voicework::ListRows to the list as a flat table, without keeping a copy:
 * data() reads the row afresh at each call, so the rows object must outlive the model. The view
 * learns of new contents only through rowsReplaced and rowsChanged, which belong after the change
 * to the rows. The headings are the model's own and change through setHeading.
 */
#include "voicework/ui/VoiceworkListModel.h"

#include <QColor>

#include "voicework/ListRows.h"

static_assert(VoiceworkListModel::kColumns == Voicework::kListColumns);

namespace {

// Seven headings for nine columns: headerData gives nothing for columns 7 and 8, and setHeading
// ignores them.
const char* const kHeadings[] = {"Ramp",  "Length", "Artist-Title", "Artist",
                                 "Album", "Genre",  "Year"};

}  // namespace

VoiceworkListModel::VoiceworkListModel(const Voicework::ListRows& rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows) {
  for (const char* heading : kHeadings) headings_ << QString::fromLatin1(heading);
}

// A valid parent is a cell, and cells of a flat table have no children.
int VoiceworkListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_.count();
}

int VoiceworkListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant VoiceworkListModel::data(const QModelIndex& index, int role) const {
  // The row is checked against the present count, since an index may be older than the last change
  // of the rows.
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumns) return {};
  const Voicework::ListRow& row = rows_.row(index.row());
  const auto column = static_cast<size_t>(index.column());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return row.cell(int(column));
    case Qt::TextAlignmentRole:
      // The ramp and the length line up on their decimal point: both end in one decimal.
      if (column <= 1) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    case ui::kTagRole: {
      const QString tag = rows_.tag(index.row(), index.column());
      if (tag.isEmpty()) return {};
      return tag;
    }
    // The colour belongs to the whole row and is given on column 0 only.
    case ui::RowValueModel::kRowTagRole:
      if (column != 0) return {};
      return QColor::fromRgb(row.color);
    case kBoldRole: return rows_.bold(index.row(), int(column));
    default: return {};
  }
}

QVariant VoiceworkListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= headings_.size())
    return {};
  return headings_[section];
}

QModelIndex VoiceworkListModel::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || row < 0 || column < 0 || row >= rows_.count() || column >= kColumns)
    return {};
  return createIndex(row, column);
}

Qt::ItemFlags VoiceworkListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // A flat list: saying so spares the view a look for children at every row it lays out.
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

// The reset makes the view drop its indexes and selection and ask for everything again.
void VoiceworkListModel::rowsReplaced() {
  beginResetModel();
  endResetModel();
}

// The range is cut to the rows there are: with 5 rows, 3 to 9 becomes 3 to 4. An empty list has no
// row to cut to and returns first.
void VoiceworkListModel::rowsChanged(int first, int last) {
  if (rowCount() == 0) return;
  first = qBound(0, first, rowCount() - 1);
  last = qBound(first, last, rowCount() - 1);
  emit dataChanged(index(first, 0), index(last, kColumns - 1));
}

void VoiceworkListModel::setHeading(int column, const QString& text) {
  if (column < 0 || column >= headings_.size() || headings_[column] == text) return;
  headings_[column] = text;
  emit headerDataChanged(Qt::Horizontal, column, column);
}
