#pragma once

#include <QString>
#include <optional>
#include <vector>

class TrafficFlight;

// The flight-times grid's rules on plain rows: which slot keys a tick, Check All and
// Uncheck All book, how a Spots cell is filled and how two rows sort.
namespace TrafficModule {

// One row of the grid: a program start in the week shown.
struct FlightTimeRow {
  QString key;  // weekday digit and two-digit half hour, "115" for Monday 07:30
  int weekday = 0;
  int slot = 0;
  int programIndex = 0;
  QString programName;
  QString spots;  // " booked/total"
  bool ticked = false;
};

// A tick books only the key (appended when absent); an untick removes each occurrence of
// it. Keys without a row in the week shown stay booked.
void ToggleFlightTime(TrafficFlight& flight, const QString& key, bool ticked);

// Check All's filter menus: the days menu's index (0 all, 1 weekdays, 2 weekends, 4 … 10
// Sunday … Saturday), the hours menu's index (0 all, 2 … 49 the half hours) and the
// program's name (none: all programs).
struct CheckAllFilter {
  int daysIndex = 0;
  int hoursIndex = 0;
  std::optional<QString> programName;
};

// The unticked rows that Check All takes, in grid order: a program that takes spots there,
// then the day, program (case ignored) and half hour of the filter.
std::vector<int> RowsToCheck(const std::vector<FlightTimeRow>& rows, const CheckAllFilter& filter);
// Ticks those rows and appends their absent keys to the flight's, in grid order.
void CheckAllFlightTimes(TrafficFlight& flight, std::vector<FlightTimeRow>& rows,
                         const CheckAllFilter& filter);
// Empties the flight's keys and unticks every row.
void UncheckAllFlightTimes(TrafficFlight& flight, std::vector<FlightTimeRow>& rows);

// A Spots cell read back: the number booked before the "/", the spots taken after it.
struct SpotsCount {
  qint64 booked = 0;
  qint64 total = 0;
};
SpotsCount ReadSpotsText(const QString& spots);

enum class SpotsFill { Plain, Full, Overbooked };
// Full when something is booked and it equals the total, overbooked when more is.
SpotsFill SpotsFillOf(const SpotsCount& count);

// How row a sorts against row b by a column, ascending: -1, 0 or 1. Columns 0 (ticked
// last), 1 (day, then half hour), 2 (half hour, then day) and 3 (program order); nullopt
// for the other columns, which sort by their texts.
std::optional<int> CompareFlightTimeRows(const FlightTimeRow& a, const FlightTimeRow& b,
                                         int column);

}  // namespace TrafficModule
