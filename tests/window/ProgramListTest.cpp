/*
 * Drives the main window singleton through test cases that share one fixture, finding child
 * widgets by member or object name and comparing their geometry, text and state with fixed values.
 * Whatever depends on timers or layout is reached by running the event loop through serveUntil: a
 * condition that is false throughout just lets the time pass, while a real condition waits for a
 * tick to act. State moves both ways, as several tests write the globals in Module1 and
 * Preferences and then read the controls, while others act on the controls and read the globals.
 * Order matters inside a test, since later checks often build on the state left by earlier steps.
 */
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "clock/ClockState.h"
#include "engine/builder/BuildDisplay.h"
#include "platform/Dialogs.h"
#include "podcasts/ui/PodcastsPage.h"
#include "settings/Preferences.h"
#include "silence/ui/SilenceSensorPage.h"
#include "store/ProgramSet.h"
#include "support/ScopedEnv.h"
#include "support/WindowFixture.h"
#include "tasks/ui/TasksPage.h"
#include "trackprep/ui/TrackPrepPage.h"
#include "trackprep/ui/TrackPropertiesBackupPage.h"
#include "traffic/TrafficViews.h"
#include "traffic/ui/TrafficEditorPage.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"
#include "ui/log/LogPage.h"
#include "ui/menu/Menu.h"
#include "ui/programs/ProgramsPage.h"
#include "ui/resources/Pictures.h"
#include "ui/week/WeekViewPage.h"
#include "voicework/ui/IntrosOutrosPage.h"
#include "window/Toolbar1.h"

// The main window's frame offscreen: its settings, the top strip, the members without a
// place on screen, the build states it shows and the first housekeeping tick.
namespace {

using ProgramListWindow = WindowTest;

// Visibility is checked before show(), because making the instance must leave the window hidden,
// while the content size is checked only after the show has been processed.
TEST_F(ProgramListWindow, isMadeHiddenWithItsFrameAndTenPages) {
  ProgramList& window = ProgramList::instance();
  // Comparing addresses proves that a second call hands back the same object rather than a fresh
  // window.
  EXPECT_EQ(&window, &ProgramList::instance());
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), "Quillstone Scheduler");
  EXPECT_EQ(window.menuBar(), &Menu::instance());
  QWidget* content = window.centralWidget();
  // The limits sit on the central widget, so the toolbar and the menu bar take nothing from the
  // 1052 by 650 content.
  EXPECT_EQ(content->minimumSize(), QSize(1052, 650));
  EXPECT_EQ(content->maximumSize(), QSize(32000, 1600));
  EXPECT_EQ(content->font().pixelSize(), 11);
  window.show();
  // The condition is false throughout, so this only runs the event loop for a while and lets the
  // show and layout events settle before sizes are read.
  serveUntil([] { return false; }, 50);
  EXPECT_EQ(content->size(), QSize(1052, 650));
  EXPECT_FALSE(window.ProgramToolbar->isMovable());
  EXPECT_FALSE(window.ProgramToolbar->toggleViewAction()->isEnabled());
  EXPECT_EQ(window.ProgramToolbar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
  ASSERT_EQ(window.PagePanel1->count(), ProgramList::kPageCount);
  EXPECT_EQ(window.currentPage(), 0);
  // The page panel starts below the 30 pixel top strip and fills the rest: 650 - 30 = 620 high.
  EXPECT_EQ(ui::windowRect(window.PagePanel1), QRect(0, 30, 1052, 620));
  // The order here is the index order that currentPage() reports, so the log page at index 3 is
  // the page the later tests expect as page 3.
  const QObject* pages[] = {window.programsPage(),
                            window.trafficPage(),
                            window.weekViewPage(),
                            window.logPage(),
                            window.trackPrepPage(),
                            window.introsOutrosPage(),
                            window.trackPropertiesBackupPage(),
                            window.tasksPage(),
                            window.silenceSensorPage(),
                            window.podcastsPage()};
  // The loop runs to kPageCount but indexes a list of ten, so a page added to the window needs an
  // entry here too, or the loop reads past the array.
  for (int i = 0; i < ProgramList::kPageCount; ++i) {
    ASSERT_NE(pages[i], nullptr) << i;
    EXPECT_EQ(pages[i]->parent(), window.PagePanel1->widget(i)) << i;
  }
}

