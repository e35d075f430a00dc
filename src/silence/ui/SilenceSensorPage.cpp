/*
 * Builds the silence sensor's page and carries data both ways between its controls and
 * SilenceSense. Selecting one row loads that profile into the editor; edits then go through the
 * handlers to SilenceSense, which writes them to the selected profile, while the level tick calls
 * back through the display methods. SilenceProfileListboxChanging is set while the controls are
 * being filled, so that loading a profile is not taken for editing it. A row's number in the list
 * is also its index in SilenceSense::Profiles, so adding, deleting and dragging must change both
 * alike.
 */
#include "silence/ui/SilenceSensorPage.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolTip>
#include <QValidator>

#include "library/MenuLists.h"
#include "library/PopulateMenus.h"
#include "log/Logging.h"
#include "platform/Calendar.h"
#include "silence/SilenceProfileClass.h"
#include "silence/SilenceSense.h"
#include "store/Module1.h"
#include "store/ScopedFlag.h"
#include "store/SystemServices.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Builders.h"
#include "ui/controls/LogView.h"
#include "ui/controls/MenuFill.h"
#include "ui/controls/PaletteKeeper.h"
#include "ui/controls/RowStripes.h"
#include "ui/dialogs/ScriptFiles.h"
#include "ui/resources/Pictures.h"

namespace {

using ui::place;

using ui::kLeftBottom;
using ui::kLeftTopRight;

// The page's text is at the system's standard size unless a control says 11 (the
// window's default).
template <class W>
W* atControlSize(W* w) {
  w->setFont(ui::standardFont());
  return w;
}

// Sliders start disabled, because there is nothing to edit until a profile is loaded. A page step
// of 20 is 2 dB on the threshold slider and 20 percent on the playthrough slider.
QSlider* slider(QWidget* page, const QString& name, const QRect& rect, int maximum, int value) {
  auto* s = ui::makeSlider(page, name, rect, 0, maximum, value);
  s->setPageStep(20);
  s->setEnabled(false);
  return s;
}

ui::Shape* separator(QWidget* page, const QString& name, const QRect& rect) {
  return place(new ui::Shape(page, ui::Shape::Separator), name, rect, kLeftTopRight);
}

// The size of SilenceTimeCanvas in createSettings; the two have to change together.
constexpr int kBarWidth = 450;
constexpr int kBarHeight = 20;
// Leaves room at the left for the picture that marks the watched profile.
constexpr int kRowTextOffset = 30;
// New silence scripts start from this template of the resources.
const QString kSilenceScriptTemplate = QStringLiteral("NewSilScript.sh");

// Refuses a keystroke or a paste that would give a name no profile file can hold, and
// keeps the reason for the page to show.
class ProfileNameValidator final : public QValidator {
 public:
  using QValidator::QValidator;
  // Invalid makes the line edit drop the change and emit inputRejected. Intermediate is not used,
  // so a text refused here cannot stand in the editor even for a moment.
  State validate(QString& input, int&) const override {
    refusal_ = Module1::SilenceProfileNameRefusal(input);
    return refusal_.isEmpty() ? Acceptable : Invalid;
  }
  QString refusal() const { return refusal_; }

 private:
  // Mutable because QValidator declares validate const, and the reason has to outlast the call for
  // the inputRejected handler.
  mutable QString refusal_;
};

// The profile list's rows: stripes, the watched profile's picture, the names 30 px in,
// and the in-place editor whose every keystroke renames the profile.
class ProfileListDelegate final : public ui::HandledCellsDelegate {
 public:
  ProfileListDelegate(ui::Listbox* list, SilenceSensorPage* page)
      : HandledCellsDelegate(list), page_(page) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    auto* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      // The line edit is the parent, so the validator goes when the editor closes.
      auto* names = new ProfileNameValidator(line);
      line->setValidator(names);
      // Unlike textChanged, textEdited is not emitted for setText, so only the user's typing
      // renames the profile and text set by the program cannot loop back.
      QObject::connect(line, &QLineEdit::textEdited, page_, [this](const QString& text) {
        page_->SilenceProfileListbox_CellTextChange(text);
      });
      QObject::connect(line, &QLineEdit::inputRejected, page_, [this, line, names] {
        page_->SilenceProfileName_Refused(line, names->refusal());
      });
    }
    return editor;
  }
  // The model keeps the rows' text in step with the store; the editor's close writes
  // nothing more.
  void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

 protected:
  bool hasPage() const override { return true; }
  void paintBackground(QPainter& g, int row, int) const override {
    page_->SilenceProfileListbox_CellBackgroundPaint(g, row);
  }
  void paintText(QPainter& g, int row, int, int) const override {
    page_->SilenceProfileListbox_CellTextPaint(g, row);
  }
  int textX(int) const override { return kRowTextOffset; }

 private:
  SilenceSensorPage* page_;
};

// The profile list's own drags only; the page moves the rows and the profiles together.
class ProfileListDrops final : public QObject {
 public:
  // The list is the parent and owns the filter. It sits on the viewport, because that is the
  // widget that receives an item view's drag and drop events.
  ProfileListDrops(ui::Listbox* list, SilenceSensorPage* page)
      : QObject(list), list_(list), page_(page) {
    list_->viewport()->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove:
        // An own drag goes on to the list's normal handling; a drag from elsewhere is ignored and
        // stops here.
        if (ui::ownRowsDrag(*list_, *static_cast<QDropEvent*>(event))) return false;
        event->ignore();
        return true;
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        bool moved = false;
        // The target is worked out from the row under the pointer and the selected rows, before
        // anything moves.
        if (ui::ownRowsDrag(*list_, *drop))
          moved = page_->SilenceProfileListbox_DragReorderRows(ui::moveTarget(
              ui::dropRow(*list_, drop->position().toPoint()), list_->selectedRowNumbers()));
        ui::endOwnDrop(*list_, drop, moved);
        // The drop is consumed whether or not rows moved. If the list handled it too, it would
        // move its rows a second time, without the profiles.
        return true;
      }
      default: return false;
    }
  }

 private:
  ui::Listbox* list_;
  SilenceSensorPage* page_;
};

}  // namespace

