/*
 * Checks the functions behind the flight times grid on plain data, without a window: a flight's
 * list of slot keys and a vector of grid rows. The keys are the booking, and a row's ticked flag
 * has to agree with them after the bulk actions. Tests reach the rows of week() by index, so the
 * order in which it builds them matters. The last two tests cover the reading of the spots text
 * and the comparison behind column sorting.
 */
#include <algorithm>

#include "traffic/FlightTimesGrid.h"
#include "traffic/TrafficStation.h"

namespace {

using TrafficModule::CheckAllFilter;
using TrafficModule::FlightTimeRow;

// Deriving from TrafficStation resets the traffic model before and after each test.
class FlightTimesGrid : public TrafficStation {
 protected:
  // "Morning" at 06:00 every day, "morning" at 07:00 on Monday and Wednesday, and
  // "No Spots" (no spot positions) at 10:00 on Wednesday, in built order.
  static std::vector<FlightTimeRow> week() {
    std::vector<FlightTimeRow> rows;
    // Builds the key from the day digit and the slot padded to two digits: day 3 and slot 14 give
    // "314". Slots count half hours, so slot 12 is 06:00 and slot 20 is 10:00.
    const auto add = [&rows](int day, int slot, int program, const QString& name,
                             const QString& spots) {
      rows.push_back({QString::number(day) + QString::number(slot).rightJustified(2, '0'), day,
                      slot, program, name, spots, false});
    };
    for (int day = 0; day < 7; ++day) add(day, 12, 0, "Morning", " 0/3");
    add(1, 14, 1, "morning", " 1/2");
    add(3, 14, 1, "morning", " 1/2");
    add(3, 20, 2, "No Spots", " 0/0");
    return rows;
  }
};

TEST_F(FlightTimesGrid, aTickBooksOnlyItsKeyAndKeepsKeysWithoutARow) {
  TrafficFlight flight;
  flight.FlightTimes = {"112", "312", "505"};
  TrafficModule::ToggleFlightTime(flight, "115", true);
  EXPECT_EQ(flight.FlightTimes, QStringList({"112", "312", "505", "115"}));
  // Ticking a key that is booked already must not add a second copy.
  TrafficModule::ToggleFlightTime(flight, "115", true);
  EXPECT_EQ(flight.FlightTimes, QStringList({"112", "312", "505", "115"}));
  TrafficModule::ToggleFlightTime(flight, "312", false);
  EXPECT_EQ(flight.FlightTimes, QStringList({"112", "505", "115"}));
  // With "505" booked twice, one untick has to remove both copies.
  flight.FlightTimes << "505";
  TrafficModule::ToggleFlightTime(flight, "505", false);
  EXPECT_EQ(flight.FlightTimes, QStringList({"112", "115"}));
}

// Keys are expected in row order: the seven Morning rows, then "114" and "314". Row "320" is
// missing even without a filter, because its spots text is " 0/0".
TEST_F(FlightTimesGrid, checkAllTicksTheRowsThatPassEveryFilter) {
  struct {
    const char* name;
    // Holds a day choice, a time choice and a program name that may be left out; 0 leaves day or
    // time open. The time choice is the slot plus 2, so 16 picks slot 14, and a single day is its
    // number plus 4, so 7 picks Wednesday, day 3.
    CheckAllFilter filter;
    QStringList keys;
  } const cases[] = {
      {"all", {}, {"012", "112", "212", "312", "412", "512", "612", "114", "314"}},
      {"weekdays", {1, 0, {}}, {"112", "212", "312", "412", "512", "114", "314"}},
      {"weekends", {2, 0, {}}, {"012", "612"}},
      {"Wednesday", {7, 0, {}}, {"312", "314"}},
      {"the separator", {3, 0, {}}, {}},
      {"program, case ignored",
       {0, 0, QString("MORNING")},
       {"012", "112", "212", "312", "412", "512", "612", "114", "314"}},
      {"program without rows", {0, 0, QString("Evening")}, {}},
      {"no spot positions", {0, 0, QString("No Spots")}, {}},
      {"07:00", {0, 16, {}}, {"114", "314"}},
      {"weekends at 06:00 of one program", {2, 14, QString("morning")}, {"012", "612"}},
  };
  for (const auto& c : cases) {
    TrafficFlight flight;
    std::vector<FlightTimeRow> rows = week();
    TrafficModule::CheckAllFlightTimes(flight, rows, c.filter);
    EXPECT_EQ(flight.FlightTimes, c.keys) << c.name;
    for (const FlightTimeRow& row : rows)
      EXPECT_EQ(row.ticked, c.keys.contains(row.key)) << c.name << " " << row.key.toStdString();
  }
}

TEST_F(FlightTimesGrid, checkAllKeepsTheBookingAndUncheckAllEmptiesIt) {
  TrafficFlight flight;
  flight.FlightTimes = {"505", "314"};
  // Indexes 0 to 6 are the Morning rows, 7 is "114", 8 is "314" and 9 is "320".
  std::vector<FlightTimeRow> rows = week();
  rows[8].ticked = true;  // 314, ticked by the load
  // A row of no spot positions ticked by hand stays.
  rows[9].ticked = true;
  flight.FlightTimes << "320";
  TrafficModule::CheckAllFlightTimes(flight, rows, {2, 0, {}});
  EXPECT_EQ(flight.FlightTimes, QStringList({"505", "314", "320", "012", "612"}));
  // A second run finds both weekend rows ticked and must leave the booking as it is.
  TrafficModule::CheckAllFlightTimes(flight, rows, {2, 0, {}});
  EXPECT_EQ(flight.FlightTimes, QStringList({"505", "314", "320", "012", "612"}));
  EXPECT_TRUE(TrafficModule::RowsToCheck(rows, {2, 0, {}}).empty());

  TrafficModule::UncheckAllFlightTimes(flight, rows);
  // "505" has no row in the grid, yet it goes with the rest.
  EXPECT_TRUE(flight.FlightTimes.isEmpty());
  EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [](const auto& r) { return r.ticked; }));
}

