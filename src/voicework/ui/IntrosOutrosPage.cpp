#include "voicework/ui/IntrosOutrosPage.h"

#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <optional>

#include "store/Utilities.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Builders.h"
#include "ui/controls/MenuFill.h"
#include "ui/controls/MenuRefill.h"
#include "ui/controls/RowStripes.h"
#include "ui/resources/Pictures.h"
#include "voicework/ListRows.h"
#include "voicework/Plibsearch.h"
#include "voicework/TrackSelection.h"
#include "voicework/Voicework.h"
#include "voicework/ui/VoiceworkListModel.h"
#include "voicework/ui/VoiceworkListView.h"

namespace {

using ui::kLeftTopRight;
using ui::kTopRight;
// How far left of the button's centre the cue and play buttons show their picture.
constexpr int kCuePlayPictureShift = 12;
// The list's rows and the band of its headings, where the pointer is left alone.
constexpr int kRowHeight = 18;
constexpr int kHeadingBand = 26;
// Where a transport button keeps the name of its picture and its picture's shift.
const char* const kPictureProperty = "pictureName";
const char* const kShiftProperty = "pictureShift";
// The first sort column: Artist-Title.
constexpr int kFirstSortColumn = 2;
// What the list's painting fills: wider than any cell, which clips it.
constexpr int kStripeWidth = 1000;
constexpr int kColourWidth = 2000;
const QRgb kNoColour = 0xFFFFFFFF;

// The pictures the transport buttons show, by name.
QPixmap pictureNamed(const QString& name) {
  using Accessor = QPixmap (*)();
  static const std::pair<const char*, Accessor> pictures[] = {
      {"playbtn", &Pictures::playbtn},         {"pausebtn", &Pictures::pausebtn},
      {"cuebtn", &Pictures::cuebtn},           {"cuedisbtn", &Pictures::cuedisbtn},
      {"playdisbtn", &Pictures::playdisbtn},   {"forward5disbtn", &Pictures::forward5disbtn},
      {"back5disbtn", &Pictures::back5disbtn}, {"forward5btn", &Pictures::forward5btn},
      {"back5btn", &Pictures::back5btn}};
  for (const auto& [known, accessor] : pictures)
    if (name == QLatin1String(known)) return accessor();
  return {};
}

// Shows the named picture on a transport button and keeps its name there. The icon is
// centred; a shift moves the picture that many pixels left of the centre by giving it
// twice as many transparent columns on its right.
void showPicture(ui::BevelButton* b, const QString& name) {
  const int shiftLeft = b->property(kShiftProperty).toInt();
  QPixmap shown = ui::pictureOrEmpty(pictureNamed(name), b->size(), name);
  if (shiftLeft > 0) {
    QPixmap padded(shown.width() + 2 * shiftLeft, shown.height());
    padded.fill(Qt::transparent);
    QPainter painter(&padded);
    painter.drawPixmap(0, 0, shown);
    painter.end();
    shown = padded;
  }
  b->setIcon(shown);
  b->setIconSize(shown.size());
  b->setProperty(kPictureProperty, name);
}

// A transport button: a picture only, no caption, never the keyboard focus.
ui::BevelButton* makeTransport(QWidget* parent, const QString& name, const QRect& rect,
                               const QString& pictureName, int shiftLeft = 0) {
  auto* b = ui::place(new ui::BevelButton(parent), name, rect, ui::kLeftTop);
  b->setToolButtonStyle(Qt::ToolButtonIconOnly);
  b->setFocusPolicy(Qt::NoFocus);
  b->setProperty(kShiftProperty, shiftLeft);
  showPicture(b, pictureName);
  // The padded picture is wider than the button; the button keeps its size.
  if (auto* layout = dynamic_cast<ui::AnchorLayout*>(parent->layout()))
    layout->setGrowToFit(b, false, false);
  return b;
}

// A count badge as drawn at the cell's origin, kept by its count, colours and pixel
// ratio: a paint draws the same few badges many times, and their rounded edges and
// digits cost more to draw than to copy.
const QPixmap& badgePicture(const QString& count, const QColor& fill, const QColor& ink,
                            qreal ratio) {
  static QHash<QString, QPixmap> drawn;
  const QString key = count + u' ' + QString::number(fill.rgba()) + u' ' +
                      QString::number(ink.rgba()) + u' ' + QString::number(ratio);
  auto kept = drawn.constFind(key);
  if (kept != drawn.constEnd()) return *kept;
  // Counts run from 1 to 10, in two appearances: a handful in all.
  if (drawn.size() > 64) drawn.clear();
  const bool wide = count == QLatin1String("10");
  QPixmap picture(QSize(21, 18) * ratio);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  QPainter g(&picture);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(Qt::NoPen);
  g.setBrush(fill);
  g.drawRoundedRect(QRectF(0, 1, wide ? 20 : 16, 16), 5, 5);
  g.setFont(ui::systemFont(10));
  g.setPen(ink);
  g.drawText(QPointF(wide ? 3 : 5, 13), count);
  g.end();
  return *drawn.insert(key, picture);
}

// The count of a coverage tag ("2:0110000000") in a rounded badge at the cell's left, in
// the 22 pixels before the key's text.
void paintCoverageBadge(QPainter& g, const QString& tag, bool dark) {
  const QString count = tag.section(u':', 0, 0);
  const QColor fill = dark ? g.pen().color() : QColor(0x33, 0x33, 0x33);
  const QColor ink = dark ? QColor(0x22, 0x22, 0x22) : QColor(0xE1, 0xE1, 0xE1);
  const qreal ratio = g.device() ? g.device()->devicePixelRatioF() : 1.0;
  g.drawPixmap(QPointF(0, 0), badgePicture(count, fill, ink, ratio));
}

}  // namespace

