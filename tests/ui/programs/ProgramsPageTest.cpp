#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QSlider>
#include <QStandardItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <map>
#include <string>

#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/ProgramSet.h"
#include "support/PageHarness.h"
#include "support/TestStation.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/programs/ProgramsPage.h"
#include "ui/resources/Pictures.h"

// Rects read as left, top, width and height in the failures.
inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height();
}

// The Programs page built on page 0 of the content area, on a fresh station.
namespace {

class ProgramsPageTest : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    Logging::ResetState();
    harness_ = std::make_unique<PageHarness>();
    page_ = new ProgramsPage(harness_->page(0));
  }
  void TearDown() override {
    harness_.reset();
    Logging::ResetState();
    TestStation::TearDown();
  }

  QWidget* find(const QString& name) const { return harness_->root()->findChild<QWidget*>(name); }

  std::unique_ptr<PageHarness> harness_;
  ProgramsPage* page_ = nullptr;
};

template <class T>
bool isA(QWidget* w) {
  return qobject_cast<T*>(w) != nullptr;
}

using KindCheck = bool (*)(QWidget*);

TEST_F(ProgramsPageTest, everyControlIsMadeUnderItsNameWithItsKindOnItsContainer) {
  ProgramsPage& p = *page_;
  QWidget* page = harness_->page(0);
  QWidget* tab1 = p.tabPage(1);
  QWidget* tab2 = p.tabPage(2);
  QWidget* tab3 = p.tabPage(3);
  QWidget* tab4 = p.tabPage(4);
  const KindCheck bevel = isA<ui::BevelButton>;
  const KindCheck label = isA<QLabel>;
  const KindCheck check = isA<QCheckBox>;
  const KindCheck popup = isA<ui::PopupMenu>;
  const KindCheck canvas = isA<ui::Canvas>;
  const KindCheck swatch = isA<PickerCanvas>;
  const KindCheck slider = isA<QSlider>;
  const KindCheck field = isA<ui::TextField>;
  const struct {
    const char* name;
    QWidget* member;
    KindCheck kind;
    QWidget* container;
  } controls[] = {
      {"NewProgramButton", p.NewProgramButton, bevel, page},
      {"TabPanel1", p.TabPanel1, isA<QTabWidget>, page},
      {"ThursdayCheckbox", p.ThursdayCheckbox, check, tab1},
      {"WednesdayCheckbox", p.WednesdayCheckbox, check, tab1},
      {"TuesdayCheckbox", p.TuesdayCheckbox, check, tab1},
      {"MondayCheckbox", p.MondayCheckbox, check, tab1},
      {"DaysLabel", p.DaysLabel, label, tab1},
      {"StartTimePopup", p.StartTimePopup, popup, tab1},
      {"StartTimeLabel", p.StartTimeLabel, label, tab1},
      {"FridayCheckbox", p.FridayCheckbox, check, tab1},
      {"TimeListbox", p.TimeListbox, isA<ui::Listbox>, tab1},
      {"ScheduleButton", p.ScheduleButton, bevel, tab1},
      {"DeleteTimeButton", p.DeleteTimeButton, bevel, tab1},
      {"NewTimeButton", p.NewTimeButton, bevel, tab1},
      {"DaysLabel1", p.DaysLabel1, label, tab1},
      {"SaturdayCheckbox", p.SaturdayCheckbox, check, tab1},
      {"SundayCheckbox", p.SundayCheckbox, check, tab1},
      {"DaysLabel11", p.DaysLabel11, label, tab1},
      {"WkCheckbox(1)", p.WkCheckbox[1], bevel, tab1},
      {"WkCheckbox(2)", p.WkCheckbox[2], bevel, tab1},
      {"WkCheckbox(3)", p.WkCheckbox[3], bevel, tab1},
      {"WkCheckbox(4)", p.WkCheckbox[4], bevel, tab1},
      {"WkCheckbox(5)", p.WkCheckbox[5], bevel, tab1},
      {"Even", p.Even, bevel, tab1},
      {"Odd", p.Odd, bevel, tab1},
      {"WeekdayConflictIcon(1)", p.WeekdayConflictIcon[1], canvas, tab1},
      {"WeekdayConflictIcon(2)", p.WeekdayConflictIcon[2], canvas, tab1},
      {"WeekdayConflictIcon(3)", p.WeekdayConflictIcon[3], canvas, tab1},
      {"WeekdayConflictIcon(4)", p.WeekdayConflictIcon[4], canvas, tab1},
      {"WeekdayConflictIcon(5)", p.WeekdayConflictIcon[5], canvas, tab1},
      {"WeekdayConflictIcon(6)", p.WeekdayConflictIcon[6], canvas, tab1},
      {"WeekdayConflictIcon(7)", p.WeekdayConflictIcon[7], canvas, tab1},
      {"WeekdaysButton", p.WeekdaysButton, bevel, tab1},
      {"WeekendsButton", p.WeekendsButton, bevel, tab1},
      {"NoDaysButton", p.NoDaysButton, bevel, tab1},
      {"ShowLogBuildingButton", p.ShowLogBuildingButton, check, tab1},
      {"SchBLabel", p.SchBLabel, label, tab1},
      {"DJVoiceMenu", p.DJVoiceMenu, popup, tab1},
      {"DJVoiceTitle", p.DJVoiceTitle, label, tab1},
      {"PreferenceSetMenu", p.PreferenceSetMenu, popup, tab1},
      {"PreferenceSetTitle", p.PreferenceSetTitle, label, tab1},
      {"ArtistSepField", p.ArtistSepField, label, tab1},
      {"TracksLabel", p.TracksLabel, label, tab1},
      {"ArtistSepSlider", p.ArtistSepSlider, slider, tab1},
      {"ArtistSepLabel", p.ArtistSepLabel, label, tab1},
      {"ProgramStopTimeButton", p.ProgramStopTimeButton, bevel, tab1},
      {"ProgramStopDateLabel", p.ProgramStopDateLabel, label, tab1},
      {"ProgramStartTimeButton", p.ProgramStartTimeButton, bevel, tab1},
      {"ProgramStartDateLabel", p.ProgramStartDateLabel, label, tab1},
      {"ProgramLengthMenu", p.ProgramLengthMenu, popup, tab1},
      {"LengthLabel", p.LengthLabel, label, tab1},
      {"ProgramNameField", p.ProgramNameField, field, tab1},
      {"ProgramNameLabel", p.ProgramNameLabel, label, tab1},
      {"StopDatePopup", p.StopDatePopup, popup, tab1},
      {"ProgramFileCopyStatic", p.ProgramFileCopyStatic, label, tab1},
      {"ShowProgramButton", p.ShowProgramButton, bevel, tab1},
      {"RemoveProgramButton", p.RemoveProgramButton, bevel, tab1},
      {"ChooseProgramButton", p.ChooseProgramButton, bevel, tab1},
      {"SendToStatic", p.SendToStatic, label, tab1},
      {"SendtoButton(0)", p.SendtoButton[0], bevel, tab1},
      {"SendtoButton(1)", p.SendtoButton[1], bevel, tab1},
      {"SendtoButton(2)", p.SendtoButton[2], bevel, tab1},
      {"ColorLabel", p.ColorLabel, label, tab1},
      {"ColorButton", p.ColorButton, bevel, tab1},
      {"ColorCanvas", p.ColorCanvas, canvas, tab1},
      {"StartDatePopup", p.StartDatePopup, popup, tab1},
      {"PickerCanvas1(0)", p.PickerCanvas1[0], swatch, tab1},
      {"PickerCanvas1(1)", p.PickerCanvas1[1], swatch, tab1},
      {"PickerCanvas1(2)", p.PickerCanvas1[2], swatch, tab1},
      {"PickerCanvas1(3)", p.PickerCanvas1[3], swatch, tab1},
      {"PickerCanvas1(4)", p.PickerCanvas1[4], swatch, tab1},
      {"PickerCanvas1(5)", p.PickerCanvas1[5], swatch, tab1},
      {"PickerCanvas1(6)", p.PickerCanvas1[6], swatch, tab1},
      {"PickerCanvas1(7)", p.PickerCanvas1[7], swatch, tab1},
      {"PickerCanvas1(8)", p.PickerCanvas1[8], swatch, tab1},
      {"PickerCanvas1(9)", p.PickerCanvas1[9], swatch, tab1},
      {"TitleSepField", p.TitleSepField, label, tab1},
      {"TracksLabel2", p.TracksLabel2, label, tab1},
      {"TitleSepSlider", p.TitleSepSlider, slider, tab1},
      {"TitleSepLabel", p.TitleSepLabel, label, tab1},
      {"PlayiTunesPlaylistLabel", p.PlayiTunesPlaylistLabel, label, tab1},
      {"RotatedDescription", p.RotatedDescription, label, tab1},
      {"Displaybox", p.Displaybox, check, tab1},
      {"PlayRotatediniTunesCheckbox", p.PlayRotatediniTunesCheckbox, check, tab1},
      {"PlayiTunesPlaylistTestButton", p.PlayiTunesPlaylistTestButton, bevel, tab1},
      {"PlayiTunesPlaylistField", p.PlayiTunesPlaylistField, field, tab1},
      {"NotesArea", p.NotesArea, isA<ui::TextArea>, tab4},
      {"Label2", p.Label2, label, tab3},
      {"Label3", p.Label3, label, tab3},
      {"PreAppleScriptMenu", p.PreAppleScriptMenu, popup, tab3},
      {"PostAppleScriptMenu", p.PostAppleScriptMenu, popup, tab3},
      {"PreAppleScriptEdit", p.PreAppleScriptEdit, bevel, tab3},
      {"PostAppleScriptEdit", p.PostAppleScriptEdit, bevel, tab3},
      {"AlbumSepField", p.AlbumSepField, label, tab1},
      {"AlbumSepLabel", p.AlbumSepLabel, label, tab1},
      {"AlbumSepSlider", p.AlbumSepSlider, slider, tab1},
      {"TracksLabel1", p.TracksLabel1, label, tab1},
      {"PreAppleScriptNew", p.PreAppleScriptNew, bevel, tab3},
      {"PostAppleScriptNew", p.PostAppleScriptNew, bevel, tab3},
      {"SilenceSensorProfileMenu", p.SilenceSensorProfileMenu, popup, tab1},
      {"SilenceSensorProfileLabel", p.SilenceSensorProfileLabel, label, tab1},
      {"ProgramButtonNext", p.ProgramButtonNext, bevel, page},
      {"ProgramButtonNext1", p.ProgramButtonNext1, bevel, page},
      {"ProgramButtonCurrent", p.ProgramButtonCurrent, bevel, page},
      {"DeleteProgramButton", p.DeleteProgramButton, bevel, page},
      {"ProgramListBox", p.ProgramListBox, isA<ui::Listbox>, page},
      {"ProgramCountLabel", p.ProgramCountLabel, label, page},
      {"ProgramEnabledBox", p.ProgramEnabledBox, check, tab1},
      {"GlobalRotatedCheckbox", p.GlobalRotatedCheckbox, check, tab1},
      {"NotfiyLabel", p.NotfiyLabel, label, tab2},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.name);
    QWidget* found = find(QString::fromLatin1(c.name));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, c.member);
    EXPECT_TRUE(c.kind(found));
    EXPECT_EQ(found->parentWidget(), c.container);
  }
  // The arrays have only their members' indexes; the script tab holds the script editor.
  EXPECT_EQ(p.WkCheckbox[0], nullptr);
  EXPECT_EQ(p.WeekdayConflictIcon[0], nullptr);
  EXPECT_EQ(find("WkCheckbox(0)"), nullptr);
  EXPECT_EQ(find("WeekdayConflictIcon(0)"), nullptr);
  ASSERT_NE(p.script, nullptr);
  EXPECT_EQ(p.script->page(), tab2);
  EXPECT_EQ(p.tabPage(0), nullptr);
  EXPECT_EQ(p.tabPage(5), nullptr);
}