// The handlers are connected last: they need the controls to exist, and the starting values set
// while building must not run them.
SilenceSensorPage::SilenceSensorPage(QWidget* page) : QObject(page), page_(page) {
  createProfileList();
  createSettings();
  createOnError();
  createOnRestore();
  createLog();
  connectHandlers();
}

SilenceSensorPage::~SilenceSensorPage() {
  // Another page may have registered since, so the display is cleared only while it is still this
  // one. Without this the next level tick would write to a page that is gone.
  if (SilenceSense::CurrentDisplay() == this) SilenceSense::SetDisplay(nullptr);
}

void SilenceSensorPage::createProfileList() {
  SilenceProfileListbox =
      atControlSize(place(new ui::Listbox(page_), QStringLiteral("SilenceProfileListbox"),
                          QRect(0, 47, 209, 581), ui::kLeftTopBottom));
  SilenceProfileListbox->setColumnCount(1);
  SilenceProfileListbox->setHeadings(QStringLiteral("Profile"));
  SilenceProfileListbox->setColumnWidths(QStringLiteral("*"));
  // SilenceProfileListbox_CellBackgroundPaint fills a stripe of the same 24 pixels.
  SilenceProfileListbox->setRowHeight(24);
  SilenceProfileListbox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SilenceProfileListbox->header()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows are reordered by dragging within the list, without a drop indicator.
  SilenceProfileListbox->setDragDropMode(QAbstractItemView::InternalMove);
  SilenceProfileListbox->setDefaultDropAction(Qt::MoveAction);
  SilenceProfileListbox->setDropIndicatorShown(false);

  // "+" and "-": bold captions, no keyboard focus.
  NewSilenceProfileButton =
      ui::withFocus(ui::makeBevelButton(page_, QStringLiteral("NewSilenceProfileButton"),
                                        QRect(0, 627, 23, 23), QStringLiteral("+"), kLeftBottom),
                    Qt::TabFocus);
  DeleteSilenceProfileButton =
      ui::withFocus(ui::makeBevelButton(page_, QStringLiteral("DeleteSilenceProfileButton"),
                                        QRect(22, 627, 23, 23), QStringLiteral("-"), kLeftBottom),
                    Qt::TabFocus);
  for (ui::BevelButton* b : {NewSilenceProfileButton, DeleteSilenceProfileButton}) {
    b->setFont(ui::standardFont(true));
    // Replaces the tab focus the buttons were made with.
    b->setFocusPolicy(Qt::NoFocus);
  }
  // loadProfile decides whether the loaded profile may be deleted.
  DeleteSilenceProfileButton->setEnabled(false);
}

// Lays out the button, input, level, threshold and duration rows. What edits a profile starts
// disabled, and loadProfile and clearEditor switch it on and off.
void SilenceSensorPage::createSettings() {
  SilenceButton = atControlSize(ui::withFocus(
      ui::makeBevelButton(page_, QStringLiteral("SilenceButton"), QRect(235, 50, 85, 22),
                          QStringLiteral("Off"), ui::kLeftTop, ui::BevelButton::Toggle),
      Qt::TabFocus));
  SilenceButton->setEnabled(false);
  // Why there is no input or why On did not start; hidden while there is nothing to say.
  InputNoticeLabel = atControlSize(ui::makeLabel(page_, QStringLiteral("InputNoticeLabel"),
                                                 QRect(329, 51, 669, 20), QString(),
                                                 Qt::AlignLeft | Qt::AlignVCenter));
  InputNoticeLabel->setVisible(false);

  Label10 =
      atControlSize(ui::makeLabel(page_, QStringLiteral("Label10"), QRect(235, 88, 85, 20),
                                  QStringLiteral("Input:"), Qt::AlignRight | Qt::AlignVCenter));
  SilenceAudioInDevicesMenu = ui::startDisabled(atControlSize(
      ui::makeMenu(page_, QStringLiteral("SilenceAudioInDevicesMenu"), QRect(329, 89, 243, 20))));
  Label9 = atControlSize(ui::makeLabel(page_, QStringLiteral("Label9"), QRect(698, 88, 82, 20),
                                       QStringLiteral("Playthrough:")));
  SilencePlaythroughSlider =
      slider(page_, QStringLiteral("SilencePlaythroughSlider"), QRect(781, 92, 150, 23), 100, 0);
  SilencePlaythroughSlider->setTickPosition(QSlider::NoTicks);

  // Meter and threshold share one scale: v from 0 to 600 is (v - 600) / 10 dB.
  Label11 =
      atControlSize(ui::makeLabel(page_, QStringLiteral("Label11"), QRect(235, 123, 85, 20),
                                  QStringLiteral("Level:"), Qt::AlignRight | Qt::AlignVCenter));
  // The meter is 600 pixels wide for a range of 600, so one pixel stands for a tenth of a decibel.
  audioLevelMeter =
      place(new QProgressBar(page_), QStringLiteral("audioLevelMeter"), QRect(329, 124, 600, 20));
  audioLevelMeter->setRange(0, 600);
  audioLevelMeter->setValue(0);
  audioLevelMeter->setTextVisible(false);
  dbLabel =
      atControlSize(ui::makeLabel(page_, QStringLiteral("dbLabel"), QRect(943, 123, 55, 20),
                                  QStringLiteral("-60.0dB"), Qt::AlignRight | Qt::AlignVCenter));

  Label12 =
      atControlSize(ui::makeLabel(page_, QStringLiteral("Label12"), QRect(235, 158, 85, 20),
                                  QStringLiteral("Threshold:"), Qt::AlignRight | Qt::AlignVCenter));
  // Starts at 300, which is (300 - 600) / 10 = -30 dB and matches the text of dbLabel1 below.
  SilenceThresholdSlider =
      slider(page_, QStringLiteral("SilenceThresholdSlider"), QRect(332, 162, 600, 23), 600, 300);
  SilenceThresholdSlider->setTickPosition(QSlider::TicksBelow);
  dbLabel1 =
      atControlSize(ui::makeLabel(page_, QStringLiteral("dbLabel1"), QRect(943, 158, 55, 20),
                                  QStringLiteral("-30.0dB"), Qt::AlignRight | Qt::AlignVCenter));

  Label13 =
      atControlSize(ui::makeLabel(page_, QStringLiteral("Label13"), QRect(235, 193, 85, 20),
                                  QStringLiteral("Duration:"), Qt::AlignRight | Qt::AlignVCenter));
  SilenceDurationMenu = ui::startDisabled(atControlSize(
      ui::makeMenu(page_, QStringLiteral("SilenceDurationMenu"), QRect(329, 193, 55, 20))));
  // Row i stands for (i + 1) x 5 seconds.
  for (int seconds = 5; seconds <= 90; seconds += 5)
    SilenceDurationMenu->addRow(QString::number(seconds));
  // Adding rows to an empty combo box selects the first one, so the choice is taken back: no
  // duration is shown until a profile is loaded.
  SilenceDurationMenu->setListIndex(-1);
  Label14 = atControlSize(ui::makeLabel(page_, QStringLiteral("Label14"), QRect(396, 193, 100, 20),
                                        QStringLiteral("Seconds")));
  // Has to stay as large as kBarWidth by kBarHeight, which the painting uses instead of the
  // canvas's own size.
  SilenceTimeCanvas =
      place(new ui::Canvas(page_), QStringLiteral("SilenceTimeCanvas"), QRect(481, 193, 450, 20));
  SilenceTimeCanvas->setFocusPolicy(Qt::NoFocus);
  silenceDurationLabel = atControlSize(
      ui::makeLabel(page_, QStringLiteral("silenceDurationLabel"), QRect(950, 193, 38, 20),
                    QStringLiteral("0.0s"), Qt::AlignRight | Qt::AlignVCenter));
}

