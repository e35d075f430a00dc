#include <cmath>
#include <random>

#include "store/TextValues.h"
#include "traffic/FlightRuns.h"
#include "traffic/FlightStore.h"
#include "traffic/ProgramSlots.h"
#include "traffic/TrafficStation.h"
#include "traffic/TrafficText.h"

namespace {

using TrafficModule::EvalFlightRunsPerFlight;

class FlightRuns : public TrafficStation {
 protected:
  std::shared_ptr<TrafficFlight> listedFlight(const QString& serial, double start, double stop,
                                              const QStringList& keys) {
    auto flight = addFlight(serial, start, stop, keys);
    list.AddRow(TrafficModule::FlightRowCells(*flight));
    return flight;
  }
  // One evaluation of the flight at index, as after an edit of it.
  static void evaluate(int index, double now) {
    TrafficModule::RefreshAllFlights = false;
    EvalFlightRunsPerFlight(index, now);
  }
};

TEST_F(FlightRuns, countsRunsBeforeAndAfterNowWithinTheFlightsDates) {
  addProgram("Morning Show", "12", "_MTWTF_");
  // Starts exactly at Monday 3 March 06:00 and stops exactly at Wednesday 12 March 06:00.
  auto flight = listedFlight("a", at(2025, 3, 3, 6), at(2025, 3, 12, 6), {"312", "112", "412"});
  flight->Completed = 10;

  evaluate(0, at(2025, 3, 10, 6));  // now is Monday 10 March 06:00 itself

  // Past: 3 (start), 5, 6 March. Monday 10 is now: neither. Thursday 13 lies after Stop.
  EXPECT_EQ(list.runsOf("a"), QStringLiteral("3/10/0"));
  EXPECT_TRUE(flight->FutureFlightTimes.isEmpty());

  evaluate(0, at(2025, 3, 4));
  EXPECT_EQ(list.runsOf("a"), QStringLiteral("1/10/3"));
  EXPECT_EQ(flight->FutureFlightTimes, QStringList({"2025-03-05 06:00 (Wed) Morning_Show 60m",
                                                    "2025-03-06 06:00 (Thu) Morning_Show 60m",
                                                    "2025-03-10 06:00 (Mon) Morning_Show 60m"}));
  EXPECT_EQ(TrafficModule::RefreshAllFlightsSkipCounter, 1);
  EXPECT_FALSE(TrafficModule::DoingRefresh);
}

TEST_F(FlightRuns, aDaylightSavingWeekCountsTheSameRunsAsAnyOther) {
  addProgram("Sunday Brunch", "4/12", "S______/S______");
  addProgram("Late Night", "47", "______S", 120);  // runs past midnight
  auto flight = listedFlight("a", at(2025, 3, 2), at(2025, 3, 23), {"004", "012", "647"});
  auto fall = listedFlight("b", at(2025, 10, 26), at(2025, 11, 16), {"004", "012", "647"});

  TrafficModule::EvalAllFlightRuns(at(2025, 1, 1));

  // Three weeks, three runs each, though 9 March and 2 November change the clock.
  EXPECT_EQ(list.runsOf("a"), QStringLiteral("0/0/9"));
  EXPECT_EQ(list.runsOf("b"), QStringLiteral("0/0/9"));
  EXPECT_EQ(flight->FutureFlightTimes.mid(3, 3),
            QStringList({"2025-03-09 02:00 (Sun) Sunday_Brunch 60m",
                         "2025-03-09 06:00 (Sun) Sunday_Brunch 60m",
                         "2025-03-15 23:30 (Sat) Late_Night 120m"}));
  EXPECT_EQ(fall->FutureFlightTimes[4], QStringLiteral("2025-11-02 06:00 (Sun) Sunday_Brunch 60m"));
}

TEST_F(FlightRuns, capsPastAndFutureCountsButNotTheLoggedRuns) {
  QStringList starts, masks, keys;
  for (int slot = 0; slot < 48; ++slot) {
    starts << QString::number(slot);
    masks << "SMTWTFS";
    for (int day = 0; day < 7; ++day)
      keys << QString::number(day) + QString::number(slot).rightJustified(2, '0');
  }
  addProgram("Always", starts.join('/'), masks.join('/'));
  auto flight = listedFlight("a", at(2024, 1, 1), at(2026, 1, 1), keys);
  flight->Completed = 12345;
  // 12,000 bookings of one half hour in the one week of the flight.
  auto crowded = listedFlight("b", at(2025, 3, 16), at(2025, 3, 23), QStringList(12000, "112"));

  TrafficModule::EvalAllFlightRuns(at(2025, 3, 10, 12));

  EXPECT_EQ(list.runsOf("a"), QStringLiteral(">9,999/12,345/>9,999"));
  EXPECT_EQ(flight->FutureFlightTimes.size(), 10000);
  EXPECT_EQ(flight->FutureFlightTimes.back(), flight->FutureFlightTimes[9999]);
  EXPECT_EQ(list.runsOf("b"), QStringLiteral("0/0/>9,999"));
  EXPECT_EQ(crowded->FutureFlightTimes.size(), 10000);
}

TEST_F(FlightRuns, flightsWithoutDatesAudioOrProgramsShowNoRuns) {
  addProgram("Zero", "12", "SMTWTFS", 0);
  addProgram("No spots", "14", "SMTWTFS")->Script = "playlist\tHits\t\r";
  listedFlight("no audio", at(2025, 1, 1), at(2026, 1, 1), {"112"})->AudioFile.clear();
  listedFlight("no start", 0, at(2026, 1, 1), {"112"})->Start.reset();
  listedFlight("zero length", at(2025, 1, 1), at(2026, 1, 1), {"112"});
  listedFlight("no spot line", at(2025, 1, 1), at(2026, 1, 1), {"114"});
  listedFlight("no keys", at(2025, 1, 1), at(2026, 1, 1), {});
  TrafficModule::Flight.front()->FutureFlightTimes = {"stale"};

  TrafficModule::EvalAllFlightRuns(at(2025, 6, 1));

  for (const QStringList& row : list.rows) EXPECT_EQ(row[3], QStringLiteral("0/0/0")) << row[6];
  EXPECT_TRUE(TrafficModule::Flight.front()->FutureFlightTimes.isEmpty());
}

TEST_F(FlightRuns, fullEvaluationsAreGatedAndThrottled) {
  addProgram("Show", "12", "SMTWTFS");
  auto flight = listedFlight("a", at(2025, 1, 1), at(2025, 2, 1), {"012"});
  auto unlisted = addFlight("b", at(2025, 1, 1), at(2025, 2, 1), {"012"});
  const double now = at(2025, 1, 15);

  page.shown = false;
  TrafficModule::EvalAllFlightRuns(now);
  EXPECT_EQ(TrafficModule::RefreshAllFlightsSkipCounter, 0);
  EXPECT_EQ(list.runsOf("a"), QString());

  page.shown = true;
  TrafficModule::EvalAllFlightRuns(now);  // the first full evaluation goes through
  EXPECT_EQ(list.runsOf("a"), QStringLiteral("2/0/2"));
  EXPECT_EQ(unlisted->FutureFlightTimes.size(), 2);  // evaluated without a row

  flight->Completed = 7;
  for (int call = 1; call <= 98; ++call) TrafficModule::EvalAllFlightRuns(now);
  EXPECT_EQ(list.runsOf("a"), QStringLiteral("2/0/2"));
  TrafficModule::EvalAllFlightRuns(now);  // the 99th
  EXPECT_EQ(list.runsOf("a"), QStringLiteral("2/7/2"));

  // One flight after an edit goes through at once, and restarts the count.
  flight->Completed = 8;
  evaluate(0, now);
  EXPECT_EQ(list.runsOf("a"), QStringLiteral("2/8/2"));
  EXPECT_EQ(TrafficModule::RefreshAllFlightsSkipCounter, 1);
  evaluate(5, now);  // no such flight: nothing, and nothing left running
  EXPECT_FALSE(TrafficModule::DoingRefresh);
}

TEST_F(FlightRuns, betweenFullEvaluationsOnlyFlightsNeverCountedAreCounted) {
  addProgram("Show", "12", "SMTWTFS");
  auto counted = listedFlight("a", at(2025, 1, 1), at(2025, 2, 1), {"012"});
  const double now = at(2025, 1, 15);
  TrafficModule::EvalAllFlightRuns(now);
  ASSERT_EQ(list.runsOf("a"), QStringLiteral("2/0/2"));

  // The week refresh's throttled call, and the page's own: the new flight at once, the
  // counted one left to the next full evaluation.
  counted->Completed = 7;
  listedFlight("b", at(2025, 1, 1), at(2025, 3, 1), {"012"});
  TrafficModule::RefreshAllFlights = true;
  EvalFlightRunsPerFlight(0, now);
  EXPECT_EQ(list.runsOf("b"), QStringLiteral("2/0/6"));
  listedFlight("c", at(2025, 1, 1), at(2025, 2, 1), {"012"});
  TrafficModule::EvalUncountedFlightRuns(now);
  EXPECT_EQ(list.runsOf("c"), QStringLiteral("2/0/2"));
  EXPECT_EQ(list.runsOf("a"), QStringLiteral("2/0/2"));
  // Rows made again from the store show the runs last counted.
  EXPECT_EQ(TrafficModule::FlightRowCells(*counted)[3], QStringLiteral("2/7/2"));
}

TEST_F(FlightRuns, aSerialThatNoFlightCarriesStartsNoEvaluation) {
  addProgram("Show", "12", "SMTWTFS");
  listedFlight("a", at(2025, 1, 1), at(2025, 2, 1), {"012"});
  const int index = TrafficModule::GetFlightIndexFromSerial("gone");
  for (const bool refreshAll : {false, true}) {
    TrafficModule::RefreshAllFlights = refreshAll;
    EvalFlightRunsPerFlight(index, at(2025, 1, 15));
    EXPECT_EQ(list.runsOf("a"), QString()) << refreshAll;
    EXPECT_EQ(TrafficModule::RefreshAllFlightsSkipCounter, 0) << refreshAll;
  }
  // While RefreshAllFlights is set, a flight's own call evaluates every flight, throttled.
  listedFlight("b", at(2025, 1, 1), at(2025, 2, 1), {"012"});
  EvalFlightRunsPerFlight(1, at(2025, 1, 15));
  EXPECT_EQ(list.runsOf("a"), QStringLiteral("2/0/2"));
  EXPECT_EQ(list.runsOf("b"), QStringLiteral("2/0/2"));
}

TEST_F(FlightRuns, theScanEndsWhateverTheDates) {
  addProgram("Silent", "12", "SMTWTFS", 0);  // answers every day, but gives no run
  addProgram("Show", "14", "SMTWTFS");
  const double now = at(2025, 6, 1);
  // Stop three million years on: without a bound the scan would walk every week of them.
  addFlight("far", at(2025, 1, 1), now + 1e14, {"012"});
  auto weekly = addFlight("weekly", at(2025, 1, 1), now + 1e14, {"114"});
  addFlight("early", now - 1e14, now - 1e13, {"114"});
  auto nan = addFlight("nan", at(2025, 1, 1), std::nan(""), {"114"});
  for (const char* serial : {"far", "weekly", "early", "nan"})
    list.AddRow({"Acme", "", "", "", "0-Default", "acme.mp3", serial});

  TrafficModule::EvalAllFlightRuns(now);

  EXPECT_EQ(list.runsOf("far"), QStringLiteral("0/0/0"));
  // The Mondays since January, and one Monday a week up to the cap.
  EXPECT_EQ(list.runsOf("weekly"), QStringLiteral("21/0/>9,999"));
  EXPECT_EQ(weekly->FutureFlightTimes.size(), 10000);
  EXPECT_EQ(list.runsOf("early"), QStringLiteral("0/0/0"));
  EXPECT_EQ(list.runsOf("nan"), QStringLiteral("0/0/0"));
  EXPECT_TRUE(nan->FutureFlightTimes.isEmpty());
}

// The runs as the week scan finds them with one program answer per candidate slot.
struct ReferenceRuns {
  qint64 past = 0, future = 0;
  QStringList entries;
};

ReferenceRuns referenceRuns(const TrafficFlight& f, double now) {
  ReferenceRuns runs;
  const int last = static_cast<int>(Module1::FormatSet.size()) - 1;
  double week = Module1::GetSunMidnight(*f.Start);
  for (;;) {
    for (int half = 0; half < 2; ++half) {
      const bool past = half == 0;
      if (past && !(runs.past < 10000 && now > week)) continue;
      if (!past && !(runs.future < 10000 && *f.Stop > now && week + 604800 > now)) continue;
      for (const QString& key : f.FlightTimes) {
        const double t = week + store::leadingInteger(key.left(1)) * 86400.0 +
                         store::leadingInteger(key.right(2)) * 1800.0;
        if (!(*f.Start <= t && t < *f.Stop && (past ? t < now : now < t))) continue;
        const QString answer = TrafficModule::IsThereAProgramatThisTime(t, last, key);
        const qint64 minutes = store::leadingInteger(answer.section('\t', 0, 0));
        if (minutes <= 0) continue;
        if (past) {
          if (++runs.past >= 10000) break;
        } else {
          runs.entries << TrafficModule::FutureRunEntry(t, answer.section('\t', 1), minutes);
          if (++runs.future >= 10000) return runs;
        }
      }
    }
    week += 604800;
    if (week > *f.Stop || runs.future >= 10000) return runs;
  }
}

TEST_F(FlightRuns, givesTheSameRunsAsAskingEverySlot) {
  std::mt19937 random(5);
  // Every rule of the week-of-month and even/odd codes, and masks that bend them.
  const QStringList masks = {"SMTWTFS",   "_M_W_F_",   "_MTWTF_13", "S_____SE",
                             "_M_____O",  "___W___5",  "SMTWTFS24", "_______",
                             "SMTWTFS3E", "S_____SEO", "_MTWTF_x",  "SMTWTF4"};
  for (int p = 0; p < 12; ++p) {
    QStringList starts, programMasks;
    for (int s = 0; s < 3; ++s) {
      starts << QString::number(random() % 48);
      programMasks << masks[random() % masks.size()];
    }
    auto program = addProgram(QString("Program %1").arg(p), starts.join('/'),
                              programMasks.join('/'), static_cast<int>(random() % 3) * 30);
    if (p % 5 == 1) program->StartDate = at(2025, 2, 10);
    if (p % 5 == 2) program->StopDate = at(2025, 5, 20, 12);
    if (p % 7 == 3) program->enabled = false;
  }
  for (int f = 0; f < 16; ++f) {
    QStringList keys;
    for (int k = 0; k < 6; ++k)
      keys << QString::number(random() % 7) + QString::number(random() % 48).rightJustified(2, '0');
    const double start = at(2024, 11, 1) + (random() % 200) * 86400.0 + (random() % 48) * 1800.0;
    listedFlight(QString::number(f), start, start + (random() % 300) * 86400.0, keys);
  }
  const double now = at(2025, 4, 2, 9, 30);

  TrafficModule::EvalAllFlightRuns(now);

  for (const auto& flight : TrafficModule::Flight) {
    SCOPED_TRACE(flight->Serial);
    const ReferenceRuns expected = referenceRuns(*flight, now);
    EXPECT_EQ(list.runsOf(flight->Serial),
              TrafficModule::RunsCellText(expected.past, 0, expected.future));
    EXPECT_EQ(flight->FutureFlightTimes, expected.entries);
  }
}

TEST_F(FlightRuns, weekCodesAdmitTheDaysThatTheProgramsOwnRuleAdmits) {
  const QStringList codes = {"", "E", "O", "1", "5", "24", "3E", "EO", "x", "12345"};
  for (int n = 0; n < codes.size(); ++n) {
    const QString slot = QString::number(n + 10);
    addProgram("Program " + codes[n], slot, "SMTWTFS" + codes[n]);
    QStringList keys;
    for (int day = 0; day < 7; ++day) keys << QString::number(day) + slot;
    listedFlight(codes[n], at(2025, 1, 1), at(2026, 1, 1), keys);
  }
  const double now = at(2025, 7, 15, 12);

  TrafficModule::EvalAllFlightRuns(now);

  for (const auto& flight : TrafficModule::Flight) {
    SCOPED_TRACE(flight->Serial.toStdString());
    const ReferenceRuns expected = referenceRuns(*flight, now);
    EXPECT_GT(expected.past, 0);
    EXPECT_EQ(list.runsOf(flight->Serial),
              TrafficModule::RunsCellText(expected.past, 0, expected.future));
    EXPECT_EQ(flight->FutureFlightTimes, expected.entries);
  }
}

TEST_F(FlightRuns, writesTheRunsCellWithGroupedDigits) {
  EXPECT_EQ(TrafficModule::RunsCellText(12, 10, 40), QStringLiteral("12/10/40"));
  EXPECT_EQ(TrafficModule::RunsCellText(9999, 1234567, 10000),
            QStringLiteral("9,999/1,234,567/>9,999"));
}

}  // namespace