// What a control shows: a label's or field's text, a button's caption ("[x]" while down or
// ticked), a menu's rows and chosen row, a slider's value, a list's row count.
QString shown(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(w))
    return button->text() + (button->isChecked() ? " [x]" : "");
  if (auto* menu = qobject_cast<ui::PopupMenu*>(w)) {
    QStringList rows;
    for (int i = 0; i < menu->listCount(); ++i) rows.append(menu->rowText(i));
    return rows.join('|') + QStringLiteral(" @%1").arg(menu->listIndex());
  }
  if (auto* slider = qobject_cast<QSlider*>(w)) return QString::number(slider->value());
  if (auto* field = qobject_cast<QLineEdit*>(w)) return field->text();
  if (auto* area = qobject_cast<QPlainTextEdit*>(w)) return area->toPlainText();
  if (auto* list = qobject_cast<ui::Listbox*>(w))
    return QStringLiteral("rows %1").arg(list->listCount());
  return {};
}

TEST_F(ProgramsPageTest, rightAfterCreationTheEditorIsDisabledAndEmpty) {
  const QString lengths =
      "30m|60m (1hr)|90m (1hr 30m)|120m (2hr)|150m (2hr 30m)|180m (3hr)|210m (3hr 30m)|"
      "240m (4hr)|270m (4hr 30m)|300m (5hr)|330m (5hr 30m)|360m (6hr)|390m (6hr 30m)|"
      "420m (7hr)|450m (7hr 30m)|480m (8hr) @-1";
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
      {"WeekdayConflictIcon(4)", true, true, ""},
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
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->isEnabled(), s.enabled);
    EXPECT_EQ(w->isHidden(), s.hidden);
    EXPECT_EQ(shown(w), s.text);
    // Names shown later (a notice, a file name) never render as markup.
    if (auto* label = qobject_cast<QLabel*>(w)) {
      EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
  }

  ProgramsPage& p = *page_;
  EXPECT_EQ(p.TabPanel1->count(), 4);
  EXPECT_EQ(p.TabPanel1->currentIndex(), 0);
  const QStringList captions = {"Program Properties && Times", "Script", "Pre/Post Schedule",
                                "Notes"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p.TabPanel1->tabText(i), captions[i]);
  for (PickerCanvas* swatch : p.PickerCanvas1) EXPECT_EQ(swatch->pickerColor, QColor(Qt::white));
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(p.WeekdayConflictIcon[size_t(i)]->backdrop().size(), QSize(16, 16)) << i;
    EXPECT_EQ(p.WeekdayConflictIcon[size_t(i)]->focusPolicy(), Qt::NoFocus) << i;
  }
  // The well lies over its button and lets the clicks through to it.
  const QObjectList children = p.tabPage(1)->children();
  EXPECT_GT(children.indexOf(p.ColorCanvas), children.indexOf(p.ColorButton));
  EXPECT_TRUE(p.ColorCanvas->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(p.ProgramNameField->maxLength(), 250);
  EXPECT_EQ(p.PlayiTunesPlaylistField->maxLength(), 250);
  EXPECT_EQ(p.ArtistSepSlider->minimum(), 0);
  EXPECT_EQ(p.ArtistSepSlider->maximum(), 100);
  EXPECT_EQ(p.AlbumSepSlider->singleStep(), 1);
  EXPECT_TRUE(p.TitleSepSlider->hasTracking());
  EXPECT_EQ(p.GlobalRotatedCheckbox->toolTip().contains(
                "this syncs the increment with other programs with the same playlist root name"),
            true);
}

