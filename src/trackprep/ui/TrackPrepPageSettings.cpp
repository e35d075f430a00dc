// The Track Prep page's settings controls: value labels, the Save rule, the presets that
// apply to the page, the results list's painting and the wording by the music application.
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include "settings/PreferenceValues.h"
#include "store/Module1.h"
#include "store/ScopedFlag.h"
#include "store/TextValues.h"
#include "store/Utilities.h"
#include "trackprep/PlaylistSource.h"
#include "trackprep/ui/TrackPrepFlags.h"
#include "trackprep/ui/TrackPrepPage.h"
#include "ui/controls/MenuFill.h"
#include "ui/controls/RowStripes.h"

using ProcessOverlaps::Page;
using Slider = Preferences::TrackPrepSlider;

namespace {

// connectSettingHandlers walks this list to connect the sliders, so a slider missing here would
// move under the user's hand without its label, its stored position or Save following.
constexpr Slider kSliders[] = {Slider::Threshold, Slider::AddSeconds, Slider::MaxOverlap,
                               Slider::StartTrim, Slider::FadeTime};
// The start trim's highest position means no start trim.
constexpr int kStartTrimOff = 49;
// Rows 0 to 4 are the built-in presets.
constexpr int kLastBuiltInRow = 4;
// The results list's rows and the width its stripes cover; "File Path" has no rule.
constexpr int kResultRowHeight = 18;
constexpr int kStripeWidth = 1200;
constexpr int kPathColumn = 7;

// The slider holds a positive number and the minus sign is text put before it: 12 reads "-12.0 dB"
// and 0 reads "-0.0 dB".
QString decibelText(int value) {
  return u'-' + QString::number(double(value), 'f', 1) + QStringLiteral(" dB");
}

// Dividing by 10.0 rather than 10 keeps the fraction: 25 tenths read "2.5 secs", where integer
// division would give 2.
QString secondsText(int tenths) {
  return QString::number(tenths / 10.0, 'f', 1) + QStringLiteral(" secs");
}

// StartTrim is the one slider here with a word for a position: 48 reads "-48.0 dB", 49 reads
// "Off".
QString sliderLabelText(Slider slider, int value) {
  switch (slider) {
    case Slider::Threshold: return decibelText(value);
    case Slider::StartTrim:
      return value == kStartTrimOff ? QStringLiteral("Off") : decibelText(value);
    case Slider::AddSeconds:
    case Slider::MaxOverlap:
    case Slider::FadeTime: return secondsText(value);
  }
  return {};
}

// The results list's cells: the page's background (stripes and rules) under the list's
// own selection and text.
class ResultListDelegate : public ui::ListboxDelegate {
 public:
  ResultListDelegate(ui::Listbox* list, std::function<void(QPainter&, int, int)> background)
      : ui::ListboxDelegate(list), background_(std::move(background)) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // The background has to be painted before the base delegate runs, or its stripe would cover
    // the text and the selection.
    ui::paintInCell(*painter, option.rect,
                    [&] { background_(*painter, index.row(), index.column()); });
    ui::ListboxDelegate::paint(painter, option, index);
  }

 private:
  std::function<void(QPainter&, int, int)> background_;
};

}  // namespace

void TrackPrepPage::connectSettingHandlers() {
  // Each lambda holds its own copy of `which`, so every connection keeps its slider after the loop
  // has moved on.
  for (const Slider which : kSliders)
    connect(slider(which), &QSlider::valueChanged, this,
            [this, which] { SliderValueChanged(which); });
  connect(MaxTrimBox, &QCheckBox::toggled, this, [this] { MaxTrimBox_Action(); });
  connect(MaxLengthField, &QLineEdit::textChanged, this, [this] { MaxLengthField_TextChange(); });
  connect(OverrideCheckbox, &QCheckBox::toggled, this,
          [this](bool checked) { Page().OverrideCheckbox = checked; });
  // A preset applies when the user chooses another row; code that selects a row applies
  // it through selectPresetRow. Choosing the row shown again keeps the edits since.
  connect(TrackPrepPresetMenu, &QComboBox::activated, this, [this] {
    if (TrackPrepPresetMenu->listIndex() == Page().TrackPrepPresetMenu) return;
    // The row must be stored before the preset is applied. TrackPrepPresetMenu_Change copies
    // Page() and showSettings selects the row in that copy: with 2 still stored and 6 chosen, the
    // menu would jump back to 2 while showing the settings of 6.
    keepPresetRow();
    TrackPrepPresetMenu_Change();
  });
  // currentIndexChanged also fires when code changes the row, unlike activated above, so the code
  // here that sets this menu blocks its signals first.
  connect(TrackPrepPlaylistMenu, &QComboBox::currentIndexChanged, this,
          [this] { TrackPrepPlaylistMenu_Change(); });
  // The delegate's callback holds the page through a QPointer, which turns null when the page is
  // destroyed; a paint after that draws no background instead of reaching a dead object.
  QPointer<TrackPrepPage> self(this);
  OverlapListBox->setItemDelegate(
      new ResultListDelegate(OverlapListBox, [self](QPainter& g, int row, int column) {
        if (self) self->OverlapListBox_CellBackgroundPaint(g, row, column);
      }));
  OpenWording();
}

