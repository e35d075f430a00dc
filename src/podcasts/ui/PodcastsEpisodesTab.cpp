// The "Episodes" tab of the Podcasts page: the rules that choose the channel's selected
// episode, the episode list and its preview player.
#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QUrl>

#include "podcasts/DurationField.h"
#include "podcasts/EpisodePlayer.h"
#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastObjects.h"
#include "podcasts/ui/PodcastsPage.h"
#include "podcasts/ui/PodcastsPageParts.h"
#include "store/ScopedFlag.h"
#include "store/SystemServices.h"
#include "ui/controls/PaletteKeeper.h"
#include "ui/resources/Pictures.h"

namespace {

// A bevel button of the player row showing only its picture.
void setPlayerPicture(ui::BevelButton* button, const QPixmap& picture, const QString& name) {
  const QPixmap shown = ui::pictureOrEmpty(picture, button->size(), name);
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  button->setIcon(QIcon(shown));
  // The icon size follows the picture itself, otherwise Qt would scale the picture down to the
  // style's default icon size.
  button->setIconSize(shown.size());
}

// Height of the bands painted behind the rows. It has to equal the row height given to the list in
// createEpisodeList, or stripes would show between the bands.
constexpr int kRowHeight = 24;
// The episode list's columns by their numbers in the list.
constexpr int kTitle = ColumnNumber(EpisodeColumn::Episode);
constexpr int kSize = ColumnNumber(EpisodeColumn::Size);
constexpr int kBlank = ColumnNumber(EpisodeColumn::Blank);
const QColor kBand(0xF3, 0xF6, 0xFA);
const QColor kDarkBand(0x22, 0x22, 0x22);
const QColor kGreenMark(0x00, 0x88, 0x00);
const QColor kOnGreen(0xEE, 0xEE, 0xEE);

// The range test comes before the cast, so a column number such as -1 answers false and is not
// turned into an EpisodeColumn.
bool sortable(int column) {
  return column >= 0 && column < kEpisodeColumnCount && SortsBy(EpisodeColumn(column));
}

}  // namespace

PodcastEpisodeListDelegate::PodcastEpisodeListDelegate(ui::Listbox* list, PodcastsPage* page)
    : ui::HandledCellsDelegate(list), page_(page) {}

void PodcastEpisodeListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
  ui::HandledCellsDelegate::paint(painter, option, index);
  if (!page_ || index.column() != kTitle) return;
  // The check box goes over the painted cell, where a click toggles it.
  QStyleOptionViewItem cell(option);
  // Fills the copied option from the model. Before this call the option carries neither the check
  // indicator feature nor the check state tested below.
  initStyleOption(&cell, index);
  if (!(cell.features & QStyleOptionViewItem::HasCheckIndicator)) return;
  const QWidget* widget = list_;
  QStyle* style = widget->style();
  QStyleOptionViewItem check(cell);
  // The style works out the box's place inside the whole cell, which is also how Qt's item
  // delegates find the box when they test a click. A rectangle of our own could drift away from
  // the clickable spot.
  check.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &cell, widget);
  check.state = check.state & ~QStyle::State_HasFocus;
  // The box has two looks: a partially checked state would be drawn as off.
  check.state |= cell.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
  style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
}

void PodcastEpisodeListDelegate::paintBackground(QPainter& g, int row, int column) const {
  page_->PodcastEpisodeListbox_CellBackgroundPaint(g, row, column);
}

void PodcastEpisodeListDelegate::paintText(QPainter& g, int row, int column, int) const {
  page_->PodcastEpisodeListbox_CellTextPaint(g, row, column);
}

// The title's indent leaves room for the episode number, which PodcastEpisodeListbox_CellTextPaint
// draws between the check box and the title. The green mark there starts at a fixed 41 pixels, so
// a change of the indent has to be matched in that method.
int PodcastEpisodeListDelegate::textX(int column) const {
  return column == kTitle ? kCheckBoxRoom + kTitleIndent : kTextMargin;
}

void PodcastsPage::createEpisodesTab(QWidget* tab) {
  createEpisodeRules(tab);
  createEpisodeList(tab);
}

