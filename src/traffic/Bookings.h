#pragma once

// Bookings of the flights' weekly slot keys.
namespace TrafficModule {

// Week mode (slotMode false): fills FlightTimesArrayWeek and FlightTimesArrayWeekCat for
// the week that begins at moment (Sunday 00:00, total seconds), judging each key at its
// own half hour of that week. Slot mode: judges every key at moment itself and also
// refills Module1::QualifiedFlights with the store index of each flight, once per key
// that equals moment's weekday and halfHour, in store order. A flight is booked when it
// has audio, a start and a stop, and Start <= moment < Stop.
void EvalFlightBookingsPerFlight(double moment, bool slotMode, int halfHour);

}  // namespace TrafficModule
