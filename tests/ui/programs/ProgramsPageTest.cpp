/*
 * Compares a newly built Programs page with tables of expected values: the place, kind, caption,
 * state, font and movement of its controls, and the rows its list makes from program files. The
 * fixture gives each test a new station, harness and page. The table from everyControl serves both
 * the creation test and the resize test, so a control that moves is changed there once. Controls
 * are looked up by object name, which makes those names part of what is tested. The later fixture
 * adds the path from disk to list: files are written, Module1::ReadFormatSegmentSettings fills
 * FormatSet, and then the page assembles its rows.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QSlider>
#include <QStandardItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/ProgramSet.h"
#include "support/PageHarness.h"
#include "support/QtPrinters.h"
#include "support/TestStation.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/programs/ProgramsPage.h"
#include "ui/resources/Pictures.h"

// The Programs page built on page 0 of the content area, on a fresh station.
namespace {

// Builds a station, then a harness, then the page on the harness's page 0, and hands tests the
// page through page_. The page's control fields point into the harness's widget tree, so neither
// page_ nor those fields may be used once harness_ has been reset.
class ProgramsPageTest : public TestStation {
 protected:
  void SetUp() override {
    // The station comes up before the first widget is made, so the page's constructor already runs
    // against it.
    TestStation::SetUp();
    harness_ = std::make_unique<PageHarness>();
    page_ = new ProgramsPage(harness_->page(0));
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the widgets go while the station still stands, so nothing that runs
    // during their destruction meets a station already taken down.
    harness_.reset();
    TestStation::TearDown();
  }

  // findChild searches the whole tree below the root, so a control is found whichever tab it is
  // on, and the result is null when no widget has the name. Asking for a plain QWidget leaves the
  // kind open, to be checked separately.
  QWidget* find(const QString& name) const { return harness_->root()->findChild<QWidget*>(name); }

  std::unique_ptr<PageHarness> harness_;
  ProgramsPage* page_ = nullptr;
};

// Turns a type into a plain function, so that a table row can carry its expected kind as a
// function pointer. qobject_cast accepts subclasses too, so a row asking for QTabWidget also
// passes with a class derived from it. A null widget gives false.
template <class T>
bool isA(QWidget* w) {
  return qobject_cast<T*>(w) != nullptr;
}

using KindCheck = bool (*)(QWidget*);

// How a control moves when the content area grows by 300 x 200. The tab panel keeps its
// width and moves with the right edge, growing in height only, so every control on its
// tabs moves right with it.
struct Move {
  // The shift of the top left corner and the change in size, in pixels. Anchored left and right, a
  // control keeps its x and gains 300 in width; anchored on the right alone, it moves by 300 and
  // keeps its width.
  int dx, dy, dw, dh;
};
constexpr Move kPageBottom{0, 200, 0, 0};  // left and bottom of the page
// Used by the program list, which takes up the whole growth: 185 x 581 becomes 485 x 781.
constexpr Move kAllEdges{0, 0, 300, 200};
// The panel spans x 184 to 1044 at the design size. After the growth it starts at 484, is still
// 860 wide, and its height goes from 598 to 798.
constexpr Move kPanel{300, 0, 0, 200};        // top, right and bottom
constexpr Move kWithPanel{300, 0, 0, 0};      // left, with or without the top
// The x shift comes from the panel itself moving; the y shift comes from the panel's bottom edge
// going down by 200. ScheduleButton goes from (702, 567) to (1002, 767).
constexpr Move kPanelBottom{300, 200, 0, 0};  // left and bottom of the tab panel
// Used by TimeListbox, whose height goes from 501 to 701 while its top stays at 67. NotesArea has
// kWithPanel instead and so keeps its height of 530.
constexpr Move kPanelHeight{300, 0, 0, 200};  // left, top and bottom of the tab panel

// One row of the expected layout. It holds both the object name and the pointer from the page's
// own field, so a test can show that the two lead to the same widget. The pointers are taken when
// the table is built, so the page must outlive the table.
struct Control {
  const char* name;
  QWidget* member;
  KindCheck kind;
  QWidget* container;
  QRect design;  // window coordinates
  Move move;
};

// Every control of the page in its order of creation, with its kind, container, design
// rect and its movement when the content area grows.
std::vector<Control> everyControl(ProgramsPage& p, QWidget* page) {
  // Tab pages are numbered from 1, while the indexes of the QTabWidget start at 0: tabPage(1)
  // belongs to index 0.
  QWidget* tab1 = p.tabPage(1);
  QWidget* tab2 = p.tabPage(2);
  QWidget* tab3 = p.tabPage(3);
  QWidget* tab4 = p.tabPage(4);
  const KindCheck bevel = isA<ui::BevelButton>;
  const KindCheck label = isA<QLabel>;
  const KindCheck check = isA<QCheckBox>;
  const KindCheck popup = isA<ui::PopupMenu>;
  const KindCheck canvas = isA<ui::Canvas>;
  // The swatches are asked for as PickerCanvas and not as ui::Canvas, because a later test reads
  // their pickerColor.
  const KindCheck swatch = isA<PickerCanvas>;
  const KindCheck slider = isA<QSlider>;
  const KindCheck field = isA<ui::TextField>;
  // Rectangles on the tabs are in window coordinates like those on the page, so positions can be
  // compared across containers. Neighbouring buttons share one pixel: the button at x 0 is 23 wide
  // and the next starts at 22, and in the same way the one at 44 with width 36 meets its neighbour
  // at 79. A change to one rectangle therefore usually needs a matching change beside it.
  return {
      {"NewProgramButton", p.NewProgramButton, bevel, page, {0, 627, 23, 23}, kPageBottom},
      {"TabPanel1", p.TabPanel1, isA<QTabWidget>, page, {184, 30, 860, 598}, kPanel},
      {"ThursdayCheckbox", p.ThursdayCheckbox, check, tab1, {860, 206, 109, 20}, kWithPanel},
      {"WednesdayCheckbox", p.WednesdayCheckbox, check, tab1, {860, 179, 109, 20}, kWithPanel},
      {"TuesdayCheckbox", p.TuesdayCheckbox, check, tab1, {860, 152, 78, 20}, kWithPanel},
      {"MondayCheckbox", p.MondayCheckbox, check, tab1, {860, 125, 78, 20}, kWithPanel},
      {"DaysLabel", p.DaysLabel, label, tab1, {850, 98, 110, 20}, kWithPanel},
      {"StartTimePopup", p.StartTimePopup, popup, tab1, {915, 71, 90, 20}, kWithPanel},
      {"StartTimeLabel", p.StartTimeLabel, label, tab1, {850, 72, 64, 20}, kWithPanel},
      {"FridayCheckbox", p.FridayCheckbox, check, tab1, {860, 233, 109, 20}, kWithPanel},
      {"TimeListbox", p.TimeListbox, isA<ui::Listbox>, tab1, {658, 67, 158, 501}, kPanelHeight},
      {"ScheduleButton", p.ScheduleButton, bevel, tab1, {702, 567, 114, 23}, kPanelBottom},
      {"DeleteTimeButton", p.DeleteTimeButton, bevel, tab1, {680, 567, 23, 23}, kPanelBottom},
      {"NewTimeButton", p.NewTimeButton, bevel, tab1, {658, 567, 23, 23}, kPanelBottom},
      {"DaysLabel1", p.DaysLabel1, label, tab1, {850, 273, 168, 20}, kWithPanel},
      {"SaturdayCheckbox", p.SaturdayCheckbox, check, tab1, {950, 125, 78, 20}, kWithPanel},
      {"SundayCheckbox", p.SundayCheckbox, check, tab1, {950, 152, 78, 20}, kWithPanel},
      {"DaysLabel11", p.DaysLabel11, label, tab1, {850, 424, 155, 20}, kWithPanel},
      {"WkCheckbox(1)", p.WkCheckbox[1], bevel, tab1, {860, 300, 60, 22}, kWithPanel},
      {"WkCheckbox(2)", p.WkCheckbox[2], bevel, tab1, {860, 321, 60, 22}, kWithPanel},
      {"WkCheckbox(3)", p.WkCheckbox[3], bevel, tab1, {860, 342, 60, 22}, kWithPanel},
      {"WkCheckbox(4)", p.WkCheckbox[4], bevel, tab1, {860, 363, 60, 22}, kWithPanel},
      {"WkCheckbox(5)", p.WkCheckbox[5], bevel, tab1, {860, 384, 60, 22}, kWithPanel},
      {"Even", p.Even, bevel, tab1, {860, 451, 60, 22}, kWithPanel},
      {"Odd", p.Odd, bevel, tab1, {860, 472, 60, 22}, kWithPanel},
      {"WeekdayConflictIcon(7)",
       p.WeekdayConflictIcon[7],
       canvas,
       tab1,
       {932, 127, 16, 16},
       kWithPanel},
      {"WeekdayConflictIcon(1)",
       p.WeekdayConflictIcon[1],
       canvas,
       tab1,
       {932, 154, 16, 16},
       kWithPanel},
      {"WeekdayConflictIcon(2)",
       p.WeekdayConflictIcon[2],
       canvas,
       tab1,
       {842, 127, 16, 16},
       kWithPanel},
      {"WeekdayConflictIcon(3)",
       p.WeekdayConflictIcon[3],
       canvas,
       tab1,
       {842, 154, 16, 16},
       kWithPanel},
      {"WeekdayConflictIcon(4)",
       p.WeekdayConflictIcon[4],
       canvas,
       tab1,
       {842, 181, 16, 16},
       kWithPanel},
      {"WeekdayConflictIcon(5)",
       p.WeekdayConflictIcon[5],
       canvas,
       tab1,
       {842, 208, 16, 16},
       kWithPanel},
      {"WeekdayConflictIcon(6)",
       p.WeekdayConflictIcon[6],
       canvas,
       tab1,
       {842, 235, 16, 16},
       kWithPanel},
      {"WeekdaysButton", p.WeekdaysButton, bevel, tab1, {952, 179, 68, 22}, kWithPanel},
      {"WeekendsButton", p.WeekendsButton, bevel, tab1, {952, 204, 68, 22}, kWithPanel},
      {"NoDaysButton", p.NoDaysButton, bevel, tab1, {952, 229, 68, 22}, kWithPanel},
      {"ShowLogBuildingButton",
       p.ShowLogBuildingButton,
       check,
       tab1,
       {662, 594, 158, 20},
       kPanelBottom},
      {"SchBLabel", p.SchBLabel, label, tab1, {850, 582, 168, 32}, kPanelBottom},
      {"DJVoiceMenu", p.DJVoiceMenu, popup, tab1, {356, 400, 200, 20}, kWithPanel},
      {"DJVoiceTitle", p.DJVoiceTitle, label, tab1, {251, 401, 98, 20}, kWithPanel},
      {"PreferenceSetMenu", p.PreferenceSetMenu, popup, tab1, {356, 370, 200, 20}, kWithPanel},
      {"PreferenceSetTitle", p.PreferenceSetTitle, label, tab1, {245, 371, 104, 20}, kWithPanel},
      {"ArtistSepField", p.ArtistSepField, label, tab1, {562, 273, 18, 20}, kWithPanel},
      {"TracksLabel", p.TracksLabel, label, tab1, {584, 273, 46, 20}, kWithPanel},
      {"ArtistSepSlider", p.ArtistSepSlider, slider, tab1, {356, 277, 200, 22}, kWithPanel},
      {"ArtistSepLabel", p.ArtistSepLabel, label, tab1, {245, 270, 104, 31}, kWithPanel},
      {"ProgramStopTimeButton",
       p.ProgramStopTimeButton,
       bevel,
       tab1,
       {356, 242, 150, 22},
       kWithPanel},
      {"ProgramStopDateLabel",
       p.ProgramStopDateLabel,
       label,
       tab1,
       {245, 243, 103, 20},
       kWithPanel},
      {"ProgramStartTimeButton",
       p.ProgramStartTimeButton,
       bevel,
       tab1,
       {356, 212, 150, 22},
       kWithPanel},
      {"ProgramStartDateLabel",
       p.ProgramStartDateLabel,
       label,
       tab1,
       {245, 213, 104, 20},
       kWithPanel},
      {"ProgramLengthMenu", p.ProgramLengthMenu, popup, tab1, {356, 182, 148, 20}, kWithPanel},
      {"LengthLabel", p.LengthLabel, label, tab1, {302, 183, 49, 20}, kWithPanel},
      {"ProgramNameField", p.ProgramNameField, field, tab1, {355, 69, 260, 20}, kWithPanel},
      {"ProgramNameLabel", p.ProgramNameLabel, label, tab1, {258, 70, 90, 20}, kWithPanel},
      {"StopDatePopup", p.StopDatePopup, popup, tab1, {526, 243, 90, 20}, kWithPanel},
      {"ProgramFileCopyStatic",
       p.ProgramFileCopyStatic,
       label,
       tab1,
       {245, 491, 104, 20},
       kPanelBottom},
      {"ShowProgramButton", p.ShowProgramButton, bevel, tab1, {422, 490, 172, 22}, kPanelBottom},
      {"RemoveProgramButton", p.RemoveProgramButton, bevel, tab1, {593, 490, 22, 22}, kPanelBottom},
      {"ChooseProgramButton", p.ChooseProgramButton, bevel, tab1, {356, 490, 67, 22}, kPanelBottom},
      {"SendToStatic", p.SendToStatic, label, tab1, {245, 461, 104, 20}, kPanelBottom},
      {"SendtoButton(0)", p.SendtoButton[0], bevel, tab1, {356, 460, 87, 22}, kPanelBottom},
      {"SendtoButton(1)", p.SendtoButton[1], bevel, tab1, {442, 460, 87, 22}, kPanelBottom},
      {"SendtoButton(2)", p.SendtoButton[2], bevel, tab1, {528, 460, 87, 22}, kPanelBottom},
      {"ColorLabel", p.ColorLabel, label, tab1, {308, 128, 41, 20}, kWithPanel},
      {"ColorButton", p.ColorButton, bevel, tab1, {356, 129, 150, 43}, kWithPanel},
      {"ColorCanvas", p.ColorCanvas, canvas, tab1, {358, 131, 146, 39}, kWithPanel},
      {"StartDatePopup", p.StartDatePopup, popup, tab1, {526, 213, 90, 20}, kWithPanel},
      {"PickerCanvas1(9)", p.PickerCanvas1[9], swatch, tab1, {598, 152, 18, 18}, kWithPanel},
      {"PickerCanvas1(4)", p.PickerCanvas1[4], swatch, tab1, {598, 131, 18, 18}, kWithPanel},
      {"PickerCanvas1(8)", p.PickerCanvas1[8], swatch, tab1, {577, 152, 18, 18}, kWithPanel},
      {"PickerCanvas1(3)", p.PickerCanvas1[3], swatch, tab1, {577, 131, 18, 18}, kWithPanel},
      {"PickerCanvas1(7)", p.PickerCanvas1[7], swatch, tab1, {556, 152, 18, 18}, kWithPanel},
      {"PickerCanvas1(2)", p.PickerCanvas1[2], swatch, tab1, {556, 131, 18, 18}, kWithPanel},
      {"PickerCanvas1(1)", p.PickerCanvas1[1], swatch, tab1, {535, 131, 18, 18}, kWithPanel},
      {"PickerCanvas1(6)", p.PickerCanvas1[6], swatch, tab1, {535, 152, 18, 18}, kWithPanel},
      {"PickerCanvas1(5)", p.PickerCanvas1[5], swatch, tab1, {514, 152, 18, 18}, kWithPanel},
      {"PickerCanvas1(0)", p.PickerCanvas1[0], swatch, tab1, {514, 131, 18, 18}, kWithPanel},
      {"TitleSepField", p.TitleSepField, label, tab1, {562, 336, 18, 20}, kWithPanel},
      {"TracksLabel2", p.TracksLabel2, label, tab1, {584, 336, 46, 20}, kWithPanel},
      {"TitleSepSlider", p.TitleSepSlider, slider, tab1, {356, 340, 200, 22}, kWithPanel},
      {"TitleSepLabel", p.TitleSepLabel, label, tab1, {234, 333, 115, 31}, kWithPanel},
      {"PlayiTunesPlaylistLabel",
       p.PlayiTunesPlaylistLabel,
       label,
       tab1,
       {251, 529, 98, 20},
       kPanelBottom},
      {"RotatedDescription", p.RotatedDescription, label, tab1, {343, 554, 273, 32}, kPanelBottom},
      {"Displaybox", p.Displaybox, check, tab1, {442, 100, 62, 20}, kWithPanel},
      {"PlayRotatediniTunesCheckbox",
       p.PlayRotatediniTunesCheckbox,
       check,
       tab1,
       {229, 591, 273, 20},
       kPanelBottom},
      {"PlayiTunesPlaylistTestButton",
       p.PlayiTunesPlaylistTestButton,
       bevel,
       tab1,
       {514, 589, 102, 23},
       kPanelBottom},
      {"PlayiTunesPlaylistField",
       p.PlayiTunesPlaylistField,
       field,
       tab1,
       {356, 528, 192, 20},
       kPanelBottom},
      {"NotesArea", p.NotesArea, isA<ui::TextArea>, tab4, {198, 65, 836, 530}, kWithPanel},
      {"Label2", p.Label2, label, tab3, {204, 87, 153, 20}, kWithPanel},
      {"Label3", p.Label3, label, tab3, {204, 119, 153, 20}, kWithPanel},
      {"PreAppleScriptMenu", p.PreAppleScriptMenu, popup, tab3, {369, 87, 230, 20}, kWithPanel},
      {"PostAppleScriptMenu", p.PostAppleScriptMenu, popup, tab3, {369, 119, 230, 20}, kWithPanel},
      {"PreAppleScriptEdit", p.PreAppleScriptEdit, bevel, tab3, {611, 87, 60, 22}, kWithPanel},
      {"PostAppleScriptEdit", p.PostAppleScriptEdit, bevel, tab3, {611, 119, 60, 22}, kWithPanel},
      {"AlbumSepField", p.AlbumSepField, label, tab1, {562, 304, 18, 20}, kWithPanel},
      {"AlbumSepLabel", p.AlbumSepLabel, label, tab1, {251, 299, 98, 31}, kWithPanel},
      {"AlbumSepSlider", p.AlbumSepSlider, slider, tab1, {356, 308, 200, 22}, kWithPanel},
      {"TracksLabel1", p.TracksLabel1, label, tab1, {584, 304, 46, 20}, kWithPanel},
      {"PreAppleScriptNew", p.PreAppleScriptNew, bevel, tab3, {683, 87, 60, 22}, kWithPanel},
      {"PostAppleScriptNew", p.PostAppleScriptNew, bevel, tab3, {683, 119, 60, 22}, kWithPanel},
      {"SilenceSensorProfileMenu",
       p.SilenceSensorProfileMenu,
       popup,
       tab1,
       {356, 430, 200, 20},
       kWithPanel},
      {"SilenceSensorProfileLabel",
       p.SilenceSensorProfileLabel,
       label,
       tab1,
       {211, 431, 138, 20},
       kWithPanel},
      {"ProgramButtonNext", p.ProgramButtonNext, bevel, page, {79, 627, 36, 23}, kPageBottom},
      {"ProgramButtonNext1", p.ProgramButtonNext1, bevel, page, {114, 627, 71, 23}, kPageBottom},
      {"ProgramButtonCurrent", p.ProgramButtonCurrent, bevel, page, {44, 627, 36, 23}, kPageBottom},
      {"DeleteProgramButton", p.DeleteProgramButton, bevel, page, {22, 627, 23, 23}, kPageBottom},
      {"ProgramListBox", p.ProgramListBox, isA<ui::Listbox>, page, {0, 47, 185, 581}, kAllEdges},
      {"ProgramCountLabel", p.ProgramCountLabel, label, page, {197, 627, 84, 20}, kPageBottom},
      {"ProgramEnabledBox", p.ProgramEnabledBox, check, tab1, {355, 100, 70, 20}, kWithPanel},
      {"GlobalRotatedCheckbox",
       p.GlobalRotatedCheckbox,
       check,
       tab1,
       {557, 529, 68, 20},
       kPanelBottom},
      {"NotfiyLabel", p.NotfiyLabel, label, tab2, {260, 391, 771, 17}, kPanelBottom},
  };
}

// Walks the expected table and checks that name, field, kind, container and design rectangle
// agree. The harness is not shown here, so this tests what the page records at creation; the
// positions on screen belong to the test of the anchors.
TEST_F(ProgramsPageTest, everyControlIsMadeUnderItsNameWithItsKindOnItsContainer) {
  ProgramsPage& p = *page_;
  QWidget* tab2 = p.tabPage(2);
  for (const Control& c : everyControl(p, harness_->page(0))) {
    SCOPED_TRACE(c.name);
    QWidget* found = find(QString::fromLatin1(c.name));
    // A missing control ends the test here, since the checks after it would use the null pointer.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, c.member);
    EXPECT_TRUE(c.kind(found));
    // The container must be the direct parent, not just some ancestor, because the creation order
    // test reads direct children alone.
    EXPECT_EQ(found->parentWidget(), c.container);
    EXPECT_EQ(ui::designRect(found), c.design);
  }
  // The arrays have only their members' indexes; the script tab holds the script editor.
  EXPECT_EQ(p.WkCheckbox[0], nullptr);
  // Both arrays are used from index 1, so slot 0 stays null and a loop over them has to start at
  // 1.
  EXPECT_EQ(p.WeekdayConflictIcon[0], nullptr);
  // An empty slot does not prove that no widget was made for it, so the names are looked up as
  // well.
  EXPECT_EQ(find("WkCheckbox(0)"), nullptr);
  EXPECT_EQ(find("WeekdayConflictIcon(0)"), nullptr);
  ASSERT_NE(p.script, nullptr);
  EXPECT_EQ(p.script->page(), tab2);
  // The valid tab numbers are 1 to 4. The numbers on either side give null and not a neighbouring
  // tab.
  EXPECT_EQ(p.tabPage(0), nullptr);
  EXPECT_EQ(p.tabPage(5), nullptr);
}

// The names of a container's controls in their order of creation.
QStringList createdOn(QWidget* container) {
  // QObject keeps children in the order they were added, which is what makes the order of creation
  // readable here. Raising or lowering a widget moves it within that list, so a raise() or lower()
  // would show up as a changed order. Helper objects that are not widgets, and widgets without a
  // name, are left out; controls nested deeper are not listed.
  QStringList names;
  for (QObject* child : container->children()) {
    if (child->isWidgetType() && !child->objectName().isEmpty()) names.append(child->objectName());
  }
  return names;
}

// The names of `order` that stand in `names`, in the order of `order`.
QStringList onlyThoseOf(const QStringList& order, const QStringList& names) {
  // With order {A, B, C} and names {C, A} the result is {A, C}. Calling it twice with the
  // arguments swapped cuts two lists down to the names they share, so comparing the results
  // compares the order alone and ignores names that one side lacks.
  QStringList kept;
  for (const QString& name : order) {
    if (names.contains(name)) kept.append(name);
  }
  return kept;
}

// Checks the order within each group and then that the list area comes last in its container. The
// order matters beyond bookkeeping, since Qt paints overlapping siblings in it and uses it as the
// initial Tab key order. How the first two groups interleave is left open.
TEST_F(ProgramsPageTest, eachContainerCreatesItsControlsInTheirOrder) {
  // The three orders of creation, each of one group of controls; the groups interleave,
  // and the controls of the list area and the editor's checks come after the others.
  const QStringList rightColumn = {"NewProgramButton",
                                   "TabPanel1",
                                   "ThursdayCheckbox",
                                   "WednesdayCheckbox",
                                   "TuesdayCheckbox",
                                   "MondayCheckbox",
                                   "DaysLabel",
                                   "StartTimePopup",
                                   "StartTimeLabel",
                                   "FridayCheckbox",
                                   "TimeListbox",
                                   "ScheduleButton",
                                   "DeleteTimeButton",
                                   "NewTimeButton",
                                   "DaysLabel1",
                                   "SaturdayCheckbox",
                                   "SundayCheckbox",
                                   "DaysLabel11",
                                   "WkCheckbox(1)",
                                   "WkCheckbox(2)",
                                   "WkCheckbox(3)",
                                   "WkCheckbox(4)",
                                   "WkCheckbox(5)",
                                   "Even",
                                   "Odd",
                                   "WeekdayConflictIcon(7)",
                                   "WeekdayConflictIcon(1)",
                                   "WeekdayConflictIcon(2)",
                                   "WeekdayConflictIcon(3)",
                                   "WeekdayConflictIcon(4)",
                                   "WeekdayConflictIcon(5)",
                                   "WeekdayConflictIcon(6)",
                                   "WeekdaysButton",
                                   "WeekendsButton",
                                   "NoDaysButton",
                                   "ShowLogBuildingButton",
                                   "SchBLabel"};
  const QStringList properties = {"DJVoiceMenu",
                                  "DJVoiceTitle",
                                  "PreferenceSetMenu",
                                  "PreferenceSetTitle",
                                  "ArtistSepField",
                                  "TracksLabel",
                                  "ArtistSepSlider",
                                  "ArtistSepLabel",
                                  "ProgramStopTimeButton",
                                  "ProgramStopDateLabel",
                                  "ProgramStartTimeButton",
                                  "ProgramStartDateLabel",
                                  "ProgramLengthMenu",
                                  "LengthLabel",
                                  "ProgramNameField",
                                  "ProgramNameLabel",
                                  "StopDatePopup",
                                  "ProgramFileCopyStatic",
                                  "ShowProgramButton",
                                  "RemoveProgramButton",
                                  "ChooseProgramButton",
                                  "SendToStatic",
                                  "SendtoButton(0)",
                                  "SendtoButton(1)",
                                  "SendtoButton(2)",
                                  "ColorLabel",
                                  "ColorButton",
                                  "ColorCanvas",
                                  "StartDatePopup",
                                  "PickerCanvas1(9)",
                                  "PickerCanvas1(4)",
                                  "PickerCanvas1(8)",
                                  "PickerCanvas1(3)",
                                  "PickerCanvas1(7)",
                                  "PickerCanvas1(2)",
                                  "PickerCanvas1(1)",
                                  "PickerCanvas1(6)",
                                  "PickerCanvas1(5)",
                                  "PickerCanvas1(0)",
                                  "TitleSepField",
                                  "TracksLabel2",
                                  "TitleSepSlider",
                                  "TitleSepLabel",
                                  "PlayiTunesPlaylistLabel",
                                  "RotatedDescription",
                                  "Displaybox",
                                  "PlayRotatediniTunesCheckbox",
                                  "PlayiTunesPlaylistTestButton",
                                  "PlayiTunesPlaylistField",
                                  "NotesArea",
                                  "Label2",
                                  "Label3",
                                  "PreAppleScriptMenu",
                                  "PostAppleScriptMenu",
                                  "PreAppleScriptEdit",
                                  "PostAppleScriptEdit",
                                  "AlbumSepField",
                                  "AlbumSepLabel",
                                  "AlbumSepSlider",
                                  "TracksLabel1",
                                  "PreAppleScriptNew",
                                  "PostAppleScriptNew",
                                  "SilenceSensorProfileMenu",
                                  "SilenceSensorProfileLabel"};
  // ProgramEnabledBox and GlobalRotatedCheckbox stand on tab 1 although they belong to this group,
  // which gives the check on the last place something to test there. NotfiyLabel is in none of the
  // lists, as its tab is not among the containers below.
  const QStringList listArea = {
      "ProgramButtonNext", "ProgramButtonNext1", "ProgramButtonCurrent", "DeleteProgramButton",
      "ProgramListBox",    "ProgramCountLabel",  "ProgramEnabledBox",    "GlobalRotatedCheckbox"};
  QWidget* const containers[] = {harness_->page(0), page_->tabPage(1), page_->tabPage(3),
                                 page_->tabPage(4)};
  for (QWidget* container : containers) {
    // Names the container in failure messages, since the same checks run for four of them.
    SCOPED_TRACE(container->objectName().toStdString());
    const QStringList created = createdOn(container);
    // Without this, an empty container would pass the comparisons below, because two empty lists
    // are equal.
    ASSERT_FALSE(created.isEmpty());
    for (const QStringList* order : {&rightColumn, &properties, &listArea}) {
      // Each side is cut down to the shared names and keeps its own order, so the two are equal
      // only if this group was created in the listed order in this container. Names from the other
      // groups drop out of both sides.
      EXPECT_EQ(onlyThoseOf(created, *order), onlyThoseOf(*order, created));
    }
    // Nothing of the list area comes before the last control of the other groups.
    qsizetype lastOfFirstHalf = -1;
    // The starting values make the comparison hold for a container with no control of the list
    // area, such as tabs 3 and 4. On the page itself NewProgramButton and TabPanel1 take places 0
    // and 1 and the list area starts at 2, so 1 < 2 passes.
    qsizetype firstOfListArea = created.size();
    for (qsizetype i = 0; i < created.size(); ++i) {
      if (listArea.contains(created[i]))
        firstOfListArea = qMin(firstOfListArea, i);
      else
        lastOfFirstHalf = i;
    }
    EXPECT_LT(lastOfFirstHalf, firstOfListArea);
  }
  // Every control of the page is in one of the groups.
  QStringList all = rightColumn + properties + listArea;
  // The comparisons above skip names that none of the lists know. This pass catches them: a
  // control added to one of these containers must also be entered in a list.
  for (QWidget* container : containers) {
    for (const QString& name : createdOn(container))
      EXPECT_TRUE(all.contains(name)) << name.toStdString();
  }
}

// What a control shows: a label's or field's text, a button's caption ("[x]" while down or
// ticked), a menu's rows and chosen row, a slider's value, a list's row count.
QString shown(QWidget* w) {
  // Tries one kind after another and returns at the first match, so a single table of strings can
  // describe very different controls.
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  // Check boxes and bevel buttons share the base QAbstractButton, so one branch reads both. The
  // mark is added only for a button that is down, as in "Show Log when building [x]".
  if (auto* button = qobject_cast<QAbstractButton*>(w))
    return button->text() + (button->isChecked() ? " [x]" : "");
  if (auto* menu = qobject_cast<ui::PopupMenu*>(w)) {
    QStringList rows;
    for (int i = 0; i < menu->listCount(); ++i) rows.append(menu->rowText(i));
    // The chosen row follows the row texts as a number counted from 0, with -1 for none. A menu
    // without rows reads " @-1", and "|•Off• @0" is an empty row followed by "•Off•", with the
    // empty one chosen.
    return rows.join('|') + QStringLiteral(" @%1").arg(menu->listIndex());
  }
  if (auto* slider = qobject_cast<QSlider*>(w)) return QString::number(slider->value());
  if (auto* field = qobject_cast<QLineEdit*>(w)) return field->text();
  if (auto* area = qobject_cast<QPlainTextEdit*>(w)) return area->toPlainText();
  if (auto* list = qobject_cast<ui::Listbox*>(w))
    return QStringLiteral("rows %1").arg(list->listCount());
  // Whatever has no text of its own, such as a canvas or the tab panel, reads as an empty string,
  // and the table expects that for them.
  return {};
}

// Pins the state of the page before a program list has been assembled or a program chosen. A
// control added to the page needs a row here too, since the table is written out by hand and is
// not checked against everyControl.
TEST_F(ProgramsPageTest, rightAfterCreationTheEditorIsDisabledAndEmpty) {
  // Sixteen lengths from 30 to 480 minutes in steps of 30, in the form shown() gives a menu, with
  // no row chosen.
  const QString lengths =
      "30m|60m (1hr)|90m (1hr 30m)|120m (2hr)|150m (2hr 30m)|180m (3hr)|210m (3hr 30m)|"
      "240m (4hr)|270m (4hr 30m)|300m (5hr)|330m (5hr 30m)|360m (6hr)|390m (6hr 30m)|"
      "420m (7hr)|450m (7hr 30m)|480m (8hr) @-1";
  // The enabled column is not uniform within the editor: plain captions such as Label2, the
  // canvases and ShowLogBuildingButton stay enabled while the controls around them are disabled.
  const struct {
    const char* name;
    bool enabled;
    bool hidden;
    QString text;
  } states[] = {
      {"NewProgramButton", true, false, "+"},
      {"TabPanel1", true, false, ""},
      {"ThursdayCheckbox", false, false, "Thursday"},
      {"WednesdayCheckbox", false, false, "Wednesday"},
      {"TuesdayCheckbox", false, false, "Tuesday"},
      {"MondayCheckbox", false, false, "Monday"},
      {"DaysLabel", false, false, "Days of the week:"},
      {"StartTimePopup", false, false, " @-1"},
      {"StartTimeLabel", false, false, "Start Time:"},
      {"FridayCheckbox", false, false, "Friday"},
      {"TimeListbox", false, false, "rows 0"},
      {"ScheduleButton", false, false, "Manually Build"},
      {"DeleteTimeButton", false, false, "-"},
      {"NewTimeButton", false, false, "+"},
      {"DaysLabel1", false, false, "Limit to DOTW of month:"},
      {"SaturdayCheckbox", false, false, "Saturday"},
      {"SundayCheckbox", false, false, "Sunday"},
      {"DaysLabel11", false, false, "Limit to weeks of year:"},
      {"WkCheckbox(1)", false, false, "1st"},
      {"WkCheckbox(2)", false, false, "2nd"},
      {"WkCheckbox(3)", false, false, "3rd"},
      {"WkCheckbox(4)", false, false, "4th"},
      {"WkCheckbox(5)", false, false, "5th"},
      {"Even", false, false, "Even"},
      {"Odd", false, false, "Odd"},
      {"WeekdayConflictIcon(1)", true, true, ""},
      {"WeekdayConflictIcon(2)", true, true, ""},
      {"WeekdayConflictIcon(3)", true, true, ""},
      {"WeekdayConflictIcon(4)", true, true, ""},
      {"WeekdayConflictIcon(5)", true, true, ""},
      {"WeekdayConflictIcon(6)", true, true, ""},
      {"WeekdayConflictIcon(7)", true, true, ""},
      {"WeekdaysButton", false, false, "Weekdays"},
      {"WeekendsButton", false, false, "Weekends"},
      {"NoDaysButton", false, false, "No Days"},
      {"ShowLogBuildingButton", true, false, "Show Log when building [x]"},
      {"SchBLabel", true, false, "Normally auto builds 20 mins before program start time"},
      {"DJVoiceMenu", false, false, " @-1"},
      {"DJVoiceTitle", false, false, "DJ Voices Folder:"},
      {"PreferenceSetMenu", false, false, " @-1"},
      {"PreferenceSetTitle", false, false, "DJ Preference Set:"},
      {"ArtistSepField", false, false, "0"},
      {"TracksLabel", false, false, "tracks"},
      {"ArtistSepSlider", false, false, "0"},
      {"ArtistSepLabel", false, false, "Artist/Composer Separation:"},
      {"ProgramStopTimeButton", false, false, "Never"},
      {"ProgramStopDateLabel", false, false, "Stop Date & Time:"},
      {"ProgramStartTimeButton", false, false, "Always"},
      {"ProgramStartDateLabel", false, false, "Start Date & Time:"},
      {"ProgramLengthMenu", false, false, lengths},
      {"LengthLabel", false, false, "Length:"},
      {"ProgramNameField", false, false, ""},
      {"ProgramNameLabel", false, false, "Program Name:"},
      {"StopDatePopup", false, false, " @-1"},
      {"ProgramFileCopyStatic", false, false, "Program File:"},
      {"ShowProgramButton", false, false, "None"},
      {"RemoveProgramButton", false, false, QString::fromUcs4(U"\U0001F5D1")},
      {"ChooseProgramButton", false, false, "Create…"},
      {"SendToStatic", false, false, "Send to:"},
      {"SendtoButton(0)", false, false, "DJ"},
      {"SendtoButton(1)", false, false, "File"},
      {"SendtoButton(2)", false, false, "Both"},
      {"ColorLabel", false, false, "Color:"},
      {"ColorButton", false, false, ""},
      {"ColorCanvas", true, false, ""},
      {"StartDatePopup", false, false, " @-1"},
      {"PickerCanvas1(0)", true, false, ""},
      {"PickerCanvas1(1)", true, false, ""},
      {"PickerCanvas1(2)", true, false, ""},
      {"PickerCanvas1(3)", true, false, ""},
      {"PickerCanvas1(4)", true, false, ""},
      {"PickerCanvas1(5)", true, false, ""},
      {"PickerCanvas1(6)", true, false, ""},
      {"PickerCanvas1(7)", true, false, ""},
      {"PickerCanvas1(8)", true, false, ""},
      {"PickerCanvas1(9)", true, false, ""},
      {"TitleSepField", false, false, "0"},
      {"TracksLabel2", false, false, "tracks"},
      {"TitleSepSlider", false, false, "0"},
      {"TitleSepLabel", false, false, "Same Title Different\nArtist Separation:"},
      {"PlayiTunesPlaylistLabel", false, false, "•Rotated Playlist:"},
      {"RotatedDescription", false, false,
       "Append a space and #/max like \"Classical 32/60\"\nto rotate through playlists such as "
       "\"Classical 32\""},
      {"Displaybox", false, false, "Display"},
      {"PlayRotatediniTunesCheckbox", false, false,
       "Play Rotated Playlist in iTunes at start time"},
      {"PlayiTunesPlaylistTestButton", false, false, "Test Play iTunes"},
      {"PlayiTunesPlaylistField", false, false, ""},
      {"NotesArea", false, false, ""},
      {"Label2", true, false, "Pre-schedule AppleScript:"},
      {"Label3", true, false, "Post-schedule AppleScript:"},
      {"PreAppleScriptMenu", false, false, "| @-1"},
      {"PostAppleScriptMenu", false, false, "| @-1"},
      {"PreAppleScriptEdit", false, false, "Edit…"},
      {"PostAppleScriptEdit", false, false, "Edit…"},
      {"AlbumSepField", false, false, "0"},
      {"AlbumSepLabel", false, false, "Album Separation:"},
      {"AlbumSepSlider", false, false, "0"},
      {"TracksLabel1", false, false, "tracks"},
      {"PreAppleScriptNew", false, false, "New…"},
      {"PostAppleScriptNew", false, false, "New…"},
      {"SilenceSensorProfileMenu", false, false, "|•Off• @0"},
      {"SilenceSensorProfileLabel", false, false, "Silence Sensor Profile:"},
      {"ProgramButtonNext", true, false, "Next"},
      {"ProgramButtonNext1", true, false, "Next Sched"},
      {"ProgramButtonCurrent", true, false, "Now"},
      {"DeleteProgramButton", false, false, "-"},
      {"ProgramListBox", true, false, "rows 0"},
      {"ProgramCountLabel", true, true, "ProgramCount"},
      {"ProgramEnabledBox", false, false, "Enabled"},
      {"GlobalRotatedCheckbox", false, false, "Synced"},
      {"NotfiyLabel", true, false, ""},
  };
  for (const auto& s : states) {
    SCOPED_TRACE(s.name);
    QWidget* w = find(QString::fromUtf8(s.name));
    // Stops at a name that is not found, because the lines below use the pointer.
    ASSERT_NE(w, nullptr);
    // isEnabled is also false when an ancestor is disabled. The enabled rows on tabs 1 to 3
    // therefore show that those tab pages are not disabled themselves, and that the controls are
    // switched off one by one.
    EXPECT_EQ(w->isEnabled(), s.enabled);
    // isHidden reports a control that was hidden explicitly. isVisible would be of no use here,
    // because the harness has not been shown and nothing is visible yet.
    EXPECT_EQ(w->isHidden(), s.hidden);
    EXPECT_EQ(shown(w), s.text);
    // Names shown later (a notice, a file name) never render as markup.
    if (auto* label = qobject_cast<QLabel*>(w)) {
      // The default of QLabel, AutoText, would treat a text that looks like tags as rich text, so
      // the plain format has to be set on each label.
      EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
  }

  ProgramsPage& p = *page_;
  // The tab indexes start at 0, so the page opens on the properties tab.
  EXPECT_EQ(p.TabPanel1->count(), 4);
  EXPECT_EQ(p.TabPanel1->currentIndex(), 0);
  // A doubled ampersand is drawn as a single one; a single one would mark a shortcut letter.
  // tabText returns the text as it was set, so both characters are expected.
  const QStringList captions = {"Program Properties && Times", "Script", "Pre/Post Schedule",
                                "Notes"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p.TabPanel1->tabText(i), captions[i]);
  // The swatches have their colours from the moment they are made.
  const QRgb swatchColors[] = {0x99CCE2, 0x99CC99, 0xEEEE99, 0xCC6666, 0xBB88CC,
                               0x3377BB, 0x448855, 0xCCBB55, 0xEE9933, 0xCCCCCC};
  // Swatches 0 to 4 form the upper row and 5 to 9 the lower one, each at x 514 + 21 * (i % 5).
  // Swatch 7 is thus at x 556, y 152. Building a QColor from the plain number ignores the alpha
  // byte and makes it opaque, so the missing alpha in the table does no harm.
  for (size_t i = 0; i < p.PickerCanvas1.size(); ++i)
    EXPECT_EQ(p.PickerCanvas1[i]->pickerColor, QColor(swatchColors[i])) << i;
  // The icons count the days from 1 for Sunday to 7 for Saturday, as their places show: each sits
  // 18 pixels left of its day's check box and 2 below its top. Icon 2 at (842, 127) belongs to
  // MondayCheckbox at (860, 125), and icon 7 at (932, 127) to SaturdayCheckbox at (950, 125).
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(p.WeekdayConflictIcon[size_t(i)]->backdrop().size(), QSize(16, 16)) << i;
    // The icons are markers, so neither the Tab key nor a click may give them the focus.
    EXPECT_EQ(p.WeekdayConflictIcon[size_t(i)]->focusPolicy(), Qt::NoFocus) << i;
  }
  // The well lies over its button and lets the clicks through to it.
  const QObjectList children = p.tabPage(1)->children();
  // A later sibling is painted over an earlier one, so the canvas needs the higher index. It
  // leaves a rim of 2 pixels on each side of the button (356 + 2 = 358, and 150 - 4 = 146), so
  // without the attribute checked next only that rim would take clicks.
  EXPECT_GT(children.indexOf(p.ColorCanvas), children.indexOf(p.ColorButton));
  EXPECT_TRUE(p.ColorCanvas->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(p.ProgramNameField->maxLength(), 250);
  EXPECT_EQ(p.PlayiTunesPlaylistField->maxLength(), 250);
  // The three separation sliders are each sampled for a different property here: range, step and
  // tracking.
  EXPECT_EQ(p.ArtistSepSlider->minimum(), 0);
  EXPECT_EQ(p.ArtistSepSlider->maximum(), 100);
  EXPECT_EQ(p.AlbumSepSlider->singleStep(), 1);
  // With tracking on, valueChanged is sent during a drag and not just on release, so a number
  // beside the slider can follow the handle.
  EXPECT_TRUE(p.TitleSepSlider->hasTracking());
  // Looks for a part of the tip, so the wording around it may change without breaking the test.
  EXPECT_EQ(p.GlobalRotatedCheckbox->toolTip().contains(
                "this syncs the increment with other programs with the same playlist root name"),
            true);
}

TEST_F(ProgramsPageTest, bevelButtonsHaveTheirKindsAndFocus) {
  using Kind = ui::BevelButton::Kind;
  // A sample of the bevel buttons, with the first and last members taken from WkCheckbox and
  // SendtoButton. A Toggle stays down after a click and a Push does not, which decides whether
  // isChecked means anything for that button.
  const struct {
    const char* name;
    Kind kind;
    bool takesFocus;
  } buttons[] = {
      {"NewProgramButton", ui::BevelButton::Push, false},
      {"ScheduleButton", ui::BevelButton::Push, false},
      {"DeleteTimeButton", ui::BevelButton::Push, false},
      {"WkCheckbox(1)", ui::BevelButton::Toggle, false},
      {"WkCheckbox(5)", ui::BevelButton::Toggle, false},
      {"Even", ui::BevelButton::Toggle, false},
      {"Odd", ui::BevelButton::Toggle, false},
      {"WeekdaysButton", ui::BevelButton::Push, true},
      {"NoDaysButton", ui::BevelButton::Push, true},
      {"SendtoButton(0)", ui::BevelButton::Toggle, false},
      {"SendtoButton(2)", ui::BevelButton::Toggle, false},
      {"ColorButton", ui::BevelButton::Push, false},
      {"ShowProgramButton", ui::BevelButton::Push, false},
      {"PlayiTunesPlaylistTestButton", ui::BevelButton::Push, false},
      {"PreAppleScriptEdit", ui::BevelButton::Push, true},
      {"PostAppleScriptNew", ui::BevelButton::Push, true},
      {"ProgramButtonNext", ui::BevelButton::Push, true},
      {"ProgramButtonCurrent", ui::BevelButton::Push, true},
      {"DeleteProgramButton", ui::BevelButton::Push, false},
  };
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.name);
    auto* button = qobject_cast<ui::BevelButton*>(find(b.name));
    // The cast gives null both for a missing control and for one of another kind, so this covers
    // the two cases at once.
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->kind(), b.kind);
    // Any policy other than NoFocus counts as taking the focus; the table does not say whether
    // that happens by Tab key, by click or by both.
    EXPECT_EQ(button->focusPolicy() != Qt::NoFocus, b.takesFocus);
  }
}

TEST_F(ProgramsPageTest, fontsFollowTheirControls) {
  ProgramsPage& p = *page_;
  // Some rows stand for a whole group: MondayCheckbox represents the ordinary 11 pixel text on the
  // tabs, and the rest are mostly the exceptions in size or weight.
  const struct {
    const char* what;
    QFont font;
    int pixels;
    bool bold;
  } fonts[] = {
      {"tab captions", p.TabPanel1->tabBar()->font(), 13, false},
      {"controls on the tabs", p.MondayCheckbox->font(), 11, false},
      {"NewProgramButton", p.NewProgramButton->font(), 13, true},
      {"DeleteTimeButton", p.DeleteTimeButton->font(), 13, true},
      {"WkCheckbox(3)", p.WkCheckbox[3]->font(), 13, false},
      {"DaysLabel1", p.DaysLabel1->font(), 11, true},
      {"ScheduleButton", p.ScheduleButton->font(), 11, false},
      {"NotesArea", p.NotesArea->font(), 13, false},
      {"DeleteProgramButton", p.DeleteProgramButton->font(), 13, true},
      {"NotfiyLabel", p.NotfiyLabel->font(), 11, true},
      {"ProgramListBox", p.ProgramListBox->font(), 11, false},
  };
  for (const auto& f : fonts) {
    SCOPED_TRACE(f.what);
    // pixelSize gives -1 for a font that was sized in points, so this also requires sizes set in
    // pixels, which do not change with the screen's resolution setting.
    EXPECT_EQ(f.font.pixelSize(), f.pixels);
    EXPECT_EQ(f.font.bold(), f.bold);
  }
  EXPECT_EQ(p.NotfiyLabel->palette().color(QPalette::WindowText), QColor(0xFB, 0x34, 0x2A));
}

TEST_F(ProgramsPageTest, listsHaveTheirColumnsAndSelection) {
  // Shown first, so that the headers have been laid out before their widths are read.
  harness_->show();
  ProgramsPage& p = *page_;
  // The third column of the program list is far wider than the list itself. With the horizontal
  // scroll bar off, long start times are cut at the right edge. The last column of each list has
  // no width; in the program list it also has an empty heading and empty cells.
  const std::pair<ui::Listbox*, QList<int>> widths[] = {{p.ProgramListBox, {175, 75, 4000, 0}},
                                                        {p.TimeListbox, {79, 79, 0}}};
  for (const auto& [list, expected] : widths) {
    SCOPED_TRACE(list->objectName().toStdString());
    // The widths are read by index below, so a wrong number of columns ends the test here.
    ASSERT_EQ(list->columnCount(), expected.size());
    for (int c = 0; c < expected.size(); ++c) EXPECT_EQ(list->columnWidth(c), expected[c]) << c;
    EXPECT_FALSE(list->isHeaderHidden());
    EXPECT_EQ(list->rowHeight(), 17);
    EXPECT_FALSE(list->header()->isSortIndicatorShown());
    EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  }
  // Reads the headings from the model, so the result does not depend on how much of a heading fits
  // on the screen.
  const auto heading = [](ui::Listbox* list, int c) {
    return list->model()->headerData(c, Qt::Horizontal).toString();
  };
  EXPECT_EQ(heading(p.ProgramListBox, 0), "Program Name");
  EXPECT_EQ(heading(p.ProgramListBox, 1), "Length");
  EXPECT_EQ(heading(p.ProgramListBox, 2), "Times");
  EXPECT_EQ(heading(p.ProgramListBox, 3), "");
  EXPECT_EQ(heading(p.TimeListbox, 0), "Days");
  EXPECT_EQ(heading(p.TimeListbox, 1), "Start Time");
  EXPECT_EQ(p.ProgramListBox->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(p.ProgramListBox->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(p.TimeListbox->selectionMode(), QAbstractItemView::SingleSelection);
  // A Fixed section cannot be resized by dragging its border, so the widths of 79 stay as set.
  EXPECT_EQ(p.TimeListbox->header()->sectionResizeMode(0), QHeaderView::Fixed);
  // Both lists reorder their rows by dragging within themselves only; the program list
  // draws no drop indicator.
  for (ui::Listbox* list : {p.ProgramListBox, p.TimeListbox}) {
    SCOPED_TRACE(list->objectName().toStdString());
    EXPECT_TRUE(list->dragEnabled());
    // InternalMove accepts drops from the same view alone, and together with MoveAction the
    // dragged row leaves its old place and is not duplicated.
    EXPECT_EQ(list->dragDropMode(), QAbstractItemView::InternalMove);
    EXPECT_EQ(list->defaultDropAction(), Qt::MoveAction);
  }
  EXPECT_FALSE(p.ProgramListBox->showDropIndicator());
  EXPECT_TRUE(p.TimeListbox->showDropIndicator());
}

// The first column, left to right, where the caption's ink begins inside the bevel: the
// column darker than the button's empty right-hand interior.
int firstInkColumn(ui::BevelButton* button) {
  // Draws the button into an image and measures how dark each column of pixels is, so the position
  // of a caption can be tested without knowing the font.
  const QImage image = button->grab().toImage();
  const auto darkness = [&](int x) {
    int sum = 0;
    // Adds up 255 minus the grey value, so white counts 0 and black 255. The top and bottom four
    // rows are left out to keep the horizontal edges of the bevel from counting: in a button 22
    // pixels high the rows 4 to 17 are read.
    for (int y = 4; y < image.height() - 4; ++y) sum += 255 - qGray(image.pixel(x, y));
    return sum;
  };
  // A column near the right edge serves as the measure of empty background, so the caption must
  // not reach that far.
  const int empty = darkness(image.width() - 3);
  for (int x = 1; x < image.width() - 2; ++x) {
    // The margin of 60 is for the column's whole sum, so a single pixel 61 levels darker than the
    // background is enough, while slight shading is passed over.
    if (darkness(x) > empty + 60) return x;
  }
  // No ink found; callers must rule this value out before they compare positions.
  return -1;
}

// Compares the page's button with a second one that differs in caption placement, so the test does
// not rest on exact pixel positions of a glyph.
TEST_F(ProgramsPageTest, theWastebasketStandsAtTheButtonsLeadingEdge) {
  harness_->show();
  ui::BevelButton* remove = page_->RemoveProgramButton;
  EXPECT_TRUE(remove->captionAtLeadingEdge());
  // The same caption centred in a button of the same size begins further in.
  ui::BevelButton centred(remove->parentWidget());
  // This button lives on the stack although it has a parent. It is destroyed at the end of the
  // test, before the harness, and takes itself off the parent's list of children.
  centred.setText(remove->text());
  // The page's own button is disabled at this stage, so this one is too; otherwise the two
  // captions would be drawn in different shades and the darkness threshold would act differently
  // on them.
  centred.setEnabled(false);
  centred.setGeometry(remove->geometry());
  // A child added to a window that is already visible stays hidden until it is shown itself.
  centred.show();
  const int leading = firstInkColumn(remove);
  const int middle = firstInkColumn(&centred);
  // Rules out -1, with which the comparisons below would pass although no caption was drawn.
  ASSERT_GT(leading, 0);
  ASSERT_GT(middle, 0);
  // The search starts at column 1, so the ink must begin in columns 1 to 3.
  EXPECT_LE(leading, 3);
  EXPECT_LT(leading, middle);
}

// Captions this style draws wider than their box: the control widens, keeping the edge
// it is anchored to or aligned with.
struct Overflow {
  const char* name;
  // True for a caption whose right edge stays put while its box grows to the left; false for one
  // that grows to the right.
  bool keepsRight;
};

// Measures each control on the screen twice, at the design size and after growing the window, and
// compares the second result with the first one moved as its table row says.
TEST_F(ProgramsPageTest, anchorsCarryTheControlsWhenTheWindowGrows) {
  const Overflow overflows[] = {
      {"DaysLabel", false},     // bold "Days of the week:"
      {"AlbumSepLabel", true},  // one right-aligned line "Album Separation:"
  };
  QTabWidget* tabs = page_->TabPanel1;
  // Brings the control's tab to the front, since pages behind the current tab need not have been
  // laid out yet. Tab numbers 1 to 4 become indexes 0 to 3. A control that stands on the page
  // itself matches no tab and leaves the current one alone.
  const auto showTabOf = [&](QWidget* w) {
    for (int tab = 1; tab <= 4; ++tab) {
      if (w->parentWidget() == page_->tabPage(tab)) tabs->setCurrentIndex(tab - 1);
    }
    // Lets the pending resize and layout events run, so that the positions read next are the final
    // ones.
    QApplication::processEvents();
  };
  const std::vector<Control> controls = everyControl(*page_, harness_->page(0));
  harness_->show();
  // At the design size every control stands on its design pixel, whatever the tab bar's
  // height; only a caption wider than its box widens it.
  std::map<std::string, QRect> atDesignSize;
  for (const Control& c : controls) {
    SCOPED_TRACE(c.name);
    showTabOf(c.member);
    const QRect now = ui::windowRect(c.member);
    atDesignSize[c.name] = now;
    // One side is made a std::string because comparing two character pointers would compare
    // addresses and not the text.
    const auto overflow =
        std::find_if(std::begin(overflows), std::end(overflows),
                     [&](const Overflow& o) { return c.name == std::string(o.name); });
    if (overflow == std::end(overflows)) {
      EXPECT_EQ(now, c.design);
      continue;
    }
    // Strictly wider is required, so a caption that comes to fit its box fails here and has to
    // leave the list of overflows.
    EXPECT_GT(now.width(), c.design.width());
    EXPECT_EQ(now.top(), c.design.top());
    EXPECT_EQ(now.height(), c.design.height());
    // QRect::right() is left + width - 1, so AlbumSepLabel, at x 251 and 98 wide by design, must
    // still end at 348 however wide it gets. DaysLabel must still begin at 850.
    if (overflow->keepsRight)
      EXPECT_EQ(now.right(), c.design.right());
    else
      EXPECT_EQ(now.left(), c.design.left());
  }
  // The window grows once, after the first pass over the controls is complete, because the second
  // pass needs the measurements from before.
  harness_->grow(300, 200);
  for (const Control& c : controls) {
    SCOPED_TRACE(c.name);
    showTabOf(c.member);
    // Starts from the measured rectangle and not from the design one, so the widened captions can
    // go through the same check. With kPanelHeight the list at (658, 67) sized 158 x 501 is
    // expected at (958, 67) with 158 x 701.
    EXPECT_EQ(ui::windowRect(c.member),
              movedRect(atDesignSize[c.name], c.move.dx, c.move.dy, c.move.dw, c.move.dh));
  }
}

// The list's scroll bar is always shown and takes its width from the list here, so at the
// design width the name column is cut at the bar and "Length" lies beyond it; widening the
// window uncovers "Length" and "Times".
TEST_F(ProgramsPageTest, theProgramListShowsItsNameColumnAtTheDesignWidth) {
  ui::Listbox* list = page_->ProgramListBox;
  QHeaderView* header = list->header();
  harness_->show();
  // The viewport is what remains of the 185 pixels after the vertical scroll bar and the frame, so
  // its width depends on the style and is bounded below, not fixed.
  const int visible = list->viewport()->width();
  EXPECT_GT(list->verticalScrollBar()->width(), 0);
  EXPECT_TRUE(list->verticalScrollBar()->isVisible());
  EXPECT_GT(visible, 150);
  // The name column is 175 wide, so together with the check above the viewport must measure
  // between 151 and 174 pixels.
  EXPECT_LT(visible, header->sectionSize(0));
  // The second column starts at or beyond the right edge of the viewport, so no part of it can be
  // seen yet.
  EXPECT_GE(header->sectionViewportPosition(1), visible);
  harness_->grow(300, 200);
  const int wide = list->viewport()->width();
  // The list is anchored to both sides and the scroll bar keeps its width, so the 300 pixels go to
  // the viewport in full.
  EXPECT_EQ(wide, visible + 300);
  // "Length" ends at 175 + 75 = 250, well inside a viewport that is now over 450 wide. For "Times"
  // only the start is checked, as its 4000 pixels do not fit.
  EXPECT_LT(header->sectionViewportPosition(1) + header->sectionSize(1), wide);
  EXPECT_LT(header->sectionViewportPosition(2), wide);
  // The tab panel gives none of its width to the list; it has moved aside instead.
  EXPECT_EQ(ui::windowRect(page_->TabPanel1).width(), 860);
}

TEST_F(ProgramsPageTest, eachTabIsPicturedAtTheDesignSize) {
  harness_->show();
  // The names follow the order of the tab indexes, since the loop uses one number for both.
  const char* const files[] = {"page-0-programs.png", "page-0-programs-script.png",
                               "page-0-programs-prepost.png", "page-0-programs-notes.png"};
  for (int tab = 0; tab < 4; ++tab) {
    page_->TabPanel1->setCurrentIndex(tab);
    // Lets the newly chosen tab be laid out and painted before its picture is taken.
    QApplication::processEvents();
    EXPECT_TRUE(harness_->grab(files[tab])) << files[tab];
  }
}

TEST_F(ProgramsPageTest, aMissingCautionPictureLeavesEmptyMarkersOfTheirSize) {
  QTemporaryDir empty;
  // Changing the folder is not enough: the fixture has already built a page, so the cache may
  // still hold the picture and has to be cleared as well.
  Pictures::SetFolder(empty.path());
  Pictures::ResetCache();
  PageHarness second;
  auto* other = new ProgramsPage(second.page(0));
  // A third page asks for the same missing picture again, to show that the notice is not repeated
  // for each page.
  PageHarness third;
  new ProgramsPage(third.page(0));
  // Stops using the temporary folder and forgets the failed load before the checks, because the
  // folder is deleted when `empty` goes out of scope and pages built later should not look for
  // pictures there.
  Pictures::SetFolder(QString());
  Pictures::ResetCache();
  // Two pages with seven icons each need the picture, yet a single notice is expected on the
  // screen log.
  EXPECT_EQ(Logging::OnScreen().text().count("\"cautionicon1\" is missing"), 1);
  for (int i = 1; i <= 7; ++i) {
    const QPixmap backdrop = other->WeekdayConflictIcon[size_t(i)]->backdrop();
    // An icon without its picture still has a real pixmap of 16 x 16, so its size does not depend
    // on whether the picture could be read.
    EXPECT_FALSE(backdrop.isNull()) << i;
    EXPECT_EQ(backdrop.size(), QSize(16, 16)) << i;
  }
}

TEST_F(ProgramsPageTest, onItsOwnThePagesHostRefillsTheAskingPagesScriptMenus) {
  PageHarness second;
  auto* other = new ProgramsPage(second.page(0));
  // Taken before the script list changes, so the check at the end can tell that the second page
  // was left alone.
  const int otherRows = other->PreAppleScriptMenu->listCount();
  // Four entries, the first one empty, give four menu rows. Row i belongs to entry i, and a row
  // shows the file name without its folder, so entry 2 reads "b.scpt".
  Module1::Scripts = {QString(), "/scripts/a.sh", "/scripts/b.scpt", "/scripts/c.sh"};
  page_->host().PopulateMenus();
  EXPECT_EQ(page_->PreAppleScriptMenu->listCount(), 4);
  EXPECT_EQ(page_->PostAppleScriptMenu->rowText(2), "b.scpt");
  EXPECT_EQ(other->PreAppleScriptMenu->listCount(), otherRows);
  // Scripts is not owned by the page and outlives it, so the invented paths are taken out again
  // for the tests that follow.
  Module1::Scripts = QStringList(1, QString());
}

// The rows of a station's programs, written as program files and read as start-up does.
class ProgramListRows : public ProgramsPageTest {
 protected:
  // Adds the time texts to the ordinary page, so that tests can write files, read them into
  // FormatSet and assemble rows. Those steps have to come in that order, as the page takes its
  // rows from the set and not from the files.
  void SetUp() override {
    ProgramsPageTest::SetUp();
    Module1::BuildTimeArrays();
  }
  // The file with its Display and Enabled lines set.
  void writeProgram(int number, const QString& name, const ProgramFileFields& fields,
                    bool display = true, bool enabled = true) {
    // Replacing changes nothing when the searched text is absent, so this relies on
    // programFileText writing both lines with True.
    QByteArray text = programFileText(fields);
    text.replace("Display=True", display ? "Display=True" : "Display=False");
    text.replace("Enabled=True", enabled ? "Enabled=True" : "Enabled=False");
    // A fatal failure here leaves this helper only; the calling test goes on, and its own check on
    // the size of FormatSet is what stops it.
    ASSERT_TRUE(writeFile(programFilePath(number, name), text));
  }
};

TEST_F(ProgramListRows, eachProgramGetsItsNameLengthTimesAndItalicMark) {
  // Expected times are put together from the program's own slot texts, so the test holds whatever
  // time format the system uses.
  const QStringList& hours = Module1::HourArray;
  ProgramFileFields morning;
  morning.startSlots = "12/36";
  morning.masks = "_MTWTF_/S_____S";
  morning.lengthMins = 60;
  writeProgram(1, "Morning & <b>Drive", morning);
  ProgramFileFields late;
  late.startSlots = "0/1/47";
  late.masks = "SMTWTFS/SMTWTFS/SMTWTFS";
  late.lengthMins = 45;
  // The four programs go through the four combinations of Display and Enabled. This one, enabled
  // but not displayed, is the one whose name must be italic.
  writeProgram(2, "Late", late, /*display=*/false, /*enabled=*/true);
  ProgramFileFields off;
  off.lengthMins = 510;
  writeProgram(3, "Off Air", off, /*display=*/false, /*enabled=*/false);
  ProgramFileFields shown;
  shown.lengthMins = 90;
  writeProgram(4, "Shown", shown, /*display=*/true, /*enabled=*/false);
  ASSERT_TRUE(Module1::ReadFormatSegmentSettings());
  // Stops if a file was not taken in, since the rows below are compared by index.
  ASSERT_EQ(Module1::FormatSet.size(), 4u);

  page_->AssembleProgramList();
  ui::Listbox* list = page_->ProgramListBox;
  // "Off Air" and "Shown" leave their slots and masks at the defaults of ProgramFileFields, which
  // is where slot 12 with SMTWTFS comes from. The name with "&" and "<b>" must come back
  // unchanged, and 45 and 510 minutes must show no hours in brackets.
  const struct {
    QString name, length, times;
    bool italic;
  } rows[] = {
      {"Morning & <b>Drive", "60m (1hr)", "_MTWTF_ " + hours[12] + ", S_____S " + hours[36], false},
      {"Late", "45m", "SMTWTFS " + hours[0] + ", SMTWTFS " + hours[1] + ", SMTWTFS " + hours[47],
       true},
      {"Off Air", "510m", "SMTWTFS " + hours[12], false},
      {"Shown", "90m (1hr 30m)", "SMTWTFS " + hours[12], false},
  };
  ASSERT_EQ(list->listCount(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list->cell(i, 0), rows[i].name);
    EXPECT_EQ(list->cell(i, 1), rows[i].length);
    EXPECT_EQ(list->cell(i, 2), rows[i].times);
    EXPECT_EQ(list->cell(i, 3), "");
    // The italic mark is read from the item in the name column, the one cell of the row that is
    // checked for it.
    EXPECT_EQ(list->items()->item(i, 0)->font().italic(), rows[i].italic);
  }
  harness_->show(300, 0);
  EXPECT_TRUE(harness_->grab("page-0-programs-listed.png"));
}

