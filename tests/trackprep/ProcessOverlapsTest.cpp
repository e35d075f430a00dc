/*
 * Sets the run's global variables to values unlike their defaults, resets all state and checks
 * that each one is back at empty, zero or false.
 */
#include <gtest/gtest.h>

#include "store/StateReset.h"
#include "trackprep/ProcessOverlaps.h"

TEST(ProcessOverlapsState, resetPutsEveryGlobalBack) {
  // A global that is added later needs a line here and a check below, or its reset goes untested.
  ProcessOverlaps::ProcessSetting = "180:-3:50:36:20";
  ProcessOverlaps::cancelling = true;
  ProcessOverlaps::ramp = 125;
  ProcessOverlaps::duration = 12.5;
  ProcessOverlaps::ChunkLenthInTenths = 300;
  ProcessOverlaps::memFloatL = {0.5f};
  ProcessOverlaps::memFloatR = {0.5f};
  ProcessOverlaps::TrackPrepPresetWasNotSaved = true;
  store::ResetAllState();
  EXPECT_TRUE(ProcessOverlaps::ProcessSetting.isEmpty());
  EXPECT_FALSE(ProcessOverlaps::cancelling);
  EXPECT_EQ(ProcessOverlaps::ramp, 0);
  EXPECT_EQ(ProcessOverlaps::duration, 0);
  EXPECT_EQ(ProcessOverlaps::ChunkLenthInTenths, 0);
  EXPECT_TRUE(ProcessOverlaps::memFloatL.empty());
  EXPECT_TRUE(ProcessOverlaps::memFloatR.empty());
  EXPECT_FALSE(ProcessOverlaps::TrackPrepPresetWasNotSaved);
}