TEST_F(ProgramsPageTest, bevelButtonsHaveTheirKindsAndFocus) {
  using Kind = ui::BevelButton::Kind;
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
      {"SendtoButton(0)", ui::BevelButton::Sticky, false},
      {"SendtoButton(2)", ui::BevelButton::Sticky, false},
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
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->kind(), b.kind);
    EXPECT_EQ(button->focusPolicy() != Qt::NoFocus, b.takesFocus);
  }
}

TEST_F(ProgramsPageTest, fontsFollowTheirControls) {
  ProgramsPage& p = *page_;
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
    EXPECT_EQ(f.font.pixelSize(), f.pixels);
    EXPECT_EQ(f.font.bold(), f.bold);
  }
  EXPECT_EQ(p.NotfiyLabel->palette().color(QPalette::WindowText), QColor(0xFB, 0x34, 0x2A));
}

TEST_F(ProgramsPageTest, listsHaveTheirColumnsAndSelection) {
  harness_->show();
  ProgramsPage& p = *page_;
  const std::pair<ui::Listbox*, QList<int>> widths[] = {{p.ProgramListBox, {175, 75, 4000, 0}},
                                                        {p.TimeListbox, {79, 79, 0}}};
  for (const auto& [list, expected] : widths) {
    SCOPED_TRACE(list->objectName().toStdString());
    ASSERT_EQ(list->columnCount(), expected.size());
    for (int c = 0; c < expected.size(); ++c) EXPECT_EQ(list->columnWidth(c), expected[c]) << c;
    EXPECT_FALSE(list->isHeaderHidden());
    EXPECT_EQ(list->rowHeight(), 17);
    EXPECT_FALSE(list->header()->isSortIndicatorShown());
    EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  }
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
  EXPECT_EQ(p.TimeListbox->header()->sectionResizeMode(0), QHeaderView::Fixed);
}

