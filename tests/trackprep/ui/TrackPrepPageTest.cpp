/*
 * These tests build a Track Prep page on a test window and compare it with tables of expected
 * values. One table, returned by controls(), feeds the checks of control kinds, first states,
 * design positions and window growth, so a control is described once and used in several tests.
 * GoogleTest makes a fresh fixture for each test, so text typed, rows added or sliders moved in
 * one test don't reach the next. Tests that depend on laid-out geometry or a picture first bring
 * the page to the front and then show the window; the others read the widgets without showing
 * them.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <functional>
#include <optional>

#include "support/PageHarness.h"
#include "trackprep/ui/PageChecks.h"
#include "trackprep/ui/TrackPrepPage.h"
#include "ui/controls/AnchorLayout.h"

// The Track Prep page as a new window shows it: its controls, their first states, the
// keyboard order and what moves when the window grows.
namespace {

// Index the harness knows this page by. The fixture builds the page in that container, and lookups
// by name search the same one, so both must use this constant.
constexpr int kPage = 4;

using Control = PageControl<TrackPrepPage>;
// The arguments after the kind are dx, dy, dw and dh. A row that leaves them out ends in a
// trailing comma inside the braces, which C++ allows, and the four members keep their default of
// 0, meaning the control neither moves nor stretches.
#define CONTROL(Name, Kind, ...) PAGE_CONTROL(TrackPrepPage, Name, Kind, __VA_ARGS__)

// Every control of the page in the order the window makes them; only the result list
// follows the window's edges.
const std::vector<Control>& controls() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid for
  // every test. The rows hold functions that take a page, not widget pointers, which is why one
  // table can serve the new page each test creates.
  static const std::vector<Control> table = {
      CONTROL(PresetsLabel, Label),
      CONTROL(StaticText29, Label),
      CONTROL(TrackPrepPresetMenu, PopupMenu),
      CONTROL(TrackPrepPresetSaveButton, BevelButton),
      CONTROL(TrackPrepPresetAddButton, BevelButton),
      CONTROL(TrackPrepPresetRemoveButton, BevelButton),
      CONTROL(TrackPrepPresetRenameButton, BevelButton),
      CONTROL(StartTrimLabel, Label),
      CONTROL(StartTrimSlider, Slider),
      CONTROL(StaticText19, Label),
      CONTROL(FadeDownLabel, Label),
      CONTROL(FadeTimeSlider, Slider),
      CONTROL(StaticText28, Label),
      CONTROL(MaxOverlapLabel, Label),
      CONTROL(MaxOverlapCheckbox, Slider),
      CONTROL(StaticText20, Label),
      CONTROL(AddSecondsLabel, Label),
      CONTROL(AddSecondsSlider, Slider),
      CONTROL(StaticText21, Label),
      CONTROL(ThresholdLabel, Label),
      CONTROL(ThresholdSlider, Slider),
      CONTROL(StaticText22, Label),
      CONTROL(OverrideCheckbox, CheckBox),
      CONTROL(MaxLengthField, TextField),
      CONTROL(MaxTrimBox, CheckBox),
      CONTROL(LengthLimitTimeField, Label),
      CONTROL(TrackPrepSecondsLabel, Label),
      CONTROL(ProgressBar1, ProgressBar),
      CONTROL(curTrack1, Label),
      CONTROL(TotalTracks1, Label),
      CONTROL(OverlapListBox, Listbox, 0, 0, 300, 200),
      CONTROL(TrackSourceLabel, Label),
      CONTROL(TrackPrepPlaylistMenu, PopupMenu),
      CONTROL(GetPreviousProcessButton, PushButton),
      CONTROL(LeaveLabel, Label),
      CONTROL(RemovePropertiesButton, PushButton),
      CONTROL(ProcessButton, PushButton),
      CONTROL(LeaveLabel1, Label),
  };
  return table;
}

// Shared setup: a window harness, the page under test built inside it, and lookups by object name
// for tables that hold names instead of members.
class TrackPrepPageTest : public ::testing::Test {
 protected:
  // Must stay declared above the page: members are initialised in declaration order, and the
  // page's initialiser calls into the harness.
  PageHarness harness;
  TrackPrepPage* page = new TrackPrepPage(harness.page(kPage));

  // Searches direct children only, so a control nested inside another widget isn't found and the
  // result is null.
  QWidget* control(const char* name) const { return controlNamed(harness.page(kPage), name); }
  // Null when the name is missing or belongs to something other than a QLabel. The callers
  // dereference the result at once, so a misspelt name in a table crashes the test instead of
  // reporting a failed comparison.
  QLabel* label(const char* name) const { return qobject_cast<QLabel*>(control(name)); }
};

TEST_F(TrackPrepPageTest, makesEveryControlUnderItsNameAndKindInOrder) {
  // The expected list is made from the same container and page that are being checked, in the
  // table's order, so rows in controls() can't be rearranged freely.
  page_checks::expectControls(harness.page(kPage),
                              controlsIn(harness.page(kPage), *page, controls()),
                              page_checks::Others::None);
  // Two names don't match their widgets: MaxOverlapCheckbox is a slider and LengthLimitTimeField
  // is a label. These lines pin that down, so neither gets turned into the widget its name
  // suggests.
  EXPECT_FALSE(page_checks::isA<QCheckBox>(page->MaxOverlapCheckbox));
  EXPECT_FALSE(page_checks::isA<QLineEdit>(page->LengthLimitTimeField));
}

TEST_F(TrackPrepPageTest, slidersStartAtTheirValuesWithTheirLabelsTexts) {
  struct Row {
    QSlider* slider;
    int minimum, maximum, value;
    QLabel* label;
    const char* text;
  };
  // Sliders hold whole numbers and the labels show them converted. The seconds sliders count
  // tenths, so -3 reads "-0.3 secs" and 50 reads "5.0 secs". The two threshold sliders hold the
  // level without its sign: 18 reads "-18.0 dB", with a decimal, while 36 reads "-36 dB", without
  // one.
  const Row rows[] = {
      {page->ThresholdSlider, 6, 48, 18, page->ThresholdLabel, "-18.0 dB"},
      {page->AddSecondsSlider, -10, 50, -3, page->AddSecondsLabel, "-0.3 secs"},
      {page->MaxOverlapCheckbox, 0, 99, 50, page->MaxOverlapLabel, "5.0 secs"},
      {page->FadeTimeSlider, 0, 50, 20, page->FadeDownLabel, "2.0 secs"},
      {page->StartTrimSlider, 24, 49, 36, page->StartTrimLabel, "-36 dB"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.slider->objectName().toStdString());
    EXPECT_EQ(r.slider->orientation(), Qt::Horizontal);
    EXPECT_EQ(r.slider->minimum(), r.minimum);
    EXPECT_EQ(r.slider->maximum(), r.maximum);
    EXPECT_EQ(r.slider->value(), r.value);
    // One step is the smallest change a slider can make: a tenth of a second on the seconds
    // sliders, one dB on the threshold ones. The page step is the same, so Page Up and Page Down
    // move no further than an arrow key.
    EXPECT_EQ(r.slider->singleStep(), 1);
    EXPECT_EQ(r.slider->pageStep(), 1);
    EXPECT_EQ(r.slider->tickPosition(), QSlider::NoTicks);
    // With tracking on, the slider reports its value while it is being dragged, not just on
    // release.
    EXPECT_TRUE(r.slider->hasTracking());
    EXPECT_EQ(r.label->text(), r.text);
  }
}

TEST_F(TrackPrepPageTest, sliderValuesAreReadAndSetOnTheSliderTheSettingNames) {
  using Slider = Preferences::TrackPrepSlider;
  const std::pair<Slider, QSlider*> sliders[] = {
      {Slider::StartTrim, page->StartTrimSlider},     {Slider::FadeTime, page->FadeTimeSlider},
      {Slider::MaxOverlap, page->MaxOverlapCheckbox}, {Slider::AddSeconds, page->AddSecondsSlider},
      {Slider::Threshold, page->ThresholdSlider},
  };
  for (const auto& [which, slider] : sliders) {
    SCOPED_TRACE(slider->objectName().toStdString());
    // Read before anything is written, so the getter is checked against the slider's own first
    // value and not against one this loop has set.
    EXPECT_EQ(page->SliderValue(which), slider->value());
    // A value inside every range, unlike any slider's first value.
    page->SetSliderValue(which, 30);
    EXPECT_EQ(slider->value(), 30);
    // Catches a setting wired to the wrong slider: after the write, no other slider may stand at
    // 30.
    for (const auto& [other, otherSlider] : sliders)
      if (other != which)
        EXPECT_NE(otherSlider->value(), 30) << otherSlider->objectName().toStdString();
    // Checks the opposite direction, from the slider to the getter. It also moves this slider off
    // 30, which the next pass needs: with StartTrim left at 30, the check on the others would fail
    // once FadeTime was set to 30. Like 30, 40 lies inside all five ranges, the narrowest being 24
    // to 49, so it isn't clamped.
    slider->setValue(40);
    EXPECT_EQ(page->SliderValue(which), 40);
  }
}

TEST_F(TrackPrepPageTest, selectedTrackPathIsTheFilePathCellsLocalPath) {
  struct Row {
    const char* cell;
    std::optional<QString> path;
  };
  // An absolute path comes back as it is, and a file URL is decoded, so "%20" becomes a space; its
  // scheme may be in capitals. A web address, a relative path and an empty cell name no local file
  // and give no value.
  const Row rows[] = {
      {"/Music/a b.m4a", QStringLiteral("/Music/a b.m4a")},
      {"file:///Music/a%20b.m4a", QStringLiteral("/Music/a b.m4a")},
      {"FILE:///Music/c.m4a", QStringLiteral("/Music/c.m4a")},
      {"https://example.com/a.m4a", std::nullopt},
      {"Music/a.m4a", std::nullopt},
      {"", std::nullopt},
  };
  ui::Listbox* list = page->OverlapListBox;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.cell);
    // Emptying the list first keeps the row under test at index 0, which the selection below
    // relies on.
    list->deleteAllRows();
    list->addRow({"00001", "Processed", "1.2", "0.5", "2.0", "-36.0", "", r.cell});
    // Index -1 clears the selection. The row is present but not selected, so the result must be
    // empty even for a cell that holds a usable path.
    list->setListIndex(-1);
    EXPECT_EQ(page->SelectedTrackPath(), std::nullopt);
    list->setListIndex(0);
    EXPECT_EQ(page->SelectedTrackPath(), r.path);
  }
}

TEST_F(TrackPrepPageTest, everyControlStartsShownWithItsEnablingAlignmentAndFontSize) {
  // Only the start-trim value label of the slider rows keeps to the leading edge; the
  // controls that keep the system size show its standard size.
  const std::vector<FirstState> states = {
      {"PresetsLabel", true, kRightAligned, 11},
      {"StaticText29", true, kLeftAligned, 11},
      {"TrackPrepPresetMenu", true, kNoAlignment, 11},
      {"TrackPrepPresetSaveButton", false, kNoAlignment, 11},
      {"TrackPrepPresetAddButton", true, kNoAlignment, kStandardPixels},
      {"TrackPrepPresetRemoveButton", false, kNoAlignment, kStandardPixels},
      {"TrackPrepPresetRenameButton", false, kNoAlignment, kStandardPixels},
      {"StartTrimLabel", true, kLeftAligned, 11},
      {"StartTrimSlider", true, kNoAlignment, 11},
      {"StaticText19", true, kRightAligned, 11},
      {"FadeDownLabel", true, kRightAligned, 11},
      {"FadeTimeSlider", true, kNoAlignment, 11},
      {"StaticText28", true, kRightAligned, 11},
      {"MaxOverlapLabel", true, kRightAligned, 11},
      {"MaxOverlapCheckbox", true, kNoAlignment, 11},
      {"StaticText20", true, kRightAligned, 11},
      {"AddSecondsLabel", true, kRightAligned, 11},
      {"AddSecondsSlider", true, kNoAlignment, 11},
      {"StaticText21", true, kRightAligned, 11},
      {"ThresholdLabel", true, kRightAligned, 11},
      {"ThresholdSlider", true, kNoAlignment, 11},
      {"StaticText22", true, kRightAligned, 11},
      {"OverrideCheckbox", true, kNoAlignment, 11},
      {"MaxLengthField", false, kNoAlignment, 11},
      {"MaxTrimBox", true, kNoAlignment, 11},
      {"LengthLimitTimeField", true, kLeftAligned, 11},
      {"TrackPrepSecondsLabel", true, kLeftAligned, 11},
      {"ProgressBar1", true, kNoAlignment, 11},
      {"curTrack1", true, kLeftAligned, kStandardPixels},
      {"TotalTracks1", true, kRightAligned, kStandardPixels},
      {"OverlapListBox", true, kNoAlignment, 11},
      {"TrackSourceLabel", true, kRightAligned, 11},
      {"TrackPrepPlaylistMenu", true, kNoAlignment, 11},
      {"GetPreviousProcessButton", true, kNoAlignment, 11},
      {"LeaveLabel", true, kLeftAligned, 11},
      {"RemovePropertiesButton", true, kNoAlignment, kStandardPixels},
      {"ProcessButton", true, kNoAlignment, kStandardPixels},
      {"LeaveLabel1", true, kLeftAligned, 11},
  };
  // The names come from controls() and the states from the list above, so the two are kept
  // separately and a renamed control has to be changed in both.
  page_checks::expectFirstStates(harness.page(kPage), namesOf(controls()), states);
}

TEST_F(TrackPrepPageTest, otherControlsStartAsANewRunFindsThem) {
  // Captions and texts as the page shows them.
  const std::pair<const char*, const char*> texts[] = {
      {"PresetsLabel", "Presets:"},
      {"StaticText19", "Start Trim Threshold:"},
      {"StaticText28", "Fade Down if trimmed:"},
      {"StaticText20", "Maximum Overlap before trimming:"},
      {"StaticText21", "Overlap Pad:"},
      {"StaticText22", "Overlap Threshold:"},
      {"TrackPrepSecondsLabel", "seconds"},
      {"LengthLimitTimeField", ""},
      {"curTrack1", ""},
      {"TotalTracks1", ""},
      {"TrackSourceLabel", "Track source:"},
      {"LeaveLabel", "Removes overlap, trims and fades, leaving other track properties intact"},
      {"LeaveLabel1", "Analyzes audio for best segues and saves to track properties for DJ"},
  };
  for (const auto& [name, text] : texts) EXPECT_EQ(label(name)->text(), text) << name;
  // Only the opening and the ending are compared, so the wording between them can change without
  // failing here.
  EXPECT_TRUE(page->StaticText29->text().startsWith("Track Prep sets track properties"));
  EXPECT_TRUE(page->StaticText29->text().endsWith("unless you specify to override below."));
  EXPECT_TRUE(page->StaticText29->wordWrap());
  EXPECT_EQ(page->StaticText29->textFormat(), Qt::PlainText);

  EXPECT_EQ(page->TrackPrepPresetSaveButton->text(), "Save");
  EXPECT_EQ(page->TrackPrepPresetAddButton->text(), "+");
  EXPECT_EQ(page->TrackPrepPresetRemoveButton->text(), "-");
  // The caption is the single ellipsis character, not three full stops.
  EXPECT_EQ(page->TrackPrepPresetRenameButton->text(), QString(QChar(0x2026)));
  for (ui::BevelButton* b :
       {page->TrackPrepPresetSaveButton, page->TrackPrepPresetAddButton,
        page->TrackPrepPresetRemoveButton, page->TrackPrepPresetRenameButton}) {
    EXPECT_EQ(b->kind(), ui::BevelButton::Push) << b->objectName().toStdString();
    // Since these four buttons take no keyboard focus, they are missing from the tab order
    // expected further down.
    EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
  }
  EXPECT_EQ(page->GetPreviousProcessButton->text(),
            "Get previous process settings from iTunes selection");
  EXPECT_EQ(page->RemovePropertiesButton->text(), "Remove");
  EXPECT_EQ(page->ProcessButton->text(), "Process");

  // Check boxes unticked, the length field empty and taking four digits at most.
  EXPECT_FALSE(page->MaxTrimBox->isChecked());
  EXPECT_FALSE(page->OverrideCheckbox->isChecked());
  EXPECT_EQ(page->MaxTrimBox->text(), "Trim if length is greater than:");
  EXPECT_EQ(page->OverrideCheckbox->text(),
            "Override any previous overlaps made with the same settings or manually with DJ");
  EXPECT_TRUE(page->MaxLengthField->text().isEmpty());
  // The field starts disabled, and a disabled widget ignores key presses, so it has to be enabled
  // before typing.
  page->MaxLengthField->setEnabled(true);
  // The letter is refused and 1, 2, 3 and 4 are accepted; the 5 would be a fifth digit and is
  // dropped, leaving "1234".
  QTest::keyClicks(page->MaxLengthField, "12a345");
  EXPECT_EQ(page->MaxLengthField->text(), "1234");

  // The preset menu holds the five built-in presets with none chosen; the source menu holds
  // its open handler's selection row, chosen.
  const QStringList presets = {"Ultra Overlap", "Heavy Overlap", "Light Overlap", "No Gap",
                               "Even Gap"};
  // Stops the test when the count is wrong, because the loop below reads rows by index.
  ASSERT_EQ(page->TrackPrepPresetMenu->listCount(), presets.size());
  for (int i = 0; i < presets.size(); ++i)
    EXPECT_EQ(page->TrackPrepPresetMenu->rowText(i), presets[i]);
  EXPECT_EQ(page->TrackPrepPresetMenu->listIndex(), -1);
  ASSERT_EQ(page->TrackPrepPlaylistMenu->listCount(), 1);
  EXPECT_EQ(page->TrackPrepPlaylistMenu->rowText(0), "Selected tracks in iTunes");
  EXPECT_EQ(page->TrackPrepPlaylistMenu->listIndex(), 0);

  // Progress at 0 of 500 without text.
  EXPECT_EQ(page->ProgressBar1->minimum(), 0);
  EXPECT_EQ(page->ProgressBar1->maximum(), 500);
  EXPECT_EQ(page->ProgressBar1->value(), 0);
  EXPECT_FALSE(page->ProgressBar1->isTextVisible());
}

TEST_F(TrackPrepPageTest, resultListIsEmptyUnderItsEightHeadingsAndScrollsToTheFilePath) {
  // The scroll range and row rectangles checked below depend on layout, so the page must be on
  // screen first.
  harness.showPage(kPage);
  harness.show();
  ui::Listbox* list = page->OverlapListBox;
  EXPECT_EQ(list->listCount(), 0);
  ASSERT_EQ(list->columnCount(), 8);
  EXPECT_FALSE(list->isHeaderHidden());
  const QStringList headings = {"#",         "Status",     "Overlap", "End Trim",
                                "Fade Down", "Start Trim", "Fade Up", "File Path"};
  // The widths add up to 1775 pixels, 1200 of them for the path, which is what makes the list
  // scroll sideways.
  const int widths[] = {50, 175, 70, 70, 70, 70, 70, 1200};
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(list->items()->headerData(c, Qt::Horizontal).toString(), headings[c]);
    EXPECT_EQ(list->columnWidth(c), widths[c]) << c;
    EXPECT_EQ(list->header()->sectionResizeMode(c), QHeaderView::Fixed) << c;
  }
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_FALSE(list->header()->isSortIndicatorShown());
  // The columns are wider than the list: "File Path" is reached by scrolling.
  EXPECT_GT(list->horizontalScrollBar()->maximum(), 0);
  // The list starts empty, and a row's height can only be measured once a row exists. The height
  // is then checked twice: as the list reports it and as the cell is laid out.
  list->addRow({"00001", "Processed", "1.0", "", "", "", "", "/music/a.m4a"});
  EXPECT_EQ(list->rowHeight(), 18);
  EXPECT_EQ(list->visualRect(list->items()->index(0, 0)).height(), 18);
}

TEST_F(TrackPrepPageTest, tabVisitsTheStoredOrderThenTheProcessingControls) {
  // The order differs from the order of creation: ThresholdSlider, for example, comes after
  // MaxTrimBox. MaxLengthField is listed although it starts disabled, so its place is already
  // fixed for when it is enabled.
  const QStringList expected = {"OverrideCheckbox",
                                "StartTrimSlider",
                                "FadeTimeSlider",
                                "MaxOverlapCheckbox",
                                "AddSecondsSlider",
                                "MaxLengthField",
                                "MaxTrimBox",
                                "ThresholdSlider",
                                "OverlapListBox",
                                "TrackPrepPresetMenu",
                                "TrackPrepPlaylistMenu",
                                "GetPreviousProcessButton",
                                "RemovePropertiesButton",
                                "ProcessButton"};
  EXPECT_EQ(tabChain(harness.page(kPage), page->OverrideCheckbox), expected);
}

TEST_F(TrackPrepPageTest, onlyTheResultListFollowsTheWindowsEdges) {
  harness.showPage(kPage);
  harness.show();
  // At the design size every control stands on its design rect, except those whose caption
  // is wider than its box at this font: they widen from the edge they keep.
  page_checks::expectAtDesignRects(harness.page(kPage),
                                   page_checks::controlsOf(movesOf(controls())),
                                   {{"OverrideCheckbox", page_checks::Edge::Left},
                                    {"MaxTrimBox", page_checks::Edge::Left},
                                    {"LeaveLabel", page_checks::Edge::Left}});
  // In the table only OverlapListBox has non-zero values, 0, 0, 300, 200: its top left corner
  // stays put and it takes up the full 300 by 200 growth. The design positions are checked before
  // this, while the window still has its first size.
  page_checks::expectAnchors(harness, movesOf(controls()));
}

TEST_F(TrackPrepPageTest, writesAPictureOfThePage) {
  harness.showPage(kPage);
  harness.show();
  // Added before the grab so that the picture shows a filled row; the seventh cell is left empty
  // on purpose and is compared as empty below.
  page->OverlapListBox->addRow({"00001", "Processed", "1.2", "0.5", "2.0", "-36.0", "", "/x.m4a"});
  EXPECT_TRUE(harness.grab("page-4-track-prep.png"));
  // What the picture shows: the one result row under its headings, the sliders' values
  // beside them and the run's buttons ready.
  const ui::Listbox* list = page->OverlapListBox;
  ASSERT_EQ(list->listCount(), 1);
  const QStringList cells = {"00001", "Processed", "1.2", "0.5", "2.0", "-36.0", "", "/x.m4a"};
  for (int c = 0; c < cells.size(); ++c) EXPECT_EQ(list->cell(0, c), cells[c]) << c;
  EXPECT_EQ(list->items()->headerData(7, Qt::Horizontal).toString(), "File Path");
  EXPECT_TRUE(list->isVisible());
  // Spelling out std::pair on the first entry gives the list its element type; the plain braces
  // after it can't be deduced on their own.
  for (const auto& [name, text] : {std::pair{"ThresholdLabel", "-18.0 dB"},
                                   {"AddSecondsLabel", "-0.3 secs"},
                                   {"MaxOverlapLabel", "5.0 secs"},
                                   {"FadeDownLabel", "2.0 secs"},
                                   {"StartTrimLabel", "-36 dB"},
                                   {"curTrack1", ""},
                                   {"TotalTracks1", ""}})
    EXPECT_EQ(label(name)->text(), text) << name;
  for (QPushButton* b :
       {page->ProcessButton, page->RemovePropertiesButton, page->GetPreviousProcessButton})
    EXPECT_TRUE(b->isEnabled() && b->isVisible()) << b->objectName().toStdString();
  EXPECT_EQ(page->ProcessButton->text(), "Process");
  EXPECT_FALSE(page->TrackPrepPresetSaveButton->isEnabled());
  EXPECT_FALSE(page->MaxLengthField->isEnabled());
  EXPECT_FALSE(page->OverrideCheckbox->isChecked());
  EXPECT_FALSE(page->MaxTrimBox->isChecked());
  EXPECT_EQ(page->TrackPrepPlaylistMenu->currentText(), "Selected tracks in iTunes");
  EXPECT_EQ(page->ProgressBar1->value(), 0);
}

}  // namespace