// The same row of controls as createOnRestore, plus the caution picture. FillScriptMenus fills the
// script menus of both.
void SilenceSensorPage::createOnError() {
  Label16 = ui::makeLabel(page_, QStringLiteral("Label16"), QRect(235, 231, 53, 20),
                          QStringLiteral("On Error"));
  Separator2 = separator(page_, QStringLiteral("Separator2"), QRect(291, 231, 707, 20));
  Label15 = atControlSize(ui::makeLabel(page_, QStringLiteral("Label15"), QRect(235, 258, 85, 20),
                                        QStringLiteral("AppleScript:"),
                                        Qt::AlignRight | Qt::AlignVCenter));
  SilenceOnErrorMenu = ui::startDisabled(atControlSize(
      ui::makeMenu(page_, QStringLiteral("SilenceOnErrorMenu"), QRect(329, 259, 243, 20))));
  SilenceOnErrEdit =
      ui::withFocus(ui::makeBevelButton(page_, QStringLiteral("SilenceOnErrEdit"),
                                        QRect(589, 259, 60, 22), QStringLiteral("Edit…")),
                    Qt::TabFocus);
  SilenceOnErrEdit->setEnabled(false);
  SilenceOnErrNew =
      ui::withFocus(ui::makeBevelButton(page_, QStringLiteral("SilenceOnErrNew"),
                                        QRect(661, 259, 60, 22), QStringLiteral("New…")),
                    Qt::TabFocus);
  SilenceOnErrNew->setEnabled(false);
  // The caution picture shows only while the profile is in alarm.
  SilenceErrCanvas =
      place(new ui::Canvas(page_), QStringLiteral("SilenceErrCanvas"), QRect(733, 260, 16, 16));
  SilenceErrCanvas->setFocusPolicy(Qt::NoFocus);
  SilenceErrCanvas->setBackdrop(
      ui::pictureOrEmpty(Pictures::cautionicon1(), QSize(16, 16), QStringLiteral("cautionicon1")));
  // ShowAlarm and ShowRestore switch the picture for the watched profile; loadProfile sets it from
  // the profile's Alarm.
  SilenceErrCanvas->setVisible(false);
  LastErrLabel = ui::makeLabel(page_, QStringLiteral("LastErrLabel"), QRect(755, 259, 243, 20),
                               QStringLiteral("Last Error: Never"));
}

void SilenceSensorPage::createOnRestore() {
  Label18 = ui::makeLabel(page_, QStringLiteral("Label18"), QRect(235, 302, 60, 20),
                          QStringLiteral("On Restore"));
  Separator3 = separator(page_, QStringLiteral("Separator3"), QRect(308, 302, 690, 20));
  Label17 = atControlSize(ui::makeLabel(page_, QStringLiteral("Label17"), QRect(235, 329, 85, 20),
                                        QStringLiteral("AppleScript:"),
                                        Qt::AlignRight | Qt::AlignVCenter));
  SilenceOnRestoreMenu = ui::startDisabled(atControlSize(
      ui::makeMenu(page_, QStringLiteral("SilenceOnRestoreMenu"), QRect(329, 330, 243, 20))));
  SilenceOnRestoreEdit =
      ui::withFocus(ui::makeBevelButton(page_, QStringLiteral("SilenceOnRestoreEdit"),
                                        QRect(589, 330, 60, 22), QStringLiteral("Edit…")),
                    Qt::TabFocus);
  SilenceOnRestoreEdit->setEnabled(false);
  SilenceOnRestoreNew =
      ui::withFocus(ui::makeBevelButton(page_, QStringLiteral("SilenceOnRestoreNew"),
                                        QRect(661, 330, 60, 22), QStringLiteral("New…")),
                    Qt::TabFocus);
  SilenceOnRestoreNew->setEnabled(false);
  LastRestoreLabel = ui::makeLabel(page_, QStringLiteral("LastRestoreLabel"),
                                   QRect(755, 330, 243, 20), QStringLiteral("Last Restore:"));
}