IntrosOutrosPage::IntrosOutrosPage(QWidget* page) : QObject(page), page_(page) {
  createTrackList();
  createHeaderAndSource();
  createTrackRow();
  createVoiceoverRow();
  createFooter();
  connectHandlers();
  rowsPaintHeld_.setSingleShot(true);
  rowsPaintHeld_.setInterval(0);
  connect(&rowsPaintHeld_, &QTimer::timeout, this,
          [this] { VoiceworkList->viewport()->setUpdatesEnabled(true); });
  Voicework::SetDisplay(this);
}

IntrosOutrosPage::~IntrosOutrosPage() {
  if (&Voicework::Display() == static_cast<Voicework::VoiceworkDisplay*>(this))
    Voicework::SetDisplay(nullptr);
}

void IntrosOutrosPage::createTrackList() {
  VoiceworkList = ui::place(new ui::Listbox(page_), QStringLiteral("VoiceworkList"),
                            QRect(21, 172, 1011, 447), ui::kAllSides);
  // The rows are the voicework core's; the columns past the widths (the label name and
  // the file URL) are hidden.
  rows_ = new VoiceworkListModel(Voicework::Rows(), this);
  VoiceworkList->showModel(rows_);
  VoiceworkList->setColumnWidths(QStringLiteral("55,65,294,193,193,107,87"));
  VoiceworkList->setHasHeading(true);
  VoiceworkList->setRowHeight(kRowHeight);
  VoiceworkList->setSelectionMode(QAbstractItemView::SingleSelection);
  VoiceworkList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  VoiceworkList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  VoiceworkList->setItemDelegate(new VoiceworkListDelegate(VoiceworkList, this));
  new VoiceworkListEvents(VoiceworkList, this);
  // A heading press sets the sort column the search orders by; the list keeps the rows
  // in the order the search gave them.
  VoiceworkList->setSortingEnabled(false);
  QHeaderView* header = VoiceworkList->header();
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  header->setSortIndicator(-1, Qt::AscendingOrder);

  // The wheel is a child of the list, placed near its middle; it keeps that place when
  // the list grows.
  ui::makeContainer(VoiceworkList);
  iTunesLibProgress = ui::place(new ui::ProgressWheel(VoiceworkList),
                                QStringLiteral("iTunesLibProgress"), QRect(510, 388, 32, 32));
  iTunesLibProgress->setEnabled(false);
  iTunesLibProgress->hide();
}