// Each row is looked up by object name, so renaming a control breaks this test even when its place
// on screen is unchanged.
TEST_F(ProgramListWindow, theTopStripHoldsItsControlsAtTheirPlaces) {
  ProgramList& window = ProgramList::instance();
  window.show();
  serveUntil([] { return false; }, 50);
  struct Row {
    const char* name;
    const QMetaObject* kind;
    QRect design;
    bool shown;
    // A null text skips the caption check, while an empty string demands an empty caption.
    const char* text;
  };
  const Row rows[] = {
      {"NextLastScheduleLabel", &QLabel::staticMetaObject, {24, 3, 709, 22}, true, ""},
      {"ScheduleCancelButton", &QPushButton::staticMetaObject, {121, 6, 71, 16}, false, "Cancel"},
      {"SchedulingProgressWheel",
       &ui::ProgressWheel::staticMetaObject,
       {21, 6, 16, 16},
       false,
       nullptr},
      {"SchedulingStatic", &QLabel::staticMetaObject, {43, 6, 70, 16}, false, "Scheduling\u2026"},
      {"Line1", &ui::Shape::staticMetaObject, {0, 26, 1052, 1}, true, nullptr},
      {"BevelButton5", &ui::BevelButton::staticMetaObject, {991, 2, 59, 22}, true, "Current"},
      {"WeekForwardButton1", &ui::BevelButton::staticMetaObject, {970, 2, 22, 22}, true, ""},
      {"WeekBackwardbutton1", &ui::BevelButton::staticMetaObject, {949, 2, 22, 22}, true, ""},
      // The window's opening refresh names the week after the label's text.
      {"WeekBeginning", &QLabel::staticMetaObject, {739, 6, 202, 16}, true, nullptr},
      {"DisclosureCanvas", &ui::Canvas::staticMetaObject, {8, 9, 11, 11}, true, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto* control = window.findChild<QWidget*>(row.name);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->metaObject()->inherits(row.kind));
    // The design rectangle must match exactly, while the rectangle on screen may differ in width.
    EXPECT_EQ(ui::designRect(control), row.design);
    // A caption wider than its box widens the control.
    const QRect at = ui::windowRect(control);
    EXPECT_EQ(at.topLeft(), row.design.topLeft());
    EXPECT_EQ(at.height(), row.design.height());
    EXPECT_GE(at.width(), row.design.width());
    EXPECT_EQ(control->isVisible(), row.shown);
    if (!row.text) continue;
    // Labels and buttons share no common text() in Qt, so both casts are tried; a control that is
    // neither gets no caption check.
    if (auto* label = qobject_cast<QLabel*>(control)) EXPECT_EQ(label->text(), row.text);
    if (auto* button = qobject_cast<QAbstractButton*>(control)) EXPECT_EQ(button->text(), row.text);
  }
  // Only the prefix is compared, since the rest names a week and changes with the date.
  EXPECT_TRUE(window.WeekBeginning->text().startsWith(QStringLiteral("Week Beginning ")));
  // The cancel button lies on the status line; the triangle shows its picture.
  EXPECT_EQ(window.ScheduleCancelButton->parentWidget(), window.NextLastScheduleLabel);
  EXPECT_EQ(window.Line1->borderColor(), QColor(0x7D, 0x7D, 0x7D));
  EXPECT_FALSE(window.DisclosureCanvas->backdrop().isNull());
  // Both arrows carry a picture and no caption, which is why their rows in the table expect an
  // empty text.
  for (ui::BevelButton* arrow : {window.WeekForwardButton1, window.WeekBackwardbutton1}) {
    EXPECT_FALSE(arrow->icon().isNull());
    EXPECT_EQ(arrow->toolButtonStyle(), Qt::ToolButtonIconOnly);
  }
  // The mask drops the other alignment flags, so a vertical setting does not affect the result.
  EXPECT_EQ(window.WeekBeginning->alignment() & Qt::AlignRight, Qt::AlignRight);
  // With NoFocus, neither a click nor the Tab key moves the keyboard focus to these buttons, so it
  // stays with the control the user was working in.
  for (QWidget* button : {static_cast<QWidget*>(window.BevelButton5),
                          static_cast<QWidget*>(window.WeekForwardButton1),
                          static_cast<QWidget*>(window.WeekBackwardbutton1)})
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
}

