#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include "ui/controls/RowValueModel.h"

namespace Voicework {
class ListRows;
}

// The Intros & Outros list's rows as a table for the list: the nine texts of each row
// (columns 7 and 8 are the list's hidden data columns), its colour as the row tag, the
// cell tags and the bold key cells. The rows are the voicework core's; the core tells the
// model when it has replaced them or changed cells.
class VoiceworkListModel : public QAbstractTableModel {
 public:
  // Whether a cell is drawn bold: a key cell with voice files.
  static constexpr int kBoldRole = ui::RowValueModel::kRowTagRole + 1;
  static constexpr int kColumns = 9;

  VoiceworkListModel(const Voicework::ListRows& rows, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // The list lays out every row at each refill, asking each row's index: made here without
  // the base class's calls back for the counts.
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;

  // Every row replaced: one reset.
  void rowsReplaced();
  // Texts, tags or bold cells of rows first to last changed.
  void rowsChanged(int first, int last);
  // A column's heading (the key columns' headings carry their coverage).
  void setHeading(int column, const QString& text);

 private:
  const Voicework::ListRows& rows_;
  QStringList headings_;
};
