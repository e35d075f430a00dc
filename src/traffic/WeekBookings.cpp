/*
 * Recounts the week's bookings with EvalFlightBookingsPerFlight first, then gathers the two arrays
 * it refills into one returned struct.
 */
#include "traffic/WeekBookings.h"

#include "traffic/Bookings.h"
#include "traffic/TrafficModule.h"

namespace TrafficModule {

WeekGrid::WeekBookings EvalWeekBookings(double weekStart) {
  EvalFlightBookingsPerFlight(weekStart, false, -1);
  WeekGrid::WeekBookings bookings;
  bookings.counts = FlightTimesArrayWeek;
  bookings.categories = FlightTimesArrayWeekCat;
  return bookings;
}

}  // namespace TrafficModule