// The log field takes the height and width left over when the page grows, while the Clear button
// keeps to the right edge.
void SilenceSensorPage::createLog() {
  Label19 = ui::makeLabel(page_, QStringLiteral("Label19"), QRect(235, 361, 28, 20),
                          QStringLiteral("Log"));
  Separator4 = separator(page_, QStringLiteral("Separator4"), QRect(268, 361, 663, 20));
  BevelButton1 = ui::withFocus(
      ui::makeBevelButton(page_, QStringLiteral("BevelButton1"), QRect(941, 359, 57, 20),
                          QStringLiteral("Clear"), ui::kTopRight),
      Qt::TabFocus);

  SilenceLogField = place(new ui::TextArea(page_), QStringLiteral("SilenceLogField"),
                          QRect(235, 386, 763, 242), ui::kAllSides);
  SilenceLogField->setReadOnly(true);
  SilenceLogField->setHorizontalScrolling(false);
  // Tab moves on to the next control instead of being taken by the text field.
  SilenceLogField->setTabChangesFocus(true);
  // White like the other fields, so its text is black on a dark desktop too.
  ui::setBlackOnWhite(SilenceLogField);
  ui::hideSelectionWithoutFocus(SilenceLogField);
}

void SilenceSensorPage::Init(QTimer* levelTimer) {
  // Registered before the sensor's Init, which lists the inputs into the display and shows a
  // notice when there are none.
  SilenceSense::SetDisplay(this);
  SilenceSense::Init(levelTimer);
}

// Connects the controls to the page's handlers.
void SilenceSensorPage::connectHandlers() {
  SilenceProfileListbox->setItemDelegate(new ProfileListDelegate(SilenceProfileListbox, this));
  SilenceProfileListbox->setEditTriggers(QAbstractItemView::DoubleClicked |
                                         QAbstractItemView::EditKeyPressed);
  // Needs no variable: the list is its parent and deletes it.
  new ProfileListDrops(SilenceProfileListbox, this);
  // The connection is to the selection model the list has now; a model set later would bring a new
  // one that is not connected.
  connect(SilenceProfileListbox->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { SilenceProfileListboxChange(); });
  connect(NewSilenceProfileButton, &QAbstractButton::clicked, this,
          [this] { NewSilenceProfileButton_Action(); });
  connect(DeleteSilenceProfileButton, &QAbstractButton::clicked, this,
          [this] { DeleteSilenceProfileButton_Action(); });
  connect(SilenceAudioInDevicesMenu, &QComboBox::currentIndexChanged, this,
          [this] { SilenceAudioInDevicesMenu_Change(); });
  connect(SilencePlaythroughSlider, &QSlider::valueChanged, this,
          [this] { SilencePlaythroughSlider_ValueChanged(); });
  // clicked is emitted for the user's click but not for setChecked, so a button changed by the
  // sensor does not start or stop it again.
  connect(SilenceButton, &QAbstractButton::clicked, this, [this] { SilenceButton_Action(); });
  connect(SilenceThresholdSlider, &QSlider::valueChanged, this,
          [this] { SilenceThresholdSlider_ValueChanged(); });
  connect(SilenceDurationMenu, &QComboBox::currentIndexChanged, this,
          [this] { SilenceDurationMenu_Change(); });
  connect(SilenceOnErrorMenu, &QComboBox::currentIndexChanged, this,
          [this] { SilenceOnErrorMenu_Change(); });
  connect(SilenceOnRestoreMenu, &QComboBox::currentIndexChanged, this,
          [this] { SilenceOnRestoreMenu_Change(); });
  connect(SilenceOnErrEdit, &QAbstractButton::clicked, this, [this] { SilenceOnErrEdit_Action(); });
  connect(SilenceOnRestoreEdit, &QAbstractButton::clicked, this,
          [this] { SilenceOnRestoreEdit_Action(); });
  connect(SilenceOnErrNew, &QAbstractButton::clicked, this, [this] { SilenceOnErrNew_Action(); });
  connect(SilenceOnRestoreNew, &QAbstractButton::clicked, this,
          [this] { SilenceOnRestoreNew_Action(); });
  connect(BevelButton1, &QAbstractButton::clicked, this, [this] { BevelButton1_Action(); });
  // The canvas calls this function to draw itself, so the bar's drawing stays with barWidth in
  // this class.
  SilenceTimeCanvas->onPaint = [this](QPainter& g) { SilenceTimeCanvas_Paint(g); };
}

// What the sensor shows.

void SilenceSensorPage::ShowButton(bool down) {
  // Signals are blocked because the sensor calls this to show a state it has already taken, not to
  // ask for one.
  const QSignalBlocker blocker(SilenceButton);
  SilenceButton->setChecked(down);
  SilenceButton->setText(down ? QStringLiteral("On") : QStringLiteral("Off"));
  // The bar shows only under a button that is down.
  RepaintBar();
}

int SilenceSensorPage::MeterValue() const { return audioLevelMeter->value(); }
void SilenceSensorPage::SetMeterValue(int value) { audioLevelMeter->setValue(value); }
bool SilenceSensorPage::MeterEnabled() const { return audioLevelMeter->isEnabled(); }
void SilenceSensorPage::SetMeterEnabled(bool enabled) { audioLevelMeter->setEnabled(enabled); }
void SilenceSensorPage::SetLevelText(const QString& text) { dbLabel->setText(text); }
QString SilenceSensorPage::QuietText() const { return silenceDurationLabel->text(); }
void SilenceSensorPage::SetQuietText(const QString& text) { silenceDurationLabel->setText(text); }
void SilenceSensorPage::RepaintBar() {
  // Each level tick asks; the bar is drawn again only when its filled width changes.
  if (barWidth() != drawnBarWidth_) SilenceTimeCanvas->update();
}

// The sensor calls this only while the button is down, so the text belongs to the profile shown in
// the editor.
void SilenceSensorPage::ShowAlarm(const QString& lastError) {
  LastErrLabel->setText(lastError);
  SilenceErrCanvas->setVisible(true);
}

