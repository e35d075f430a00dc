// The script list: its rows, paint, selection, line buttons, drag, paste and undo.
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QSignalBlocker>
#include <QStandardItem>
#include <algorithm>

#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/ScopedFlag.h"
#include "store/ScriptEdit.h"
#include "ui/menu/Menu.h"
#include "ui/resources/Pictures.h"
#include "ui/script/ScriptTab.h"
#include "ui/script/ScriptTabHost.h"

namespace {

// The colours are fixed: they do not follow a dark appearance.
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kBlack(0x00, 0x00, 0x00);
const QColor kStripe(0xF3, 0xF6, 0xFA);
const QColor kGrid(0xCF, 0xCF, 0xCF);
// Wider than any column, so the whole cell.
constexpr int kFillWidth = 216;
constexpr int kCellHeight = 18;
constexpr int kCautionX = 142;
constexpr int kNumberBaseline = 13;
constexpr int kColumns = ScriptRow::kColumns;
// Up to this many rows changed are written with the view's updates running.
constexpr int kFewRows = 16;
// A cell is neither edited in place nor a drop target.
constexpr Qt::ItemFlags kCellFlags =
    Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;

// The background of a row by its command, case ignored.
QColor commandColour(const QString& command) {
  const CommandLayout::CommandEntry* entry = CommandLayout::find(command);
  return entry ? QColor(entry->colour) : kWhite;
}

bool isOrphan(const QVariant& tag) {
  return tag.toString().compare(QStringLiteral("orphan"), Qt::CaseInsensitive) == 0;
}

QVariant tagOf(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

// The cell tags a row carries: the studio timer on column 4, the stream profile on
// column 3, the audit's marks on columns 5 and 6.
QVariant rowTag(const ScriptRow& row, int column) {
  static const QString orphan = QStringLiteral("orphan");
  switch (column) {
    case 3: return tagOf(row.streamProfile);
    case 4: return tagOf(row.studioTimer);
    case 5: return row.orphanPlaylist ? QVariant(orphan) : QVariant();
    case 6: return row.orphanFallback ? QVariant(orphan) : QVariant();
    default: return {};
  }
}

}  // namespace

void ScriptTab::connectListHandlers() {
  auto* delegate = new ScriptListDelegate(ScriptListBox, this);
  // Where each column's text starts; column 0 has the line number in front.
  const int offsets[kColumns] = {22, 5, 5, 5, 2, 2, 2, 0, 0, 0};
  for (int column = 0; column < kColumns; ++column)
    delegate->setColumnOffset(column, offsets[column]);
  ScriptListBox->setItemDelegate(delegate);
  new ScriptListEvents(ScriptListBox, this);

  connect(ScriptListBox->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { ScriptListBox_Change(); });
  connect(AddScriptLineButton, &QAbstractButton::clicked, this,
          [this] { AddScriptLineButton_Action(); });
  connect(RemoveScriptLineButton, &QAbstractButton::clicked, this,
          [this] { RemoveScriptLineButton_Action(); });

  // Paste and Undo answer while the list has the focus; neither enables itself.
  const auto clipboardHasText = [] {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && !clipboard->text().isEmpty();
  };
  Menu::registerHandler(
      ScriptListBox, QStringLiteral("EditPaste"), [this] { AddScriptRows(); }, clipboardHasText);
  Menu::registerHandler(
      ScriptListBox, QStringLiteral("EditUndo"), [this] { BacktoSnapshot(); },
      [this] { return scriptUndo.available(); });
  Menu::registerEnablingRule(ScriptListBox, [this, clipboardHasText](Menu& menu) {
    if (clipboardHasText()) menu.enable(QStringLiteral("EditPaste"));
    if (scriptUndo.available()) menu.enable(QStringLiteral("EditUndo"));
  });
}

void ScriptTab::showRows() {
  QItemSelectionModel* selection = ScriptListBox->selectionModel();
  const QSignalBlocker blocker(selection);
  QStandardItemModel* model = ScriptListBox->items();
  const std::vector<ScriptRow>& rows = list_.rows;
  const int count = int(rows.size());
  // What the list shows, as last written; rows some other code wrote are compared cell by
  // cell.
  const bool known = shownRows_.size() == std::size_t(model->rowCount());
  const int had = model->rowCount();
  // The rows before and after the change that are as they were stay untouched; the rows
  // between are rewritten, and the difference in count goes in or out there at once.
  int same = 0, tail = 0;
  if (known) {
    while (same < qMin(had, count) && shownRows_[std::size_t(same)] == rows[std::size_t(same)])
      ++same;
    while (tail < qMin(had, count) - same &&
           shownRows_[std::size_t(had - 1 - tail)] == rows[std::size_t(count - 1 - tail)])
      ++tail;
  }
  const int oldMiddle = had - same - tail;
  const int newMiddle = count - same - tail;
  // One repaint for a change of many rows; a few rows repaint by themselves.
  const bool many = oldMiddle + newMiddle > kFewRows;
  const bool updates = ScriptListBox->updatesEnabled();
  if (many) ScriptListBox->setUpdatesEnabled(false);
  const int kept = qMin(oldMiddle, newMiddle);
  if (oldMiddle > newMiddle) model->removeRows(same + kept, oldMiddle - newMiddle);
  for (int j = same; j < same + kept; ++j) {
    const ScriptRow& row = rows[std::size_t(j)];
    for (int c = 0; c < kColumns; ++c) {
      const QString& text = row.cells[std::size_t(c)];
      const QVariant tag = rowTag(row, c);
      if (ScriptListBox->cell(j, c) != text) ScriptListBox->setCell(j, c, text);
      if (ScriptListBox->cellTag(j, c) != tag) ScriptListBox->setCellTag(j, c, tag);
    }
  }
  if (newMiddle > oldMiddle) insertShownRows(same + kept, newMiddle - oldMiddle);
  shownRows_ = rows;

  // The selected rows as ranges of neighbours.
  QItemSelection ranges;
  const auto& selected = list_.selected;
  for (std::size_t i = 0; i < selected.size();) {
    std::size_t end = i;
    while (end + 1 < selected.size() && selected[end + 1] == selected[end] + 1) ++end;
    if (selected[i] >= 0 && selected[end] < count)
      ranges.append(QItemSelectionRange(model->index(selected[i], 0),
                                        model->index(selected[end], kColumns - 1)));
    i = end + 1;
  }
  if (!selected.empty() && selected.front() < count)
    selection->setCurrentIndex(model->index(selected.front(), 0), QItemSelectionModel::NoUpdate);
  const bool reselected = selection->selection() != ranges;
  if (reselected) selection->select(ranges, QItemSelectionModel::ClearAndSelect);
  if (many) ScriptListBox->setUpdatesEnabled(updates);
  // The selection's signals were held, so the view repaints its rows itself.
  if (reselected || oldMiddle + newMiddle > 0) ScriptListBox->viewport()->update();
}

// The new rows go in with one insertion. Each cell put into an empty place would have the
// model announce a layout change of its own, which the view and the selection answer by
// saving every index they keep, so the cells go in unannounced and one data change covers
// them all.
void ScriptTab::insertShownRows(int at, int count) {
  QStandardItemModel* model = ScriptListBox->items();
  model->insertRows(at, count);
  {
    const QSignalBlocker quiet(model);
    for (int j = at; j < at + count; ++j) {
      const ScriptRow& row = list_.rows[std::size_t(j)];
      for (int c = 0; c < kColumns; ++c) {
        auto* item = new QStandardItem(row.cells[std::size_t(c)]);
        item->setFlags(kCellFlags);
        const QVariant tag = rowTag(row, c);
        if (tag.isValid()) item->setData(tag, ui::kTagRole);
        model->setItem(j, c, item);
      }
    }
  }
  emit model->dataChanged(model->index(at, 0), model->index(at + count - 1, kColumns - 1));
}

void ScriptTab::takeSelection() {
  list_.selected.clear();
  const int count = int(list_.rows.size());
  for (const QItemSelectionRange& range : ScriptListBox->selectionModel()->selection())
    for (int j = range.top(); j <= range.bottom(); ++j)
      if (j >= 0 && j < count) list_.selected.push_back(j);
  std::sort(list_.selected.begin(), list_.selected.end());
  list_.selected.erase(std::unique(list_.selected.begin(), list_.selected.end()),
                       list_.selected.end());
}

void ScriptTab::showRowsAndSelection() {
  showRows();
  ScriptListBox_Change();
}

void ScriptTab::BuildScriptList(int program) {
  takeSelection();
  const bool hadSelection = !list_.selected.empty();
  list_ = {};
  // A rebuild compares with the list as it stands, tags others set included.
  shownRows_.clear();
  const auto& set = Module1::FormatSet;
  if (program >= 0 && program < int(set.size()) && set[std::size_t(program)])
    list_.rows = ScriptText::toRows(set[std::size_t(program)]->Script, Module1::SpotCategories);
  showRows();
  // The rebuilt rows carry no selection: a list that had one has changed it.
  if (hadSelection) ScriptListBox_Change();
}

void ScriptTab::BacktoSnapshot() {
  takeSelection();
  if (!ScriptEdit::undo(editTarget(), Module1::SpotCategories)) return;
  // The rebuilt rows' selection change takes no snapshot of its own.
  ScopedFlag undoing(scriptUndo.undoing);
  showRowsAndSelection();
}

void ScriptTab::ClearScriptUndo() { scriptUndo.clear(); }

void ScriptTab::AddScriptRows() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  takeSelection();
  if (!ScriptEdit::paste(editTarget(), clipboard ? clipboard->text() : QString())) return;
  showRowsAndSelection();
}