// Covers the timers by name, period, running state and order of creation, then the shell member,
// which must be idle at the start.
TEST_F(ProgramListWindow, makesItsMembersWithoutAPlaceOnScreenInOrder) {
  ProgramList& window = ProgramList::instance();
  struct Row {
    const char* name;
    // The period is the QTimer interval in milliseconds.
    int period;
    bool running;
  };
  // LogTimer's 500 is its idle period, the value the build test waits to see again after a build
  // has shortened it to 50.
  const Row rows[] = {{"Timer1W", 100, true},
                      {"LogTimer", 500, true},
                      {"audioLevelTimer", 50, false},
                      {"LibSearchTimer", 100, true},
                      {"VoiceworkPlayerTimer", 50, false},
                      {"PodcastPlayerTimer", 250, false}};
  QStringList order;
  // Qt lists children in the order they were added to the parent, so this gives the order of
  // creation. Unnamed timers are left out, and so are timers owned by child widgets.
  for (QTimer* timer : window.findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
    if (!timer->objectName().isEmpty()) order << timer->objectName();
  QStringList expected;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    expected << row.name;
    auto* timer = window.findChild<QTimer*>(row.name, Qt::FindDirectChildrenOnly);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), row.period);
    EXPECT_EQ(timer->isActive(), row.running);
    // A single-shot timer would tick once and stop, so a running flag alone would not prove that
    // the work repeats.
    EXPECT_FALSE(timer->isSingleShot());
  }
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(window.shella.IsRunning());
}

// The window is shown by a timer tick and not by the test, so each step changes the flag and then
// lets the event loop run.
TEST_F(ProgramListWindow, theFirstHousekeepingTickAfterStartUpShowsTheWindow) {
  ProgramList& window = ProgramList::instance();
  bool opening = false;
  // The window gets the flag's address and not its value: raising it here later is what lets a
  // tick act, and the tick clears it again.
  window.setOpeningFlag(&opening);
  // Before start-up has finished, the ticks leave the window hidden.
  serveUntil([] { return false; }, 700);
  EXPECT_FALSE(window.isVisible());
  int shown = 0;
  // Connected before the flag is raised, so the first emission cannot be missed.
  QObject::connect(&window, &ProgramList::shownAfterStartUp, [&shown] { ++shown; });
  opening = true;
  ASSERT_TRUE(serveUntil([&] { return window.isVisible(); }, 30000));
  // The tick that shows the window also lowers the flag, which keeps later ticks from repeating
  // the start-up step.
  EXPECT_FALSE(opening);
  // 600 ms is longer than LogTimer's 500 ms period, so a further tick gets its chance to emit the
  // signal wrongly a second time before the count is checked.
  serveUntil([] { return false; }, 600);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(window.windowTitle(), "Quillstone Scheduler");
  EXPECT_TRUE(writePicture(window, "main-window"));
}

// The close button and Close Window hide the window; it keeps its page and pressed button.
TEST_F(ProgramListWindow, closingHidesItAndKeepsItsPage) {
  ProgramList& window = frontWindow();
  // Toolbar items count from one and pages from zero, so item 4 goes with page index 3, the log
  // page.
  window.HitToolbar(4, 3);
  window.close();
  EXPECT_FALSE(window.isVisible());
  // Closing must hide the object and not delete it; the page and the pressed button survive
  // because the same instance is shown again.
  EXPECT_TRUE(ProgramList::hasInstance());
  // Called for its effect of bringing the window back; the reference taken above still names the
  // same object.
  frontWindow();
  EXPECT_EQ(window.currentPage(), 3);
  EXPECT_TRUE(window.ProgramToolbar->ToolItem4->isChecked());
  ASSERT_TRUE(Menu::instance().choose("FileCloseWindow"));
  EXPECT_FALSE(window.isVisible());
  window.showFront();
  EXPECT_EQ(window.currentPage(), 3);
}

