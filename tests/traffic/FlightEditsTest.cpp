/*
 * Checks the operations that make, duplicate and remove flights in the store, then the row to
 * select after a delete and the text of a date cell. New and duplicated flights go to the end of
 * Flight, and the serial in a row's last cell ties the row to its flight. The current time is an
 * argument, so the expected dates are fixed; the end of a serial varies and is not compared with a
 * fixed text.
 */
#include "traffic/FlightEdits.h"
#include "traffic/FlightStore.h"
#include "traffic/TrafficStation.h"
#include "traffic/TrafficText.h"

namespace {

using FlightEdits = TrafficStation;

TEST_F(FlightEdits, aNewFlightRunsFromTodaysMidnightForSevenDays) {
  const auto flight = TrafficModule::NewFlight(at(2026, 12, 14, 15, 47));
  ASSERT_EQ(TrafficModule::Flight.size(), 1u);
  EXPECT_EQ(TrafficModule::Flight.back(), flight);
  EXPECT_EQ(flight->starttimeIndex, 0);
  EXPECT_EQ(flight->stoptimeIndex, 0);
  EXPECT_TRUE(flight->FlightTimes.isEmpty());
  // The flight is made at 15:47 but its serial counts to midnight: 3,880,051,200 is 44,908 days of
  // 86,400 seconds, from 1 January 1904 to 14 December 2026.
  EXPECT_TRUE(flight->Serial.startsWith("3,880,051,200.")) << flight->Serial.toStdString();
  const QStringList cells = TrafficModule::NewFlightRowCells(*flight);
  EXPECT_EQ(cells, QStringList({"Account", "2026-12-14 00:00:00 (Mon)", "2026-12-21 00:00:00 (Mon)",
                                "0/0/0", "0-Default", "None", flight->Serial}));

  struct {
    double now, stop;
  } const dates[] = {{at(2026, 12, 28, 23, 59), at(2027, 1, 4)},
                     {at(2027, 2, 25, 0, 1), at(2027, 3, 4)},
                     {at(2026, 3, 7, 12), at(2026, 3, 14)}};  // across the clock change
  // The time of day is dropped even a minute before or after midnight, and the seven days run over
  // the ends of a year and of a 28-day February. Over the clock change the stop is still midnight,
  // not an hour off.
  for (const auto& d : dates) EXPECT_EQ(TrafficModule::NewFlight(d.now)->Stop, d.stop);

  // Two made on one day share the seconds and differ in the ticks.
  const auto again = TrafficModule::NewFlight(at(2026, 12, 14, 15, 48));
  EXPECT_NE(again->Serial, flight->Serial);
  EXPECT_EQ(again->Serial.section('.', 0, 0), flight->Serial.section('.', 0, 0));
}

TEST_F(FlightEdits, aDuplicateKeepsItsHalfHoursThroughSaveAndReadAndHasSlotsOfItsOwn) {
  const auto source =
      addFlight("source", at(2026, 12, 1, 6, 30), at(2026, 12, 31, 18), {"112", "312"}, 2);
  source->starttimeIndex = 13;
  source->stoptimeIndex = 36;
  source->FlightInfo = "two\rlines";
  source->AudioFile = home() + "/Zize One é.mp3";
  // The 9 seconds show that a duplicate's serial takes the exact moment, where a new flight's
  // takes midnight.
  const double now = at(2026, 12, 14, 15, 47) + 9;

  const auto copy = TrafficModule::DuplicateFlight("source", now);
  ASSERT_EQ(TrafficModule::Flight.size(), 2u);
  EXPECT_TRUE(
      copy->Serial.startsWith(TrafficModule::GroupedDigits(static_cast<qint64>(now), 10) + '.'));
  EXPECT_EQ(copy->AccountName, source->AccountName);
  EXPECT_EQ(copy->AudioFile, source->AudioFile);
  EXPECT_EQ(copy->category, 2);
  EXPECT_EQ(copy->FlightInfo, source->FlightInfo);
  EXPECT_EQ(copy->Completed, 0);
  EXPECT_TRUE(copy->FutureFlightTimes.isEmpty());
  EXPECT_EQ(TrafficModule::NewFlightRowCells(*copy)[5], QStringLiteral("Zize One é.mp3"));

  // The file holds the day and the half-hour index, not the time, so the copy needs the source's
  // indexes: 13 gives 06:30 and 36 gives 18:00. With both left at 0 the flight would come back
  // with midnight for its start and stop.
  const TrafficModule::FlightFileRead read = TrafficModule::ReadFlightFileText(copy->FileText());
  ASSERT_TRUE(read.flight) << read.error.toStdString();
  EXPECT_EQ(read.flight->Start, at(2026, 12, 1, 6, 30));
  EXPECT_EQ(read.flight->Stop, at(2026, 12, 31, 18));
  EXPECT_EQ(read.flight->starttimeIndex, 13);

  // If the two flights shared one list, this would take "312" from the source as well.
  copy->FlightTimes.removeAll("312");
  EXPECT_EQ(source->FlightTimes, QStringList({"112", "312"}));
}

TEST_F(FlightEdits, aDuplicateWithoutAudioOrDatesAndOneOfNoFlight) {
  auto bare = std::make_shared<TrafficFlight>();
  bare->Serial = "bare";
  // Stored by hand so that the flight has nothing set but its serial.
  TrafficModule::Flight.push_back(bare);
  const auto copy = TrafficModule::DuplicateFlight("bare", at(2026, 12, 14, 15, 47));
  EXPECT_FALSE(copy->Start);
  EXPECT_FALSE(copy->Stop);
  const QStringList cells = TrafficModule::NewFlightRowCells(*copy);
  EXPECT_EQ(cells.mid(1, 5), QStringList({"", "", "0/0/0", "0-Default", "None"}));

  // A row whose serial names no flight gives a default flight and copies nothing else.
  const auto made = TrafficModule::DuplicateFlight("gone", at(2026, 12, 14, 15, 47));
  EXPECT_EQ(made->AccountName, QStringLiteral("Account"));
  EXPECT_EQ(made->Start, at(2026, 12, 14));
  // The three are the bare flight, its copy and the default flight, which is stored although its
  // source was not found.
  EXPECT_EQ(TrafficModule::Flight.size(), 3u);
}

TEST_F(FlightEdits, removingTakesOnlyTheFlightOfTheSerial) {
  addFlight("a", 0, 1, {});
  addFlight("b", 0, 1, {});
  addFlight("c", 0, 1, {});
  EXPECT_FALSE(TrafficModule::RemoveFlight("gone"));
  EXPECT_EQ(TrafficModule::Flight.size(), 3u);
  // Taking the middle one of three shows that the others keep their order.
  EXPECT_TRUE(TrafficModule::RemoveFlight("b"));
  ASSERT_EQ(TrafficModule::Flight.size(), 2u);
  EXPECT_EQ(TrafficModule::Flight[0]->Serial, "a");
  EXPECT_EQ(TrafficModule::Flight[1]->Serial, "c");
}

TEST_F(FlightEdits, theRowSelectedAfterADelete) {
  struct {
    const char* name;
    int removedRow;
    bool several;
    int rowsLeft, selected;
  } const cases[] = {
      {"row 3 of 5", 3, false, 4, 2},   {"row 0 of 5", 0, false, 4, -1},
      {"row 0 of 2", 0, false, 1, 0},   {"row 1 of 2", 1, false, 1, 0},
      {"three of six", 0, true, 3, -1}, {"several leaving one", 0, true, 1, 0},
      {"all", 0, true, 0, -1},
  };
  // A single row left is selected whatever was removed. Otherwise one removed row selects the row
  // above it, 3 - 1 = 2, which for row 0 gives -1, no selection. Removing several gives -1 too, as
  // does an empty list.
  for (const auto& c : cases)
    EXPECT_EQ(TrafficModule::RowToSelectAfterDelete(c.removedRow, c.several, c.rowsLeft),
              c.selected)
        << c.name;
}

}  // namespace

namespace {

using ListDates = TrafficStation;

TEST_F(ListDates, aListDateCellIsTheDayTheWholeSecondsAndTheWeekday) {
  struct Case {
    std::optional<double> moment;
    QString text;
  };
  const Case cases[] = {
      {at(2025, 3, 3, 6, 30), "2025-03-03 06:30:00 (Mon)"},
      {at(2026, 12, 31) + 86399.75, "2026-12-31 23:59:59 (Thu)"},
      {at(1904, 1, 1), "1904-01-01 00:00:00 (Fri)"},
      {at(2027, 1, 10, 9, 5) + 7, "2027-01-10 09:05:07 (Sun)"},
      {std::nullopt, ""},
  };
  // The fraction of a second is cut and not rounded: 86399.75 seconds into 31 December stays at
  // 23:59:59, where rounding would show the next day and year. A missing moment gives an empty
  // cell.
  for (const Case& c : cases) EXPECT_EQ(TrafficModule::ListDateText(c.moment), c.text);
}

}  // namespace