bool ScriptTab::SelectAllScriptRows() {
  if (!ScriptListBox->isEnabled()) return false;
  list_.selected.clear();
  for (int j = 0; j < int(list_.rows.size()); ++j) list_.selected.push_back(j);
  showRowsAndSelection();
  ScriptListBox->setFocus(Qt::OtherFocusReason);
  return false;
}

void ScriptTab::AddScriptLineButton_Action() {
  // The button takes no focus: a name being typed is checked as if its box was left.
  checkTypedName();
  takeSelection();
  readControls();
  afterRowChange(ScriptEdit::add(state_, editTarget(), parameterRows()));
}

void ScriptTab::RemoveScriptLineButton_Action() {
  takeSelection();
  {
    ScopedFlag removing(removingScriptLines);
    if (!ScriptEdit::remove(editTarget())) return;
    showRows();
  }
  ScriptListBox_Change();
}

bool ScriptTab::ScriptListBox_DragReorderRows(int before) {
  takeSelection();
  if (!ScriptEdit::moveSelected(editTarget(), before)) return false;
  showRowsAndSelection();
  return true;
}

bool ScriptTab::ScriptListBox_CellBackgroundPaint(QPainter& g, int row, int column) {
  const QRect fill(0, 0, kFillWidth, kCellHeight);
  if (row < int(list_.rows.size()))
    g.fillRect(fill, commandColour(list_.rows[std::size_t(row)].cells[0]));
  else
    g.fillRect(fill, row % 2 == 0 ? kStripe : kWhite);
  g.setPen(kGrid);
  const int x = ScriptListBox->header()->sectionSize(column) - 1;
  g.drawLine(x, -1, x, kCellHeight);
  if (column == 0) g.drawLine(20, 0, 20, 20);
  return false;
}

bool ScriptTab::ScriptListBox_CellTextPaint(QPainter& g, int row, int column) {
  if ((column == 5 || column == 6) && isOrphan(ScriptListBox->cellTag(row, column)))
    g.drawPixmap(
        kCautionX, 0,
        ui::pictureOrEmpty(Pictures::cautionicon(), QSize(16, 16), QStringLiteral("cautionicon")));
  const QColor text = row == list_.selectedIndex() ? kWhite : kBlack;
  if (column == 0) {
    g.setPen(kGrid);
    g.drawLine(16, 0, 16, 20);
    g.setPen(text);
    g.drawText(0, kNumberBaseline, QString::number(row + 1));
  }
  g.setPen(text);
  return false;
}
