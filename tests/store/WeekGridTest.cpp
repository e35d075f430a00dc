#include <gtest/gtest.h>

#include "store/WeekGrid.h"

namespace {

TEST(WeekGrid, anEmptyProgramSetLeavesEveryCellFree) {
  const WeekGrid::Grid grid = WeekGrid::BuildWeekGrid(0, {}, {});
  for (const auto& row : grid.cells)
    for (const WeekGrid::Cell& cell : row) EXPECT_TRUE(cell.text.isEmpty());
  EXPECT_TRUE(grid.conflicts.empty());
  EXPECT_TRUE(grid.flightTimes.empty());
}

}  // namespace
