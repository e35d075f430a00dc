/*
 * Adds flights at the end of the store, copies them and removes them by Serial, and works out the
 * list row that goes with such a change.
 */
#include "traffic/FlightEdits.h"

#include <algorithm>

#include "platform/Calendar.h"
#include "traffic/FlightColumns.h"
#include "traffic/FlightStore.h"
#include "traffic/TrafficModule.h"

namespace TrafficModule {

std::shared_ptr<TrafficFlight> NewFlight(double now) {
  auto flight = std::make_shared<TrafficFlight>();
  flight->AccountName = QStringLiteral("Account");
  const double start = platform::LocalSeconds::midnight(now);
  flight->Start = start;
  // Stop itself is outside the flight's span, so this covers seven whole days.
  flight->Stop = start + 7 * platform::LocalSeconds::kDay;
  flight->Serial = MakeSerial(start);
  Flight.push_back(flight);
  return flight;
}

std::shared_ptr<TrafficFlight> DuplicateFlight(const QString& sourceSerial, double now) {
  const int index = GetFlightIndexFromSerial(sourceSerial);
  if (index < 0) return NewFlight(now);
  const TrafficFlight& source = *Flight[index];
  auto flight = std::make_shared<TrafficFlight>();
  // Completed, CountedRuns and FutureFlightTimes are not among the fields copied, so the duplicate
  // starts without the source's run counts.
  flight->Serial = MakeSerial(now);
  flight->AccountName = source.AccountName;
  // The file keeps a date's day and half-hour index, so both indexes travel with it.
  flight->Start = source.Start;
  flight->starttimeIndex = source.starttimeIndex;
  flight->Stop = source.Stop;
  flight->stoptimeIndex = source.stoptimeIndex;
  flight->category = source.category;
  flight->FlightInfo = source.FlightInfo;
  flight->AudioFile = source.AudioFile;
  flight->FlightTimes = source.FlightTimes;
  Flight.push_back(flight);
  return flight;
}

QStringList NewFlightRowCells(const TrafficFlight& flight) {
  QStringList cells = FlightRowCells(flight);
  cells[FlightColumn::Runs] = QStringLiteral("0/0/0");
  return cells;
}

bool RemoveFlight(const QString& serial) {
  const int index = GetFlightIndexFromSerial(serial);
  if (index < 0) return false;
  // Only the store's share is dropped: a run count under way holds its own shared_ptr and looks
  // the flight up again before it writes a result.
  Flight.erase(Flight.begin() + index);
  return true;
}

// With 6 rows left, removing row 4 alone selects row 3, while removing row 0 or several rows works
// out as -1. The single-row test comes first, so it wins over both.
int RowToSelectAfterDelete(int removedRow, bool several, int rowsLeft) {
  if (rowsLeft == 1) return 0;
  const int row = (several ? 0 : removedRow) - 1;
  return row >= 0 && row < rowsLeft ? row : -1;
}

}  // namespace TrafficModule