// Every slider needs a case here, because SliderValueChanged uses the returned label without
// testing it for null.
QLabel* TrackPrepPage::valueLabel(Slider which) const {
  switch (which) {
    case Slider::Threshold: return ThresholdLabel;
    case Slider::AddSeconds: return AddSecondsLabel;
    case Slider::MaxOverlap: return MaxOverlapLabel;
    case Slider::FadeTime: return FadeDownLabel;
    case Slider::StartTrim: return StartTrimLabel;
  }
  return nullptr;
}

void TrackPrepPage::SliderValueChanged(Slider which) {
  const int value = SliderValue(which);
  valueLabel(which)->setText(sliderLabelText(which, value));
  // The window settings keep the five positions for the preferences file and the runs.
  ProcessOverlaps::SliderValues sliders = ProcessOverlaps::CurrentSliders();
  // The five positions are read together, one is replaced and all are written back, so the other
  // four keep their values.
  switch (which) {
    case Slider::Threshold: sliders.ThresholdSlider = value; break;
    case Slider::AddSeconds: sliders.AddSecondsSlider = value; break;
    // MaxOverlapCheckbox holds a slider position in tenths of a second, not a check state.
    case Slider::MaxOverlap: sliders.MaxOverlapCheckbox = value; break;
    case Slider::StartTrim: sliders.StartTrimSlider = value; break;
    case Slider::FadeTime: sliders.FadeTimeSlider = value; break;
  }
  ProcessOverlaps::SetSliders(sliders);
  SaveRule();
}

// Clearing the box disables the length field but leaves its text, so ticking the box again brings
// the same limit back.
void TrackPrepPage::MaxTrimBox_Action() {
  MaxLengthField->setEnabled(MaxTrimBox->isChecked());
  Page().MaxTrimBox = MaxTrimBox->isChecked();
  SaveRule();
}

// Page() keeps the text exactly as typed, while the label beside it shows the number at its start
// as a time.
void TrackPrepPage::MaxLengthField_TextChange() {
  const QString text = MaxLengthField->text();
  LengthLimitTimeField->setText(Module1::SecsToTimeSimple(store::leadingNumber(text)));
  Page().MaxLengthField = text;
  SaveRule();
}

void TrackPrepPage::SaveRule() {
  // Only an edit while a user preset is selected enables Save; loading settings never does.
  if (!Module1::TrackPrepPresetsChanging && TrackPrepPresetMenu->listIndex() > kLastBuiltInRow)
    TrackPrepPresetSaveButton->setEnabled(true);
}

// valueChanged fires only when the value differs. Blocking it and calling the handler directly
// makes the handler run exactly once, even when the slider already stands at `value`. The handler
// gets no value and asks for the position again, since QSlider limits what it is given to its
// range.
void TrackPrepPage::setSlider(Slider which, int value) {
  QSlider* control = slider(which);
  {
    const QSignalBlocker blocker(control);
    control->setValue(value);
  }
  SliderValueChanged(which);
}

// Like setSlider, this runs the handler once whether or not the state changes. The handler ends in
// SaveRule, so a call outside preset loading can enable Save when a user preset is selected.
void TrackPrepPage::setMaxTrimBox(bool checked) {
  {
    const QSignalBlocker blocker(MaxTrimBox);
    MaxTrimBox->setChecked(checked);
  }
  MaxTrimBox_Action();
}

void TrackPrepPage::setMaxLengthText(const QString& text) {
  {
    const QSignalBlocker blocker(MaxLengthField);
    MaxLengthField->setText(text);
  }
  MaxLengthField_TextChange();
}

// A slider that slider() does not find is ignored, whereas setSlider needs a valid control.
void TrackPrepPage::SetSliderValue(Slider which, int value) {
  if (slider(which)) setSlider(which, value);
}

