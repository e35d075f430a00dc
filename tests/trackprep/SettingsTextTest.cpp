/*
 * Checks the colon-separated text that carries a run's settings, in both directions: composed from
 * sliders and page, and read back into values clamped to each slider's range. The tests change
 * global page and window settings, so the fixture resets all state around each one.
 */
#include <gtest/gtest.h>

#include "settings/WindowSettings.h"
#include "store/StateReset.h"
#include "support/QtPrinters.h"
#include "trackprep/PageSettings.h"
#include "trackprep/SettingsText.h"

using ProcessOverlaps::ReadBackSettings;
using ProcessOverlaps::RunSettings;
using ProcessOverlaps::SliderValues;

namespace {

class SettingsTextTest : public ::testing::Test {
 protected:
  void SetUp() override { store::ResetAllState(); }
  void TearDown() override { store::ResetAllState(); }
};

// Without sliders the defaults apply: 18, -3, 50, 36, 20.
RunSettings withLimit(bool ticked, const QString& typed, SliderValues sliders = {}) {
  RunSettings settings;
  settings.sliders = sliders;
  settings.page.MaxTrimBox = ticked;
  settings.page.MaxLengthField = typed;
  return settings;
}

}  // namespace

TEST_F(SettingsTextTest, composesFiveFieldsAndTheLimitOnlyWhenTicked) {
  // The first field is the threshold slider times ten, so 18 becomes 180. A ticked box adds the
  // typed text as it stands, even when it is empty or no number.
  const struct {
    RunSettings settings;
    const char* text;
  } cases[] = {
      {withLimit(false, ""), "180:-3:50:36:20"},
      {withLimit(false, "240"), "180:-3:50:36:20"},
      {withLimit(true, "240"), "180:-3:50:36:20:240"},
      {withLimit(true, ""), "180:-3:50:36:20:"},
      {withLimit(true, "2x4"), "180:-3:50:36:20:2x4"},
      {withLimit(false, "", {6, -10, 0, 49, 0}), "60:-10:0:49:0"},
      {withLimit(false, "", {48, 50, 99, 24, 50}), "480:50:99:24:50"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProcessOverlaps::SettingsText(c.settings), c.text);
}

TEST_F(SettingsTextTest, readsBackEveryFieldWithinItsSlider) {
  // The first field is divided by ten and cut: 185 gives 18, and 9990 gives 999, clamped to 48.
  // The ranges are 6 to 48, -10 to 50, 0 to 99, 24 to 49 and 0 to 50, so an empty text reads as 6,
  // 0, 0, 24, 0. An empty limit counts as unticked, and fields after the sixth are ignored.
  const struct {
    const char* text;
    ReadBackSettings read;
  } cases[] = {
      {"180:-3:50:36:20", {{18, -3, 50, 36, 20}, false, ""}},
      {"180:-3:50:36:20:240", {{18, -3, 50, 36, 20}, true, "240"}},
      {"180:-3:50:36:20:", {{18, -3, 50, 36, 20}, false, ""}},
      {"185:-3.7:50.9:36:20", {{18, -3, 50, 36, 20}, false, ""}},
      // Out of range as a slider takes it: to the nearest end.
      {"9990:-99:500:10:-5", {{48, -10, 99, 24, 0}, false, ""}},
      {"20:51:-1:50:51", {{6, 50, 0, 49, 50}, false, ""}},
      // Missing and unreadable fields read 0 before the clamp.
      {"", {{6, 0, 0, 24, 0}, false, ""}},
      {"abc:x:40", {{6, 0, 40, 24, 0}, false, ""}},
      {"240:0:40:42:20:300:junk", {{24, 0, 40, 42, 20}, true, "300"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProcessOverlaps::ReadSettingsText(c.text), c.read) << c.text;
}

TEST_F(SettingsTextTest, aRunCopiesThePageAndClampedPreferenceSliders) {
  Preferences::WindowSettings& window = Preferences::Window();
  window.ThresholdSlider = 99;  // as a hand-edited preferences file could leave it
  window.AddSecondsSlider = -40;
  window.StartTrimSlider = 49;
  ProcessOverlaps::Page().MaxTrimBox = true;
  ProcessOverlaps::Page().MaxLengthField = "300";
  // The copy is clamped: 99 becomes 48 and is written as 480, and -40 becomes -10.
  const RunSettings copy = ProcessOverlaps::CopyRunSettings();
  EXPECT_EQ(ProcessOverlaps::SettingsText(copy), "480:-10:50:49:20:300");

  // The page changed during the run reaches only the next copy.
  ProcessOverlaps::Page().MaxTrimBox = false;
  window.ThresholdSlider = 24;
  EXPECT_EQ(ProcessOverlaps::SettingsText(copy), "480:-10:50:49:20:300");
  EXPECT_EQ(ProcessOverlaps::SettingsText(ProcessOverlaps::CopyRunSettings()), "240:-10:50:49:20");

  // Setting clamps too, so 0, 200 and 0 are stored as 6, 99 and 24.
  ProcessOverlaps::SetSliders({0, 0, 200, 0, 20});
  EXPECT_EQ(window.ThresholdSlider, 6);
  EXPECT_EQ(window.MaxOverlapCheckbox, 99);
  EXPECT_EQ(window.StartTrimSlider, 24);
}

// The flag changes only the application's name at the end of the message.
TEST_F(SettingsTextTest, theReadBackMessageNamesTheMusicApplication) {
  EXPECT_EQ(ProcessOverlaps::NoProcessSettingsText(true),
            "Unable to find any process settings in the selected file in Music");
  EXPECT_EQ(ProcessOverlaps::NoProcessSettingsText(false),
            "Unable to find any process settings in the selected file in iTunes");
}
