// The channel column of the Podcasts page: adding, removing, renaming in place and
// reordering channels, the banded rows with their episode badges, Tab to the address.
#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QSignalBlocker>
#include <QTabWidget>
#include <algorithm>

#include "log/Logging.h"
#include "podcasts/PodcastModule.h"
#include "podcasts/ui/PodcastsPage.h"
#include "podcasts/ui/PodcastsPageParts.h"
#include "store/SystemServices.h"
#include "store/TextValues.h"
#include "ui/dialogs/SureDialog.h"

namespace {

// The fill height of a band. The badge starts 2 pixels down and is 20 high, so it leaves 2 pixels
// free above and below within this height.
constexpr int kRowHeight = 24;
const QColor kBand(0xF3, 0xF6, 0xFA);
const QColor kDarkBand(0x22, 0x22, 0x22);
const QColor kBadge(0x55, 0x55, 0x55);
const QColor kBadgeText(0xE1, 0xE1, 0xE1);

}  // namespace

PodcastChannelListDelegate::PodcastChannelListDelegate(ui::Listbox* list, PodcastsPage* page)
    : ui::HandledCellsDelegate(list), page_(page) {}

void PodcastChannelListDelegate::paintBackground(QPainter& g, int row, int column) const {
  page_->PodcastListbox_CellBackgroundPaint(g, row, column);
}

void PodcastChannelListDelegate::paintText(QPainter& g, int row, int column, int) const {
  page_->PodcastListbox_CellTextPaint(g, row, column);
}

// Editing is the base class's work; this only listens in. An editor that is not a QLineEdit, or
// none at all, is returned as it came, without live renaming.
QWidget* PodcastChannelListDelegate::createEditor(QWidget* parent,
                                                  const QStyleOptionViewItem& option,
                                                  const QModelIndex& index) const {
  QWidget* editor = ui::HandledCellsDelegate::createEditor(parent, option, index);
  if (auto* field = qobject_cast<QLineEdit*>(editor)) {
    const int row = index.row();
    const int column = index.column();
    // The lambda holds a guarded pointer, so typing that arrives after the page is destroyed does
    // nothing.
    QPointer<PodcastsPage> page = page_;
    // The old name has to be noted before the first keystroke, because the typing overwrites the
    // channel's Name and a refused rename restores it from this note.
    page_->PodcastListbox_CellEditStarted(row);
    // textEdited reports only the user's typing, so filling the field with the present name does
    // not write back to the channel.
    connect(field, &QLineEdit::textEdited, field, [page, row, column](const QString& text) {
      if (page) page->PodcastListbox_CellTextChange(row, column, text);
    });
  }
  return editor;
}

// The view installs the delegate as a filter on its editors. Tab is caught here because the
// default handling would commit and then open the next cell's editor.
bool PodcastChannelListDelegate::eventFilter(QObject* watched, QEvent* event) {
  auto* editor = qobject_cast<QWidget*>(watched);
  if (editor && page_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
    // The edit ends (the folder takes the name), then Tab goes on as in the list.
    emit commitData(editor);
    // The commit must come first: closing leads to PodcastListbox_CellLostFocus, which reads the
    // new name from the cell. NoHint keeps the view from moving on to another editor.
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    page_->PodcastListbox_KeyDown(Qt::Key_Tab);
    return true;
  }
  return ui::HandledCellsDelegate::eventFilter(watched, event);
}

// The list is the parent and so owns the filter. Both objects are watched because mouse and drag
// events reach the viewport, while keys reach the list itself.
PodcastListEvents::PodcastListEvents(ui::Listbox* list, PodcastsPage* page, Kind kind)
    : QObject(list), list_(list), page_(page), kind_(kind) {
  list_->viewport()->installEventFilter(this);
  list_->installEventFilter(this);
}

bool PodcastListEvents::eventFilter(QObject* watched, QEvent* event) {
  if (!page_) {
    // No drop moves rows behind the channels' back, also while the page goes.
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    event->ignore();
    return true;
  }
  return kind_ == Kind::Channels ? channelEvent(watched, event) : episodeEvent(watched, event);
}