void TrackPrepPage::TrackPrepPresetMenu_Change() {
  // The setters below all end in SaveRule. While this flag is up, they cannot enable the Save
  // button that the next line disables.
  const ScopedFlag loading(Module1::TrackPrepPresetsChanging);
  TrackPrepPresetSaveButton->setEnabled(false);
  const int row = TrackPrepPresetMenu->listIndex();
  const QString name = row >= 0 ? TrackPrepPresetMenu->rowText(row) : QString();
  const trackprep::PresetSettings chosen = trackprep::PresetRowSettings(
      Module1::TrackPrepPresets, row, name, ProcessOverlaps::CurrentSliders(), Page());
  const ProcessOverlaps::SliderValues& v = chosen.sliders;
  setSlider(Slider::Threshold, v.ThresholdSlider);
  setSlider(Slider::AddSeconds, v.AddSecondsSlider);
  setSlider(Slider::MaxOverlap, v.MaxOverlapCheckbox);
  setSlider(Slider::StartTrim, v.StartTrimSlider);
  setSlider(Slider::FadeTime, v.FadeTimeSlider);
  // Starting from a copy of Page() carries the override, the playlist and the preset row through
  // showSettings unchanged; only the two length-limit settings come from the preset.
  ProcessOverlaps::PageSettings settings = Page();
  settings.MaxTrimBox = chosen.MaxTrimBox;
  settings.MaxLengthField = chosen.MaxLengthField;
  showSettings(settings);
  // Rows up to 4, no selection (-1) included, and user presets set both buttons from userPreset. A
  // higher row that is no user preset leaves them as they were.
  if (row <= kLastBuiltInRow || chosen.userPreset) {
    TrackPrepPresetRemoveButton->setEnabled(chosen.userPreset);
    TrackPrepPresetRenameButton->setEnabled(chosen.userPreset);
  }
}

// Row 0, the selected-tracks entry, and no row (-1) both store an empty playlist name; from row 1
// on, the name is worked out from the row's text and its attached value.
void TrackPrepPage::TrackPrepPlaylistMenu_Change() {
  const int row = TrackPrepPlaylistMenu->listIndex();
  Page().TrackPrepPlaylistMenu = row;
  Page().playlist = row > 0
                        ? ProcessOverlaps::PlaylistNameOfRow(
                              TrackPrepPlaylistMenu->rowText(row),
                              TrackPrepPlaylistMenu->itemData(row, ui::kMenuValueRole).toString())
                        : QString();
}

// The stored row is what the menu's activated handler compares with to tell a new choice from the
// same one, so code that changes the selection calls this afterwards.
void TrackPrepPage::keepPresetRow() {
  Page().TrackPrepPresetMenu = TrackPrepPresetMenu->listIndex();
}

// Meant to run once per page: each run adds another selected-tracks row to the playlist menu.
void TrackPrepPage::OpenWording() {
  if (Module1::UseMusicAPI) {
    StaticText29->setText(
        StaticText29->text().replace(QStringLiteral("iTunes"), QStringLiteral("the Music app")));
    GetPreviousProcessButton->setText(GetPreviousProcessButton->text().replace(
        QStringLiteral("iTunes"), QStringLiteral("Music app")));
  }
  // The menu's handler is already connected, and a combo box selects the first item added to it
  // when empty. Unblocked, that would write row 0 and an empty playlist into Page().
  const QSignalBlocker blocker(TrackPrepPlaylistMenu);
  TrackPrepPlaylistMenu->addItem(MenuRows::selectedTracksRow(Module1::UseMusicAPI));
  TrackPrepPlaylistMenu->setListIndex(0);
}

bool TrackPrepPage::OverlapListBox_CellBackgroundPaint(QPainter& g, int row, int column) const {
  const bool dark = ui::isDarkAppearance();
  ui::paintRowStripe(g, row, QRect(0, 0, kStripeWidth, kResultRowHeight), dark);
  // Columns 0 to 6 get a rule at their present width, which is read at each paint so that the rule
  // follows a resized header.
  if (column < kPathColumn)
    ui::paintColumnRule(g, OverlapListBox->header()->sectionSize(column), kResultRowHeight, dark);
  return false;
}

