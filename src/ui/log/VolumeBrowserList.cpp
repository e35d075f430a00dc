/*
 * Shows a tree of folders and files read from disk one level at a time, and puts the text of the
 * selected file into the attached view. Each row carries its path and a folder mark in item roles,
 * and the other methods work from those, not from the caption. Expanding a folder replaces its
 * children with a new directory listing; collapsing it throws them away and leaves one empty
 * placeholder. Selection changes, whether by a click or through selectRow, arrive at Event_Change,
 * which decides what the view shows.
 */
#include "ui/log/VolumeBrowserList.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <functional>

#include "log/LogFollower.h"
#include "log/Logging.h"
#include "store/SystemServices.h"

namespace {

// The row tag of the list's own rows (the role ui::Listbox keeps row tags in).
constexpr int kRowTagRole = ui::kTagRole + 1;
// Set once when the row is made, so asking whether a row is a folder never touches the disk. It
// lies one past the path's role so that the two values do not overwrite each other.
constexpr int kFolderRole = ui::kTagRole + 2;
const QString kShowInFinder = QStringLiteral("Show in Finder");

QStandardItem* newRow(const QString& name, const QString& path, bool folder) {
  auto* item = new QStandardItem(name);
  item->setEditable(false);
  item->setDragEnabled(false);
  item->setData(path, kRowTagRole);
  item->setData(folder, kFolderRole);
  // An empty child gives a folder its disclosure triangle until it is opened.
  if (folder) item->appendRow(new QStandardItem);
  return item;
}

}  // namespace

