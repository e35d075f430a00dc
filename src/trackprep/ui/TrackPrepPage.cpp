/*
 * Builds the Track Prep page's controls at fixed design positions and answers questions about
 * their state. The constructor creates the controls group by group, then chains the keyboard order
 * and connects the handlers, two steps that work on the finished member pointers. The sliders hold
 * whole numbers, while their labels show decibels or seconds, so the initial value and the initial
 * text of a slider have to be kept in step. Other code reads the sliders by kind, refills the
 * track source menu and asks for the path of the selected result row.
 */
#include "trackprep/ui/TrackPrepPage.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <iterator>

#include "settings/WindowSettings.h"
#include "store/Utilities.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Builders.h"
#include "ui/controls/Controls.h"
#include "ui/controls/MenuFill.h"
#include "ui/controls/PaletteKeeper.h"

namespace {

constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// A slider over the range of its kind, moving by 1 on a page step too.
QSlider* makeSlider(QWidget* page, const QString& name, const QRect& design,
                    Preferences::TrackPrepSlider kind, int value) {
  const Preferences::SliderRange range = Preferences::TrackPrepSliderRange(kind);
  auto* slider = ui::makeSlider(page, name, design, range.lowest, range.highest, value);
  // With Qt's default of 10, a page step would jump over most settings of a short range.
  slider->setPageStep(1);
  return slider;
}

const char* const kDescription =
    "Track Prep sets track properties for best overlaps by examining the audio levels. Select a "
    "preset and/or adjust the overlap threshold for the end of the track by dB below (-12dB "
    "louder, -48dB softer), the time to pad (if any) after or before that threshold, the maximum "
    "time allowed for overlap, and the speed of fade down when maximum overlap is used. "
    "Optionally set a start trim, make a track source selection and then press the Process "
    "button. Manually adjusted track properties done in DJ and previously changed here using the "
    "same settings will not be changed unless you specify to override below.";

// The three small symbol buttons ask for the standard font through defaultSize, while Save keeps
// the font the button was created with.
ui::BevelButton* presetButton(QWidget* page, const QString& name, const QRect& design,
                              const QString& caption, bool enabled, bool defaultSize) {
  auto* button = ui::place(new ui::BevelButton(page, ui::BevelButton::Push), name, design);
  button->setText(caption);
  button->setEnabled(enabled);
  if (defaultSize) button->setFont(ui::standardFont());
  return button;
}

}  // namespace

// The page widget is the parent, so this object is deleted along with it. The make methods must
// all run before the last two calls, which use the member pointers they fill. Connecting last also
// means that the values set during building do not run the page's handlers.
TrackPrepPage::TrackPrepPage(QWidget* page) : QObject(page), page_(page) {
  makePresetRow();
  makeSliders();
  makeLengthLimit();
  makeResults();
  makeProcessing();
  applyTabOrder();
  connectHandlers();
}

void TrackPrepPage::makePresetRow() {
  QWidget* p = page_;
  PresetsLabel = ui::makeLabel(p, "PresetsLabel", {20, 110, 63, 20}, "Presets:", kRight);
  StaticText29 = ui::makeLabel(p, "StaticText29", {24, 41, 1008, 57}, kDescription,
                               Qt::AlignLeft | Qt::AlignTop);
  StaticText29->setWordWrap(true);

  TrackPrepPresetMenu =
      ui::place(new ui::PopupMenu(p), "TrackPrepPresetMenu", QRect(95, 110, 257, 20));
  TrackPrepPresetMenu->addRows(
      {"Ultra Overlap", "Heavy Overlap", "Light Overlap", "No Gap", "Even Gap"});
  // No preset is chosen at first, which is why Save, Remove and Rename start disabled below and
  // only Add can be used.
  TrackPrepPresetMenu->setListIndex(-1);

  TrackPrepPresetSaveButton =
      presetButton(p, "TrackPrepPresetSaveButton", {426, 108, 49, 22}, "Save", false, false);
  TrackPrepPresetAddButton =
      presetButton(p, "TrackPrepPresetAddButton", {364, 108, 22, 22}, "+", true, true);
  TrackPrepPresetRemoveButton =
      presetButton(p, "TrackPrepPresetRemoveButton", {384, 108, 22, 22}, "-", false, true);
  TrackPrepPresetRenameButton = presetButton(p, "TrackPrepPresetRenameButton", {405, 108, 22, 22},
                                             QStringLiteral("\u2026"), false, true);
}