// A program file read from disk with no start times, or with slots outside the day's 48,
// still gets its row: an empty start-time cell, or entries without a time.
TEST_F(ProgramListRows, startTimesMissingOrOutsideTheDayStillGiveARow) {
  ProgramFileFields none;
  // Emptied explicitly, because the defaults would give the program a start time.
  none.startSlots = "";
  none.masks = "";
  writeProgram(1, "No Times", none);
  ProgramFileFields outside;
  // Valid slots run from 0 to 47, so 48 and -1 lie just past either end. The valid 12 after them
  // shows that a bad entry does not cut off the rest.
  outside.startSlots = "48/-1/12";
  outside.masks = "SMTWTFS/_MTWTF_/S_____S";
  writeProgram(2, "Outside", outside);
  ASSERT_TRUE(Module1::ReadFormatSegmentSettings());
  ASSERT_EQ(Module1::FormatSet.size(), 2u);
  // Makes sure that the reader kept the empty field and did not put in a default; otherwise the
  // empty cell below would test something else.
  ASSERT_EQ(Module1::FormatSet[0]->starttime, "");

  page_->AssembleProgramList();
  ui::Listbox* list = page_->ProgramListBox;
  ASSERT_EQ(list->listCount(), 2);
  EXPECT_EQ(list->cell(0, 0), "No Times");
  EXPECT_EQ(list->cell(0, 1), "60m (1hr)");
  EXPECT_EQ(list->cell(0, 2), "");
  EXPECT_EQ(list->cell(1, 0), "Outside");
  // Each entry is the mask, a blank and the time. The first two have no time, so their blank is
  // followed directly by the comma.
  EXPECT_EQ(list->cell(1, 2), "SMTWTFS , _MTWTF_ , S_____S " + Module1::HourArray[12]);
}