VolumeBrowserList::VolumeBrowserList(QWidget* parent) : ui::Listbox(parent) {
  setColumnCount(1);
  setHasHeading(false);
  setRootIsDecorated(true);
  setItemsExpandable(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setDragEnabled(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  header()->setStretchLastSection(true);
  connect(this, &QTreeView::expanded, this, &VolumeBrowserList::Event_ExpandRow);
  connect(this, &QTreeView::collapsed, this,
          [this](const QModelIndex& index) { dropChildren(items()->itemFromIndex(index)); });
  // The connection is to the selection model in place now. Setting another item model later would
  // bring a new selection model and leave Event_Change unconnected.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &VolumeBrowserList::Event_Change);
}

// The model owns the appended item. The returned pointer is good only until the folder above it is
// collapsed or listed again, as both delete its children.
QStandardItem* VolumeBrowserList::addFolderRow(QStandardItem* parent, const QString& name,
                                               const QString& path) {
  QStandardItem* item = newRow(name, path, true);
  (parent ? parent : items()->invisibleRootItem())->appendRow(item);
  return item;
}

QStandardItem* VolumeBrowserList::addFileRow(QStandardItem* parent, const QString& name,
                                             const QString& path) {
  QStandardItem* item = newRow(name, path, false);
  (parent ? parent : items()->invisibleRootItem())->appendRow(item);
  return item;
}

bool VolumeBrowserList::isFolderRow(const QStandardItem* item) const {
  return item && item->data(kFolderRole).toBool();
}

QString VolumeBrowserList::rowPath(const QStandardItem* item) {
  return item ? item->data(kRowTagRole).toString() : QString();
}

QStandardItem* VolumeBrowserList::selectedItem() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? nullptr : items()->itemFromIndex(rows.first());
}

// Walks depth first. With folder A open on a.log and folder B closed, the result is A, a.log, B.
// Placeholders have no path and are skipped.
QList<QStandardItem*> VolumeBrowserList::shownRows() const {
  QList<QStandardItem*> rows;
  std::function<void(QStandardItem*)> walk = [&](QStandardItem* parent) {
    for (int r = 0; r < parent->rowCount(); ++r) {
      QStandardItem* item = parent->child(r);
      if (!item || rowPath(item).isEmpty()) continue;
      rows.append(item);
      if (isFolderRow(item) && isExpanded(item->index())) walk(item);
    }
  };
  walk(items()->invisibleRootItem());
  return rows;
}

// The listing hangs on the expanded signal, which comes only when a closed row opens, hence the
// collapse first. Pointers to rows below the folder are invalid afterwards.
void VolumeBrowserList::openRow(QStandardItem* item) {
  if (!item) return;
  // An open folder is listed afresh.
  if (isExpanded(item->index())) collapse(item->index());
  expand(item->index());
}

void VolumeBrowserList::selectRow(QStandardItem* item) {
  if (!item) return;
  selectionModel()->setCurrentIndex(
      item->index(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Deletes the listed rows and puts the placeholder back; without a child the closed folder would
// have no triangle to open it by.
void VolumeBrowserList::dropChildren(QStandardItem* folder) {
  if (!folder || !isFolderRow(folder)) return;
  folder->removeRows(0, folder->rowCount());
  folder->appendRow(new QStandardItem);
}

void VolumeBrowserList::Event_ExpandRow(const QModelIndex& index) {
  QStandardItem* folder = items()->itemFromIndex(index);
  if (!isFolderRow(folder)) return;
  // Painting is held back so that the emptied folder does not show before it is filled again.
  setUpdatesEnabled(false);
  folder->removeRows(0, folder->rowCount());
  // Hidden entries are left out; folders first, then the ".log" entries, each by name.
  const QFileInfoList entries =
      QDir(rowPath(folder)).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& entry : entries)
    if (entry.isDir()) addFolderRow(folder, entry.fileName(), entry.absoluteFilePath());
  // The suffix test ignores case: A.LOG is listed, A.log.txt is not.
  for (const QFileInfo& entry : entries)
    if (entry.fileName().endsWith(QLatin1String(".log"), Qt::CaseInsensitive))
      addFileRow(folder, entry.fileName(), entry.absoluteFilePath());
  setUpdatesEnabled(true);
}

// No selection or a folder row empties the view. A row whose path has gone, or a file that can't
// be read, leaves the earlier text standing.
void VolumeBrowserList::Event_Change() {
  QStandardItem* item = selectedItem();
  if (!item) {
    showFile({});
    return;
  }
  const QFileInfo info(rowPath(item));
  if (rowPath(item).isEmpty() || !info.exists()) return;
  if (info.isDir()) {
    showFile({});
    return;
  }
  QString text;
  bool cut = false;
  if (!Logging::ReadShownText(info.absoluteFilePath(), text, cut)) return;
  // The flag is for the whole list, not per file: only the first shortened file is reported.
  if (cut && !loggedCut_) {
    loggedCut_ = true;
    Logging::LogShownCut(info.absoluteFilePath());
  }
  showFile(text);
}

void VolumeBrowserList::showFile(const QString& text) {
  if (!fileView_) return;
  fileView_->setPlainText(text);
  // Brings the end of the text into view, as setPlainText leaves the view at its start.
  fileView_->moveCursor(QTextCursor::End);
  fileView_->verticalScrollBar()->setValue(fileView_->verticalScrollBar()->maximum());
}

bool VolumeBrowserList::Event_MouseDown(const QPoint& globalPos, bool contextual) {
  if (!contextual || !selectedItem()) return false;
  QMenu menu(this);
  menu.addAction(kShowInFinder);
  const QAction* chosen = menu.exec(globalPos);
  // The menu acts on the selected row, whatever row was under the pointer.
  if (chosen && chosen->text() == kShowInFinder) {
    // The menu ran its own event loop, so the selected row is looked up again here; if there is
    // none now, the path is empty and nothing is revealed.
    const QString path = rowPath(selectedItem());
    const QFileInfo info(path);
    if (!path.isEmpty() && info.isAbsolute() && info.exists())
      Module1::RevealinFinder(info.absoluteFilePath());
  }
  return true;
}

void VolumeBrowserList::mousePressEvent(QMouseEvent* event) {
  // Qt reports the Control key of macOS as MetaModifier, so a Control-click counts as contextual
  // there. Once the menu was offered the base class does not see the press, and the selection
  // stays as it was.
  const bool contextual =
      event->button() == Qt::RightButton ||
      (event->button() == Qt::LeftButton && (event->modifiers() & Qt::MetaModifier));
  if (Event_MouseDown(event->globalPosition().toPoint(), contextual)) {
    event->accept();
    return;
  }
  ui::Listbox::mousePressEvent(event);
}