// Walks from building through cancelling to idle in a single test, because each state is entered
// from the one before it.
TEST_F(ProgramListWindow, showsTheBuildingCancellingAndIdleStates) {
  ProgramList& window = ProgramList::instance();
  window.showFront();
  // The window is itself the registered build display. The cast converts its address to the base
  // class, so both sides compare the same kind of pointer.
  ASSERT_EQ(&engine::CurrentBuildDisplay(), static_cast<engine::BuildDisplay*>(&window));
  // The calls below go through the base interface, the same type that CurrentBuildDisplay() hands
  // out.
  engine::BuildDisplay& display = window;
  // The test raises the flag itself instead of starting a build; the window's watcher lowers it
  // again at the end signal.
  Module1::Scheduling = true;
  // Starts with some text, so that the empty label checked below proves that ShowBuilding()
  // cleared it.
  window.NextLastScheduleLabel->setText("Last scheduled: \"Night\" (12:00 AM)");
  display.ShowBuilding();
  display.RestartBuildTimers();
  EXPECT_TRUE(window.windowTitle().startsWith(QString::fromUtf8("\u2022 ")));
  EXPECT_EQ(window.ProgramToolbar->ToolItem4->text(), QString::fromUtf8("Log\u2022"));
  EXPECT_TRUE(window.SchedulingProgressWheel->isVisible());
  EXPECT_TRUE(window.SchedulingProgressWheel->animating());
  EXPECT_EQ(window.SchedulingStatic->text(), QString::fromUtf8("Scheduling\u2026"));
  EXPECT_TRUE(window.SchedulingStatic->isVisible());
  EXPECT_TRUE(window.DisclosureCanvas->backdrop().isNull());
  EXPECT_TRUE(window.NextLastScheduleLabel->text().isEmpty());
  EXPECT_TRUE(window.ScheduleCancelButton->isVisible());
  EXPECT_TRUE(window.ScheduleCancelButton->isEnabled());
  EXPECT_TRUE(window.Timer1W->isActive());
  EXPECT_TRUE(window.LogTimer->isActive());
  // During a build the housekeeping timer ticks every 50 ms instead of every 500, ten times as
  // often.
  EXPECT_EQ(window.LogTimer->interval(), 50);
  if (ui::BevelButton* button = window.programsPage()->ScheduleButton) {
    EXPECT_EQ(button->text(), "Building...");
    EXPECT_FALSE(button->isEnabled());
  }
  EXPECT_TRUE(writePicture(window, "main-window-building"));
  // "Show Log when building": the Log page on its first tab.
  window.logPage()->LogTabPanel->setCurrentIndex(2);
  // The tab was moved to index 2 just before, so finding index 0 afterwards proves that the call
  // selects the first tab itself.
  display.ShowLogPage();
  EXPECT_EQ(window.currentPage(), 3);
  EXPECT_TRUE(window.ProgramToolbar->ToolItem4->isChecked());
  EXPECT_EQ(window.logPage()->LogTabPanel->currentIndex(), 0);

  // The click only asks for a cancel: it sets the flag, disables the button and changes the text.
  // The wheel stays visible, since the build counts as running until the end signal.
  window.ScheduleCancelButton->click();
  EXPECT_TRUE(Module1::CancelScheduling);
  EXPECT_FALSE(window.ScheduleCancelButton->isEnabled());
  EXPECT_EQ(window.SchedulingStatic->text(), QString::fromUtf8("Canceling\u2026"));
  EXPECT_TRUE(window.SchedulingProgressWheel->isVisible());

  // One start time selected: Manually Build comes back enabled.
  auto* times = window.findChild<ui::Listbox*>("TimeListbox");
  if (times) {
    times->addRow({"SMTWTFS", "10:00 AM"});
    // Adding the row does not count as choosing a time, so the row is selected explicitly.
    times->setListIndex(0);
  }
  // The builder's end signal: the window's build watcher puts it back within a tick.
  Module1::LastScheduledText = "Last scheduled: All Day at 10:00 AM";
  // The text for the status line is set before this signal, because the watcher may act on the
  // next tick and shows whatever text it finds.
  Module1::stopScheduling = true;
  // Waiting for both flags to drop shows that the watcher has consumed the signal, not just
  // noticed it.
  ASSERT_TRUE(serveUntil([] { return !Module1::Scheduling && !Module1::stopScheduling; }, 30000));
  EXPECT_FALSE(Module1::CancelScheduling);
  // The idle upkeep of the next tick puts the housekeeping timer back on its period.
  EXPECT_TRUE(serveUntil([&] { return window.LogTimer->interval() == 500; }, 30000));
  EXPECT_FALSE(window.SchedulingProgressWheel->isVisible());
  EXPECT_FALSE(window.SchedulingStatic->isVisible());
  EXPECT_FALSE(window.ScheduleCancelButton->isVisible());
  EXPECT_FALSE(window.DisclosureCanvas->backdrop().isNull());
  EXPECT_EQ(window.ProgramToolbar->ToolItem4->text(), "Log");
  EXPECT_EQ(window.windowTitle(), "Quillstone Scheduler");
  // The line cleared at the start of the build is now filled from LastScheduledText and not
  // restored to its earlier text.
  EXPECT_EQ(window.NextLastScheduleLabel->text(), Module1::LastScheduledText);
  if (ui::BevelButton* button = window.programsPage()->ScheduleButton) {
    EXPECT_EQ(button->text(), "Manually Build");
    // Without the list box no start time can be selected, so the button must then stay disabled.
    EXPECT_EQ(button->isEnabled(), times != nullptr);
  }
}