// Shows all settings at once without passing through SaveRule, so it never enables Save. Every
// read of `settings` comes before the first write to Page(), so a caller may pass Page() itself.
void TrackPrepPage::showSettings(const ProcessOverlaps::PageSettings& settings) {
  {
    const QSignalBlocker box(MaxTrimBox), field(MaxLengthField), override(OverrideCheckbox),
        source(TrackPrepPlaylistMenu), presets(TrackPrepPresetMenu);
    MaxTrimBox->setChecked(settings.MaxTrimBox);
    MaxLengthField->setText(settings.MaxLengthField);
    OverrideCheckbox->setChecked(settings.OverrideCheckbox);
    // A stored row past the end of the menu leaves the current selection alone: row 5 in a menu of
    // three rows changes nothing.
    if (settings.TrackPrepPlaylistMenu < TrackPrepPlaylistMenu->listCount())
      TrackPrepPlaylistMenu->setListIndex(settings.TrackPrepPlaylistMenu);
    if (settings.TrackPrepPresetMenu < TrackPrepPresetMenu->listCount())
      TrackPrepPresetMenu->setListIndex(settings.TrackPrepPresetMenu);
  }
  // With the signals blocked, the handlers' work on the field, the label and Page() has to be done
  // by hand from here on.
  MaxLengthField->setEnabled(MaxTrimBox->isChecked());
  LengthLimitTimeField->setText(
      Module1::SecsToTimeSimple(store::leadingNumber(MaxLengthField->text())));
  // Page() takes its values from the controls rather than from `settings`, so it matches what the
  // page really shows, including a menu row that was refused above.
  Page().MaxTrimBox = MaxTrimBox->isChecked();
  Page().MaxLengthField = MaxLengthField->text();
  Page().OverrideCheckbox = OverrideCheckbox->isChecked();
  TrackPrepPlaylistMenu_Change();
  keepPresetRow();
}

void TrackPrepPage::setPresetRows(const std::vector<trackprep::MenuRow>& rows) {
  {
    const QSignalBlocker blocker(TrackPrepPresetMenu);
    TrackPrepPresetMenu->clear();
    // Names go in as they are: "-" and "&" stay part of a name.
    for (const trackprep::MenuRow& row : rows) {
      // A separator takes up a row of its own, so menu indexes stay equal to positions in `rows`.
      if (row.separator)
        TrackPrepPresetMenu->insertSeparator(TrackPrepPresetMenu->count());
      else
        TrackPrepPresetMenu->addItem(row.text);
    }
    // Adding the first item selected it; this leaves no preset chosen until selectPresetRow picks
    // one.
    TrackPrepPresetMenu->setListIndex(-1);
  }
  keepPresetRow();
}

// Unlike a user's choice, selecting the row already shown applies its preset again. A row past the
// end selects none: if a row was selected before, the change still runs and updates the buttons;
// if none was, nothing is applied.
void TrackPrepPage::selectPresetRow(int row) {
  const int before = TrackPrepPresetMenu->listIndex();
  {
    const QSignalBlocker blocker(TrackPrepPresetMenu);
    TrackPrepPresetMenu->setListIndex(row < TrackPrepPresetMenu->listCount() ? row : -1);
  }
  keepPresetRow();
  // No row after none is no change: the settings read from the preferences stay.
  if (TrackPrepPresetMenu->listIndex() >= 0 || before >= 0) TrackPrepPresetMenu_Change();
}

void TrackPrepPage::setPresetButtons(bool save, bool remove, bool rename) {
  TrackPrepPresetSaveButton->setEnabled(save);
  TrackPrepPresetRemoveButton->setEnabled(remove);
  TrackPrepPresetRenameButton->setEnabled(rename);
}

// A rebuild_ function, when set, replaces the default entirely. The default leaves no row selected
// and all three buttons disabled.
void TrackPrepPage::RebuildTrackPrepPresetMenu() {
  if (rebuild_) {
    rebuild_();
    return;
  }
  setPresetRows(trackprep::TrackPrepPresetMenuRows(Module1::TrackPrepPresets));
  setPresetButtons(false, false, false);
}

Module1::TPPreset TrackPrepPage::CurrentPresetSettings() const {
  Module1::TPPreset preset;
  storeCurrentSettings(preset);
  return preset;
}

// Reads the controls, not Page(), and turns the length text into a whole number. Other members of
// `preset` are untouched, so Save can overwrite the settings of an existing preset in place.
void TrackPrepPage::storeCurrentSettings(Module1::TPPreset& preset) const {
  preset.AddSecondsSlider = AddSecondsSlider->value();
  preset.FadeTimeSlider = FadeTimeSlider->value();
  preset.MaxLengthField = store::leadingInteger(MaxLengthField->text());
  preset.maxTrimBox = MaxTrimBox->isChecked();
  preset.MaxOverlapCheckbox = MaxOverlapCheckbox->value();
  preset.StartTrimSlider = StartTrimSlider->value();
  preset.ThresholdSlider = ThresholdSlider->value();
}
