/*
 * Applies the flight-times grid's booking, filling and sorting rules to plain rows and to a
 * flight's FlightTimes list of slot keys. Check All first collects row indexes through
 * RowsToCheck, then sets each row's tick and books its key through ToggleFlightTime, so row and
 * flight change together. ToggleFlightTime by itself changes only the flight and leaves the row's
 * tick to its caller. A Spots cell's fill is chosen from counts read back from its text.
 */
#include "traffic/FlightTimesGrid.h"

#include "store/TextValues.h"
#include "traffic/TrafficFlight.h"

namespace TrafficModule {

namespace {

// The slash is part of the test, so "2/10" still takes spots although it ends in 0.
bool takesSpots(const FlightTimeRow& row) { return !row.spots.endsWith(QLatin1String("/0")); }

// The weekday comes from the key's first digit; an empty key or a non-digit gives -1, which passes
// only index 0. For a single weekday the menu index is the day plus 4, so Monday, 1, passes at 5.
bool dayPasses(const FlightTimeRow& row, int daysIndex) {
  const int day = row.key.isEmpty() ? -1 : row.key[0].digitValue();
  switch (daysIndex) {
    case 0: return true;
    case 1: return day > 0 && day < 6;
    case 2: return day == 0 || day == 6;
    default: return day >= 0 && day + 4 == daysIndex;
  }
}

bool programPasses(const FlightTimeRow& row, const std::optional<QString>& name) {
  return !name || row.programName.compare(*name, Qt::CaseInsensitive) == 0;
}

// The menu's half hours begin at index 2: index 17 takes slot 15, 07:30.
bool hourPasses(const FlightTimeRow& row, int hoursIndex) {
  return hoursIndex == 0 || row.slot == hoursIndex - 2;
}

int compareInts(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

void ToggleFlightTime(TrafficFlight& flight, const QString& key, bool ticked) {
  if (!ticked)
    flight.FlightTimes.removeAll(key);
  else if (!flight.FlightTimes.contains(key))
    flight.FlightTimes.append(key);
}

std::vector<int> RowsToCheck(const std::vector<FlightTimeRow>& rows, const CheckAllFilter& filter) {
  std::vector<int> taken;
  for (size_t i = 0; i < rows.size(); ++i) {
    const FlightTimeRow& row = rows[i];
    if (row.ticked) continue;
    if (takesSpots(row) && dayPasses(row, filter.daysIndex) &&
        programPasses(row, filter.programName) && hourPasses(row, filter.hoursIndex))
      taken.push_back(static_cast<int>(i));
  }
  return taken;
}

void CheckAllFlightTimes(TrafficFlight& flight, std::vector<FlightTimeRow>& rows,
                         const CheckAllFilter& filter) {
  for (const int i : RowsToCheck(rows, filter)) {
    rows[i].ticked = true;
    ToggleFlightTime(flight, rows[i].key, true);
  }
}

void UncheckAllFlightTimes(TrafficFlight& flight, std::vector<FlightTimeRow>& rows) {
  flight.FlightTimes.clear();
  for (FlightTimeRow& row : rows) row.ticked = false;
}

// Without a slash the whole text counts as booked and the total is 0.
SpotsCount ReadSpotsText(const QString& spots) {
  const qsizetype slash = spots.indexOf('/');
  if (slash < 0) return {store::leadingInteger(QStringView(spots).trimmed()), 0};
  return {store::leadingInteger(QStringView(spots).left(slash).trimmed()),
          store::leadingInteger(QStringView(spots).mid(slash + 1).trimmed())};
}

SpotsFill SpotsFillOf(const SpotsCount& count) {
  // Zero comes first, so 0/0 stays plain instead of counting as full.
  if (count.booked == 0) return SpotsFill::Plain;
  if (count.booked == count.total) return SpotsFill::Full;
  return count.booked > count.total ? SpotsFill::Overbooked : SpotsFill::Plain;
}

std::optional<int> CompareFlightTimeRows(const FlightTimeRow& a, const FlightTimeRow& b,
                                         int column) {
  switch (column) {
    case 0: return compareInts(a.ticked ? 1 : 0, b.ticked ? 1 : 0);
    case 1: {
      const int day = compareInts(a.weekday, b.weekday);
      return day != 0 ? day : compareInts(a.slot, b.slot);
    }
    case 2: {
      const int slot = compareInts(a.slot, b.slot);
      return slot != 0 ? slot : compareInts(a.weekday, b.weekday);
    }
    case 3: return compareInts(a.programIndex, b.programIndex);
    default: return std::nullopt;
  }
}

}  // namespace TrafficModule