// A press shows the pressed triangle; the release switches the status line: to the next
// program unless it shows exactly that, then to the last build.
TEST_F(ProgramListWindow, theDisclosureSwitchesBetweenTheNextAndLastLines) {
  ProgramList& window = frontWindow();
  const QString next = "Next to be scheduled: \"Drive\" (11:00 AM) @ 10:40 AM";
  const QString last = "Last scheduled: \"All Day\" (10:00 AM) on Thursday 12/17/26 @ 9:40 AM";
  // In the third row the label shows a "Next" line for another program. It differs from the stored
  // next text, so the release gives "Drive" and not the last build. In the last row the empty
  // label equals the empty next text, so the switch goes to the last text, also empty.
  struct Row {
    QString label, next, last, expected;
  } rows[] = {
      {next, next, last, last},
      {last, next, last, next},
      {"Next to be scheduled: \"Night\" (12:00 AM) @ 11:40 PM", next, last, next},
      {"", next, last, next},
      {"", "", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label.toStdString());
    Module1::NextProgramText = row.next;
    Module1::LastScheduledText = row.last;
    window.NextLastScheduleLabel->setText(row.label);
    // Press and release are sent separately so that the pressed picture can be checked between
    // them.
    QTest::mousePress(window.DisclosureCanvas, Qt::LeftButton);
    // Copies of a QPixmap share a cache key until one is changed, so equal keys mean the same
    // picture without comparing pixels.
    EXPECT_EQ(window.DisclosureCanvas->backdrop().cacheKey(), Pictures::disclosureblk().cacheKey());
    QTest::mouseRelease(window.DisclosureCanvas, Qt::LeftButton);
    EXPECT_EQ(window.NextLastScheduleLabel->text(), row.expected);
    // The switched text is also stored in the preferences, so the label and the stored setting
    // must agree after every release.
    EXPECT_EQ(Preferences::Window().NextLastScheduleLabel, row.expected);
    EXPECT_EQ(window.DisclosureCanvas->backdrop().cacheKey(), Pictures::disclosure().cacheKey());
  }
}