void IntrosOutrosPage::createHeaderAndSource() {
  Label27 =
      ui::makeLabel(page_, QStringLiteral("Label27"), QRect(21, 41, 1012, 20),
                    QStringLiteral("Intro, outro and combo commands pick among the .aif files "
                                   "this page creates, tests and surveys, matched to a track's "
                                   "artist-title, artist, album, genre or year."));
  Label27->setWordWrap(true);

  Label21 =
      ui::withFont(ui::makeLabel(page_, QStringLiteral("Label21"), QRect(21, 68, 64, 20),
                                 QStringLiteral("Playlist:"), Qt::AlignRight | Qt::AlignVCenter),
                   ui::standardFont());
  VoiceworkPlaylistMenu =
      ui::makeMenu(page_, QStringLiteral("VoiceworkPlaylistMenu"), QRect(93, 69, 218, 20));
  Label20 = ui::withFont(ui::makeLabel(page_, QStringLiteral("Label20"), QRect(380, 68, 61, 20),
                                       QStringLiteral("DJ Voice:")),
                         ui::standardFont());
  VoiceworkDJVoiceMenu = ui::makeMenu(page_, QStringLiteral("VoiceworkDJVoiceMenu"),
                                      QRect(445, 69, 188, 20), {QStringLiteral("Default")});
  VoiceworkIntroOutroMenu =
      ui::makeMenu(page_, QStringLiteral("VoiceworkIntroOutroMenu"), QRect(645, 69, 80, 20),
                   {QStringLiteral("Intros"), QStringLiteral("Outros")});
  VoiceworkInnerFolderMenu =
      ui::makeMenu(page_, QStringLiteral("VoiceworkInnerFolderMenu"), QRect(737, 69, 182, 20),
                   {QStringLiteral("/")}, kLeftTopRight);
  VoiceworkOpenButton =
      ui::makePushButton(page_, QStringLiteral("VoiceworkOpenButton"), QRect(931, 69, 101, 20),
                         QStringLiteral("Show folder"), kTopRight);
}

void IntrosOutrosPage::createTrackRow() {
  Label26 = ui::withFont(ui::makeLabel(page_, QStringLiteral("Label26"), QRect(21, 103, 64, 20),
                                       QStringLiteral("Track:"), Qt::AlignRight | Qt::AlignVCenter),
                         ui::standardFont());
  VoiceworkCueButton =
      makeTransport(page_, QStringLiteral("VoiceworkCueButton"), QRect(93, 99, 38, 29),
                    QStringLiteral("cuedisbtn"), kCuePlayPictureShift);
  VoiceworkPlayButton =
      makeTransport(page_, QStringLiteral("VoiceworkPlayButton"), QRect(138, 99, 38, 29),
                    QStringLiteral("playdisbtn"), kCuePlayPictureShift);
  VoiceworkRWButton = makeTransport(page_, QStringLiteral("VoiceworkRWButton"),
                                    QRect(183, 99, 38, 29), QStringLiteral("back5disbtn"));
  VoiceworkFFButton = makeTransport(page_, QStringLiteral("VoiceworkFFButton"),
                                    QRect(228, 99, 38, 29), QStringLiteral("forward5disbtn"));
  VoiceworkTPlayerRampLabel = ui::withFont(
      ui::makeLabel(page_, QStringLiteral("VoiceworkTPlayerRampLabel"), QRect(257, 97, 54, 20),
                    QStringLiteral("0.0"), Qt::AlignRight | Qt::AlignVCenter),
      ui::standardFont());
  Label24 = ui::withFont(ui::makeLabel(page_, QStringLiteral("Label24"), QRect(274, 114, 37, 17),
                                       QStringLiteral("Ramp"), Qt::AlignRight | Qt::AlignVCenter),
                         ui::systemFont(10));

  VoiceworkSetRampButton = ui::place(
      new ui::BevelButton(page_), QStringLiteral("VoiceworkSetRampButton"), QRect(323, 99, 40, 29));
  VoiceworkSetRampButton->setText(QStringLiteral("Set"));
  VoiceworkSetRampButton->setFont(ui::standardFont());
  VoiceworkSetRampButton->setFocusPolicy(Qt::StrongFocus);

  VoiceworkTPlayerTimeLabel = ui::withFont(
      ui::makeLabel(page_, QStringLiteral("VoiceworkTPlayerTimeLabel"), QRect(365, 97, 70, 20),
                    QStringLiteral("0:00.0"), Qt::AlignRight | Qt::AlignVCenter),
      ui::standardFont());
  Label23 =
      ui::withFont(ui::makeLabel(page_, QStringLiteral("Label23"), QRect(381, 114, 54, 17),
                                 QStringLiteral("Remaining"), Qt::AlignRight | Qt::AlignVCenter),
                   ui::systemFont(10));

  struct AddButton {
    int index;
    const char* caption;
    QRect rect;
  };
  const AddButton adds[] = {
      {2, "Add Artist-Title.aif", QRect(445, 104, 130, 20)},
      {3, "Add Artist.aif", QRect(587, 104, 105, 20)},
      {4, "Add (Album).aif", QRect(704, 104, 105, 20)},
      {5, "Add [Genre].aif", QRect(820, 104, 100, 20)},
      {6, "Add [Year].aif", QRect(932, 104, 100, 20)},
  };
  for (const AddButton& add : adds) {
    QPushButton* b = ui::makePushButton(page_, QStringLiteral("AddAIFButton(%1)").arg(add.index),
                                        add.rect, QString::fromLatin1(add.caption), kTopRight);
    b->setEnabled(false);
    AddAIFButton[static_cast<size_t>(add.index)] = b;
  }
}

