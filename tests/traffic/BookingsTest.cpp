#include "traffic/Bookings.h"
#include "traffic/TrafficStation.h"

namespace {

using Bookings = TrafficStation;
using TrafficModule::EvalFlightBookingsPerFlight;
using TrafficModule::FlightTimesArrayWeek;
using TrafficModule::FlightTimesArrayWeekCat;

qint64 totalBookings() {
  qint64 total = 0;
  for (const auto& day : FlightTimesArrayWeek)
    for (qint64 count : day) total += count;
  return total;
}

TEST_F(Bookings, countsEachKeyAtItsOwnHalfHourOfTheWeek) {
  const double sunday = at(2025, 3, 2);  // the week of Sunday 2 March 2025
  // Starts on Wednesday at 12:00: its Sunday to Tuesday keys and Wednesday morning miss.
  addFlight("a", at(2025, 3, 5, 12), at(2025, 4, 1), {"024", "311", "324", "424", "647"}, 2);
  addFlight("b", at(2025, 1, 1), at(2025, 6, 1), {"324"}, 0);
  // Ends at Sunday midnight of the next week: Saturday 23:30 is its last bookable slot.
  addFlight("c", at(2025, 3, 1), at(2025, 3, 9), {"647", "000"}, 3);
  addFlight("no audio", at(2025, 1, 1), at(2026, 1, 1), {"324"})->AudioFile.clear();
  addFlight("no stop", at(2025, 1, 1), 0, {"324"})->Stop.reset();

  EvalFlightBookingsPerFlight(sunday, false, -1);

  EXPECT_EQ(FlightTimesArrayWeek[3][24], 2);
  EXPECT_EQ(FlightTimesArrayWeekCat[3][24], QStringLiteral(" 2 0"));
  EXPECT_EQ(FlightTimesArrayWeek[4][24], 1);
  EXPECT_EQ(FlightTimesArrayWeek[6][47], 2);
  EXPECT_EQ(FlightTimesArrayWeekCat[6][47], QStringLiteral(" 2 3"));
  EXPECT_EQ(FlightTimesArrayWeek[0][0], 1);  // "c" on the Sunday that opens the week
  EXPECT_EQ(FlightTimesArrayWeek[0][24], 0);
  EXPECT_EQ(FlightTimesArrayWeek[3][11], 0);
  EXPECT_EQ(totalBookings(), 6);
  EXPECT_TRUE(Module1::QualifiedFlights.isEmpty());
}

TEST_F(Bookings, aDaylightSavingWeekBooksTheSameHalfHours) {
  const QStringList keys = {"004", "005", "012", "647"};  // Sunday 02:00 does not exist in NY
  addFlight("a", at(2025, 1, 1), at(2026, 1, 1), keys);
  for (const double sunday : {at(2025, 3, 2), at(2025, 3, 9), at(2025, 11, 2)}) {
    EvalFlightBookingsPerFlight(sunday, false, -1);
    EXPECT_EQ(totalBookings(), 4);
    EXPECT_EQ(FlightTimesArrayWeek[0][4], 1);
  }
}

TEST_F(Bookings, keysOutsideTheWeekBookNoCell) {
  addFlight("a", at(2025, 1, 1), at(2026, 1, 1), {"712", "099", "x12", "1"});
  EvalFlightBookingsPerFlight(at(2025, 3, 2), false, -1);
  // Weekday 7 and half hour 99 have no cell; "x12" reads as weekday 0, "1" as Monday 00:30.
  EXPECT_EQ(FlightTimesArrayWeek[0][12], 1);
  EXPECT_EQ(FlightTimesArrayWeek[1][1], 1);
  EXPECT_EQ(totalBookings(), 2);
}

TEST_F(Bookings, slotModeListsQualifyingFlightsInStoreOrderOncePerMatchingKey) {
  const double saturdayLate = at(2025, 3, 8, 23, 30);
  addFlight("0", at(2025, 3, 1), at(2025, 4, 1), {"647", "012", "647"});  // twice
  addFlight("1", at(2025, 3, 1), saturdayLate, {"647"});                  // stops right then
  addFlight("2", saturdayLate, at(2025, 4, 1), {"647"}, 4);               // starts right then
  addFlight("3", at(2025, 3, 1), at(2025, 4, 1), {"646", "047"});
  addFlight("4", at(2025, 3, 1), at(2025, 4, 1), {"647"})->AudioFile.clear();
  addFlight("5", at(2025, 3, 1), at(2025, 4, 1), {"647"});
  Module1::QualifiedFlights = {9, 9};

  EvalFlightBookingsPerFlight(saturdayLate, true, 47);

  EXPECT_EQ(Module1::QualifiedFlights, QList<int>({0, 0, 2, 5}));
  // Every key is judged at the build's moment, so other keys are counted too.
  EXPECT_EQ(FlightTimesArrayWeek[0][12], 1);
  EXPECT_EQ(FlightTimesArrayWeek[6][46], 1);
}

TEST_F(Bookings, anEmptyStoreClearsTheGridsAndTheList) {
  FlightTimesArrayWeek[2][2] = 5;
  FlightTimesArrayWeekCat[2][2] = " 1";
  Module1::QualifiedFlights = {1};
  EvalFlightBookingsPerFlight(at(2025, 3, 8, 23, 30), true, 47);
  EXPECT_EQ(totalBookings(), 0);
  EXPECT_EQ(FlightTimesArrayWeekCat[2][2], QString());
  EXPECT_TRUE(Module1::QualifiedFlights.isEmpty());
}

}  // namespace