void SilenceSensorPage::ShowRestore(const QString& lastRestore) {
  SilenceErrCanvas->setVisible(false);
  LastRestoreLabel->setText(lastRestore);
}

// Leaves no row selected; UpdateAudioInDevices picks one afterwards through SetByTag. The order of
// the rows is that of audioDevices, since DeviceChosen uses the row as an index into it.
void SilenceSensorPage::SetDeviceRows(const QList<platform::AudioInputDevice>& devices) {
  const ScopedFlag guard(SilenceProfileListboxChanging);
  // The first item added to an empty combo box becomes the current one, which would otherwise
  // reach the handler as a choice of the user.
  const QSignalBlocker blocker(SilenceAudioInDevicesMenu);
  SilenceAudioInDevicesMenu->deleteAllRows();
  for (const auto& device : devices) {
    SilenceAudioInDevicesMenu->addItem(device.name);
    SilenceAudioInDevicesMenu->setRowTag(SilenceAudioInDevicesMenu->listCount() - 1, device.id);
  }
  SilenceAudioInDevicesMenu->setListIndex(-1);
}

void SilenceSensorPage::ShowInputNotice(const QString& text) {
  InputNoticeLabel->setText(text);
  InputNoticeLabel->setVisible(!text.isEmpty());
}

int SilenceSensorPage::DeviceRow() const { return SilenceAudioInDevicesMenu->listIndex(); }

void SilenceSensorPage::SelectDeviceRow(int row) {
  if (SilenceAudioInDevicesMenu->listIndex() == row) return;
  // A change runs the menu's handler, the guard as it stands.
  SilenceAudioInDevicesMenu->setListIndex(row);
}

// Rebuilds the list from Profiles. The selected row is looked up by profile, not by its old row
// number, so it is found again after the order has changed.
void SilenceSensorPage::ShowProfiles() {
  // The selection comes and goes during the rebuild. Unblocked, that would run the loader, which
  // clears the editor and SelectedSilenceProfile.
  const QSignalBlocker blocker(SilenceProfileListbox->selectionModel());
  const int selected = SilenceSense::RowOf(SilenceSense::SelectedSilenceProfile.get());
  SilenceProfileListbox->deleteAllRows();
  for (const auto& profile : SilenceSense::Profiles) {
    SilenceProfileListbox->addRow({profile->Name});
    const int row = SilenceProfileListbox->listCount() - 1;
    // The tag holds the run-time id, which stays with the profile when its name or row changes.
    SilenceProfileListbox->setRowTag(row, profile->id);
    SilenceProfileListbox->items()->item(row, 0)->setEditable(true);
  }
  if (selected >= 0) SilenceProfileListbox->setListIndex(selected);
}

void SilenceSensorPage::RepaintList() { SilenceProfileListbox->viewport()->update(); }

void SilenceSensorPage::SelectProfileRow(int row) { SilenceProfileListbox->setListIndex(row); }

// The editor's handlers.

void SilenceSensorPage::SilenceAudioInDevicesMenu_Change() {
  // A row of -1 is a menu being cleared, not a device being chosen.
  if (SilenceProfileListboxChanging || SilenceAudioInDevicesMenu->listIndex() < 0) return;
  SilenceSense::DeviceChosen(SilenceAudioInDevicesMenu->listIndex());
}

void SilenceSensorPage::SilencePlaythroughSlider_ValueChanged() {
  if (SilenceProfileListboxChanging) return;
  SilenceSense::PlaythroughChanged(SilencePlaythroughSlider->value());
}

void SilenceSensorPage::SilenceButton_Action() {
  if (SilenceProfileListboxChanging) return;
  // The button has already toggled when clicked arrives, so isChecked is the state the user asks
  // for. ButtonClicked puts it back up when it refuses.
  SilenceSense::ButtonClicked(SilenceButton->isChecked());
}

void SilenceSensorPage::SilenceThresholdSlider_ValueChanged() {
  // Before the guard, so the label follows the slider while a profile is loaded too. A value of
  // 450 gives 450 - 600 = -150, shown as -15.0dB.
  dbLabel1->setText(SilenceSense::DbText(SilenceThresholdSlider->value() - 600));
  if (SilenceProfileListboxChanging) return;
  SilenceSense::ThresholdChanged(SilenceThresholdSlider->value());
}

void SilenceSensorPage::SilenceDurationMenu_Change() {
  // A row of -1 would be stored as the duration and make the limit (-1 + 1) * 300 = 0 ticks.
  if (SilenceProfileListboxChanging || SilenceDurationMenu->listIndex() < 0) return;
  SilenceSense::DurationChanged(SilenceDurationMenu->listIndex());
}

// The list and the loader.

void SilenceSensorPage::SilenceProfileListboxChange() {
  // Set for the whole load or clear: both change controls whose handlers would otherwise write
  // those values into a profile.
  const ScopedFlag guard(SilenceProfileListboxChanging);
  std::shared_ptr<SilenceProfileClass> profile;
  // The editor shows a single profile; with no row or several rows selected it is cleared.
  if (SilenceProfileListbox->selectedCount() == 1) {
    const int row = SilenceProfileListbox->listIndex();
    // The row is used as an index into Profiles, so it is checked against the size in case the two
    // lists differ for a moment.
    if (row >= 0 && size_t(row) < SilenceSense::Profiles.size())
      profile = SilenceSense::Profiles[size_t(row)];
  }
  if (!profile) {
    clearEditor();
    return;
  }
  loadProfile(*profile);
}