void IntrosOutrosPage::createVoiceoverRow() {
  Label25 =
      ui::withFont(ui::makeLabel(page_, QStringLiteral("Label25"), QRect(21, 139, 64, 20),
                                 QStringLiteral("Voiceover:"), Qt::AlignRight | Qt::AlignVCenter),
                   ui::standardFont());
  VoiceworkVCueButton =
      makeTransport(page_, QStringLiteral("VoiceworkVCueButton"), QRect(93, 135, 38, 29),
                    QStringLiteral("cuedisbtn"), kCuePlayPictureShift);
  VoiceworkVPlayButton =
      makeTransport(page_, QStringLiteral("VoiceworkVPlayButton"), QRect(138, 135, 38, 29),
                    QStringLiteral("playdisbtn"), kCuePlayPictureShift);
  VoiceworkVPlayerTimeLabel = ui::withFont(
      ui::makeLabel(page_, QStringLiteral("VoiceworkVPlayerTimeLabel"), QRect(257, 132, 54, 20),
                    QStringLiteral("0.0"), Qt::AlignRight | Qt::AlignVCenter),
      ui::standardFont());
  Label22 =
      ui::withFont(ui::makeLabel(page_, QStringLiteral("Label22"), QRect(257, 149, 54, 17),
                                 QStringLiteral("Remaining"), Qt::AlignRight | Qt::AlignVCenter),
                   ui::systemFont(10));

  VoiceworkPreviewMixButton =
      ui::place(new ui::BevelButton(page_, ui::BevelButton::Toggle),
                QStringLiteral("VoiceworkPreviewMixButton"), QRect(323, 135, 113, 29));
  VoiceworkPreviewMixButton->setText(QStringLiteral("Preview Mix"));
  VoiceworkPreviewMixButton->setFont(ui::standardFont(true));
  VoiceworkPreviewMixButton->setFocusPolicy(Qt::StrongFocus);

  VoiceFilesMenu = ui::makeMenu(page_, QStringLiteral("VoiceFilesMenu"), QRect(445, 139, 364, 20),
                                {}, kLeftTopRight);
  VoiceFileEditButton =
      ui::makePushButton(page_, QStringLiteral("VoiceFileEditButton"), QRect(821, 138, 98, 20),
                         QStringLiteral("Edit"), kTopRight);
  VoiceFileRevealButton =
      ui::makePushButton(page_, QStringLiteral("VoiceFileRevealButton"), QRect(932, 139, 100, 20),
                         QStringLiteral("Show in Finder"), kTopRight);

  // No track and no voice file yet: the players and Preview Mix wait for one.
  for (QWidget* w : std::initializer_list<QWidget*>{
           VoiceworkCueButton, VoiceworkPlayButton, VoiceworkRWButton, VoiceworkFFButton,
           VoiceworkVCueButton, VoiceworkVPlayButton, VoiceworkPreviewMixButton})
    w->setEnabled(false);
}

