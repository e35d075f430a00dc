/*
 * Checks the settings' default values at two moments: in a process where nothing has changed them
 * yet, and after store::ResetAllState() has run over altered ones. Both tests share
 * expectStartUpValues(), so a changed default is edited in one place.
 */
#include <gtest/gtest.h>

#include "settings/PreferenceValues.h"
#include "store/StateReset.h"
#include "support/FreshProcess.h"
#include "support/TestStation.h"

namespace {

// The settings' values before start-up (before the preferences file is read).
void expectStartUpValues() {
  using namespace Module1;
  EXPECT_EQ(schBMins, 20);
  EXPECT_TRUE(RunOverbookings && AutoRefreshMenus && UseComposerSeparation);
  EXPECT_FALSE(MonitorDJ || RemoteDJ || CheckForUnscheduled || OpenAudioFilesToGetTimes ||
               ForceiTunes || FadeiTunes || SubscribeToBetas || RampOnlyToNotYetSet ||
               LAMEVBRCorrection);
  EXPECT_EQ(AudioEditor1, "…");
  EXPECT_TRUE(DJCommand.isEmpty() && MusicAppBusName.isEmpty() && UpdateFeedAddress.isEmpty());
  EXPECT_TRUE(OnlineTutorialsURL.isEmpty() && ScriptEditorCommand.isEmpty());
  EXPECT_TRUE(PodcastModule::DirectoryPagePrefix.isEmpty());
  EXPECT_EQ(TaskUserNameKey, "Wp4kRz8mQe2J");
  EXPECT_EQ(TaskPasswordKey, "Hc6tLb3xNf9");
  EXPECT_EQ(TaskShellTimeoutSecs, 3600);
  EXPECT_EQ(WeekViewDate, 0);
}

class PreferenceValues : public TestStation {};

}  // namespace

// Runs twice: the first run starts this same test in a new process, where other tests can't have
// altered the globals, and that run checks the values. The string must match the test's full name.
TEST(PreferenceValuesStartUp, settingsHoldTheirDefaultsWhenTheProgramStarts) {
  if (InFreshProcess()) {
    expectStartUpValues();
    return;
  }
  ExpectPassesInFreshProcess(
      "PreferenceValuesStartUp.settingsHoldTheirDefaultsWhenTheProgramStarts");
}

// Each value assigned here differs from its default, so a setting the reset misses fails the
// check.
TEST_F(PreferenceValues, theResetOfAllStatePutsEverySettingBack) {
  using namespace Module1;
  schBMins = 5;
  RunOverbookings = UseComposerSeparation = false;
  MonitorDJ = OpenAudioFilesToGetTimes = LAMEVBRCorrection = true;
  AudioEditor1 = DJCommand = OnlineTutorialsURL = ScriptEditorCommand = "x";
  PodcastModule::DirectoryPagePrefix = "https://x/";
  TaskUserNameKey = TaskPasswordKey = "x";
  TaskShellTimeoutSecs = 0;
  WeekViewDate = 1000;
  store::ResetAllState();
  expectStartUpValues();
}