bool PodcastListEvents::channelEvent(QObject* watched, QEvent* event) {
  if (watched == list_) {
    if (event->type() != QEvent::KeyPress) return false;
    // The result decides who gets the key: true swallows Tab, false leaves every other key to the
    // list.
    return page_->PodcastListbox_KeyDown(static_cast<QKeyEvent*>(event)->key());
  }
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
      // The list's own drags are the view's to follow (it scrolls near the edges).
      if (ui::ownRowsDrag(*list_, *static_cast<QDropEvent*>(event))) return false;
      event->ignore();
      return true;
    // Consumed whether or not rows moved, so the view never applies a drop itself; the page moves
    // the row and its channel together.
    case QEvent::Drop: drop(static_cast<QDropEvent*>(event)); return true;
    default: return false;
  }
}

// A drop from elsewhere leaves `moved` false. For the list's own drag, moveTarget turns the drop
// row and the selected rows into the position handed to the page, and endOwnDrop is told whether
// the page took it.
void PodcastListEvents::drop(QDropEvent* event) {
  bool moved = false;
  if (ui::ownRowsDrag(*list_, *event)) {
    const int target = ui::moveTarget(ui::dropRow(*list_, event->position().toPoint()),
                                      list_->selectedRowNumbers());
    moved = page_->PodcastListbox_DragReorderRows(target);
  }
  ui::endOwnDrop(*list_, event, moved);
}

// Tells a click from a drag. Press and release are only noted and passed on, so the list still
// selects rows as usual.
bool PodcastListEvents::episodeEvent(QObject* watched, QEvent* event) {
  if (watched == list_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      pressed_ = mouse->button() == Qt::LeftButton;
      pressAt_ = mouse->position().toPoint();
      return false;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // The button state is checked as well as the flag, so a release that never arrived here
      // cannot turn a later hover into a drag.
      if (!pressed_ || !(mouse->buttons() & Qt::LeftButton)) return false;
      // Horizontal and vertical travel are added. With a start distance of 10, a move of 6 and 3
      // gives 9 and is still a click; 6 and 4 gives 10 and starts the drag.
      if ((mouse->position().toPoint() - pressAt_).manhattanLength() <
          QApplication::startDragDistance())
        return false;
      // Cleared before the call, so one press starts at most one drag.
      pressed_ = false;
      page_->PodcastEpisodeListbox_DragRow();
      return true;
    }
    case QEvent::MouseButtonRelease: pressed_ = false; return false;
    case QEvent::ContextMenu:
      page_->PodcastEpisodeListbox_ContextualClick(static_cast<QContextMenuEvent*>(event)->pos());
      return true;
    default: return false;
  }
}

void PodcastsPage::connectChannelList() {
  channelDelegate_ = new PodcastChannelListDelegate(PodcastListbox, this);
  PodcastListbox->setItemDelegate(channelDelegate_);
  PodcastListbox->setEditTriggers(QAbstractItemView::DoubleClicked |
                                  QAbstractItemView::SelectedClicked |
                                  QAbstractItemView::EditKeyPressed);
  new PodcastListEvents(PodcastListbox, this, PodcastListEvents::Kind::Channels);
  // Tied to this selection model: the signal blockers used when moving and removing rows silence
  // exactly this connection.
  connect(PodcastListbox->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &PodcastsPage::PodcastListbox_Change);
  // Without a current cell both numbers are -1, which PodcastListbox_CellLostFocus turns away.
  connect(channelDelegate_, &QAbstractItemDelegate::closeEditor, this, [this] {
    const QModelIndex at = PodcastListbox->currentIndex();
    PodcastListbox_CellLostFocus(at.isValid() ? at.row() : -1, at.isValid() ? at.column() : -1);
  });
  connect(NewPodcastButton, &QToolButton::clicked, this, &PodcastsPage::NewPodcastButton_Action);
  connect(DeletePodcastButton, &QToolButton::clicked, this,
          &PodcastsPage::DeletePodcastButton_Action);
}

void PodcastsPage::PodcastListbox_Change() { PodcastModule::PodcastListboxChange(); }