void TrackPrepPage::makeSliders() {
  // Bottom row first, as the layout creates them; each value label shows its initial text
  // until the slider's handler rewrites it.
  using Slider = Preferences::TrackPrepSlider;
  QWidget* p = page_;
  StartTrimLabel = ui::makeLabel(p, "StartTrimLabel", {432, 262, 50, 20}, "-36 dB");
  // The slider holds the decibels without their sign: 36 stands for the "-36 dB" in the label.
  StartTrimSlider = makeSlider(p, "StartTrimSlider", {221, 265, 200, 22}, Slider::StartTrim, 36);
  StaticText19 =
      ui::makeLabel(p, "StaticText19", {82, 262, 132, 20}, "Start Trim Threshold:", kRight);

  FadeDownLabel = ui::makeLabel(p, "FadeDownLabel", {426, 232, 56, 20}, "2.0 secs", kRight);
  // Times are held in tenths of a second, so 20 matches "2.0 secs". The next two sliders use the
  // same scale.
  FadeTimeSlider = makeSlider(p, "FadeTimeSlider", {220, 235, 200, 22}, Slider::FadeTime, 20);
  StaticText28 =
      ui::makeLabel(p, "StaticText28", {33, 232, 180, 20}, "Fade Down if trimmed:", kRight);

  MaxOverlapLabel = ui::makeLabel(p, "MaxOverlapLabel", {426, 202, 56, 20}, "5.0 secs", kRight);
  // 50 tenths make the "5.0 secs" shown beside it.
  MaxOverlapCheckbox =
      makeSlider(p, "MaxOverlapCheckbox", {220, 205, 200, 22}, Slider::MaxOverlap, 50);
  StaticText20 = ui::makeLabel(p, "StaticText20", {14, 202, 199, 20},
                               "Maximum Overlap before trimming:", kRight);

  AddSecondsLabel = ui::makeLabel(p, "AddSecondsLabel", {426, 172, 56, 20}, "-0.3 secs", kRight);
  // The pad can be negative: -3 is the "-0.3 secs" of the label, so the range of this kind has to
  // reach below zero.
  AddSecondsSlider = makeSlider(p, "AddSecondsSlider", {220, 175, 200, 22}, Slider::AddSeconds, -3);
  StaticText21 = ui::makeLabel(p, "StaticText21", {105, 172, 108, 20}, "Overlap Pad:", kRight);

  ThresholdLabel = ui::makeLabel(p, "ThresholdLabel", {426, 142, 50, 20}, "-18.0 dB", kRight);
  // As with the start trim, the sign is left out: 18 is shown as "-18.0 dB". A larger value
  // therefore means a quieter threshold.
  ThresholdSlider = makeSlider(p, "ThresholdSlider", {220, 145, 200, 22}, Slider::Threshold, 18);
  StaticText22 =
      ui::makeLabel(p, "StaticText22", {105, 142, 108, 20}, "Overlap Threshold:", kRight);
}

void TrackPrepPage::makeLengthLimit() {
  QWidget* p = page_;
  OverrideCheckbox = ui::place(new QCheckBox(p), "OverrideCheckbox", QRect(563, 172, 455, 20));
  OverrideCheckbox->setText(
      "Override any previous overlaps made with the same settings or manually with DJ");

  MaxLengthField = ui::place(new ui::TextField(p), "MaxLengthField", QRect(746, 145, 37, 20));
  MaxLengthField->setDigitMask(4);
  MaxLengthField->setFrame(true);
  ui::setBlackOnWhite(MaxLengthField, ui::DisabledText::Black);
  // The field follows the box below, which a new QCheckBox leaves unchecked. The end of a run
  // applies the same rule and enables the field only if the box is checked.
  MaxLengthField->setEnabled(false);

  MaxTrimBox = ui::place(new QCheckBox(p), "MaxTrimBox", QRect(563, 146, 181, 20));
  MaxTrimBox->setText("Trim if length is greater than:");

  // Empty until there is a limit to show as a time.
  LengthLimitTimeField = ui::makeLabel(p, "LengthLimitTimeField", {869, 146, 121, 20}, QString());
  TrackPrepSecondsLabel = ui::makeLabel(p, "TrackPrepSecondsLabel", {795, 146, 52, 20}, "seconds");
}

void TrackPrepPage::makeResults() {
  QWidget* p = page_;
  ProgressBar1 = ui::place(new QProgressBar(p), "ProgressBar1", QRect(532, 294, 500, 20));
  ProgressBar1->setTextVisible(false);
  // The maximum of 500 is only a starting value; showProgress replaces it with the number of files
  // in the run.
  ProgressBar1->setRange(0, 500);
  ProgressBar1->setValue(0);

  curTrack1 = ui::makeLabel(p, "curTrack1", {532, 279, 100, 20}, QString());
  curTrack1->setFont(ui::standardFont());
  TotalTracks1 = ui::makeLabel(p, "TotalTracks1", {932, 279, 100, 20}, QString(), kRight);
  TotalTracks1->setFont(ui::standardFont());

  OverlapListBox =
      ui::place(new ui::Listbox(p), "OverlapListBox", QRect(21, 329, 1011, 308), ui::kAllSides);
  // The column count, the tab-separated headings and the widths describe the same eight columns
  // and must change together. SelectedTrackPath also relies on the order, as it reads the path
  // from the last column, index 7.
  OverlapListBox->setColumnCount(8);
  OverlapListBox->setHeadings(
      "#\tStatus\tOverlap\tEnd Trim\tFade Down\tStart Trim\tFade Up\tFile Path");
  // The widths add up to 1775, more than the 1011 of the list, so the path column is reached by
  // scrolling sideways.
  OverlapListBox->setColumnWidths("50,175,70,70,70,70,70,1200");
  OverlapListBox->setHasHeading(true);
  OverlapListBox->setRowHeight(18);
  OverlapListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
  OverlapListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  OverlapListBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Users cannot drag the column borders; the widths set above stay in force.
  OverlapListBox->header()->setSectionResizeMode(QHeaderView::Fixed);
  OverlapListBox->setDragEnabled(false);
}