void IntrosOutrosPage::createFooter() {
  VoiceworkPathLabel =
      ui::makeLabel(page_, QStringLiteral("VoiceworkPathLabel"), QRect(20, 624, 862, 20), QString(),
                    Qt::AlignLeft | Qt::AlignVCenter, ui::kLeftRightBottom);
  // Takes the path's place while a preview player cannot play, saying why.
  VoiceworkPlayerNotice =
      ui::makeLabel(page_, QStringLiteral("VoiceworkPlayerNotice"), QRect(20, 624, 862, 20),
                    QString(), Qt::AlignLeft | Qt::AlignVCenter, ui::kLeftRightBottom);
  VoiceworkPlayerNotice->setVisible(false);
  VoiceworkTrackCountLabel = ui::makeLabel(page_, QStringLiteral("VoiceworkTrackCountLabel"),
                                           QRect(888, 624, 144, 20), QStringLiteral("0/0 (0.0%)"),
                                           Qt::AlignRight | Qt::AlignVCenter, ui::kRightBottom);
}

void IntrosOutrosPage::connectHandlers() {
  connect(VoiceworkList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { VoiceworkList_Change(); });
  connect(VoiceFilesMenu, &QComboBox::currentIndexChanged, this,
          [this] { VoiceFilesMenu_Change(); });
  // The menus act on the user's choice; code that changes them runs the handler itself
  // (the voices' refill) or wants none (the inner folders' refill).
  connect(VoiceworkDJVoiceMenu, &QComboBox::activated, this,
          [this] { VoiceworkDJVoiceMenu_Change(); });
  connect(VoiceworkIntroOutroMenu, &QComboBox::activated, this,
          [this] { VoiceworkIntroOutroMenu_Change(); });
  connect(VoiceworkInnerFolderMenu, &QComboBox::activated, this,
          [this] { VoiceworkInnerFolderMenu_Change(); });
  connect(VoiceworkPlaylistMenu, &QComboBox::activated, this,
          [this] { VoiceworkPlaylistMenu_Change(); });
  connect(VoiceworkOpenButton, &QPushButton::clicked, this,
          [this] { VoiceworkOpenButton_Action(); });
  for (int c = Voicework::kFirstKeyColumn; c <= Voicework::kLastKeyColumn; ++c)
    connect(AddAIFButton[size_t(c)], &QPushButton::clicked, this,
            [this, c] { AddAIFButton_Action(c); });
  connect(VoiceFileEditButton, &QPushButton::clicked, this,
          [this] { VoiceFileEditButton_Action(); });
  connect(VoiceFileRevealButton, &QPushButton::clicked, this,
          [this] { VoiceFileRevealButton_Action(); });
  connect(VoiceworkSetRampButton, &QToolButton::clicked, this,
          [this] { VoiceworkSetRampButton_Action(); });
  const std::pair<ui::BevelButton*, void (IntrosOutrosPage::*)()> previewButtons[] = {
      {VoiceworkPlayButton, &IntrosOutrosPage::VoiceworkPlayButton_Action},
      {VoiceworkCueButton, &IntrosOutrosPage::VoiceworkCueButton_Action},
      {VoiceworkRWButton, &IntrosOutrosPage::VoiceworkRWButton_Action},
      {VoiceworkFFButton, &IntrosOutrosPage::VoiceworkFFButton_Action},
      {VoiceworkVPlayButton, &IntrosOutrosPage::VoiceworkVPlayButton_Action},
      {VoiceworkVCueButton, &IntrosOutrosPage::VoiceworkVCueButton_Action},
      {VoiceworkPreviewMixButton, &IntrosOutrosPage::VoiceworkPreviewMixButton_Action}};
  for (const auto& [button, action] : previewButtons)
    connect(button, &QToolButton::clicked, this, action);
  connect(VoiceworkList->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { VoiceworkList_HeaderPressed(column); });
  // The list opens sorted by Artist-Title, ascending.
  VoiceworkList_HeaderPressed(kFirstSortColumn);
}

