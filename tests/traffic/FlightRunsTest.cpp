#include <gtest/gtest.h>

#include "traffic/FlightRuns.h"

// The counting of runs is driven through the Traffic page (tests/traffic/ui); here the
// text of its runs cell.
namespace {

TEST(FlightRuns, writesTheRunsCellWithGroupedDigits) {
  EXPECT_EQ(TrafficModule::RunsCellText(12, 10, 40), QStringLiteral("12/10/40"));
  EXPECT_EQ(TrafficModule::RunsCellText(9999, 1234567, 10000),
            QStringLiteral("9,999/1,234,567/>9,999"));
}

}  // namespace