TEST_F(ProgramListRows, rewritingOneRowKeepsTheRowsAndTheBoldMark) {
  ProgramFileFields fields;
  writeProgram(1, "First", fields);
  writeProgram(2, "Second", fields);
  ASSERT_TRUE(Module1::ReadFormatSegmentSettings());
  page_->AssembleProgramList();
  ui::Listbox* list = page_->ProgramListBox;
  // The program on air is bold (the clock's mark).
  QFont bold = list->font();
  // Set by hand on the name item, so the test needs no clock and no program that is really on air.
  bold.setBold(true);
  list->items()->item(1, 0)->setFont(bold);

  // Changes the program in memory without touching its file, so whatever the row shows afterwards
  // comes from FormatSet.
  FormatSegment& second = *Module1::FormatSet[1];
  second.name = "Second, restored";
  second.Lengthmins = 120;
  second.Display = false;
  // With false the existing row 1 is written again, so the count stays at 2; the call with true
  // further down adds a row.
  page_->AssembleAProgram(1, false);
  ASSERT_EQ(list->listCount(), 2);
  EXPECT_EQ(list->cell(0, 0), "First");
  EXPECT_EQ(list->cell(1, 0), "Second, restored");
  EXPECT_EQ(list->cell(1, 1), "120m (2hr)");
  const QFont font = list->items()->item(1, 0)->font();
  // Display is now false while Enabled still has the True from its file, which is the italic case.
  // The bold mark must survive, so the rewrite may change the slant of the font the item has but
  // may not replace that font.
  EXPECT_TRUE(font.italic());
  EXPECT_TRUE(font.bold());

  // An empty slot of the set still takes its row, so row i stays program i.
  Module1::FormatSet.push_back(nullptr);
  // The new entry at index 2 is null, so assembling it must not read a name or length from it.
  // Leaving the row out would shift later programs against their rows.
  page_->AssembleAProgram(2, true);
  ASSERT_EQ(list->listCount(), 3);
  EXPECT_EQ(list->cell(2, 0), "");
  EXPECT_EQ(list->cell(2, 1), "");
}

}  // namespace