// Runs with the guard set by its caller. It empties the editor but does not stop the sensor:
// ActiveSilenceProfile stays watched, and loading that profile again shows the button down.
void SilenceSensorPage::clearEditor() {
  // Cleared first, so that no profile is selected while the controls are reset.
  SilenceSense::SelectedSilenceProfile.reset();
  SilenceSense::SilenceButton = false;
  ShowButton(false);
  SilenceButton->setEnabled(false);
  SilenceAudioInDevicesMenu->setListIndex(-1);
  SilenceAudioInDevicesMenu->setEnabled(false);
  SilencePlaythroughSlider->setValue(0);
  SilencePlaythroughSlider->setEnabled(false);
  audioLevelMeter->setValue(0);
  audioLevelMeter->setEnabled(false);
  dbLabel->setText(QStringLiteral("-0.0dB"));
  SilenceTimeCanvas->update();
  silenceDurationLabel->setText(QStringLiteral("0.0s"));
  // Runs the slider's handler when the value changes, which writes -60.0dB into dbLabel1; the
  // guard keeps it from going further.
  SilenceThresholdSlider->setValue(0);
  SilenceThresholdSlider->setEnabled(false);
  SilenceDurationMenu->setListIndex(-1);
  SilenceDurationMenu->setEnabled(false);
  for (ui::PopupMenu* menu : {SilenceOnErrorMenu, SilenceOnRestoreMenu}) {
    menu->setListIndex(-1);
    menu->setEnabled(false);
  }
  for (ui::BevelButton* b : {SilenceOnErrEdit, SilenceOnErrNew, SilenceOnRestoreEdit,
                             SilenceOnRestoreNew, DeleteSilenceProfileButton})
    b->setEnabled(false);
  LastErrLabel->setText(QString());
  LastRestoreLabel->setText(QString());
  SilenceErrCanvas->setVisible(false);
}

// Fills the controls from the profile, with the guard set by the caller so that no value is
// written back. A control's handler may run meanwhile, but it returns at the guard.
void SilenceSensorPage::loadProfile(SilenceProfileClass& p) {
  // Looked up by id because the reference cannot give the shared pointer. The first match is
  // taken, so ids have to be unique within Profiles.
  SilenceSense::SelectedSilenceProfile = SilenceSense::ProfileWithId(p.id);
  SilenceButton->setEnabled(true);
  // Enabled is set for the watched profile alone, so the button comes up down exactly when the
  // loaded profile is the one watched.
  SilenceSense::SilenceButton = p.Enabled;
  ShowButton(p.Enabled);
  // A watched profile gets its level and time from the next tick; the others are not measured, so
  // their readings are set to the resting values here.
  if (!p.Enabled) {
    audioLevelMeter->setValue(0);
    dbLabel->setText(QStringLiteral("-60.0dB"));
    silenceDurationLabel->setText(QStringLiteral("0.0s"));
    SilenceTimeCanvas->update();
  }
  SilenceAudioInDevicesMenu->setEnabled(true);
  // A device that is not connected leaves the menu without a selection, while the profile keeps
  // its stored device and name.
  SilenceSense::SetByTag(p.InputDevice);
  SilencePlaythroughSlider->setEnabled(true);
  SilencePlaythroughSlider->setValue(p.PlaythroughVolume);
  audioLevelMeter->setEnabled(true);
  SilenceThresholdSlider->setEnabled(true);
  SilenceThresholdSlider->setValue(p.ThresholdDB);
  // The slider's handler shows the label also when the value did not change.
  SilenceThresholdSlider_ValueChanged();
  SilenceDurationMenu->setEnabled(true);
  // The stored duration is itself a menu row: 1 selects 10 seconds.
  SilenceDurationMenu->setListIndex(p.ThresholdDuration);
  SilenceOnErrorMenu->setEnabled(true);
  SilenceOnRestoreMenu->setEnabled(true);
  selectScript(SilenceOnErrorMenu, SilenceOnErrEdit, p.OnError);
  SilenceOnErrNew->setEnabled(true);
  selectScript(SilenceOnRestoreMenu, SilenceOnRestoreEdit, p.OnRestore);
  SilenceOnRestoreNew->setEnabled(true);
  // Decided at loading. Starting the profile afterwards does not change this button, so deleting
  // has to cope with a watched profile, and it does so by stopping it.
  DeleteSilenceProfileButton->setEnabled(!SilenceButton->isChecked());
  LastErrLabel->setText(p.LastSilence ? QStringLiteral("Last Error: ") +
                                            platform::sqlDateTimeText(*p.LastSilence)
                                      : QStringLiteral("Last Error: Never"));
  LastRestoreLabel->setText(p.LastRestored ? QStringLiteral("Last Restore: ") +
                                                 platform::sqlDateTimeText(*p.LastRestored)
                                           : QStringLiteral("Last Restore:"));
  // Brings the picture back for a profile still in alarm after another one was shown.
  SilenceErrCanvas->setVisible(p.Alarm);
}

// Shows a stored script in its menu. A script without a row leaves the menu empty and Edit off,
// but the profile keeps the name, because the guard is set during loading and scriptMenuChanged
// returns early.
void SilenceSensorPage::selectScript(ui::PopupMenu* menu, ui::BevelButton* edit,
                                     const QString& name) {
  QStringList rows;
  for (int row = 0; row < menu->listCount(); ++row) rows << ui::menuRowValue(menu, row);
  const int row = name.isEmpty() ? -1 : Module1::ScriptMenuRow(rows, name);
  // Row 0 is treated like no match, so a script counts as chosen from row 1 on. scriptMenuChanged
  // draws the same line for Edit.
  menu->setListIndex(row > 0 ? row : -1);
  edit->setEnabled(row > 0);
}

// Runs at each accepted keystroke and changes the row and the profile together, so there is
// nothing left to write when the editor closes.
void SilenceSensorPage::SilenceProfileListbox_CellTextChange(const QString& text) {
  const int row = SilenceProfileListbox->listIndex();
  if (row >= 0) SilenceProfileListbox->setCell(row, 0, text);
  if (SilenceSense::SelectedSilenceProfile) SilenceSense::SelectedSilenceProfile->Name = text;
}