void IntrosOutrosPage::ListReset() {
  // A reset empties the selection without a signal: the page hears of it as of any other
  // change of the selection.
  const bool hadSelection = VoiceworkList->listIndex() >= 0;
  // The new rows are painted once the events after this turn have been served: the
  // refill and the painting of the rows each take milliseconds, and together they would
  // hold the window twice as long. A timer, not a posted call: the window serves its
  // paint requests before timers, and would paint the rows at once.
  VoiceworkList->viewport()->setUpdatesEnabled(false);
  rowsPaintHeld_.start();
  rows_->rowsReplaced();
  if (hadSelection) VoiceworkList_Change();
}

void IntrosOutrosPage::ListCellsChanged(int firstRow, int lastRow) {
  // A shown list works out where each changed cell lies, one by one: for the many rows a
  // scan marks, only those in sight are told (the others are drawn from the rows as they
  // come into sight).
  constexpr int kFewRows = 64;
  if (lastRow - firstRow < kFewRows || !VoiceworkList->isVisible()) {
    rows_->rowsChanged(firstRow, lastRow);
    return;
  }
  QWidget* rows = VoiceworkList->viewport();
  const QModelIndex top = VoiceworkList->indexAt(QPoint(1, 1));
  if (!top.isValid()) {
    rows->update();
    return;
  }
  const QModelIndex bottom = VoiceworkList->indexAt(QPoint(1, rows->height() - 1));
  const int first = std::max(firstRow, top.row());
  const int last = std::min(lastRow, bottom.isValid() ? bottom.row() : lastRow);
  if (first <= last) rows_->rowsChanged(first, last);
}

void IntrosOutrosPage::SetListVisible(bool visible) {
  // The core hides the list while it refills it and shows it again, mostly within one
  // event turn. Hidden and shown, the list would be painted anew whole, its scroll bars
  // and headings included; a hide still asked when events are next served is made then.
  if (visible) {
    hideAsked_ = false;
    VoiceworkList->setVisible(true);
    return;
  }
  if (hideAsked_ || VoiceworkList->isHidden()) return;
  hideAsked_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!hideAsked_) return;
        hideAsked_ = false;
        VoiceworkList->setVisible(false);
      },
      Qt::QueuedConnection);
}

int IntrosOutrosPage::SelectedRow() const { return VoiceworkList->listIndex(); }

void IntrosOutrosPage::SelectRow(int row) { VoiceworkList->setListIndex(row); }

void IntrosOutrosPage::FocusList() { VoiceworkList->setFocus(); }

void IntrosOutrosPage::SetHeading(int column, const QString& text) {
  rows_->setHeading(column, text);
}

void IntrosOutrosPage::SetTrackCountLabel(const QString& text) {
  VoiceworkTrackCountLabel->setText(text);
}

void IntrosOutrosPage::SetProgressVisible(bool visible) {
  iTunesLibProgress->setVisible(visible);
  iTunesLibProgress->setEnabled(visible);
}

// The panel hides every page but the one it shows.
bool IntrosOutrosPage::PageShown() const { return !page_->isHidden(); }

QString IntrosOutrosPage::DJVoiceText() const { return VoiceworkDJVoiceMenu->currentText(); }

int IntrosOutrosPage::IntroOutroRow() const { return VoiceworkIntroOutroMenu->currentIndex(); }

QString IntrosOutrosPage::IntroOutroText() const { return VoiceworkIntroOutroMenu->currentText(); }

int IntrosOutrosPage::InnerFolderRow() const { return VoiceworkInnerFolderMenu->currentIndex(); }

QString IntrosOutrosPage::InnerFolderText() const {
  return VoiceworkInnerFolderMenu->currentText();
}

void IntrosOutrosPage::SetInnerFolderRows(const QStringList& rows, int selected) {
  const QSignalBlocker blocker(VoiceworkInnerFolderMenu);
  VoiceworkInnerFolderMenu->clear();
  VoiceworkInnerFolderMenu->addItems(rows);
  VoiceworkInnerFolderMenu->setCurrentIndex(selected);
}

void IntrosOutrosPage::LibSearchTimer_Action() { SearchMod::LibSearchTimerAction(); }

bool IntrosOutrosPage::VoiceworkList_HeaderPressed(int column) {
  sortOrder_ = column == sortColumn_ && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                         : Qt::AscendingOrder;
  sortColumn_ = column;
  VoiceworkList->header()->setSortIndicator(column, sortOrder_);
  Voicework::SortBy(column, sortOrder_ == Qt::AscendingOrder ? 1 : -1);
  return true;
}