// The two lines that read as one sentence choosing the selected episode.
void PodcastsPage::createEpisodeRules(QWidget* tab) {
  using namespace ui;
  PodcastKeepDownloadsLabel1 = label(tab, QStringLiteral("PodcastKeepDownloadsLabel1"),
                                     QRect(241, 75, 37, 20), QStringLiteral("Limit:"), Size::Small);
  // The rows do not count up evenly: row 2 reads "5 episodes" and row 3 "10 episodes". A row
  // number therefore cannot serve as the limit itself.
  PodcastLimitEpisodesMenu = menu(
      tab, QStringLiteral("PodcastLimitEpisodesMenu"), QRect(279, 75, 100, 20), Size::Small,
      {QStringLiteral("1 episode"), QStringLiteral("2 episodes"), QStringLiteral("5 episodes"),
       QStringLiteral("10 episodes"), QStringLiteral("15 episodes"), QStringLiteral("25 episodes"),
       QStringLiteral("50 episodes"), QStringLiteral("All episodes")});
  PodcastReverseCheckbox =
      place(new QCheckBox(tab), QStringLiteral("PodcastReverseCheckbox"), QRect(398, 75, 67, 20));
  PodcastReverseCheckbox->setText(QStringLiteral("Reverse"));
  PodcastReverseCheckbox->setChecked(false);
  PodcastReverseCheckbox->setEnabled(false);
  Separator5 =
      place(new Shape(tab, Shape::Separator), QStringLiteral("Separator5"), QRect(469, 68, 13, 65));

  PodcastSelectLabel = label(tab, QStringLiteral("PodcastSelectLabel"), QRect(486, 75, 40, 20),
                             QStringLiteral("Select:"), Size::Small);
  PodcastSelectOrderMenu =
      menu(tab, QStringLiteral("PodcastSelectOrderMenu"), QRect(530, 75, 60, 20), Size::Small,
           {QStringLiteral("First"), QStringLiteral("Last")});
  PodcastSelectDurationLabel =
      label(tab, QStringLiteral("PodcastSelectDurationLabel"), QRect(602, 75, 72, 20),
            QStringLiteral("with duration"), Size::Small);
  PodcastSelectDurationMenu =
      menu(tab, QStringLiteral("PodcastSelectDurationMenu"), QRect(686, 75, 100, 20), Size::Small,
           {QStringLiteral("greater than"), QStringLiteral("less than")});
  PodcastSelectDurationField =
      place(new TextField(tab), QStringLiteral("PodcastSelectDurationField"),
            QRect(798, 74, 50, 20), AnchorLeft);
  PodcastSelectDurationField->setPlaceholderText(QStringLiteral("mm:ss"));
  // QLineEdit cuts longer text to this length, also when the program sets it. Six characters still
  // hold a value such as "120:30".
  PodcastSelectDurationField->setMaxLength(6);
  // Starts disabled, as do the menus of the rule, which menu() leaves disabled and without a
  // chosen row.
  PodcastSelectDurationField->setEnabled(false);
  PodcastSelectPlaycountLabel =
      label(tab, QStringLiteral("PodcastSelectPlaycountLabel"), QRect(860, 75, 108, 20),
            QStringLiteral("and plays less than"), Size::Small);
  // With "any" in row 0, row number and shown number agree: row 3 reads "3".
  PodcastSelectPlaysMenu =
      menu(tab, QStringLiteral("PodcastSelectPlaysMenu"), QRect(972, 75, 60, 20), Size::Small,
           {QStringLiteral("any"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
            QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
            QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10")});

  PodcastHelpLabel = label(
      tab, QStringLiteral("PodcastHelpLabel"), QRect(241, 102, 208, 31),
      QStringLiteral("The podcast command uses the episode highlighted in green"), Size::Small);
  PodcastHelpLabel->setWordWrap(true);
  PodcastSelectTitleLabel =
      label(tab, QStringLiteral("PodcastSelectTitleLabel"), QRect(486, 108, 50, 20),
            QStringLiteral("and title"), Size::Small);
  PodcastSelectTitleMenu =
      menu(tab, QStringLiteral("PodcastSelectTitleMenu"), QRect(543, 108, 114, 20), Size::Small,
           {QStringLiteral("contains"), QStringLiteral("doesn't contain")});
  PodcastSelectTitleField = place(new TextField(tab), QStringLiteral("PodcastSelectTitleField"),
                                  QRect(669, 107, 363, 20));
  PodcastSelectTitleField->setEnabled(false);
}

// The episode list, the preview player under it and the episode's text.
void PodcastsPage::createEpisodeList(QWidget* tab) {
  using namespace ui;
  PodcastEpisodeListbox = place(new Listbox(tab), QStringLiteral("PodcastEpisodeListbox"),
                                QRect(241, 140, 791, 322), kAllSides);
  PodcastEpisodeListbox->setFont(standardFont());
  PodcastEpisodeListbox->setColumnCount(kEpisodeColumnCount);
  // The closing tab gives the seventh column an empty heading. The order of the headings has to
  // follow the numbers of EpisodeColumn, because cells are read, written and painted by those
  // numbers.
  PodcastEpisodeListbox->setHeadings(
      QStringLiteral("Episode\tSize\tDate\tLength\tPlays\tLast Played\t"));
  // The seventh column gets no width, so it stays hidden.
  PodcastEpisodeListbox->setColumnWidths(QStringLiteral("*,65,100,75,50,150"));
  // The fixed offsets in PodcastEpisodeListbox_CellTextPaint are made for this height: the text
  // baseline at 17 and a green mark reaching from 4 to 22.
  PodcastEpisodeListbox->setRowHeight(24);
  PodcastEpisodeListbox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  PodcastEpisodeListbox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  PodcastEpisodeListbox->setSelectionMode(QAbstractItemView::SingleSelection);
  PodcastEpisodeListbox->header()->setSectionResizeMode(QHeaderView::Fixed);
  PodcastEpisodeListbox->setAttribute(Qt::WA_MacShowFocusRect, false);
  ui::keepActiveLook(PodcastEpisodeListbox);

  const Anchors bottomLeft = ui::kLeftBottom;
  const Anchors bottomRight = ui::kRightBottom;
  const Anchors bottomStretch = ui::kLeftRightBottom;

  // Their pictures come first, before any other setting.
  PodcastCueButton = place(new BevelButton(tab), QStringLiteral("PodcastCueButton"),
                           QRect(241, 474, 38, 29), bottomLeft);
  setPlayerPicture(PodcastCueButton, Pictures::cuedisbtn(), QStringLiteral("cuedisbtn"));
  PodcastCueButton->setEnabled(false);
  ui::keepActiveLook(PodcastCueButton);
  PodcastPlayButton = place(new BevelButton(tab), QStringLiteral("PodcastPlayButton"),
                            QRect(286, 474, 38, 29), bottomLeft);
  setPlayerPicture(PodcastPlayButton, Pictures::playdisbtn(), QStringLiteral("playdisbtn"));
  PodcastPlayButton->setEnabled(false);
  ui::keepActiveLook(PodcastPlayButton);

  PodcastElapsedLabel = place(new QLabel(tab), QStringLiteral("PodcastElapsedLabel"),
                              QRect(336, 474, 50, 28), bottomLeft);
  PodcastElapsedLabel->setText(QStringLiteral("0:00:00"));
  PodcastElapsedLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  PodcastPlayerSlider =
      place(new QSlider(Qt::Horizontal, tab), QStringLiteral("PodcastPlayerSlider"),
            QRect(398, 480, 575, 23), bottomStretch);
  // The scale is the same for an episode of any length. Slider values go to the player and come
  // back from its tick unconverted, so the player has to count in this range too.
  PodcastPlayerSlider->setRange(0, 500);
  PodcastPlayerSlider->setValue(0);
  PodcastPlayerSlider->setSingleStep(1);
  // A page step of 20 in 500 moves by 4 percent of the slider's range.
  PodcastPlayerSlider->setPageStep(20);
  // A drag moves playback once, when the slider is released.
  PodcastPlayerSlider->setTracking(false);
  PodcastPlayerSlider->setEnabled(false);
  // Takes the slider's place when the player cannot play (no output device), saying why.
  PodcastPlayerNotice = place(new QLabel(tab), QStringLiteral("PodcastPlayerNotice"),
                              QRect(398, 474, 575, 28), bottomStretch);
  PodcastPlayerNotice->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Notice and slider cover nearly the same rectangle, so one of them has to be hidden.
  // showPlayerState switches between the two.
  PodcastPlayerNotice->setVisible(false);
  PodcastRemainingLabel = place(new QLabel(tab), QStringLiteral("PodcastRemainingLabel"),
                                QRect(982, 474, 50, 28), bottomRight);
  PodcastRemainingLabel->setText(QStringLiteral("0:00:00"));
  PodcastRemainingLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  PodcastEpisodeDescField = place(new TextArea(tab), QStringLiteral("PodcastEpisodeDescField"),
                                  QRect(241, 514, 791, 95), bottomStretch);
  PodcastEpisodeDescField->setReadOnly(true);
  PodcastEpisodeDescField->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// Completes the list before connectEpisodesTab attaches the handlers, so none of the settings made
// here can start one.
void PodcastsPage::openEpisodeList() {
  ui::Listbox* list = PodcastEpisodeListbox;
  episodeDelegate_ = new PodcastEpisodeListDelegate(list, this);
  list->setItemDelegate(episodeDelegate_);
  list->setCheckboxColumn(kTitle);
  list->setColumnAlignment(kSize, Qt::AlignRight | Qt::AlignVCenter);
  list->setColumnAlignment(ColumnNumber(EpisodeColumn::Date), Qt::AlignHCenter | Qt::AlignVCenter);
  list->setColumnAlignment(ColumnNumber(EpisodeColumn::Length), Qt::AlignRight | Qt::AlignVCenter);
  list->setColumnAlignment(ColumnNumber(EpisodeColumn::Plays), Qt::AlignHCenter | Qt::AlignVCenter);
  // The headings show the order; the list never sorts its rows (its channel's parse does).
  list->setSortingEnabled(false);
  // Has to follow setSortingEnabled(false), which in a tree view also turns off clickable headings
  // and the sort indicator. Without clickable sections the header sends no sectionClicked and a
  // press on a heading would do nothing.
  list->header()->setSectionsClickable(true);
  list->header()->setSortIndicatorShown(true);
  sortedColumn_ = kTitle;
  ShowEpisodeOrder(kTitle, false);
  // Rows are dragged out as the loaded episode's file, which the page starts itself.
  list->setDragEnabled(false);
  new PodcastListEvents(list, this, PodcastListEvents::Kind::Episodes);
}

void PodcastsPage::connectEpisodesTab() {
  openEpisodeList();
  // A combo box sends activated for a choice made by the user, not for a row set by the program.
  // Filling the menus from a channel's stored rule thus does not store that rule again.
  for (ui::PopupMenu* menu :
       {PodcastSelectOrderMenu, PodcastSelectDurationMenu, PodcastSelectPlaysMenu,
        PodcastSelectTitleMenu, PodcastLimitEpisodesMenu})
    connect(menu, &QComboBox::activated, this, &PodcastsPage::PodcastSelectionRule_Change);
  // setChecked sends no clicked signal, which is why the heading handler calls the check box's
  // action itself after changing the box.
  connect(PodcastReverseCheckbox, &QCheckBox::clicked, this,
          &PodcastsPage::PodcastReverseCheckbox_Action);
  // textEdited comes with each edit by the user, so the title rule is stored and applied while it
  // is being typed.
  connect(PodcastSelectTitleField, &QLineEdit::textEdited, this,
          &PodcastsPage::PodcastSelectionRule_Change);
  // textChanged also comes for text set by the program. The handler tells the two cases apart by
  // the focus.
  connect(PodcastSelectDurationField, &QLineEdit::textChanged, this,
          &PodcastsPage::PodcastSelectDurationField_TextChange);
  // The hook sees the events before the field does. A key press answered with true goes no
  // further, while the loss of focus is passed on, so the field still does its own handling.
  new PodcastEventHook(PodcastSelectDurationField, [this](QEvent* event) {
    if (event->type() == QEvent::KeyPress)
      return PodcastSelectDurationField_KeyDown(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::FocusOut) PodcastSelectDurationField_LostFocus();
    return false;
  });

  ui::Listbox* list = PodcastEpisodeListbox;
  connect(list->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { pressEpisodeHeading(column); });
  // itemChanged reports any change of an item, be it text, font or check mark. The flag leaves out
  // rows being added and the column test leaves out updates of the Size cell; what remains is
  // compared with the episode in PodcastEpisodeListbox_CellAction.
  connect(list->items(), &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
    if (addingEpisodeRow_ || item->column() != kTitle) return;
    // After the toggle's own handling: the refill replaces the toggled item.
    const int row = item->row();
    // The deferred call carries the row number and not the item, which may be deleted by then. The
    // handler checks the number again before it uses it.
    QTimer::singleShot(0, this, [this, row] { PodcastEpisodeListbox_CellAction(row, kTitle); });
  });
  connect(list, &QAbstractItemView::clicked, this, [this](const QModelIndex& at) {
    PodcastEpisodeListbox_CellClick(at.row(), at.column());
  });
  // The connection belongs to the present selection model. Giving the view another model would
  // create a new selection model, and selection changes would no longer arrive here.
  connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &PodcastsPage::PodcastEpisodeListbox_Change);

  connect(PodcastPlayButton, &QToolButton::clicked, this, &PodcastsPage::PodcastPlayButton_Action);
  connect(PodcastCueButton, &QToolButton::clicked, this, &PodcastsPage::PodcastCueButton_Action);
  // valueChanged does not say who moved the slider, so code that sets it for display has to block
  // its signals or playback would jump.
  connect(PodcastPlayerSlider, &QSlider::valueChanged, this,
          &PodcastsPage::PodcastPlayerSlider_ValueChanged);
  new PodcastEventHook(PodcastPlayerSlider, [this](QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
      sliderMouseDown_ = true;
      // Taken before the slider handles the press, since a click on the track may move the value
      // at once. PodcastPlayerSlider_MouseUp compares against this value.
      sliderPressValue_ = PodcastPlayerSlider->value();
      PodcastPlayerSlider_MouseDown();
    } else if (event->type() == QEvent::MouseButtonRelease) {
      // Cleared at once although the handler runs later: the value the slider sends while it
      // handles the release then counts as a finished move and not as one still held.
      sliderMouseDown_ = false;
      // After the slider has taken the release and sent its value.
      QTimer::singleShot(0, this, &PodcastsPage::PodcastPlayerSlider_MouseUp);
    }
    return false;
  });
}

// The rule controls store the rule, then show the channel under it.
void PodcastsPage::PodcastSelectionRule_Change() {
  // Storing comes first, because the channel is shown again from the stored rule. In the other
  // order the user's new choice would be lost to the old one.
  PodcastModule::PodcastInterfaceChange();
  if (!PodcastModule::PodcastListBoxChanging) PodcastModule::PodcastListboxChange();
}

void PodcastsPage::PodcastReverseCheckbox_Action() { PodcastSelectionRule_Change(); }

// Only a text set by the program counts here; typing is read when the field is left.
void PodcastsPage::PodcastSelectDurationField_TextChange() {
  // While "12:3" is being typed the field has the focus and nothing is stored.
  // PodcastSelectDurationField_LostFocus takes the finished text.
  if (PodcastSelectDurationField->hasFocus()) return;
  PodcastSelectionRule_Change();
}

// Translates a key press into one character code for DurationFieldKey, which decides what happens
// to the text, and returns whether the field is kept from handling the key. The codes for the
// arrows, 28 to 31, have to be the ones that function expects.
bool PodcastsPage::PodcastSelectDurationField_KeyDown(QKeyEvent* event) {
  QChar key;
  // The named keys are sorted out before the event's text is looked at. An arrow key brings no
  // text and would otherwise be taken for a modifier and skip the filter.
  switch (event->key()) {
    case Qt::Key_Tab: key = QChar(9); break;
    case Qt::Key_Backspace: key = QChar(8); break;
    case Qt::Key_Escape: key = QChar(27); break;
    case Qt::Key_Delete: key = QChar(127); break;
    case Qt::Key_Left: key = QChar(28); break;
    case Qt::Key_Right: key = QChar(29); break;
    case Qt::Key_Up: key = QChar(30); break;
    case Qt::Key_Down: key = QChar(31); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: key = QChar(13); break;
    default:
      // Keys without a character (a modifier alone) are none of the filter's.
      if (event->text().isEmpty()) return false;
      key = event->text().at(0);
  }
  ui::TextField* field = PodcastSelectDurationField;
  // Describes where the key would act. In "12:30" with "30" selected this gives start 3 and length
  // 2; with the cursor at the end and no selection it gives 5 and 0.
  const int start = field->hasSelectedText() ? field->selectionStart() : field->cursorPosition();
  const int length = field->hasSelectedText() ? int(field->selectedText().size()) : 0;
  const PodcastModule::DurationKey answer =
      PodcastModule::DurationFieldKey(field->text(), start, length, key);
  // insert replaces the selected text, or adds at the cursor if nothing is selected. The
  // textChanged it causes is ignored, as the field has the focus during typing.
  if (!answer.insert.isEmpty()) field->insert(answer.insert);
  return answer.consumed;
}

void PodcastsPage::PodcastSelectDurationField_LostFocus() {
  const QString tidy = PodcastModule::NormalizedDurationField(PodcastSelectDurationField->text());
  if (tidy != PodcastSelectDurationField->text()) {
    // The tidied text is stored once, below.
    const QSignalBlocker quiet(PodcastSelectDurationField);
    PodcastSelectDurationField->setText(tidy);
  }
  // Runs on each loss of focus, whether the text was tidied or not, since typing in this field has
  // stored nothing so far.
  PodcastModule::PodcastInterfaceChange();
  PodcastModule::PodcastListboxChange();
}

void PodcastsPage::pressEpisodeHeading(int column) {
  // A press on the sorted column turns its direction; on another sortable one, that
  // column becomes the sorted one. The other headings show no order.
  if (sortable(column)) {
    if (column == sortedColumn_)
      descending_[column] = !descending_[column];
    else
      sortedColumn_ = column;
  }
  // Qt's header moves its own indicator to the clicked section before it reports the click. This
  // puts back the page's order, above all after a press on a heading that does not sort.
  showEpisodeSortIndicator();
  // Told after the state is updated: the handler reads descending_ to learn the new direction.
  PodcastEpisodeListbox_HeaderPressed(column);
}

void PodcastsPage::showEpisodeSortIndicator() {
  QHeaderView* header = PodcastEpisodeListbox->header();
  // Keeps sortIndicatorChanged from going out, as this is a change of display and not a request to
  // sort.
  const QSignalBlocker quiet(header);
  header->setSortIndicatorShown(sortable(sortedColumn_));
  // sortedColumn_ indexes descending_ here and so has to be a valid column. pressEpisodeHeading
  // accepts sortable columns, and ShowEpisodeOrder replaces numbers outside the range with the
  // title column.
  header->setSortIndicator(sortedColumn_,
                           descending_[sortedColumn_] ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void PodcastsPage::PodcastEpisodeListbox_HeaderPressed(int column) {
  if (column == kBlank) return;
  // The headings that sort nothing of their own sort by the episode's place in the feed.
  if (column < 0 || column >= kEpisodeColumnCount) return;
  if (!sortable(column)) {
    // Comes back to this method with kTitle, so SortsBy has to accept the Episode column or the
    // two methods would call each other without end. If the title is already the sorted column,
    // the press also turns its direction.
    pressEpisodeHeading(kTitle);
    return;
  }
  if (PodcastModule::PodcastListBoxChanging) return;
  const PodcastChannel shown = PodcastModule::SelectedPodcast;
  if (!shown) return;
  // The row in the channel list is used as the index into PodcastChannels, so both have to be in
  // the same order. It is -1 when no channel is selected, hence the range tests before each use.
  const int row = PodcastListbox->listIndex();
  const auto& channels = PodcastModule::PodcastChannels;
  if (column != kTitle) {
    // Columns other than the title sort in one direction. A second press on Date has just turned
    // its flag to descending; it is set back here and the indicator drawn again to match.
    descending_[column] = false;
    showEpisodeSortIndicator();
    // Set before the parse below, which is what puts the episodes in order.
    shown->SortColumn = column;
    PodcastModule::PodcastInterfaceChange();
    if (row < int(channels.size()) && row >= 0) channels[size_t(row)]->ParseXMLtoChannel();
    return;
  }
  shown->SortColumn = kTitle;
  // The title's direction and the Reverse check box are one setting shown in two places. With the
  // box off, a press on the sorted title makes reverse true, so the box is ticked and its action
  // stores the rule and shows the channel.
  const bool reverse = descending_[kTitle];
  if (PodcastReverseCheckbox->isChecked() != reverse) {
    {
      const QSignalBlocker quiet(PodcastReverseCheckbox);
      PodcastReverseCheckbox->setChecked(reverse);
    }
    PodcastReverseCheckbox_Action();
    return;
  }
  // Reverse as it was: the rows follow the new order at once all the same.
  PodcastModule::PodcastInterfaceChange();
  if (row < int(channels.size()) && row >= 0) channels[size_t(row)]->ParseXMLtoChannel();
}

// Draws what the plain cell text cannot show: the episode number and the green mark in the title
// column, and the pictures in the Size column. Coordinates count from the cell's top left corner.
// Rows without an episode of the shown channel get nothing.
void PodcastsPage::PodcastEpisodeListbox_CellTextPaint(QPainter& g, int row, int column) const {
  const PodcastChannel c = PodcastModule::SelectedPodcast;
  if (!c || row < 0 || row >= int(c->Episodes.size())) return;
  const ui::Listbox* list = PodcastEpisodeListbox;
  if (column == kTitle) {
    constexpr int x0 = PodcastEpisodeListDelegate::kCheckBoxRoom;
    const QString number = QString::number(c->Episodes[size_t(row)]->idx);
    const int w = g.fontMetrics().horizontalAdvance(number);
    // Centres the number in a slot 22 pixels wide: a number 8 pixels wide starts 7 pixels into it.
    g.drawText(x0 + (22 - w) / 2, 17, number);
    // SelectedEpisodeIdx is compared with the row, so it is a place in Episodes. The idx drawn
    // above is the episode's own number and need not equal the row.
    if (row == c->SelectedEpisodeIdx) {
      QFont font = list->font();
      // A bold row carries its font on the item. Measured with the list's regular font, the mark
      // would come out too short for a bold title.
      if (const QStandardItem* item = list->items()->item(row, kTitle)) font = item->font();
      const int titleWidth = QFontMetrics(font).horizontalAdvance(list->cell(row, kTitle));
      g.save();
      g.setRenderHint(QPainter::Antialiasing);
      g.setPen(Qt::NoPen);
      g.setBrush(kGreenMark);
      // A title 100 pixels wide gets a mark 107 pixels wide, which leaves a little room beside the
      // text.
      g.drawRoundedRect(QRectF(x0 + 41, 4, titleWidth + 7, 18), 6, 6);
      g.restore();
      // Set after restore, so the light colour stays on the painter when this method returns. The
      // number has been drawn before and keeps the colour it had.
      g.setPen(kOnGreen);
    }
    return;
  }
  if (column != kSize) return;
  const QString size = list->cell(row, kSize);
  const int width = list->columnWidth(kSize);
  // The Size cell's text doubles as a state: two spaces ask for the caution picture, one space or
  // nothing for the download picture. Other text gets no picture. Code that fills the cell has to
  // keep to these exact strings.
  if (size == QStringLiteral("  ")) {
    g.drawPixmap(width - 26, 3, Pictures::cautionicon1());
  } else if (size == QStringLiteral(" ") || size.isEmpty()) {
    const bool highlighted = list->selected(row) && list->hasFocus();
    g.drawPixmap(width - 30, 0,
                 highlighted ? Pictures::podcastdownloadinverted() : Pictures::podcastdownload());
  }
}

void PodcastsPage::PodcastEpisodeListbox_CellBackgroundPaint(QPainter& g, int row, int) const {
  // Bands lie behind rows 0, 2, 4 and so on; the rows between keep the list's own background.
  if (row % 2 != 0) return;
  g.fillRect(QRect(0, 0, 1600, kRowHeight), ui::isDarkAppearance() ? kDarkBand : kBand);
}

void PodcastsPage::PodcastEpisodeListbox_CellAction(int row, int column) {
  const PodcastChannel c = PodcastModule::SelectedPodcast;
  // The call was deferred, so channel, episodes and rows may have changed since the click. The row
  // has to exist both in the channel and in the list.
  if (column != kTitle || !c || row < 0 || row >= int(c->Episodes.size()) ||
      row >= PodcastEpisodeListbox->listCount())
    return;
  const PodcastEpisode e = c->Episodes[size_t(row)];
  const bool ticked = PodcastEpisodeListbox->cellCheck(row, kTitle);
  // Ends the handling when the box already agrees with the episode, which also covers item changes
  // that were not a toggle. Without it they would save the channel and refill the list for
  // nothing.
  if (e->Checked == ticked) return;
  // DisplayEpisodes fills the list anew, which would lose the user's place, so the scroll position
  // is noted here and put back at the end.
  const int scrolled = PodcastEpisodeListbox->verticalScrollBar()->value();
  e->Checked = ticked;
  c->MarkChanged();
  c->Save();
  // The episode is chosen again after its tick has changed and before the rows are shown, so the
  // green mark is drawn from the new choice.
  c->GetSelectedEpisode();
  PodcastModule::DisplayEpisodes();
  PodcastEpisodeListbox->verticalScrollBar()->setValue(scrolled);
}

void PodcastsPage::PodcastEpisodeListbox_CellClick(int row, int column) {
  try {
    if (column != kSize) return;
    const int channelRow = SelectedChannelRow();
    const auto& channels = PodcastModule::PodcastChannels;
    if (channelRow < 0 || channelRow >= int(channels.size())) return;
    if (PodcastEpisodeListbox->listCount() == 0) return;
    const PodcastChannel c = channels[size_t(channelRow)];
    if (row < 0 || row >= int(c->Episodes.size())) return;
    const PodcastEpisode e = c->Episodes[size_t(row)];
    // Not downloaded, or broken (a file too short to be whole).
    if (e->downloaded < 0 || e->downloaded >= kSmallestWholeEpisodeBytes) return;
    e->downloaded = -1;
    PodcastDownloader& downloader = PodcastModule::PodcastDownloader1();
    downloader.QueuedEpisodes.push_back(e);
    downloader.UserInitiated = true;
    // Takes no argument, so the episode has to be in the queue and the flag set before this call.
    downloader.DownloadFile();
    // The ellipsis is none of the strings that stand for a picture, so the download picture
    // disappears and the cell shows that the click was taken.
    PodcastEpisodeListbox->setCell(row, kSize, QStringLiteral("…"));
  } catch (const std::exception& e) {
    // The list's click handling goes on.
    PodcastModule::LogFailure(QStringLiteral("queueing the episode's download"), e);
  }
}

void PodcastsPage::PodcastEpisodeListbox_ContextualClick(const QPoint& at) {
  try {
    const int row = PodcastEpisodeListbox->listIndex();
    const PodcastChannel c = PodcastModule::SelectedPodcast;
    if (row < 0 || !c || row >= int(c->Episodes.size())) return;
    const QString size = PodcastEpisodeListbox->cell(row, kSize);
    // Without a downloaded file there is nothing to reveal. The two spaces of the caution picture
    // are not excluded, so such a row still gets the menu.
    if (size.isEmpty() || size == QStringLiteral(" ")) return;
    QMenu menu(PodcastEpisodeListbox);
    menu.setObjectName(QStringLiteral("PodcastEpisodeMenu"));
    QAction* reveal = menu.addAction(QStringLiteral("Show in Finder"));
    // exec runs its own event loop until the menu closes, and the selection can change meanwhile.
    // The row is therefore read and range-checked again afterwards.
    if (menu.exec(PodcastEpisodeListbox->viewport()->mapToGlobal(at)) != reveal) return;
    // The menu concerns the selected row, whichever row was under the pointer.
    const int shown = PodcastEpisodeListbox->listIndex();
    if (shown >= 0 && shown < int(c->Episodes.size()))
      Module1::RevealinFinder(c->Episodes[size_t(shown)]->downloadedFilePath);
  } catch (const std::exception& e) {
    PodcastModule::LogFailure(QStringLiteral("the episode's menu"), e);
  }
}

// Gives null when no track is loaded; otherwise the caller owns the returned object until it hands
// it to a drag.
QMimeData* PodcastsPage::PodcastEpisodeDragData() const {
  if (PodcastModule::selectedTrack.isEmpty()) return nullptr;
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile(PodcastModule::selectedTrack)});
  return data;
}

bool PodcastsPage::PodcastEpisodeListbox_DragRow() {
  QMimeData* data = PodcastEpisodeDragData();
  if (!data) return false;
  auto* drag = new QDrag(PodcastEpisodeListbox);
  // The drag takes over the data, so it must not be deleted here.
  drag->setMimeData(data);
  // Returns when the drag is over. Offering copy alone keeps the receiver from being asked to move
  // the episode's file away. The true below means that a drag was started, even if it was dropped
  // nowhere.
  drag->exec(Qt::CopyAction);
  return true;
}

void PodcastsPage::PodcastEpisodeListbox_Change() {
  // While the flag is set, selection changes leave text and player as they are.
  if (PodcastModule::EpisodeListChanging) return;
  ui::TextArea* text = PodcastEpisodeDescField;
  const int row =
      PodcastEpisodeListbox->selectedCount() == 1 ? PodcastEpisodeListbox->listIndex() : -1;
  const PodcastChannel c = PodcastModule::SelectedPodcast;
  if (row < 0) {
    text->clear();
    text->setEnabled(false);
    resetPlayer();
  } else {
    text->setEnabled(true);
    if (!c || row >= int(c->Episodes.size())) {
      resetPlayer();
    } else {
      const PodcastEpisode e = c->Episodes[size_t(row)];
      // The description stands in when the feed gave no summary.
      text->setPlainText(e->summary.isEmpty() ? e->description : e->summary);
      PodcastModule::EpisodePlayer& player = PodcastModule::Preview();
      // Selecting the file that is already loaded leaves buttons, slider and playback untouched.
      // The two other answers bring the controls in line with the player's new state.
      switch (player.select(e->downloadedFilePath)) {
        case PodcastModule::EpisodePlayer::Selection::Reset: ShowPlayerReset(false); break;
        case PodcastModule::EpisodePlayer::Selection::Loaded:
          showPlayerState();
          PodcastRemainingLabel->setText(player.remainingText());
          break;
        case PodcastModule::EpisodePlayer::Selection::SameFile: break;
      }
    }
  }
  text->verticalScrollBar()->setValue(0);
}

void PodcastsPage::resetPlayer() {
  // The player goes first, because ShowPlayerReset reads the state of the player to set the
  // buttons.
  PodcastModule::Preview().reset();
  ShowPlayerReset(false);
}

// Derives buttons, slider, notice and timer from the player's present state and keeps nothing of
// its own, so it can be called after any change of the player. Time labels and slider position are
// left to the callers and the timer.
void PodcastsPage::showPlayerState() {
  using State = PodcastModule::EpisodePlayer::State;
  const PodcastModule::EpisodePlayer& player = PodcastModule::Preview();
  const State state = player.state();
  PodcastPlayButton->setEnabled(state != State::Empty);
  if (state == State::Empty)
    setPlayerPicture(PodcastPlayButton, Pictures::playdisbtn(), QStringLiteral("playdisbtn"));
  else if (state == State::Playing)
    setPlayerPicture(PodcastPlayButton, Pictures::pausebtn(), QStringLiteral("pausebtn"));
  else
    setPlayerPicture(PodcastPlayButton, Pictures::playbtn(), QStringLiteral("playbtn"));
  PodcastCueButton->setEnabled(player.cueEnabled());
  if (player.cueEnabled())
    setPlayerPicture(PodcastCueButton, Pictures::cuebtn(), QStringLiteral("cuebtn"));
  else
    setPlayerPicture(PodcastCueButton, Pictures::cuedisbtn(), QStringLiteral("cuedisbtn"));
  PodcastPlayerSlider->setEnabled(state != State::Empty);
  const QString notice = player.playFailure();
  PodcastPlayerNotice->setText(notice);
  PodcastPlayerNotice->setVisible(!notice.isEmpty());
  PodcastPlayerSlider->setVisible(notice.isEmpty());
  // The timer runs for any loaded episode, not just during playback, and stops when the player is
  // empty.
  SetPlayerTimerRunning(state != State::Empty);
}

void PodcastsPage::ShowPlayerReset(bool description) {
  showPlayerState();
  {
    // Unblocked, the move to 0 would reach PodcastPlayerSlider_ValueChanged and be passed to the
    // player as a new position.
    const QSignalBlocker quiet(PodcastPlayerSlider);
    PodcastPlayerSlider->setValue(0);
  }
  PodcastRemainingLabel->setText(QStringLiteral("-0:00:00"));
  PodcastElapsedLabel->setText(QStringLiteral("0:00:00"));
  if (!description) return;
  PodcastEpisodeDescField->clear();
  PodcastEpisodeDescField->verticalScrollBar()->setValue(0);
}

void PodcastsPage::PodcastPlayButton_Action() {
  // A refused play changes no state but may have a reason to show.
  PodcastModule::Preview().playPressed();
  showPlayerState();
}

void PodcastsPage::PodcastCueButton_Action() {
  // Unlike the play button, a press that the player answers with false leaves the controls as they
  // are.
  if (PodcastModule::Preview().cuePressed()) showPlayerState();
}

void PodcastsPage::PodcastPlayerSlider_MouseDown() { PodcastModule::Preview().sliderPressed(); }

void PodcastsPage::PodcastPlayerSlider_ValueChanged() {
  // The second value tells the player whether the slider is still held. A step by keyboard arrives
  // with false, a jump caused by pressing on the track with true.
  PodcastModule::Preview().sliderValueChanged(
      PodcastPlayerSlider->value(), sliderMouseDown_ || PodcastPlayerSlider->isSliderDown());
}

// A release that brought no value change of its own still moves playback to where a press
// on the track put the slider, and ends the hold in any case.
void PodcastsPage::PodcastPlayerSlider_MouseUp() {
  PodcastModule::EpisodePlayer& player = PodcastModule::Preview();
  // If the slider's own release value has already ended the hold, there is nothing left to do. The
  // same goes for a new press that came before this deferred call; its own release will follow.
  if (!player.sliderBlock() || sliderMouseDown_) return;
  // Pressed at 100, a click on the track may page the slider to 120 while the button is down,
  // which was reported as held. On release 120 differs from 100 and is sent once more as final;
  // had the value stayed at 100, just the hold ends.
  if (PodcastPlayerSlider->value() != sliderPressValue_)
    player.sliderValueChanged(PodcastPlayerSlider->value(), false);
  else
    player.sliderReleased();
}

void PodcastsPage::PodcastPlayerTimer_Action() {
  const PodcastModule::EpisodePlayer::Tick tick = PodcastModule::Preview().tick();
  if (!tick.active) return;
  PodcastRemainingLabel->setText(tick.remaining);
  PodcastElapsedLabel->setText(tick.elapsed);
  // A negative value means that this tick has no position for the slider, which then stays where
  // it is.
  if (tick.slider >= 0) {
    // Otherwise each tick would be taken for a move by the user and sent back to the player.
    const QSignalBlocker quiet(PodcastPlayerSlider);
    PodcastPlayerSlider->setValue(tick.slider);
  }
  if (tick.ended) showPlayerState();
}

int PodcastsPage::SelectedEpisodeRow() const {
  return PodcastEpisodeListbox->selectedCount() == 1 ? PodcastEpisodeListbox->listIndex() : -1;
}

void PodcastsPage::DeleteAllEpisodeRows() {
  // Read before the rows go, since afterwards there is no selection left to ask about.
  const bool hadSelection = PodcastEpisodeListbox->selectedCount() > 0;
  {
    // Holds back selection changes during the deletion, so the handler does not run on a
    // half-emptied list. It is called once below, finds no row and clears the text and the player,
    // unless EpisodeListChanging is set.
    const QSignalBlocker quiet(PodcastEpisodeListbox->selectionModel());
    PodcastEpisodeListbox->deleteAllRows();
  }
  // The loss of the selection reaches the list's handler as any other would.
  if (hadSelection) PodcastEpisodeListbox_Change();
}

// Displays an order decided elsewhere: nothing is stored and no channel is parsed.
void PodcastsPage::ShowEpisodeOrder(qint64 sortColumn, bool reverse) {
  // The range is tested on the 64-bit number, before the conversion to int could turn a huge value
  // into a valid column. A value such as -1 falls back to the title.
  sortedColumn_ = sortColumn >= 0 && sortColumn < kEpisodeColumnCount ? int(sortColumn) : kTitle;
  descending_[kTitle] = reverse;
  showEpisodeSortIndicator();
}

void PodcastsPage::AddEpisodeRow(const QStringList& cells, bool bold, bool checked) {
  // Font and check mark set below change the item and would otherwise be taken for a click on the
  // check box.
  const ScopedFlag adding(addingEpisodeRow_);
  ui::Listbox* list = PodcastEpisodeListbox;
  list->addRow(cells);
  // Relies on addRow placing the new row at the end.
  const int row = list->listCount() - 1;
  if (bold) {
    QFont font = list->font();
    font.setBold(true);
    // The font is kept on the title's item, where PodcastEpisodeListbox_CellTextPaint finds it to
    // measure the green mark.
    list->items()->item(row, kTitle)->setFont(font);
  }
  list->setCellCheck(row, kTitle, checked);
}

void PodcastsPage::SelectEpisodeRow(int row) { PodcastEpisodeListbox->setListIndex(row); }

int PodcastsPage::EpisodeRowCount() const { return PodcastEpisodeListbox->listCount(); }

QString PodcastsPage::EpisodeRowTitle(int row) const {
  return row >= 0 && row < PodcastEpisodeListbox->listCount()
             ? PodcastEpisodeListbox->cell(row, kTitle)
             : QString();
}

// Rows outside the list are ignored, so a late report for a row that is gone does no harm. The
// text may be one of the space strings that stand for a picture.
void PodcastsPage::SetEpisodeSizeCell(int row, const QString& text) {
  if (row >= 0 && row < PodcastEpisodeListbox->listCount())
    PodcastEpisodeListbox->setCell(row, kSize, text);
}