// The name in the message is the profile's current one, since a refused text never reached it.
void SilenceSensorPage::SilenceProfileName_Refused(QLineEdit* editor, const QString& reason) {
  const QString name =
      SilenceSense::SelectedSilenceProfile ? SilenceSense::SelectedSilenceProfile->Name : QString();
  const QString message =
      QStringLiteral("The name of silence profile \"%1\" is kept: %2").arg(name, reason);
  // Placed at the editor's lower left corner, so the tip does not cover the text being typed.
  QToolTip::showText(editor->mapToGlobal(QPoint(0, editor->height())), message, editor);
  // A held key repeats the refusal: the log takes it once.
  if (message == lastNameRefusal_) return;
  // Only the last message is remembered: another reason, or the same one for a changed name, is
  // logged again.
  lastNameRefusal_ = message;
  Logging::LogError(message);
}

// The new profile goes to the top of both lists, so the existing ones move down by one row.
void SilenceSensorPage::NewSilenceProfileButton_Action() {
  auto profile = std::make_shared<SilenceProfileClass>();
  SilenceSense::Profiles.insert(SilenceSense::Profiles.begin(), profile);
  {
    // Inserting a row shifts the selection, and the loader should not run before the new row has
    // its tag.
    const QSignalBlocker blocker(SilenceProfileListbox->selectionModel());
    SilenceProfileListbox->insertRow(0, {profile->Name});
    SilenceProfileListbox->setRowTag(0, profile->id);
    SilenceProfileListbox->items()->item(0, 0)->setEditable(true);
  }
  // Outside the block above, so that the selection signal runs and loads the new profile.
  SilenceProfileListbox->setListIndex(0);
  // Opens the name for typing at once. The profile must be loaded by now, because the typed text
  // goes to SelectedSilenceProfile.
  SilenceProfileListbox->edit(SilenceProfileListbox->model()->index(0, 0));
}

void SilenceSensorPage::DeleteSilenceProfileButton_Action() {
  const int k = SilenceProfileListbox->listIndex();
  if (k < 0 || size_t(k) >= SilenceSense::Profiles.size()) return;
  // A watched profile is stopped first: nothing may go on alarming for a profile that is gone.
  if (SilenceSense::Profiles[size_t(k)] == SilenceSense::ActiveSilenceProfile)
    SilenceSense::Stop(QStringLiteral("profile deleted"));
  SilenceSense::Profiles.erase(SilenceSense::Profiles.begin() + k);
  {
    // Removing the row changes the selection. The loader waits until the next row has been chosen
    // below.
    const QSignalBlocker blocker(SilenceProfileListbox->selectionModel());
    SilenceProfileListbox->removeRow(k);
  }
  // The row above the deleted one is selected, or the new top row when the first was deleted: 3
  // gives 2, 0 gives 0 while rows are left, and 0 gives -1 when the list is empty.
  const int next = SilenceProfileListbox->listCount() > 0 && k == 0 ? 0 : k - 1;
  SilenceProfileListbox->setListIndex(next);
  // setListIndex(-1) on a list whose selection is already gone still has to load.
  if (next < 0) SilenceProfileListboxChange();
}

// The target counts the rows left after the dragged ones are taken out. With A B C D, rows 0 and 1
// and target 1, C D remain and A B go in at 1: C A B D. False means that nothing was selected and
// nothing moved.
bool SilenceSensorPage::SilenceProfileListbox_DragReorderRows(int target) {
  const QList<int> rows = SilenceProfileListbox->selectedRowNumbers();
  if (rows.isEmpty()) return false;
  // Holds the profiles between erase and insert, so they are not destroyed while they are out of
  // the list.
  std::vector<std::shared_ptr<SilenceProfileClass>> moving;
  for (int row : rows)
    if (row >= 0 && size_t(row) < SilenceSense::Profiles.size())
      moving.push_back(SilenceSense::Profiles[size_t(row)]);
  // From the last row to the first, so that an erase does not shift the rows still to come. This
  // relies on the row numbers being in ascending order.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    SilenceSense::Profiles.erase(SilenceSense::Profiles.begin() + *it);
  // Limited to the list as it now is: a negative target means the top, and one past the end means
  // the bottom.
  const size_t at = std::min(size_t(std::max(target, 0)), SilenceSense::Profiles.size());
  SilenceSense::Profiles.insert(SilenceSense::Profiles.begin() + long(at), moving.begin(),
                                moving.end());
  // The moved profiles stay selected: the editor keeps what it shows.
  const QSignalBlocker blocker(SilenceProfileListbox->selectionModel());
  // The rows of the list make the same move as the profiles above; if the two differed, a row
  // would load the wrong profile.
  const int landed = SilenceProfileListbox->moveRowsTo(rows, target);
  // The moved rows stand together: two rows that landed at 1 are selected as 1 to 2.
  SilenceProfileListbox->selectRowRangeQuietly(landed, landed + int(moving.size()) - 1);
  return true;
}

// The script rows.

void SilenceSensorPage::scriptMenuChanged(ui::PopupMenu* menu, ui::BevelButton* edit,
                                          bool restore) {
  // During loading the menu shows what the profile already has, so there is nothing to store.
  if (SilenceProfileListboxChanging) return;
  if (SilenceProfileListbox->selectedCount() != 1) return;
  // Edit needs a script to open, and scripts begin at row 1.
  edit->setEnabled(menu->listIndex() >= 1);
  auto& profile = SilenceSense::SelectedSilenceProfile;
  if (!profile) return;
  // A menu without a selection stores an empty name, which takes the script off the profile.
  const QString name =
      menu->listIndex() >= 0 ? ui::menuRowValue(menu, menu->listIndex()) : QString();
  (restore ? profile->OnRestore : profile->OnError) = name;
}

void SilenceSensorPage::SilenceOnErrorMenu_Change() {
  scriptMenuChanged(SilenceOnErrorMenu, SilenceOnErrEdit, false);
}

void SilenceSensorPage::SilenceOnRestoreMenu_Change() {
  scriptMenuChanged(SilenceOnRestoreMenu, SilenceOnRestoreEdit, true);
}

void SilenceSensorPage::SilenceOnErrEdit_Action() {
  // Edit is enabled from row 1 on, so a click comes with a row selected.
  ui::editNamedScript(ui::menuRowValue(SilenceOnErrorMenu, SilenceOnErrorMenu->listIndex()));
}