// Follows settings in both directions: ControlSettingsChanged() brings them from Preferences to
// the controls, and StoreControlSettings() collects them from the controls.
TEST_F(ProgramListWindow, registersItsHooksAndKeepsItsBoundsForThePreferences) {
  ProgramList& window = ProgramList::instance();
  EXPECT_EQ(Preferences::windowHooks(), &window);
  EXPECT_EQ(platform::registeredDialogs(), &window);
  // The fields run left, top, height, width, so 700 is the height and 1200 the width. Swapping the
  // last two still compiles.
  window.ApplyWindowBounds({40, 120, 700, 1200});
  Preferences::WindowSettings settings;
  window.StoreControlSettings(settings);
  // An assertion and not an expectation, because the lines below dereference the optional.
  ASSERT_TRUE(settings.Bounds.has_value());
  EXPECT_EQ(settings.Bounds->left, 40);
  EXPECT_EQ(settings.Bounds->width, 1200);
  EXPECT_EQ(settings.Bounds->height, 700);
  window.show();
  serveUntil([] { return false; }, 50);
  EXPECT_EQ(window.centralWidget()->size(), QSize(1200, 700));
  // Stored a second time now that the window is visible: the width and height must still be those
  // of the content, without the frame, or the window would grow with each save and restore.
  window.StoreControlSettings(settings);
  EXPECT_EQ(settings.Bounds->width, 1200);
  EXPECT_EQ(settings.Bounds->height, 700);
  Preferences::Window().NextLastScheduleLabel = "Last scheduled: Night";
  Preferences::Window().SchBLabel = "Normally auto builds 30 mins before program start time";
  Preferences::Window().ShowLogBuildingButton = false;
  window.ControlSettingsChanged();
  EXPECT_EQ(window.NextLastScheduleLabel->text(), "Last scheduled: Night");
  if (auto* label = window.findChild<QLabel*>("SchBLabel"))
    EXPECT_EQ(label->text(), Preferences::Window().SchBLabel);
  if (auto* box = window.findChild<QCheckBox*>("ShowLogBuildingButton")) {
    EXPECT_FALSE(box->isChecked());
    window.StoreControlSettings(settings);
    EXPECT_FALSE(settings.ShowLogBuildingButton);
  }
  // The list widths, the sliders' values from the file and back.
  Preferences::Window().ProgramListBoxColumnWidths = "120,60,300,0";
  // The comma-separated widths belong to the columns in order, so column 0 takes the 120.
  window.ControlSettingsChanged();
  if (ui::Listbox* programs = window.programsPage()->ProgramListBox)
    EXPECT_EQ(programs->columnWidth(0), 120);
  // The slider is set through the window and read back through the settings, so both directions
  // must use the same value without scaling: 40 in, 40 out.
  if (auto* slider = window.findChild<QSlider*>("StartTrimSlider")) {
    window.TrackPrepSliderSet(Preferences::TrackPrepSlider::StartTrim, 40);
    EXPECT_EQ(slider->value(), 40);
    window.StoreControlSettings(settings);
    EXPECT_EQ(settings.StartTrimSlider, 40);
  }
  // The Traffic page lists the flights the traffic store reads.
  auto* flights =
      dynamic_cast<TrafficModule::FlightsListView*>(static_cast<QObject*>(window.trafficPage()));
  // The traffic store must hold this very page through its list interface; the check is skipped
  // when the page does not implement it.
  if (flights) EXPECT_EQ(TrafficModule::CurrentFlightsListView(), flights);
  // Destroying the window must withdraw all three registrations, otherwise their holders would
  // keep pointers to a deleted object. The window reference is dead from here on.
  ProgramList::destroyInstance();
  EXPECT_EQ(TrafficModule::CurrentFlightsListView(), nullptr);
  EXPECT_EQ(Preferences::windowHooks(), nullptr);
  EXPECT_EQ(platform::registeredDialogs(), nullptr);
}

