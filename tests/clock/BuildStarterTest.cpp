#include <QCoreApplication>
#include <optional>

#include "clock/BuildStarter.h"
#include "clock/ClockStation.h"
#include "clock/SlotWalk.h"
#include "engine/builder/BuildDisplay.h"
#include "engine/builder/Builder.h"
#include "settings/PreferenceValues.h"

namespace {

class QueuedStart : public ClockStation {
 protected:
  void SetUp() override {
    ClockStation::SetUp();
    Module1::ResetBuildStarter();
    addProgram("Drive", "20");
  }
  void TearDown() override {
    engine::SetBuildDisplay(nullptr);
    ClockStation::TearDown();
  }
};

// The queued call of BeginScheduling counts as a running build from its start, before
// BeginScheduling raises Scheduling; a throw in it still reports the end to the asker
// and goes on to the application's handler.
TEST_F(QueuedStart, countsAsARunningBuildAndReportsAThrow) {
  class Throwing : public engine::RecordingBuildDisplay {
   public:
    void ShowBuilding() override {
      visibleInside = Module1::CancelButtonVisible();
      throw std::runtime_error("window gone");
    }
    bool visibleInside = false;
  } display;
  engine::SetBuildDisplay(&display);
  std::optional<bool> outcome;
  Module1::StartBuild(0, 20, false, [&](bool started) { outcome = started; });
  EXPECT_TRUE(Module1::CancelButtonVisible());
  EXPECT_THROW(QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall), std::runtime_error);
  EXPECT_TRUE(display.visibleInside);
  EXPECT_EQ(outcome, std::optional<bool>(false));
  EXPECT_FALSE(Module1::CancelButtonVisible());
}

// A start queued before a quit began is dropped when its turn comes, not begun.
TEST_F(QueuedStart, aQuitDropsAQueuedStart) {
  engine::RecordingBuildDisplay display;
  engine::SetBuildDisplay(&display);
  std::optional<bool> outcome;
  Module1::StartBuild(0, 20, false, [&](bool started) { outcome = started; });
  ASSERT_TRUE(Module1::BuildQueued());
  Module1::SetQuitPending(true);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  EXPECT_EQ(outcome, std::optional<bool>(false));
  EXPECT_FALSE(Module1::CancelButtonVisible());
  EXPECT_FALSE(Module1::Scheduling);
}

// Start-up goes on only after the missed program's build: it has run, not been queued,
// when the check returns. A quit pending starts none.
TEST_F(QueuedStart, theMissedProgramIsBuiltBeforeTheStartUpCheckReturns) {
  engine::RecordingBuildDisplay display;
  engine::SetBuildDisplay(&display);
  Module1::schBMins = 20;
  Module1::SetQuitPending(true);
  Module1::CheckForWhatShouldBeScheduled(seconds(at(2026, 6, 8, 9, 50)));
  EXPECT_FALSE(Module1::CancelButtonVisible());
  EXPECT_FALSE(Module1::stopScheduling);

  Module1::SetQuitPending(false);
  Module1::CheckForWhatShouldBeScheduled(seconds(at(2026, 6, 8, 9, 50)));
  EXPECT_FALSE(Module1::BuildQueued());
  EXPECT_TRUE(Module1::stopScheduling) << "the build has not run";
  engine::RecordBuildEnd();
}

}  // namespace