// Edges kept when the content area grows by 300 x 200: the tab panel moves with the right
// edge and grows in height only, so its left-anchored children move right with it.
TEST_F(ProgramsPageTest, anchorsCarryTheControlsWhenTheWindowGrows) {
  const struct {
    const char* name;
    int tab;  // the tab shown while it is measured; 0 for the page's own controls
    int dx, dy, dw, dh;
  } anchors[] = {
      {"ProgramListBox", 0, 0, 0, 300, 200},
      {"NewProgramButton", 0, 0, 200, 0, 0},
      {"DeleteProgramButton", 0, 0, 200, 0, 0},
      {"ProgramButtonCurrent", 0, 0, 200, 0, 0},
      {"ProgramButtonNext", 0, 0, 200, 0, 0},
      {"ProgramButtonNext1", 0, 0, 200, 0, 0},
      {"ProgramCountLabel", 0, 0, 200, 0, 0},
      {"TabPanel1", 0, 300, 0, 0, 200},
      {"TimeListbox", 1, 300, 0, 0, 200},
      {"ScheduleButton", 1, 300, 200, 0, 0},
      {"DeleteTimeButton", 1, 300, 200, 0, 0},
      {"NewTimeButton", 1, 300, 200, 0, 0},
      {"ShowLogBuildingButton", 1, 300, 200, 0, 0},
      {"SchBLabel", 1, 300, 200, 0, 0},
      {"StartTimePopup", 1, 300, 0, 0, 0},
      {"MondayCheckbox", 1, 300, 0, 0, 0},
      {"DaysLabel11", 1, 300, 0, 0, 0},
      {"WkCheckbox(5)", 1, 300, 0, 0, 0},
      {"WeekdayConflictIcon(7)", 1, 300, 0, 0, 0},
      {"ProgramNameField", 1, 300, 0, 0, 0},
      {"ProgramEnabledBox", 1, 300, 0, 0, 0},
      {"ColorCanvas", 1, 300, 0, 0, 0},
      {"PickerCanvas1(9)", 1, 300, 0, 0, 0},
      {"StartDatePopup", 1, 300, 0, 0, 0},
      {"AlbumSepSlider", 1, 300, 0, 0, 0},
      {"SilenceSensorProfileMenu", 1, 300, 0, 0, 0},
      {"SendToStatic", 1, 300, 200, 0, 0},
      {"SendtoButton(0)", 1, 300, 200, 0, 0},
      {"SendtoButton(2)", 1, 300, 200, 0, 0},
      {"ProgramFileCopyStatic", 1, 300, 200, 0, 0},
      {"ChooseProgramButton", 1, 300, 200, 0, 0},
      {"ShowProgramButton", 1, 300, 200, 0, 0},
      {"RemoveProgramButton", 1, 300, 200, 0, 0},
      {"PlayiTunesPlaylistLabel", 1, 300, 200, 0, 0},
      {"PlayiTunesPlaylistField", 1, 300, 200, 0, 0},
      {"GlobalRotatedCheckbox", 1, 300, 200, 0, 0},
      {"RotatedDescription", 1, 300, 200, 0, 0},
      {"PlayRotatediniTunesCheckbox", 1, 300, 200, 0, 0},
      {"PlayiTunesPlaylistTestButton", 1, 300, 200, 0, 0},
      {"NotfiyLabel", 2, 300, 200, 0, 0},
      {"Label2", 3, 300, 0, 0, 0},
      {"PreAppleScriptMenu", 3, 300, 0, 0, 0},
      {"PostAppleScriptNew", 3, 300, 0, 0, 0},
      {"NotesArea", 4, 300, 0, 0, 0},
  };
  QTabWidget* tabs = page_->TabPanel1;
  const auto showTab = [&](int tab) {
    tabs->setCurrentIndex(tab > 0 ? tab - 1 : 0);
    QApplication::processEvents();
  };
  harness_->show();
  // At the design size every control stands on its design pixel, whatever the tab bar's
  // height; a caption wider than its box may only widen it.
  std::map<std::string, QRect> atDesignSize;
  for (const auto& a : anchors) {
    SCOPED_TRACE(a.name);
    showTab(a.tab);
    QWidget* w = find(a.name);
    ASSERT_NE(w, nullptr);
    const QRect now = ui::windowRect(w);
    const QRect design = ui::designRect(w);
    EXPECT_EQ(now.topLeft(), design.topLeft());
    EXPECT_EQ(now.height(), design.height());
    EXPECT_GE(now.width(), design.width());
    EXPECT_LE(now.width(), design.width() + 2);
    atDesignSize[a.name] = now;
  }
  harness_->grow(300, 200);
  for (const auto& a : anchors) {
    SCOPED_TRACE(a.name);
    showTab(a.tab);
    EXPECT_EQ(ui::windowRect(find(a.name)),
              movedRect(atDesignSize[a.name], a.dx, a.dy, a.dw, a.dh));
  }
}

