#pragma once

#include "store/WeekGrid.h"

namespace TrafficModule {

// Counts the flights booked into every half hour of the week that begins at `weekStart`
// (Sunday 00:00, total seconds) and hands them to the week grid as a value: the counts and
// categories of FlightTimesArrayWeek and FlightTimesArrayWeekCat, refilled for that week.
WeekGrid::WeekBookings EvalWeekBookings(double weekStart);

}  // namespace TrafficModule
