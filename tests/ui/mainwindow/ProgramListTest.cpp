/*
 * Tests the main window's shell: how it is made, when it first appears, how it shows a build and
 * what it keeps for the preferences. The window is a single instance that works from two timers,
 * so most tests set a flag or text in Module1 and then serve events until a tick has acted on it.
 * The fixture resets the log and the preferences around each test and destroys the instance, so
 * that the next one starts with a new window.
 */
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include "clock/BuildStarter.h"
#include "engine/builder/BuildDisplay.h"
#include "log/Logging.h"
#include "platform/Dialogs.h"
#include "settings/WindowSettings.h"
#include "store/Module1.h"
#include "support/ServeUntil.h"
#include "support/TestStation.h"
#include "ui/mainwindow/ProgramList.h"

// The main window's shell offscreen: its frame, the build state it shows, its timers and
// the first housekeeping tick that shows it after start-up.
namespace {

class ProgramListWindow : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    Logging::ResetState();
    Preferences::ResetState();
    Module1::KVDisplayName = "Quillstone Scheduler";
  }
  void TearDown() override {
    // Goes first, so that the window's timers can no longer tick while the preferences, the log
    // and the station are taken down.
    ProgramList::destroyInstance();
    Preferences::ResetState();
    Logging::ResetState();
    TestStation::TearDown();
  }

  // A picture of the window for a person to look at, beside the test's build.
  static void writePicture(ProgramList& window, const QString& name) {
    const QString folder = QStringLiteral(QS_TEST_OUTPUT);
    QDir().mkpath(folder);
    EXPECT_TRUE(window.grab().save(folder + "/" + name + ".png")) << name.toStdString();
  }
};

TEST_F(ProgramListWindow, isMadeHiddenWithItsFrameAndTimers) {
  ProgramList& window = ProgramList::instance();
  EXPECT_EQ(&window, &ProgramList::instance());
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.minimumSize(), QSize(1052, 650));
  EXPECT_EQ(window.size(), QSize(1052, 650));
  EXPECT_EQ(window.PagePanel1->count(), ProgramList::kPageCount);
  EXPECT_EQ(window.Timer1W->interval(), 100);
  EXPECT_TRUE(window.Timer1W->isActive());
  EXPECT_EQ(window.LogTimer->interval(), 500);
  EXPECT_TRUE(window.LogTimer->isActive());
  // The window is still hidden, so isVisible would be false for every child. isVisibleTo asks
  // whether the control would appear together with the window.
  EXPECT_FALSE(window.ScheduleCancelButton->isVisibleTo(&window));
  EXPECT_FALSE(window.SchedulingProgressWheel->isVisibleTo(&window));
  EXPECT_FALSE(window.SchedulingStatic->isVisibleTo(&window));
  EXPECT_EQ(window.ScheduleCancelButton->text(), "Cancel");
  EXPECT_NE(window.menuBar(), nullptr);
}

TEST_F(ProgramListWindow, theFirstHousekeepingTickAfterStartUpShowsTheWindow) {
  ProgramList& window = ProgramList::instance();
  bool opening = false;
  // The window keeps this address: a tick looks at the flag, shows the window once it is true and
  // sets it back to false, so the variable has to outlive those ticks.
  window.setOpeningFlag(&opening);
  // Before start-up has finished, the ticks leave the window hidden.
  serveUntil([] { return false; }, 700);
  EXPECT_FALSE(window.isVisible());
  int shown = 0;
  QObject::connect(&window, &ProgramList::shownAfterStartUp, [&shown] { ++shown; });
  opening = true;
  ASSERT_TRUE(serveUntil([&] { return window.isVisible(); }, 2000));
  EXPECT_FALSE(opening);
  EXPECT_EQ(shown, 1);
  Logging::LogIt("<time>A line for the log view");
  ASSERT_TRUE(serveUntil(
      [&] { return window.OnScreenLogView->toPlainText().contains("A line for the log view"); },
      1000));
  EXPECT_EQ(window.windowTitle(), "Quillstone Scheduler");
  writePicture(window, "main-window");
  // Close Window, and a close by the user, only hide it.
  window._FileCloseWindow_Action();
  EXPECT_FALSE(window.isVisible());
  window.showFront();
  window.close();
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(ProgramList::hasInstance());
}