void PodcastsPage::PodcastListbox_CellTextChange(int, int, const QString& text) {
  if (PodcastModule::PodcastListBoxChanging) return;
  // The selection names the channel, not the row passed in. With no row or several selected this
  // is -1 and the typing changes nothing.
  const int row = SelectedChannelRow();
  if (row < 0 || row >= int(PodcastModule::PodcastChannels.size())) return;
  // The name follows the typing; the folder takes it when the edit ends.
  PodcastModule::PodcastChannels[size_t(row)]->Name = text;
}

// A row outside the channels leaves an empty name, which PodcastListbox_CellLostFocus reads as
// nothing to restore.
void PodcastsPage::PodcastListbox_CellEditStarted(int row) {
  const auto& channels = PodcastModule::PodcastChannels;
  nameBeforeEdit_ =
      row >= 0 && row < int(channels.size()) ? channels[size_t(row)]->Name : QString();
}

void PodcastsPage::PodcastListbox_CellLostFocus(int row, int column) {
  if (row < 0 || row >= int(PodcastModule::PodcastChannels.size()) || column != 0) return;
  const int selected = PodcastListbox->listIndex();
  if (selected < 0) return;
  const QString typed = PodcastListbox->cell(selected, 0).trimmed();
  // An empty answer means the rename went through; any other text is the reason it was refused,
  // shown to the user below.
  const QString why = PodcastModule::RenameFolder(selected, typed);
  if (why.isEmpty()) return;
  // Refused: the channel and its row keep the name they had.
  PodcastChannelClass& channel = *PodcastModule::PodcastChannels[size_t(selected)];
  if (!nameBeforeEdit_.isEmpty()) channel.Name = nameBeforeEdit_;
  PodcastListbox->setCell(selected, 0, channel.Name);
  const QString message =
      QStringLiteral("The podcast cannot be named \"") + typed + QStringLiteral("\": ") + why;
  Logging::LogError(message);
  Module1::Alert(message, QString(), 0);
}

// Moves the selected channel and its row alike, since rows and channels are paired by index.
// `position` counts after the removal: with A B C D, moving row 0 to 2 leaves B C D and then gives
// B C A D.
bool PodcastsPage::PodcastListbox_DragReorderRows(int position) {
  auto& channels = PodcastModule::PodcastChannels;
  const int from = PodcastListbox->listIndex();
  if (from < 0 || from >= int(channels.size()) || from >= PodcastListbox->listCount()) return false;
  // The last index stays valid after the erase. With four channels a position of 4 becomes 3,
  // which is the end of the remaining three.
  const int to = std::clamp(position, 0, int(channels.size()) - 1);
  const PodcastChannel moved = channels[size_t(from)];
  channels.erase(channels.begin() + from);
  channels.insert(channels.begin() + to, moved);
  // The row goes with it; the channel shown stays the same, so nothing is shown again.
  const QSignalBlocker quiet(PodcastListbox->selectionModel());
  PodcastListbox->items()->insertRow(to, PodcastListbox->items()->takeRow(from));
  PodcastListbox->selectRowRangeQuietly(to, to);
  return true;
}

void PodcastsPage::PodcastListbox_CellBackgroundPaint(QPainter& g, int row, int) const {
  // Rows 0, 2, 4 and so on get the band; odd rows keep the list's own background.
  if (row % 2 != 0) return;
  g.fillRect(QRect(0, 0, 300, kRowHeight), ui::isDarkAppearance() ? kDarkBand : kBand);
}

void PodcastsPage::PodcastListbox_CellTextPaint(QPainter& g, int row, int) const {
  const auto& channels = PodcastModule::PodcastChannels;
  if (row < 0 || row >= int(channels.size())) return;
  const QPen kept = g.pen();
  const QFont keptFont = g.font();
  const QString text =
      store::formatNumber(double(channels[size_t(row)]->Episodes.size()), QStringLiteral("#,###"));
  const QFont font = ui::systemFont(11);
  g.setFont(font);
  const int w = QFontMetrics(font).horizontalAdvance(text);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(Qt::NoPen);
  g.setBrush(kBadge);
  // The badge grows to the left, with its right edge fixed at 184. A text 20 wide gives a box from
  // 156 to 184 and text from 160 to 180, so 4 pixels stay free on each side.
  g.drawRoundedRect(QRectF(176 - w, 2, w + 8, 20), 10, 10);
  g.setPen(kBadgeText);
  g.drawText(180 - w, 16, text);
  g.setFont(keptFont);
  g.setPen(kept);
}

