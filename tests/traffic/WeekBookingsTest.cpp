#include "traffic/TrafficStation.h"
#include "traffic/WeekBookings.h"

namespace {

using WeekBookings = TrafficStation;

TEST_F(WeekBookings, theGridGetsTheBookingsOfTheWeekAskedFor) {
  addFlight("a", at(2025, 3, 2), at(2025, 3, 9), {"324", "000"}, 2);
  addFlight("b", at(2025, 1, 1), at(2026, 1, 1), {"324"}, 5);

  const WeekGrid::WeekBookings march2 = TrafficModule::EvalWeekBookings(at(2025, 3, 2));
  EXPECT_EQ(march2.counts[3][24], 2);
  EXPECT_EQ(march2.categories[3][24], " 2 5");
  EXPECT_EQ(march2.counts[0][0], 1);

  // A week later "a" has ended: the counts are those of that week, not the last ones.
  const WeekGrid::WeekBookings march9 = TrafficModule::EvalWeekBookings(at(2025, 3, 9));
  EXPECT_EQ(march9.counts[3][24], 1);
  EXPECT_EQ(march9.categories[3][24], " 5");
  EXPECT_EQ(march9.counts[0][0], 0);
  EXPECT_EQ(march9.categories[0][0], "");
}

}  // namespace