void TrackPrepPage::makeProcessing() {
  QWidget* p = page_;
  TrackSourceLabel =
      ui::makeLabel(p, "TrackSourceLabel", {561, 110, 79, 20}, "Track source:", kRight);
  // Its first row comes from its open handler, which selects it.
  TrackPrepPlaylistMenu =
      ui::place(new ui::PopupMenu(p), "TrackPrepPlaylistMenu", QRect(652, 110, 257, 20));

  GetPreviousProcessButton =
      ui::place(new QPushButton(p), "GetPreviousProcessButton", QRect(95, 294, 336, 25));
  GetPreviousProcessButton->setText("Get previous process settings from iTunes selection");
  LeaveLabel =
      ui::makeLabel(p, "LeaveLabel", {655, 207, 377, 25},
                    "Removes overlap, trims and fades, leaving other track properties intact");

  RemovePropertiesButton =
      ui::place(new QPushButton(p), "RemovePropertiesButton", QRect(532, 209, 111, 20));
  RemovePropertiesButton->setText("Remove");
  RemovePropertiesButton->setFont(ui::standardFont());
  ProcessButton = ui::place(new QPushButton(p), "ProcessButton", QRect(532, 247, 111, 20));
  ProcessButton->setText("Process");
  ProcessButton->setFont(ui::standardFont());
  LeaveLabel1 =
      ui::makeLabel(p, "LeaveLabel1", {655, 245, 377, 25},
                    "Analyzes audio for best segues and saves to track properties for DJ");
}

void TrackPrepPage::applyTabOrder() {
  // The stored keyboard order (the slider rows from the bottom up), then the source menu
  // and the processing buttons in the order they are made.
  QWidget* const order[] = {OverrideCheckbox,
                            StartTrimSlider,
                            FadeTimeSlider,
                            MaxOverlapCheckbox,
                            AddSecondsSlider,
                            MaxLengthField,
                            MaxTrimBox,
                            ThresholdSlider,
                            OverlapListBox,
                            TrackPrepPresetMenu,
                            TrackPrepPlaylistMenu,
                            GetPreviousProcessButton,
                            RemovePropertiesButton,
                            ProcessButton};
  // Each call places one control directly after its predecessor, so the pairs have to be linked
  // from first to last. The 14 controls give 13 calls, starting at index 1 because the first has
  // no predecessor.
  for (size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void TrackPrepPage::connectHandlers() {
  connectSettingHandlers();
  connectPresetButtons();
  connectRunHandlers();
}

// Maps a kind to its control, so that callers need not know the member names, among them the
// maximum overlap slider that is called a checkbox.
QSlider* TrackPrepPage::slider(Preferences::TrackPrepSlider slider) const {
  switch (slider) {
    case Preferences::TrackPrepSlider::StartTrim: return StartTrimSlider;
    case Preferences::TrackPrepSlider::FadeTime: return FadeTimeSlider;
    case Preferences::TrackPrepSlider::MaxOverlap: return MaxOverlapCheckbox;
    case Preferences::TrackPrepSlider::AddSeconds: return AddSecondsSlider;
    case Preferences::TrackPrepSlider::Threshold: return ThresholdSlider;
  }
  // Reached only by a value outside the five kinds; SliderValue turns the null pointer into 0.
  return nullptr;
}

void TrackPrepPage::FillPlaylistMenu(const MenuFill& fill) {
  ui::fillMenu(TrackPrepPlaylistMenu, fill);
  // Called after the refill, so the handler works with the finished rows and the choice made among
  // them.
  TrackPrepPlaylistMenu_Change();
}

int TrackPrepPage::SliderValue(Preferences::TrackPrepSlider which) const {
  const QSlider* control = slider(which);
  // The result is the raw slider number, not the labelled quantity: a fade of 2.0 seconds comes
  // back as 20.
  return control ? control->value() : 0;
}

std::optional<QString> TrackPrepPage::SelectedTrackPath() const {
  // The "File Path" column.
  constexpr int kPathColumn = 7;
  const int row = OverlapListBox->listIndex();
  // A negative index means that no row is selected, so there is no cell to read.
  if (row < 0) return std::nullopt;
  const QString cell = OverlapListBox->cell(row, kPathColumn);
  if (cell.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
    return Logging::PathFromURL(cell);
  if (QDir::isAbsolutePath(cell)) return cell;
  return std::nullopt;
}