TEST_F(ProgramListWindow, showsTheBuildAndPutsItselfBackAfterIt) {
  ProgramList& window = ProgramList::instance();
  window.showFront();
  // The build calls below go through the interface the builder uses, not through the window's own
  // type. The test plays the builder here: it sets the flag and makes the calls itself.
  engine::BuildDisplay& display = window;
  engine::SetBuildDisplay(&window);
  Module1::Scheduling = true;
  display.ShowBuilding();
  display.RestartBuildTimers();
  EXPECT_TRUE(window.windowTitle().startsWith(QString::fromUtf8("\u2022 ")));
  EXPECT_TRUE(window.SchedulingProgressWheel->isVisible());
  EXPECT_EQ(window.SchedulingStatic->text(), QString::fromUtf8("Scheduling\u2026"));
  EXPECT_TRUE(window.ScheduleCancelButton->isVisible());
  EXPECT_TRUE(window.NextLastScheduleLabel->text().isEmpty());
  // During a build the housekeeping timer runs ten times as fast, every 50 ms instead of 500.
  EXPECT_EQ(window.LogTimer->interval(), 50);
  writePicture(window, "main-window-building");

  window.ScheduleCancelButton->click();
  EXPECT_TRUE(Module1::CancelScheduling);
  EXPECT_FALSE(window.ScheduleCancelButton->isEnabled());
  EXPECT_EQ(window.SchedulingStatic->text(), QString::fromUtf8("Canceling\u2026"));

  // The builder's end signal: the window's build watcher puts it back within a tick.
  Module1::LastScheduledText = "Last scheduled: All Day at 10:00 AM";
  // Raised by hand in place of the builder. The watcher has to clear both this and Scheduling,
  // which is why the wait looks at the two together.
  Module1::stopScheduling = true;
  ASSERT_TRUE(serveUntil([] { return !Module1::Scheduling && !Module1::stopScheduling; }, 1000));
  EXPECT_FALSE(Module1::CancelScheduling);
  // The idle upkeep of the next tick puts the housekeeping timer back on its period.
  EXPECT_TRUE(serveUntil([&] { return window.LogTimer->interval() == 500; }, 1000));
  EXPECT_FALSE(window.SchedulingProgressWheel->isVisible());
  EXPECT_FALSE(window.ScheduleCancelButton->isVisible());
  EXPECT_EQ(window.windowTitle(), "Quillstone Scheduler");
  EXPECT_EQ(window.NextLastScheduleLabel->text(), Module1::LastScheduledText);
}

TEST_F(ProgramListWindow, keepsItsBoundsAndLabelForThePreferences) {
  ProgramList& window = ProgramList::instance();
  // The third value comes back as the height and the fourth as the width, so this is not Qt's
  // order of x, y, width, height. Both are above the minimum of 1052 by 650, so that limit does
  // not change them.
  window.ApplyWindowBounds({40, 60, 700, 1200});
  Preferences::WindowSettings settings;
  window.StoreControlSettings(settings);
  ASSERT_TRUE(settings.Bounds.has_value());
  EXPECT_EQ(settings.Bounds->width, 1200);
  EXPECT_EQ(settings.Bounds->height, 700);
  // Changing the preference alone does not touch the label; ControlSettingsChanged carries it
  // over.
  Preferences::Window().NextLastScheduleLabel = "Last scheduled: Night";
  window.ControlSettingsChanged();
  EXPECT_EQ(window.NextLastScheduleLabel->text(), "Last scheduled: Night");
}

// The disclosure click turns any next-program line to the last-build line, even one that
// names an earlier next program, and back.
TEST_F(ProgramListWindow, theDisclosureSwitchesBetweenTheNextAndLastLines) {
  ProgramList& window = ProgramList::instance();
  Module1::LastScheduledText = "Last scheduled: All Day at 10:00 AM";
  Module1::NextProgramText = "Next to be scheduled: Drive (11:00 AM) at 10:40 AM";
  // Differs on purpose from NextProgramText. A comparison with the current text would not
  // recognise this line, so the switch has to go by the kind of line; the second click then brings
  // the current text, not this one.
  window.NextLastScheduleLabel->setText("Next to be scheduled: All Day (10:30 AM) at 10:10 AM");
  QTest::mouseClick(window.DisclosureCanvas, Qt::LeftButton);
  EXPECT_EQ(window.NextLastScheduleLabel->text(), Module1::LastScheduledText);
  QTest::mouseClick(window.DisclosureCanvas, Qt::LeftButton);
  EXPECT_EQ(window.NextLastScheduleLabel->text(), Module1::NextProgramText);
  // The switch also stores the line it ends on, so the preferences agree with the label.
  EXPECT_EQ(Preferences::Window().NextLastScheduleLabel, Module1::NextProgramText);
}

}  // namespace