// Bounds from the file that lie off the screens or are too small are kept on the screens
// and at the window's smallest size.
TEST_F(ProgramListWindow, restoredBoundsAreKeptOnTheRealScreens) {
  // The window exists before the preferences are read, so reading them can move it at once, while
  // it is still hidden.
  ProgramList& window = ProgramList::instance();
  Preferences::ScreenSpan span;
  for (const QScreen* screen : QGuiApplication::screens()) {
    // Adding a negative left edge makes the sum end at the right edge of the desktop. A 1920 wide
    // screen at 0 and a 1280 wide one at -1280 give 1920 + 1280 - 1280 = 1920, with the far left
    // at -1280.
    span.totalScreensWidth += screen->geometry().width() + std::min(screen->geometry().left(), 0);
    span.farLeftScreen = std::min(span.farLeftScreen, screen->geometry().left());
  }
  Preferences::SetScreens(span);
  // The file gives left -9000, top 20, height 300 and width 400, and all four need correcting.
  ASSERT_TRUE(writeFile(preferencesFolder() + "/Quillstone Scheduler Preferences",
                        "Left,Top,Height,Width=-9000,20,300,400\n"));
  Module1::ReadPreferences();
  EXPECT_FALSE(window.isVisible());
  // Left of the screens: the far left; a screen narrower than the window: its right edge.
  const int left = std::min(span.farLeftScreen, span.totalScreensWidth - 1052);
  ASSERT_TRUE(Preferences::Window().Bounds.has_value());
  // The top rises from 20 to 100, the height from 300 to 650 and the width from 400 to 1052.
  EXPECT_EQ(*Preferences::Window().Bounds, (Preferences::WindowBounds{left, 100, 650, 1052}));
  EXPECT_EQ(window.geometry().topLeft(), QPoint(left, 100));
  window.show();
  serveUntil([] { return false; }, 50);
  EXPECT_GE(window.centralWidget()->width(), 1052);
  EXPECT_GE(window.centralWidget()->height(), 650);
}

// Open lists the station's programs, names shown as they are written.
TEST_F(ProgramListWindow, opensWithTheProgramsListed) {
  ASSERT_TRUE(writeProgramFile(1, "Morning & <b>Drive", {}));
  // The tab inside this name must not split the entry, so the list still counts two rows.
  ASSERT_TRUE(writeProgramFile(2, "Night\tOwls", {}));
  ASSERT_TRUE(Module1::ReadFormatSegmentSettings());
  ASSERT_EQ(Module1::FormatSet.size(), 2u);
  ProgramList& window = ProgramList::instance();
  ui::Listbox* list = window.programsPage()->ProgramListBox;
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->listCount(), 2);
  QStringList names;
  // The names are gathered from both rows because the test does not rely on their order.
  for (int row = 0; row < 2; ++row) names << list->cell(row, 0);
  EXPECT_TRUE(names.contains("Morning & <b>Drive")) << names.join('|').toStdString();
  EXPECT_TRUE(window.ProgramToolbar->ToolItem1->isChecked());
}

TEST_F(ProgramListWindow, notifyWritesTheNotificationLabel) {
  ProgramList& window = ProgramList::instance();
  window.Notify(3, "Five <b>programs</b> & more");
  if (QLabel* label = window.programsPage()->NotfiyLabel) {
    EXPECT_EQ(label->text(), "Five <b>programs</b> & more");
    // With QLabel's default format the tags would be taken as rich text and vanish from the
    // message; plain text keeps them literal.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
  }
}

// The week arrows draw their pictures right of centre: the forward one by 5 pixels, the
// backward one by 3.
TEST_F(ProgramListWindow, theWeekArrowsDrawTheirPicturesRightOfCentre) {
  ProgramList& window = ProgramList::instance();
  window.show();
  // The first column where a button's picture differs from the same button without one.
  auto firstInkColumn = [](const QImage& drawn, const QImage& plain) {
    // Scans column by column from the left, so the result is the picture's left edge at any
    // height. Both images must have the same size, as the same coordinates are read from each.
    for (int x = 0; x < drawn.width(); ++x)
      for (int y = 0; y < drawn.height(); ++y)
        if (drawn.pixel(x, y) != plain.pixel(x, y)) return x;
    // -1 means the images are identical; the check on the reference catches that before it is used
    // in the subtraction.
    return -1;
  };
  const struct {
    ui::BevelButton* button;
    QPixmap picture;
    int shift;
  } arrows[] = {{window.WeekForwardButton1, Pictures::rightarrow(), 5},
                {window.WeekBackwardbutton1, Pictures::leftarrow(), 3}};
  for (const auto& arrow : arrows) {
    SCOPED_TRACE(arrow.button->objectName().toStdString());
    ASSERT_FALSE(arrow.picture.isNull());
    // A button like it, its picture centred, and one without a picture.
    ui::BevelButton centred(&window), plain(&window);
    // Both helpers copy the arrow's style, font and geometry, so that the picture is the only
    // thing left to differ.
    for (ui::BevelButton* other : {&centred, &plain}) {
      other->setToolButtonStyle(Qt::ToolButtonIconOnly);
      other->setFont(arrow.button->font());
      other->setGeometry(arrow.button->geometry());
    }
    centred.setIcon(QIcon(arrow.picture));
    centred.setIconSize(arrow.picture.size());
    const QImage none = plain.grab().toImage();
    const int reference = firstInkColumn(centred.grab().toImage(), none);
    const int drawn = firstInkColumn(arrow.button->grab().toImage(), none);
    ASSERT_GE(reference, 0);
    // If the centred picture begins at column 4, the forward arrow must begin at column 9 and the
    // backward one at column 7.
    EXPECT_EQ(drawn - reference, arrow.shift);
  }
}