bool IntrosOutrosPage::VoiceworkList_CellBackgroundPaint(QPainter& g, int row, int column) {
  const bool dark = ui::isDarkAppearance();
  ui::paintRowStripe(g, row, QRect(0, 0, kStripeWidth, kRowHeight), dark);
  const Voicework::ListRows& rows = Voicework::Rows();
  if (row >= 0 && row < rows.count()) {
    const QRgb colour = rows.row(row).color;
    if (colour != kNoColour) g.fillRect(QRect(0, 0, kColourWidth, kRowHeight), QColor(colour));
  }
  ui::paintColumnRule(g, VoiceworkList->header()->sectionSize(column), kRowHeight, dark);
  return false;
}

bool IntrosOutrosPage::VoiceworkList_CellTextPaint(QPainter& g, int row, int column, int, int) {
  const Voicework::ListRows& rows = Voicework::Rows();
  if (row < 0 || row >= rows.count()) return false;
  const Voicework::ListRow& cells = rows.row(row);
  const bool dark = ui::isDarkAppearance();
  if (const QString& tag = rows.coverageTag(row, column); !tag.isEmpty())
    paintCoverageBadge(g, tag, dark);
  if (cells.color != kNoColour && !VoiceworkList->selected(row)) g.setPen(QColor(0x01, 0x01, 0x01));
  return false;
}

void IntrosOutrosPage::VoiceworkList_MouseMove(int, int y) {
  if (y < kHeadingBand) return;
  if (QWidget* window = page_->window()) window->setCursor(Qt::ArrowCursor);
}

void IntrosOutrosPage::VoiceworkList_MouseExit() {
  if (QWidget* window = page_->window()) window->setCursor(Qt::ArrowCursor);
}

void IntrosOutrosPage::setTransport(ui::BevelButton* button, bool enabled, const QString& picture) {
  button->setEnabled(enabled);
  showPicture(button, picture);
}

QString IntrosOutrosPage::pictureOf(const ui::BevelButton* button) {
  return button->property(kPictureProperty).toString();
}

void IntrosOutrosPage::setMixButton(bool enabled, bool down) {
  VoiceworkPreviewMixButton->setEnabled(enabled);
  const QSignalBlocker blocker(VoiceworkPreviewMixButton);
  VoiceworkPreviewMixButton->setChecked(down);
}

void IntrosOutrosPage::VoiceworkList_Change() {
  // The voice side starts over.
  {
    const QSignalBlocker blocker(VoiceFilesMenu);
    VoiceFilesMenu->clear();
  }
  setTransport(VoiceworkVCueButton, false, QStringLiteral("cuedisbtn"));
  setTransport(VoiceworkVPlayButton, false, QStringLiteral("playdisbtn"));
  setMixButton(false, false);
  VoiceworkVPlayerTimeLabel->setText(QStringLiteral("0.0"));
  VoiceFileEditButton->setEnabled(false);
  VoiceFileRevealButton->setEnabled(false);

  const int row = VoiceworkList->listIndex();
  const Voicework::ListRows& rows = Voicework::Rows();
  const bool inList = row >= 0 && row < rows.count();
  const Voicework::TrackSelection shown = Voicework::SelectTrack(
      inList ? &rows.row(row) : nullptr, inList ? rows.coverage(row) : Voicework::Coverage{});
  if (shown.pathLabel) VoiceworkPathLabel->setText(*shown.pathLabel);
  VoiceworkTPlayerTimeLabel->setText(shown.timeLabel);
  if (shown.rampLabel) VoiceworkTPlayerRampLabel->setText(*shown.rampLabel);
  if (!shown.rowSelected) {
    setTransport(VoiceworkCueButton, false, QStringLiteral("cuedisbtn"));
    setTransport(VoiceworkRWButton, false, QStringLiteral("back5disbtn"));
    setTransport(VoiceworkFFButton, false, QStringLiteral("forward5disbtn"));
    setTransport(VoiceworkPlayButton, false, QStringLiteral("playdisbtn"));
    VoiceworkVPlayerTimeLabel->setText(QStringLiteral("0.0"));
    for (int c = Voicework::kFirstKeyColumn; c <= Voicework::kLastKeyColumn; ++c)
      AddAIFButton[size_t(c)]->setEnabled(false);
    VoiceFilesMenu->setEnabled(false);
    return;
  }
  if (shown.playEnabled) VoiceworkPlayButton->setEnabled(*shown.playEnabled);
  showPicture(VoiceworkPlayButton, QStringLiteral("playbtn"));
  setTransport(VoiceworkCueButton, false, QStringLiteral("cuedisbtn"));
  setTransport(VoiceworkRWButton, false, QStringLiteral("back5disbtn"));
  setTransport(VoiceworkFFButton, false, QStringLiteral("forward5disbtn"));
  for (int c = Voicework::kFirstKeyColumn; c <= Voicework::kLastKeyColumn; ++c)
    AddAIFButton[size_t(c)]->setEnabled(shown.addEnabled[size_t(c)]);
  if (shown.voiceFiles.empty()) return;
  {
    const QSignalBlocker blocker(VoiceFilesMenu);
    for (const Voicework::VoiceFileItem& item : shown.voiceFiles)
      VoiceFilesMenu->addItem(item.name, item.path);
    VoiceFilesMenu->setEnabled(true);
    VoiceFilesMenu->setCurrentIndex(0);
  }
  VoiceFilesMenu_Change();
}