TEST_F(ProgramsPageTest, eachTabIsPicturedAtTheDesignSize) {
  harness_->show();
  const char* const files[] = {"page-0-programs.png", "page-0-programs-script.png",
                               "page-0-programs-prepost.png", "page-0-programs-notes.png"};
  for (int tab = 0; tab < 4; ++tab) {
    page_->TabPanel1->setCurrentIndex(tab);
    QApplication::processEvents();
    EXPECT_TRUE(harness_->grab(files[tab])) << files[tab];
  }
}

TEST_F(ProgramsPageTest, aMissingCautionPictureLeavesEmptyMarkersOfTheirSize) {
  QTemporaryDir empty;
  Pictures::SetFolder(empty.path());
  Pictures::ResetCache();
  PageHarness second;
  auto* other = new ProgramsPage(second.page(0));
  PageHarness third;
  new ProgramsPage(third.page(0));
  Pictures::SetFolder(QString());
  Pictures::ResetCache();
  EXPECT_EQ(Logging::OnScreen().text().count("\"cautionicon1\" is missing"), 1);
  for (int i = 1; i <= 7; ++i) {
    const QPixmap backdrop = other->WeekdayConflictIcon[size_t(i)]->backdrop();
    EXPECT_FALSE(backdrop.isNull()) << i;
    EXPECT_EQ(backdrop.size(), QSize(16, 16)) << i;
  }
}