void SilenceSensorPage::SilenceOnRestoreEdit_Action() {
  ui::editNamedScript(ui::menuRowValue(SilenceOnRestoreMenu, SilenceOnRestoreMenu->listIndex()));
}

// Makes a script from the template and chooses it for the profile, as if the user had picked it in
// the menu.
void SilenceSensorPage::newScript(ui::PopupMenu* menu, ui::BevelButton* edit, bool restore) {
  const QString chosen = ui::newScriptFromTemplate(page_->window(), kSilenceScriptTemplate);
  // An empty result means no file was made, and the menu and the profile stay as they were.
  if (chosen.isEmpty()) return;
  Module1::PopulateMenusNow = false;
  // Before the lookup, which needs the new file among the menu's rows.
  Module1::PopulateMenus();
  // The new script's row, by its file name or its name without the extension.
  const int row = Module1::ScriptMenuRow(ui::menuTexts(menu), QFileInfo(chosen).fileName());
  {
    // Blocked because a combo box signals only a changed index. The direct call below runs the
    // handler exactly once, also when the new script lands on the row already selected.
    const QSignalBlocker blocker(menu);
    menu->setListIndex(row > 0 ? row : -1);
  }
  scriptMenuChanged(menu, edit, restore);
}

void SilenceSensorPage::SilenceOnErrNew_Action() {
  newScript(SilenceOnErrorMenu, SilenceOnErrEdit, false);
}

void SilenceSensorPage::SilenceOnRestoreNew_Action() {
  newScript(SilenceOnRestoreMenu, SilenceOnRestoreEdit, true);
}

void SilenceSensorPage::BevelButton1_Action() {
  // An empty message with the clear flag empties the log itself; the field is cleared separately.
  SilenceSense::LogSilence(QString(), true);
  SilenceLogField->clear();
}

// Painting.

int SilenceSensorPage::barWidth() const {
  const auto& active = SilenceSense::ActiveSilenceProfile;
  // Without a duration the row is -1, which would make the limit 0 and the division below one by
  // zero.
  if (!SilenceButton->isChecked() || !active || SilenceDurationMenu->listIndex() < 0) return 0;
  // The menu's row stands in for the profile's duration: the button is down, so the profile shown
  // is the one watched. Row 1 gives 2 * 300 = 600 ticks.
  const qint64 limit = qint64(SilenceDurationMenu->listIndex() + 1) * 300;
  // Kept at 0 or more, in case the tick count lies before the stored start.
  const qint64 quiet = std::max<qint64>(SilenceSense::Ticks() - active->ThresholdTicks, 0);
  // With a limit of 600 ticks, 150 quiet ticks give 150 / 600 * 450 = 112.5, cut to 112 pixels.
  // Past the limit the bar stays full at 450.
  return int(double(std::min(limit, quiet)) / double(limit) * kBarWidth);
}

void SilenceSensorPage::SilenceTimeCanvas_Paint(QPainter& g) {
  const int w = barWidth();
  // Remembered for RepaintBar, which asks for a new drawing when the width differs from this one.
  drawnBarWidth_ = w;
  // The gradient runs the bar's whole width, whatever size the picture was drawn at.
  static const QPixmap gradient =
      Pictures::silgradient().isNull()
          ? QPixmap()
          : Pictures::silgradient().scaled(kBarWidth, kBarHeight, Qt::IgnoreAspectRatio,
                                           Qt::SmoothTransformation);
  // The source is as wide as the target, so a growing bar uncovers more of the gradient instead of
  // stretching it. One pixel row of it is spread over the bar's height.
  if (w > 0 && !gradient.isNull())
    g.drawPixmap(QRect(0, 0, w, kBarHeight), gradient, QRect(0, 0, w, 1));
  g.setPen(QColor(0x66, 0x66, 0x66));
  g.setBrush(Qt::NoBrush);
  // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so 1 is taken off
  // to keep the right and bottom edges inside the canvas.
  g.drawRect(QRect(0, 0, kBarWidth - 1, kBarHeight - 1));
}

void SilenceSensorPage::SilenceProfileListbox_CellBackgroundPaint(QPainter& g, int row) {
  // As wide as the viewport, so the stripe follows the list's width; 24 is the row height set in
  // createProfileList.
  ui::paintRowStripe(g, row, QRect(0, 0, SilenceProfileListbox->viewport()->width(), 24),
                     ui::isDarkAppearance());
}

// Marks the watched profile's row with a picture. The row is looked up at each painting, so the
// mark follows a profile that was moved; Start and Stop call for the repaint.
void SilenceSensorPage::SilenceProfileListbox_CellTextPaint(QPainter& g, int row) {
  const auto& active = SilenceSense::ActiveSilenceProfile;
  if (!active || SilenceSense::RowOf(active.get()) != row) return;
  const QPixmap health = Pictures::Health();
  if (!health.isNull()) g.drawPixmap(0, 0, health);
}

// Refills both script menus, then sets each Edit button from what is still selected. With no
// profile loaded, Edit stays off whatever the menu shows.
void SilenceSensorPage::FillScriptMenus(const MenuFill& fill) {
  ui::fillMenu(SilenceOnErrorMenu, fill);
  ui::fillMenu(SilenceOnRestoreMenu, fill);
  // Edit opens the chosen script: a refill that dropped it leaves nothing to open.
  for (auto [menu, edit] : {std::pair{SilenceOnErrorMenu, SilenceOnErrEdit},
                            std::pair{SilenceOnRestoreMenu, SilenceOnRestoreEdit}})
    edit->setEnabled(SilenceSense::SelectedSilenceProfile && menu->listIndex() >= 1 &&
                     !ui::isExtraRow(menu, menu->listIndex()));
}

// The log field follows the log by the change it is handed, so the page need not read the whole
// log again.
void SilenceSensorPage::ShowSilenceLog(const Logging::LogChange& change) {
  ShowLogChange(SilenceLogField, change);
}