// Called for Tab in the list and, through the delegate, for Tab in a name being edited. The
// settings tab is brought up first so that the address field is visible when it takes the focus.
bool PodcastsPage::PodcastListbox_KeyDown(int key) {
  if (key != Qt::Key_Tab) return false;
  PodcastTabPanel->setCurrentIndex(SettingsTab);
  PodcastURLField->setFocus(Qt::TabFocusReason);
  return true;
}

void PodcastsPage::NewPodcastButton_Action() {
  try {
    const PodcastChannel c = PodcastModule::NewChannel();
    PodcastListbox->insertRow(0, {c->Name});
    // edit() opens nothing on an item that lacks the editable flag, so it is set before the call
    // below.
    PodcastListbox->items()->item(0, 0)->setEditable(true);
    // Selected before its cell opens, so the typing reaches the new channel.
    PodcastListbox->setListIndex(0);
    PodcastListbox->edit(PodcastListbox->items()->index(0, 0));
    PodcastTabPanel->setCurrentIndex(SettingsTab);
    // edit() returns without waiting for the user, so the channel is saved before a name has been
    // typed.
    c->Save();
  } catch (const std::exception& e) {
    // What was done stays.
    PodcastModule::LogFailure(QStringLiteral("adding a channel"), e);
  }
}

void PodcastsPage::DeletePodcastButton_Action() {
  try {
    if (!SureDialog::Ask(page_->window(),
                         QStringLiteral("Are you sure you want to remove the selected Podcast")))
      return;
    // Read only after the question is answered, because the selection or the channels may change
    // while the dialog is open.
    const int d = PodcastListbox->listIndex();
    if (d < 0 || d >= int(PodcastModule::PodcastChannels.size())) return;
    // From here until the row is removed the list has one row more than there are channels, so the
    // change handler must not run in between.
    PodcastModule::RemoveChannel(d);
    {
      // Quietly to no selection at all (the view may have moved it onto the next row), so
      // that the selection below shows its channel.
      const QSignalBlocker quiet(PodcastListbox->selectionModel());
      PodcastListbox->removeRow(d);
      PodcastListbox->selectionModel()->clear();
    }
    if (PodcastListbox->listCount() > 0) {
      // Selects the row above the removed one: removing row 3 selects row 2, and removing row 0
      // selects the new row 0.
      PodcastListbox->setListIndex(d > 0 ? d - 1 : 0);
    } else {
      PodcastListbox->setListIndex(-1);
      // The selection was already cleared quietly, so setting -1 changes nothing and sends no
      // signal; the page learns of the empty list only through this call.
      PodcastListbox_Change();
    }
  } catch (const std::exception& e) {
    PodcastModule::LogFailure(QStringLiteral("removing a channel"), e);
  }
}

void PodcastsPage::DeleteAllChannelRows() { PodcastListbox->deleteAllRows(); }

// Rows are appended, so callers must add them in the order of the channels for the indexes to
// match.
void PodcastsPage::AddChannelRow(const QString& name) {
  PodcastListbox->addRow({name});
  PodcastListbox->items()->item(PodcastListbox->listCount() - 1, 0)->setEditable(true);
}

int PodcastsPage::ChannelRowCount() const { return PodcastListbox->listCount(); }

int PodcastsPage::SelectedChannelRow() const {
  return PodcastListbox->selectedCount() == 1 ? PodcastListbox->listIndex() : -1;
}

// The badge's count is read from the channel at each paint, so a repaint is enough to show a new
// number. A row that does not exist gives an invalid index and is ignored.
void PodcastsPage::RedrawChannelRow(int row) {
  const QModelIndex at = PodcastListbox->items()->index(row, 0);
  if (at.isValid()) PodcastListbox->viewport()->update(PodcastListbox->visualRect(at));
}