// The rows of a station's programs, written as program files and read as start-up does.
class ProgramListRows : public ProgramsPageTest {
 protected:
  void SetUp() override {
    ProgramsPageTest::SetUp();
    Module1::BuildTimeArrays();
  }
  // The file with its Display and Enabled lines set.
  void writeProgram(int number, const QString& name, const ProgramFileFields& fields,
                    bool display = true, bool enabled = true) {
    QByteArray text = programFileText(fields);
    text.replace("Display=True", display ? "Display=True" : "Display=False");
    text.replace("Enabled=True", enabled ? "Enabled=True" : "Enabled=False");
    ASSERT_TRUE(writeFile(programFilePath(number, name), text));
  }
};

TEST_F(ProgramListRows, eachProgramGetsItsNameLengthTimesAndItalicMark) {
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
  writeProgram(2, "Late", late, /*display=*/false, /*enabled=*/true);
  ProgramFileFields off;
  off.lengthMins = 510;
  writeProgram(3, "Off Air", off, /*display=*/false, /*enabled=*/false);
  ProgramFileFields shown;
  shown.lengthMins = 90;
  writeProgram(4, "Shown", shown, /*display=*/true, /*enabled=*/false);
  ASSERT_TRUE(Module1::ReadFormatSegmentSettings());
  ASSERT_EQ(Module1::FormatSet.size(), 4u);

  page_->AssembleProgramList();
  ui::Listbox* list = page_->ProgramListBox;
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
    EXPECT_EQ(list->items()->item(i, 0)->font().italic(), rows[i].italic);
  }
  harness_->show(300, 0);
  EXPECT_TRUE(harness_->grab("page-0-programs-listed.png"));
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
  bold.setBold(true);
  list->items()->item(1, 0)->setFont(bold);

  FormatSegment& second = *Module1::FormatSet[1];
  second.name = "Second, restored";
  second.Lengthmins = 120;
  second.Display = false;
  page_->AssembleAProgram(1, false);
  ASSERT_EQ(list->listCount(), 2);
  EXPECT_EQ(list->cell(0, 0), "First");
  EXPECT_EQ(list->cell(1, 0), "Second, restored");
  EXPECT_EQ(list->cell(1, 1), "120m (2hr)");
  const QFont font = list->items()->item(1, 0)->font();
  EXPECT_TRUE(font.italic());
  EXPECT_TRUE(font.bold());

  // An empty slot of the set still takes its row, so row i stays program i.
  Module1::FormatSet.push_back(nullptr);
  page_->AssembleAProgram(2, true);
  ASSERT_EQ(list->listCount(), 3);
  EXPECT_EQ(list->cell(2, 0), "");
  EXPECT_EQ(list->cell(2, 1), "");
}

}  // namespace