void IntrosOutrosPage::VoiceFilesMenu_Change() {
  setTransport(VoiceworkVCueButton, false, QStringLiteral("cuedisbtn"));
  setTransport(VoiceworkVPlayButton, false, QStringLiteral("playdisbtn"));
  VoiceworkPreviewMixButton->setEnabled(false);
  VoiceworkVPlayerTimeLabel->setText(QStringLiteral("0.0"));
  const int index = VoiceFilesMenu->currentIndex();
  if (index < 0) return;
  VoiceFileEditButton->setEnabled(true);
  VoiceFileRevealButton->setEnabled(true);
  const Voicework::VoiceFileItem item{VoiceFilesMenu->itemText(index),
                                      VoiceFilesMenu->itemData(index).toString()};
  const Voicework::VoiceFileSelection shown = Voicework::SelectVoiceFile(&item);
  if (!shown.loaded) return;
  setTransport(VoiceworkVPlayButton, true, QStringLiteral("playbtn"));
  VoiceworkPreviewMixButton->setEnabled(true);
  VoiceworkVPlayerTimeLabel->setText(shown.timeLabel);
  setTransport(VoiceworkVCueButton, false, QStringLiteral("cuedisbtn"));
}

void IntrosOutrosPage::SetVoices(const QStringList& voices) {
  {
    const QSignalBlocker blocker(VoiceworkDJVoiceMenu);
    if (ui::refillMenu(VoiceworkDJVoiceMenu, {QStringLiteral("Default")}, voices) < 0)
      VoiceworkDJVoiceMenu->setCurrentIndex(0);
  }
  VoiceworkDJVoiceMenu_Change();
}

void IntrosOutrosPage::FillPlaylistMenu(const MenuFill& fill) {
  ui::fillMenu(VoiceworkPlaylistMenu, fill);
}

void IntrosOutrosPage::PageShown() {
  // A signed comparison: -1 passes and selects nothing.
  if (Voicework::VoiceworkListLastIndex < VoiceworkList->listCount()) {
    VoiceworkList->setListIndex(Voicework::VoiceworkListLastIndex);
    VoiceworkList->setFocus();
    Voicework::DigVoiceFiles();
  }
}

void IntrosOutrosPage::PageLeft() {
  Voicework::VoiceworkListLastIndex = VoiceworkList->listIndex();
  VoiceworkList->setListIndex(-1);
}

std::optional<QString> IntrosOutrosPage::SelectedTrackPath() const {
  // The file-URL column.
  constexpr int kURLColumn = 8;
  const int row = VoiceworkList->listIndex();
  if (row < 0) return std::nullopt;
  const QString cell = VoiceworkList->cell(row, kURLColumn);
  if (!cell.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) return std::nullopt;
  return Logging::PathFromURL(cell);
}
