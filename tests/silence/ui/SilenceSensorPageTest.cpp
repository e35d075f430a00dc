/*
 * Builds the page inside a test harness and compares what its controls report with tables of
 * expected names, texts, sizes and places. Nothing in these tests loads a profile, lists an input
 * or starts the sensor, so the values read are the ones construction leaves. Most of the tests
 * share a fixture that makes the page and brings it to the front; those about places and pictures
 * also show the window first. The last fixture points the process-wide picture folder at an empty
 * one, and has to do so before the page is made, so its test builds harness and page itself.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>

#include "silence/ui/SilenceSensorPage.h"
#include "support/PageChecks.h"
#include "support/PageHarness.h"
#include "support/TestStation.h"
#include "ui/resources/Pictures.h"

// The Silence Sensor page as the window builds it: its controls, their first state and
// their anchors, offscreen.
namespace {

namespace kinds = page_checks::kinds;

// GoogleTest makes a new fixture object for each test, so a palette or window change made in one
// test does not reach the page of the next.
class SilenceSensorPageTest : public ::testing::Test {
 protected:
  // Bringing page 8 to the front belongs to the set-up: isVisibleTo(root) is true only if no
  // widget between a control and the root is hidden, and the page itself is one of those.
  SilenceSensorPageTest() : page(new SilenceSensorPage(harness.page(8))) { harness.showPage(8); }

  // Has to stay declared above page: members are initialised in declaration order, and page's
  // initialiser calls harness.page(8).
  PageHarness harness;
  // The fixture holds no ownership and has no delete for it. The controls it points to are found
  // among the children of harness.page(8), which is where the visibility test looks for them.
  SilenceSensorPage* page;
};

// A control renamed, dropped or made as another kind of widget shows up here first; the later
// tests look many of them up by these same names.
TEST_F(SilenceSensorPageTest, makesEveryControlInOrderUnderItsNameAndKind) {
  const SilenceSensorPage& p = *page;
  // Each row ties a member pointer to a name and a kind. The pairing matters for controls that
  // look alike: Label15 and Label17 both read "AppleScript:", so their text alone would not reveal
  // that the two had been swapped.
  const std::vector<page_checks::Control> controls = {
      {"SilenceProfileListbox", p.SilenceProfileListbox, kinds::Listbox},
      {"NewSilenceProfileButton", p.NewSilenceProfileButton, kinds::PushBevel},
      {"DeleteSilenceProfileButton", p.DeleteSilenceProfileButton, kinds::PushBevel},
      {"SilenceButton", p.SilenceButton, kinds::ToggleBevel},
      {"InputNoticeLabel", p.InputNoticeLabel, kinds::Label},
      {"Label10", p.Label10, kinds::Label},
      {"SilenceAudioInDevicesMenu", p.SilenceAudioInDevicesMenu, kinds::PopupMenu},
      {"Label9", p.Label9, kinds::Label},
      {"SilencePlaythroughSlider", p.SilencePlaythroughSlider, kinds::Slider},
      {"Label11", p.Label11, kinds::Label},
      {"audioLevelMeter", p.audioLevelMeter, kinds::ProgressBar},
      {"dbLabel", p.dbLabel, kinds::Label},
      {"Label12", p.Label12, kinds::Label},
      {"SilenceThresholdSlider", p.SilenceThresholdSlider, kinds::Slider},
      {"dbLabel1", p.dbLabel1, kinds::Label},
      {"Label13", p.Label13, kinds::Label},
      {"SilenceDurationMenu", p.SilenceDurationMenu, kinds::PopupMenu},
      {"Label14", p.Label14, kinds::Label},
      {"SilenceTimeCanvas", p.SilenceTimeCanvas, kinds::Canvas},
      {"silenceDurationLabel", p.silenceDurationLabel, kinds::Label},
      {"Label16", p.Label16, kinds::Label},
      {"Separator2", p.Separator2, kinds::Separator},
      {"Label15", p.Label15, kinds::Label},
      {"SilenceOnErrorMenu", p.SilenceOnErrorMenu, kinds::PopupMenu},
      {"SilenceOnErrEdit", p.SilenceOnErrEdit, kinds::PushBevel},
      {"SilenceOnErrNew", p.SilenceOnErrNew, kinds::PushBevel},
      {"SilenceErrCanvas", p.SilenceErrCanvas, kinds::Canvas},
      {"LastErrLabel", p.LastErrLabel, kinds::Label},
      {"Label18", p.Label18, kinds::Label},
      {"Separator3", p.Separator3, kinds::Separator},
      {"Label17", p.Label17, kinds::Label},
      {"SilenceOnRestoreMenu", p.SilenceOnRestoreMenu, kinds::PopupMenu},
      {"SilenceOnRestoreEdit", p.SilenceOnRestoreEdit, kinds::PushBevel},
      {"SilenceOnRestoreNew", p.SilenceOnRestoreNew, kinds::PushBevel},
      {"LastRestoreLabel", p.LastRestoreLabel, kinds::Label},
      {"Label19", p.Label19, kinds::Label},
      {"Separator4", p.Separator4, kinds::Separator},
      {"BevelButton1", p.BevelButton1, kinds::PushBevel},
      {"SilenceLogField", p.SilenceLogField, kinds::TextArea},
  };
  page_checks::expectControls(harness.root(), harness.page(8), controls);
}

// With no profile selected there is nothing for the menus, sliders and script buttons to change,
// so they start disabled, and so do "-" and the On/Off button.
TEST_F(SilenceSensorPageTest, rightAfterCreationOnlyPlusTheListAndClearTakeInput) {
  // Two rows are true although the controls take no input: a progress bar only displays, and the
  // log field is enabled but read-only, which is checked further down. Disabling the log would be
  // a different state from making it read-only.
  page_checks::expectEnabled(harness.root(), {
                                                 {"SilenceProfileListbox", true},
                                                 {"NewSilenceProfileButton", true},
                                                 {"DeleteSilenceProfileButton", false},
                                                 {"SilenceButton", false},
                                                 {"SilenceAudioInDevicesMenu", false},
                                                 {"SilencePlaythroughSlider", false},
                                                 {"audioLevelMeter", true},
                                                 {"SilenceThresholdSlider", false},
                                                 {"SilenceDurationMenu", false},
                                                 {"SilenceOnErrorMenu", false},
                                                 {"SilenceOnErrEdit", false},
                                                 {"SilenceOnErrNew", false},
                                                 {"SilenceOnRestoreMenu", false},
                                                 {"SilenceOnRestoreEdit", false},
                                                 {"SilenceOnRestoreNew", false},
                                                 {"BevelButton1", true},
                                                 {"SilenceLogField", true},
                                             });
  // Every control shows but the caution picture and the input notice, with nothing to say.
  for (QObject* child : harness.page(8)->children()) {
    // children() returns plain QObjects, which need not be widgets. The cast gives null for those
    // and they are skipped.
    const auto* w = qobject_cast<QWidget*>(child);
    if (w) {
      // The expected value is itself computed: false for the two named controls, true for the
      // others, so the loop fails both when a control is missing from view and when one of the two
      // shows too early. isVisibleTo is used because this test never shows the window, and
      // isVisible needs every ancestor shown.
      EXPECT_EQ(w->isVisibleTo(harness.root()),
                w != page->SilenceErrCanvas && w != page->InputNoticeLabel)
          << w->objectName().toStdString();
    }
  }
  EXPECT_FALSE(page->SilenceButton->value());
  EXPECT_TRUE(page->SilenceLogField->isReadOnly());
  EXPECT_TRUE(page->SilenceLogField->toPlainText().isEmpty());
}

// Labels and the controls they describe are checked together here, since a label left at another
// value than its slider would mislead from the first moment.
TEST_F(SilenceSensorPageTest, rightAfterCreationShowsTheQuietScale) {
  // The script buttons end in the single ellipsis character, not three dots, and the strings are
  // compared with that character; fromUtf8 keeps it intact.
  page_checks::expectTexts(harness.root(), {
                                               {"SilenceButton", "Off"},
                                               {"Label10", "Input:"},
                                               {"Label9", "Playthrough:"},
                                               {"Label11", "Level:"},
                                               {"dbLabel", "-60.0dB"},
                                               {"Label12", "Threshold:"},
                                               {"dbLabel1", "-30.0dB"},
                                               {"Label13", "Duration:"},
                                               {"Label14", "Seconds"},
                                               {"silenceDurationLabel", "0.0s"},
                                               {"Label16", "On Error"},
                                               {"Label15", "AppleScript:"},
                                               {"SilenceOnErrEdit", QString::fromUtf8("Edit…")},
                                               {"SilenceOnErrNew", QString::fromUtf8("New…")},
                                               {"LastErrLabel", "Last Error: Never"},
                                               {"Label18", "On Restore"},
                                               {"Label17", "AppleScript:"},
                                               {"SilenceOnRestoreEdit", QString::fromUtf8("Edit…")},
                                               {"SilenceOnRestoreNew", QString::fromUtf8("New…")},
                                               {"LastRestoreLabel", "Last Restore:"},
                                               {"Label19", "Log"},
                                               {"BevelButton1", "Clear"},
                                               {"NewSilenceProfileButton", "+"},
                                               {"DeleteSilenceProfileButton", "-"},
                                           });

  // A short name for the rest of the test; the reads below go through the page's members, not
  // through a lookup by name.
  const SilenceSensorPage& p = *page;
  // The meter and the threshold on one scale of tenths of a decibel from -60 to 0.
  EXPECT_EQ(p.audioLevelMeter->minimum(), 0);
  // 600 steps of 0.1 dB cover the 60 dB, so a value v stands for v / 10 - 60. The meter's 0 is the
  // -60.0dB in dbLabel, and the threshold's 300 gives 30 - 60, the -30.0dB in dbLabel1.
  EXPECT_EQ(p.audioLevelMeter->maximum(), 600);
  EXPECT_EQ(p.audioLevelMeter->value(), 0);
  EXPECT_FALSE(p.audioLevelMeter->isTextVisible());
  // Holds just what differs between the two sliders; the settings they share are written once in
  // the loop.
  const struct {
    const QSlider* slider;
    int maximum, value;
    QSlider::TickPosition ticks;
  } sliders[] = {{p.SilencePlaythroughSlider, 100, 0, QSlider::NoTicks},
                 {p.SilenceThresholdSlider, 600, 300, QSlider::TicksBelow}};
  for (const auto& s : sliders) {
    const std::string name = s.slider->objectName().toStdString();
    EXPECT_EQ(s.slider->orientation(), Qt::Horizontal) << name;
    EXPECT_EQ(s.slider->minimum(), 0) << name;
    EXPECT_EQ(s.slider->maximum(), s.maximum) << name;
    EXPECT_EQ(s.slider->value(), s.value) << name;
    EXPECT_EQ(s.slider->singleStep(), 1) << name;
    // The same page step weighs differently on each: 20 is 2 dB on the threshold's scale and a
    // fifth of the playthrough's whole range.
    EXPECT_EQ(s.slider->pageStep(), 20) << name;
    // With tracking on, a slider reports its value while it is being dragged, not only when it is
    // let go.
    EXPECT_TRUE(s.slider->hasTracking()) << name;
    EXPECT_EQ(s.slider->tickPosition(), s.ticks) << name;
  }

  // Eighteen durations of 5 to 90 seconds, none chosen; the other menus fill later.
  QStringList rows;
  for (int i = 0; i < p.SilenceDurationMenu->listCount(); ++i)
    rows << p.SilenceDurationMenu->rowText(i);
  // One comparison covers count, order and text. Row i reads 5 * (i + 1), so row 0 is "5" and row
  // 17 is "90".
  EXPECT_EQ(rows, QStringList({"5", "10", "15", "20", "25", "30", "35", "40", "45", "50", "55",
                               "60", "65", "70", "75", "80", "85", "90"}));
  EXPECT_EQ(p.SilenceDurationMenu->listIndex(), -1);
  // These three hold devices and scripts, which are not known at construction, so both the row
  // count and the chosen row must be at their empty values.
  for (const ui::PopupMenu* m :
       {p.SilenceAudioInDevicesMenu, p.SilenceOnErrorMenu, p.SilenceOnRestoreMenu}) {
    EXPECT_EQ(m->listCount(), 0) << m->objectName().toStdString();
    EXPECT_EQ(m->listIndex(), -1) << m->objectName().toStdString();
  }

  EXPECT_EQ(p.SilenceProfileListbox->listCount(), 0);
  EXPECT_FALSE(p.SilenceProfileListbox->isHeaderHidden());
  // The heading is read from the model, as the view only draws it; the line above makes sure that
  // it is drawn at all.
  EXPECT_EQ(p.SilenceProfileListbox->items()->headerData(0, Qt::Horizontal).toString(),
            QStringLiteral("Profile"));
  EXPECT_EQ(p.SilenceProfileListbox->rowHeight(), 24);
  EXPECT_EQ(p.SilenceProfileListbox->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(p.SilenceProfileListbox->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

  // The caution picture is the canvas's backdrop; the duration bar paints itself.
  EXPECT_FALSE(p.SilenceErrCanvas->backdrop().isNull());
  EXPECT_TRUE(p.SilenceTimeCanvas->backdrop().isNull());
}

// Two sizes are in use: the standard one for the controls and their captions, and 11 for section
// titles, script buttons, the "Last" lines, "Clear" and the log.
TEST_F(SilenceSensorPageTest, textIsAtTheControlSizeUnlessSmall) {
  const SilenceSensorPage& p = *page;
  page_checks::expectFonts(harness.root(), {
                                               {p.SilenceProfileListbox, ui::kStandardFontSize},
                                               {p.SilenceButton, ui::kStandardFontSize},
                                               {p.Label10, ui::kStandardFontSize},
                                               {p.SilenceAudioInDevicesMenu, ui::kStandardFontSize},
                                               {p.Label9, ui::kStandardFontSize},
                                               {p.dbLabel, ui::kStandardFontSize},
                                               {p.dbLabel1, ui::kStandardFontSize},
                                               {p.SilenceDurationMenu, ui::kStandardFontSize},
                                               {p.Label14, ui::kStandardFontSize},
                                               {p.silenceDurationLabel, ui::kStandardFontSize},
                                               {p.Label15, ui::kStandardFontSize},
                                               {p.SilenceOnErrorMenu, ui::kStandardFontSize},
                                               {p.Label17, ui::kStandardFontSize},
                                               {p.Label16, 11},
                                               {p.SilenceOnErrEdit, 11},
                                               {p.SilenceOnErrNew, 11},
                                               {p.LastErrLabel, 11},
                                               {p.Label18, 11},
                                               {p.SilenceOnRestoreEdit, 11},
                                               {p.LastRestoreLabel, 11},
                                               {p.Label19, 11},
                                               {p.BevelButton1, 11},
                                               {p.SilenceLogField, 11},
                                           });
  for (const ui::BevelButton* b : {p.NewSilenceProfileButton, p.DeleteSilenceProfileButton}) {
    EXPECT_TRUE(b->font().bold()) << b->objectName().toStdString();
    // A button without a focus policy leaves the keyboard focus where it was when clicked, so
    // pressing "+" or "-" does not take it from the list.
    EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << b->objectName().toStdString();
  }
  // Only the absence of NoFocus is asked for, which leaves open whether the button takes focus by
  // Tab, by click or by both.
  EXPECT_NE(p.SilenceButton->focusPolicy(), Qt::NoFocus);
  EXPECT_NE(p.BevelButton1->focusPolicy(), Qt::NoFocus);
  // alignment() combines horizontal and vertical flags, so the right-hand bit is tested alone and
  // the vertical placement is left free.
  for (const QLabel* l : {p.Label10, p.dbLabel, p.dbLabel1, p.silenceDurationLabel, p.Label15})
    EXPECT_TRUE(l->alignment() & Qt::AlignRight) << l->objectName().toStdString();
}

TEST_F(SilenceSensorPageTest, profilesAreReorderedWithinTheListWithoutADropIndicator) {
  const ui::Listbox* list = page->SilenceProfileListbox;
  // InternalMove accepts drops only from the list itself, so rows can change places but nothing
  // can be dragged in from another widget.
  EXPECT_EQ(list->dragDropMode(), QAbstractItemView::InternalMove);
  // With a move as the default action, a dropped row leaves its old place; a copy would put the
  // profile in the list twice.
  EXPECT_EQ(list->defaultDropAction(), Qt::MoveAction);
  EXPECT_TRUE(list->dragEnabled());
  EXPECT_FALSE(list->showDropIndicator());
}

TEST_F(SilenceSensorPageTest, theLogIsBlackOnWhiteAndShowsItsSelectionOnlyWithFocus) {
  const ui::TextArea* log = page->SilenceLogField;
  // Run once under the harness's own palette and once under a dark one. It fetches the log's
  // palette on each call, so the second run sees what the change did.
  auto expectHidden = [&] {
    const QPalette palette = log->palette();
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Highlight), QColor(Qt::transparent));
    // A transparent highlight leaves the white base behind selected text. If that text kept its
    // own colour, often white, it would vanish, so it has to equal the ordinary text.
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::HighlightedText),
              palette.color(QPalette::Inactive, QPalette::Text));
    // With focus the selection must still be seen. Its exact colour may come from the desktop, so
    // only transparency is ruled out.
    EXPECT_NE(palette.color(QPalette::Active, QPalette::Highlight), QColor(Qt::transparent));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      EXPECT_EQ(palette.color(group, QPalette::Base), QColor(Qt::white)) << group;
    // The disabled group is checked for its white base above but not for its text colour here.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
      EXPECT_EQ(palette.color(group, QPalette::Text), QColor(Qt::black)) << group;
  };
  expectHidden();

  // A dark desktop's light text on a black base: the log stays black on white, the
  // unfocused selection's text black too.
  QPalette desk = harness.root()->palette();
  // Neither white nor black, so an inherited text colour fails the checks and can be told from the
  // white set below for highlighted text.
  const QColor light(0xe0, 0xe0, 0xe0);
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    desk.setColor(group, QPalette::Text, light);
    desk.setColor(group, QPalette::Base, Qt::black);
  }
  desk.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
  // A palette set on a parent reaches its children, but roles a child has set itself win. The log
  // passes only if it sets base, text and the unfocused selection's colours on its own.
  harness.root()->setPalette(desk);
  expectHidden();
  // The helper compares this role only with the text colour; this line names the colour outright,
  // against the white just given to the root.
  EXPECT_EQ(log->palette().color(QPalette::Inactive, QPalette::HighlightedText), QColor(Qt::black));
  harness.show();
  EXPECT_TRUE(harness.grab(QStringLiteral("page-8-silence-sensor-dark.png")));
}

// The four numbers are the change in x, y, width and height when the window grows by 300 and 200.
// A control that keeps to the right edge moves, as BevelButton1 does with 300 first; one that
// stretches has the 300 third, as Separator2 does. A row of zeros is a check too: that control
// must not shift.
TEST_F(SilenceSensorPageTest, onlyTheListTheLogAndTheLinesFollowTheWindow) {
  // Wider: the log field and the three separators stretch, "Clear" keeps to the right
  // edge. Taller: the log field and the list lengthen, "+" and "-" move down. The rest stay.
  const std::vector<page_checks::Move> moves = {
      {"SilenceProfileListbox", 0, 0, 0, 200},
      {"NewSilenceProfileButton", 0, 200, 0, 0},
      {"DeleteSilenceProfileButton", 0, 200, 0, 0},
      {"SilenceButton", 0, 0, 0, 0},
      {"Label10", 0, 0, 0, 0},
      {"SilenceAudioInDevicesMenu", 0, 0, 0, 0},
      {"Label9", 0, 0, 0, 0},
      {"SilencePlaythroughSlider", 0, 0, 0, 0},
      {"Label11", 0, 0, 0, 0},
      {"audioLevelMeter", 0, 0, 0, 0},
      {"dbLabel", 0, 0, 0, 0},
      {"Label12", 0, 0, 0, 0},
      {"SilenceThresholdSlider", 0, 0, 0, 0},
      {"dbLabel1", 0, 0, 0, 0},
      {"Label13", 0, 0, 0, 0},
      {"SilenceDurationMenu", 0, 0, 0, 0},
      {"Label14", 0, 0, 0, 0},
      {"SilenceTimeCanvas", 0, 0, 0, 0},
      {"silenceDurationLabel", 0, 0, 0, 0},
      {"Label16", 0, 0, 0, 0},
      {"Separator2", 0, 0, 300, 0},
      {"Label15", 0, 0, 0, 0},
      {"SilenceOnErrorMenu", 0, 0, 0, 0},
      {"SilenceOnErrEdit", 0, 0, 0, 0},
      {"SilenceOnErrNew", 0, 0, 0, 0},
      {"SilenceErrCanvas", 0, 0, 0, 0},
      {"LastErrLabel", 0, 0, 0, 0},
      {"Label18", 0, 0, 0, 0},
      {"Separator3", 0, 0, 300, 0},
      {"Label17", 0, 0, 0, 0},
      {"SilenceOnRestoreMenu", 0, 0, 0, 0},
      {"SilenceOnRestoreEdit", 0, 0, 0, 0},
      {"SilenceOnRestoreNew", 0, 0, 0, 0},
      {"LastRestoreLabel", 0, 0, 0, 0},
      {"Label19", 0, 0, 0, 0},
      {"Separator4", 0, 0, 300, 0},
      {"BevelButton1", 300, 0, 0, 0},
      {"SilenceLogField", 0, 0, 300, 200},
  };
  // "Playthrough:" and "On Restore" are wider than their boxes.
  harness.show();
  // The changes in the table are relative to these starting places, so the places are checked
  // first. The two labels whose text outgrows the box are listed with their left edge.
  page_checks::expectAtDesignRects(
      harness.root(), page_checks::controlsOf(moves),
      {{"Label9", page_checks::Edge::Left}, {"Label18", page_checks::Edge::Left}});
  page_checks::expectAnchors(harness, moves);
}

TEST_F(SilenceSensorPageTest, writesAPictureOfThePage) {
  harness.show();
  EXPECT_TRUE(harness.grab(QStringLiteral("page-8-silence-sensor.png")));
  // What the picture shows: no profile, the sensor Off, the quiet scale's values, no
  // caution picture and only plus, the list and Clear taking input.
  const SilenceSensorPage& p = *page;
  EXPECT_EQ(p.SilenceProfileListbox->listCount(), 0);
  EXPECT_FALSE(p.SilenceButton->value());
  page_checks::expectTexts(harness.root(), {{"SilenceButton", "Off"},
                                            {"dbLabel", "-60.0dB"},
                                            {"dbLabel1", "-30.0dB"},
                                            {"silenceDurationLabel", "0.0s"},
                                            {"LastErrLabel", "Last Error: Never"},
                                            {"LastRestoreLabel", "Last Restore:"}});
  page_checks::expectEnabled(harness.root(), {{"SilenceProfileListbox", true},
                                              {"NewSilenceProfileButton", true},
                                              {"BevelButton1", true},
                                              {"DeleteSilenceProfileButton", false},
                                              {"SilenceButton", false},
                                              {"SilenceThresholdSlider", false}});
  // The window has been shown, so isVisible gives a real answer here. The canvas already carries
  // its picture at this point and is merely hidden.
  EXPECT_FALSE(p.SilenceErrCanvas->isVisible());
  EXPECT_TRUE(p.SilenceLogField->isVisible());
  EXPECT_TRUE(p.SilenceLogField->toPlainText().isEmpty());
  EXPECT_EQ(p.SilenceThresholdSlider->value(), 300);
}

// A station whose pictures are missing: a picture folder of its own, left empty.
class SilenceSensorPageWithoutPictures : public TestStation {
 protected:
  // The base set-up runs first, and home() is asked only after it. The folder is really created,
  // so what is missing is the picture files and not the folder.
  void SetUp() override {
    TestStation::SetUp();
    const QString folder = home() + QStringLiteral("/no-pictures");
    QDir().mkpath(folder);
    Pictures::SetFolder(folder);
    // Dropped after the folder changes; a picture cached by an earlier test in this process could
    // otherwise still be handed out.
    Pictures::ResetCache();
  }
  // Folder and cache are static and outlive the test, so both are put back for whatever runs next,
  // before the station itself is torn down.
  void TearDown() override {
    Pictures::SetFolder(QString());
    Pictures::ResetCache();
    TestStation::TearDown();
  }
};

TEST_F(SilenceSensorPageWithoutPictures, showsAnEmptyCautionPictureOfTheCanvasSize) {
  // Made in the test body because GoogleTest constructs a fixture, members included, before it
  // calls SetUp; a page held as a member would be built with the usual picture folder still set.
  PageHarness harness;
  const SilenceSensorPage* page = new SilenceSensorPage(harness.page(8));
  const QImage shown = page->SilenceErrCanvas->backdrop().toImage();
  // This has to stop the test on failure: a null backdrop gives an image of size 0 by 0, and the
  // loops below would then pass without looking at a single pixel.
  ASSERT_EQ(shown.size(), QSize(16, 16));
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      ASSERT_EQ(qAlpha(shown.pixel(x, y)), 0) << x << "," << y;
  harness.showPage(8);
  harness.show();
  // A picture name of its own, so the image with the normal pictures is not overwritten.
  EXPECT_TRUE(harness.grab(QStringLiteral("page-8-silence-sensor-no-pictures.png")));
}

}  // namespace
