/*
 * Books the flights' weekly slot keys into two week grids, one counting bookings per half hour,
 * the other collecting category numbers as text. Each key is split into a day and a half hour,
 * tested against its flight's Start and Stop, and added to its cell. Both grids are emptied first,
 * so a call replaces what the last one left.
 */
#include "traffic/Bookings.h"

#include "platform/Calendar.h"
#include "store/Module1.h"
#include "store/TextValues.h"
#include "traffic/TrafficModule.h"

namespace TrafficModule {

namespace {

struct SlotOfKey {
  qint64 day;
  qint64 halfHour;
  bool inGrid() const { return day >= 0 && day < 7 && halfHour >= 0 && halfHour < 48; }
};

// The key "213" gives day 2 and half hour 13, which starts at 06:30.
SlotOfKey slotOfKey(const QString& key) {
  return {store::leadingInteger(QStringView(key).left(1)),
          store::leadingInteger(QStringView(key).right(2))};
}

}  // namespace

void EvalFlightBookingsPerFlight(double moment, bool slotMode, int halfHour) {
  for (auto& day : FlightTimesArrayWeek) day.fill(0);
  for (auto& day : FlightTimesArrayWeekCat) day.fill(QString());
  qint64 buildDay = -1;
  if (slotMode) {
    Module1::QualifiedFlights.clear();
    // dayOfWeek counts from 1, the keys' days from 0.
    buildDay = platform::dayOfWeek(platform::LocalSeconds::date(moment)) - 1;
  }
  for (size_t index = 0; index < Flight.size(); ++index) {
    const TrafficFlight* flight = Flight[index].get();
    if (!flight || flight->AudioFile.isEmpty() || !flight->Start || !flight->Stop) continue;
    const QString category = ' ' + QString::number(flight->category);
    for (const QString& key : flight->FlightTimes) {
      const SlotOfKey slot = slotOfKey(key);
      // In week mode the key "213" lies 2 × 86400 + 13 × 1800 = 196200 seconds after moment.
      const double at = slotMode ? moment : moment + slot.day * 86400.0 + slot.halfHour * 1800.0;
      // Written as a negated "<" so that a moment that is NaN is turned away too.
      if (at < *flight->Start || !(at < *flight->Stop)) continue;
      // A key outside the week's 7 × 48 half hours has no cell and books nothing.
      if (!slot.inGrid()) continue;
      FlightTimesArrayWeek[slot.day][slot.halfHour] += 1;
      FlightTimesArrayWeekCat[slot.day][slot.halfHour] += category;
      if (slotMode && slot.day == buildDay && slot.halfHour == halfHour)
        Module1::QualifiedFlights.append(static_cast<int>(index));
    }
  }
}

}  // namespace TrafficModule