// The message dialogs show a name with tags in the explanation literally.
TEST_F(ProgramListWindow, messageDialogsShowTheExplanationAsPlainText) {
  ProgramList& window = ProgramList::instance();
  const QString explanation = "The feed <b>Night</b> <img src=\"/etc/x.png\"> failed";
  for (const bool question : {false, true}) {
    // Starts as a value the test does not accept, so a handler that finds no label makes the check
    // fail.
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    // Queued before the dialog opens because the call that opens it blocks; the handler then runs
    // inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(top);
        if (!box || !box->isVisible()) continue;
        // This is the object name Qt gives the informative text label inside its message box.
        if (auto* label = box->findChild<QLabel*>("qt_msgbox_informativelabel")) {
          format = label->textFormat();
          shown = label->text();
        }
        // Closing the box is what lets the blocked call below return.
        box->reject();
      }
    });
    if (question) {
      window.automationQuestion("Stop?", explanation, 1);
    } else {
      window.alert("Stopped", explanation, 1);
    }
    EXPECT_EQ(format, Qt::PlainText) << question;
    EXPECT_EQ(shown, explanation) << question;
  }
}

// The application chooser starts among the system's desktop entries and gives the chosen
// entry's path; a cancel gives none.
TEST_F(ProgramListWindow, theApplicationChooserOffersDesktopEntries) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir().mkpath(dir.filePath("system/applications")));
  const QString entry = dir.filePath("system/applications/sound-editor.desktop");
  QFile file(entry);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // An empty file is enough, since only its path is compared.
  file.close();
  // The user's data folder points to a path that was not created, so the chooser has to move on to
  // the system folder set on the next line.
  ScopedEnv home("XDG_DATA_HOME", QFile::encodeName(dir.filePath("missing")));
  ScopedEnv dirs("XDG_DATA_DIRS", QFile::encodeName(dir.filePath("system")));
  ProgramList& window = ProgramList::instance();
  const QString title = "Select an audio editing application";
  for (const bool choose : {true, false}) {
    QString shownTitle, accept, folder;
    QStringList filters;
    QTimer poll;
    // The dialog appears at some point after chooseApplication() has blocked, so the handler looks
    // for it every 10 ms until it is the active modal widget.
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      // Stopped before the dialog is handled, so that a second tick cannot act on it again.
      poll.stop();
      shownTitle = dialog->windowTitle();
      accept = dialog->labelText(QFileDialog::Accept);
      folder = dialog->directory().absolutePath();
      filters = dialog->nameFilters();
      if (choose) {
        dialog->selectFile(entry);
        // QFileDialog declares accept() as protected, so it is invoked by name through the
        // meta-object system.
        QMetaObject::invokeMethod(dialog, "accept");
      } else {
        dialog->reject();
      }
    });
    poll.start();
    const QString chosen = window.chooseApplication(title, title, "Select");
    // A cancel must give an empty string, which the caller can tell from a chosen path.
    EXPECT_EQ(chosen, choose ? entry : QString());
    EXPECT_EQ(shownTitle, title);
    EXPECT_EQ(accept, "Select");
    EXPECT_EQ(folder, dir.filePath("system/applications"));
    EXPECT_EQ(filters, QStringList{"*.desktop"});
  }
}

// The housekeeping tick counter is a 64-bit integer.
static_assert(std::is_same_v<decltype(ProgramList::ErrorLogTimerSkip), qint64>);

}  // namespace