TEST_F(FlightTimesGrid, spotsCellsAreFullOrOverbooked) {
  using TrafficModule::SpotsFill;
  struct {
    const char* text;
    SpotsFill fill;
  } const cases[] = {{" 3/3", SpotsFill::Full},       {" 4/3", SpotsFill::Overbooked},
                     {" 1/0", SpotsFill::Overbooked}, {" 0/0", SpotsFill::Plain},
                     {" 2/3", SpotsFill::Plain},      {"", SpotsFill::Plain}};
  // Equal numbers mean full only when there are positions: " 0/0" stays plain, while " 1/0" is
  // overbooked.
  for (const auto& c : cases)
    EXPECT_EQ(TrafficModule::SpotsFillOf(TrafficModule::ReadSpotsText(c.text)), c.fill) << c.text;
  const auto count = TrafficModule::ReadSpotsText(" 12/30");
  EXPECT_EQ(count.booked, 12);
  EXPECT_EQ(count.total, 30);
}

TEST_F(FlightTimesGrid, rowsSortByTheirTags) {
  std::vector<FlightTimeRow> rows = week();
  rows[0].ticked = true;
  // "Day" descending: Saturday first, the latest slot of a day before the earlier.
  rows.push_back({"647", 6, 47, 0, "Late", " 0/1", false});
  // Sorts downwards by swapping the two rows in the call. The result is dereferenced, so it may
  // only be given a column that has a comparison; column 5 below has none.
  auto descending = [](int column) {
    return [column](const FlightTimeRow& a, const FlightTimeRow& b) {
      return *TrafficModule::CompareFlightTimeRows(b, a, column) < 0;
    };
  };
  std::stable_sort(rows.begin(), rows.end(), descending(1));
  EXPECT_EQ(rows[0].key, "647");
  EXPECT_EQ(rows[1].key, "612");
  EXPECT_EQ(rows.back().key, "012");
  std::stable_sort(rows.begin(), rows.end(), descending(2));
  EXPECT_EQ(rows[0].key, "647");
  EXPECT_EQ(rows[1].key, "320");
  EXPECT_EQ(rows.back().key, "012");

  // Refers into the vector, so the rows must not be sorted or added to from here on.
  const FlightTimeRow& sunday = rows.back();
  EXPECT_EQ(TrafficModule::CompareFlightTimeRows(sunday, rows[1], 0), 1);  // ticked last
  EXPECT_EQ(TrafficModule::CompareFlightTimeRows(rows[1], sunday, 3), 1);  // program order
  EXPECT_EQ(TrafficModule::CompareFlightTimeRows(sunday, sunday, 1), 0);
  EXPECT_EQ(TrafficModule::CompareFlightTimeRows(sunday, rows[1], 5), std::nullopt);
}

}  // namespace
