/*
 * Calls the build watcher's tick directly at a fixed time, so no test waits for a timer to fire.
 * Each test sets the flags and fields that Module1 shares with a build, runs a tick, then checks
 * the calls recorded by the display, the flags left behind and the files written. Raising
 * stopScheduling is what makes a tick carry out the end of a build.
 */
#include <QFileInfo>

#include "clock/BuildWatcher.h"
#include "clock/ClockStation.h"
#include "clock/ClockTimers.h"
#include "engine/builder/BuildDisplay.h"
#include "engine/builder/Builder.h"
#include "log/LogMaintenance.h"
#include "settings/Preferences.h"
#include "settings/WindowSettings.h"

namespace {

class BuildWatcher : public ClockStation {
 protected:
  void SetUp() override {
    ClockStation::SetUp();
    engine::SetBuildDisplay(&display);
    // The release goes into the same list as the display's calls, so one comparison also proves
    // that it comes last.
    engine::SetWakeForActivityHook([this](engine::WakeHold hold) {
      if (hold == engine::WakeHold::Release) display.calls << "Release";
    });
    addProgram("Drive", "20");
  }
  void TearDown() override {
    // The hook captures this fixture and the display is its member, so both are unhooked before
    // the fixture goes away.
    engine::SetWakeForActivityHook({});
    engine::SetBuildDisplay(nullptr);
    ClockStation::TearDown();
  }
  // Slot 20 starts at 10:00 (20 half hours after midnight), so at 9:00 the program is still ahead
  // and can be named as the next one.
  double now = seconds(at(2026, 6, 8, 9, 0));
  engine::RecordingBuildDisplay display;
};

// stopScheduling decides whether the end runs. Scheduling decides whether the log timer goes back
// to 500: with both flags down only the period is set, and with stop alone the period is set first
// and the end follows.
TEST_F(BuildWatcher, actsOnTheFourFlagStates) {
  struct Case {
    bool scheduling, stop;
    QStringList calls;
  };
  const QStringList end = {"ShowIdle", "EnableManualBuildButton",
                           "SetNextLastScheduleLabel Last scheduled: Drive", "ClearBadge",
                           "Release"};
  for (const Case& c :
       std::vector<Case>{{false, false, {"SetLogTimerPeriod 500"}},
                         {true, false, {}},
                         {true, true, end},
                         {false, true, QStringList{"SetLogTimerPeriod 500"} + end}}) {
    SCOPED_TRACE(QString("scheduling=%1 stop=%2").arg(c.scheduling).arg(c.stop).toStdString());
    display.calls.clear();
    // Starting from 50 makes the return to 500 a real change in each case that expects it.
    display.logTimerPeriod = 50;
    Preferences::Window().NextLastScheduleLabel.clear();
    Module1::LastScheduledText = "Last scheduled: Drive";
    Module1::Scheduling = c.scheduling;
    Module1::stopScheduling = c.stop;
    // Raised together with stop, so the check below shows that the tick lowered it.
    Module1::CancelScheduling = c.stop;
    Module1::BuildWatcherTick(now);
    EXPECT_EQ(display.calls, c.calls);
    if (c.stop) {
      EXPECT_FALSE(Module1::Scheduling || Module1::stopScheduling || Module1::CancelScheduling);
      EXPECT_TRUE(QFileInfo::exists(Preferences::FilePath()));
      EXPECT_TRUE(QFileInfo::exists(Logging::SavedLogPath()));
    } else {
      EXPECT_EQ(Module1::Scheduling, c.scheduling);
    }
    // Removed so that the next case that ends a build has to write the file anew.
    QFile::remove(Preferences::FilePath());
  }
}

TEST_F(BuildWatcher, keepsAChosenNextProgramLine) {
  struct Case {
    QString label, after;
  };
  Module1::LastScheduledText = "Last scheduled: Drive";
  const QString next = "Next to be scheduled: \"Drive\" (10:00 AM) @ 9:40 AM";
  // The label first shows the last build (empty or "Last"), then the next-program check
  // replaces a "Next" line only.
  for (const Case& c : std::vector<Case>{{"", "Last scheduled: Drive"},
                                         {"Last scheduled: older", "Last scheduled: Drive"},
                                         {"Next to be scheduled: chosen", next},
                                         {"Something else", "Something else"}}) {
    SCOPED_TRACE(c.label.toStdString());
    Preferences::Window().NextLastScheduleLabel = c.label;
    // Raised again for each label, because the tick that ends a build lowers both.
    Module1::Scheduling = Module1::stopScheduling = true;
    Module1::BuildWatcherTick(now);
    EXPECT_EQ(Preferences::Window().NextLastScheduleLabel, c.after);
  }
}

TEST_F(BuildWatcher, showsAMovedPlaylistOnlyForTheSelectedProgram) {
  // Index 0 is the fixture's only program, "Drive"; the pending update and the selection below
  // refer to it by that index.
  Module1::FormatSet[0]->PlayiTunesPlaylist = "Rock 2/3";
  Module1::StartiTunesPlaylistUpdate = 0;
  display.selectedProgram = 1;
  Module1::BuildWatcherTick(now);
  EXPECT_FALSE(display.calls.contains("SetPlaylistField Rock 2/3"));
  EXPECT_EQ(Module1::StartiTunesPlaylistUpdate, -1);
  // The tick resets the pending index to -1 even when another program is selected, so it must be
  // set again here.
  Module1::StartiTunesPlaylistUpdate = 0;
  display.selectedProgram = 0;
  Module1::BuildWatcherTick(now);
  EXPECT_TRUE(display.calls.contains("SetPlaylistField Rock 2/3"));
}

TEST_F(BuildWatcher, restartsAStoppedHousekeepingTimerOnceStartUpStartedIt) {
  QObject owner;
  Module1::CreateClockTimers(&owner);
  // Before start-up starts the clock's timers, the watcher leaves them alone.
  Module1::BuildWatcherTick(now);
  EXPECT_FALSE(Module1::Timer1->isActive());
  Module1::StartClockTimers();
  Module1::Timer1->stop();
  // Stopped and made single-shot, so the tick has to restore the repeating mode as well as restart
  // the timer.
  Module1::Timer1->setSingleShot(true);
  Module1::BuildWatcherTick(now);
  EXPECT_TRUE(Module1::Timer1->isActive());
  EXPECT_FALSE(Module1::Timer1->isSingleShot());
  Module1::CheckProgramTimer->stop();
  Module1::Timer1->stop();
}

// A failing step is logged and the end is still recorded once: no restore loop, the
// hold released, and the command-line end does not record it a second time.
TEST_F(BuildWatcher, aFailingStepDoesNotStopTheEnd) {
  // ShowIdle is the first step of the end, so the steps counted below all come after the failure.
  class Failing : public engine::RecordingBuildDisplay {
   public:
    void ShowIdle() override { throw std::runtime_error("window gone"); }
  } failing;
  engine::SetBuildDisplay(&failing);
  engine::SetWakeForActivityHook([&](engine::WakeHold hold) {
    if (hold == engine::WakeHold::Release) failing.calls << "Release";
  });
  Module1::Scheduling = Module1::stopScheduling = true;
  Module1::BuildWatcherTick(now);
  // The first tick has already lowered the flags, so this one finds no end to carry out.
  Module1::BuildWatcherTick(now);
  engine::RecordBuildEnd();
  EXPECT_EQ(failing.calls.count("Release"), 1);
  EXPECT_EQ(failing.calls.count("ClearBadge"), 1);
  EXPECT_EQ(errorLog().count("After the build, restoring the window failed: window gone"), 1);
  EXPECT_FALSE(Module1::stopScheduling);
}

}  // namespace
