#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <optional>
#include <random>

#include "clock/ClockTimers.h"
#include "platform/Calendar.h"
#include "store/Module1.h"
#include "store/Stores.h"
#include "store/TextValues.h"
#include "support/ScopedZone.h"
#include "traffic/ActualRuns.h"
#include "traffic/FlightLogs.h"
#include "traffic/FlightRuns.h"
#include "traffic/ProgramSlots.h"
#include "traffic/TrafficFlight.h"
#include "traffic/TrafficModule.h"
#include "traffic/ui/FlightSearching.h"
#include "traffic/ui/PreflightWindow.h"
#include "traffic/ui/TrafficRunsWindow.h"
#include "ui/dialogs/DateTimeWindow.h"
#include "ui/menu/Menu.h"

// The runs each flight counts, as the Traffic page shows them in its runs column and its
// Preflight report: counted by the page's first look at its rows, by the week refresh of
// the housekeeping tick and by the report button, against a fixed present moment.
namespace {

using platform::LocalSeconds;

class TrafficRunCounts : public TrafficRunsWindowTest {
 protected:
  static double at(int year, int month, int day, int hour = 0, int minute = 0) {
    return LocalSeconds::from(QDate(year, month, day), QTime(hour, minute));
  }
  // Every count from now on takes this moment for the present.
  static void countAt(double now) {
    TrafficModule::SetRunsClock([now] { return now; });
  }

  // A program file placing spots ("spot" line) at these start slots with these day masks;
  // its start and stop dates as the file holds them ("2025-02-10\t0"), and its switch.
  struct Program {
    QString starts, masks;
    int minutes = 60;
    QString startDate = QStringLiteral("Always"), stopDate = QStringLiteral("Never");
    bool enabled = true;
    QStringList script = {QStringLiteral("spot\t0\t0\t0\t2\t\t")};
  };
  void writeProgram(const QString& name, const Program& program) {
    ProgramFileFields fields;
    fields.startSlots = program.starts;
    fields.masks = program.masks;
    fields.lengthMins = program.minutes;
    fields.script = program.script;
    QString text = QString::fromUtf8(programFileText(fields));
    text.replace(QStringLiteral("\nAlways\nNever\n"),
                 '\n' + program.startDate + '\n' + program.stopDate + '\n');
    if (!program.enabled)
      text.replace(QStringLiteral("Enabled=True"), QStringLiteral("Enabled=False"));
    ASSERT_TRUE(writeFile(programFilePath(++programs_, name), text.toUtf8()));
  }
  // A flight file as the editor saves it, its account and its Serial both `name`.
  static void writeFlight(const QString& name, std::optional<double> start,
                          std::optional<double> stop, const QStringList& keys,
                          const QString& audio = QStringLiteral("/spots/acme.mp3")) {
    TrafficFlight flight;
    flight.Serial = name;
    flight.AccountName = name;
    flight.Start = start;
    flight.Stop = stop;
    if (start) flight.starttimeIndex = LocalSeconds::secondsOfDay(*start) / 1800;
    if (stop) flight.stoptimeIndex = LocalSeconds::secondsOfDay(*stop) / 1800;
    flight.FlightTimes = keys;
    flight.AudioFile = audio;
    ASSERT_TRUE(flight.SaveSettings());
  }
  // Every half hour of the week as slot keys: "000" … "647".
  static QStringList everyKey() {
    QStringList keys;
    for (int day = 0; day < 7; ++day)
      for (int half = 0; half < 48; ++half)
        keys << QString::number(day) + QString::number(half).rightJustified(2, '0');
    return keys;
  }
  // The flight's run log with `runs` lines, then the look at the logs that the podcast
  // timer's walk ends with.
  static void logRuns(const QString& serial, int runs) {
    ASSERT_TRUE(TrafficModule::EnsureFlightLogFolder());
    QFile log(TrafficModule::FlightLogPath(serial));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    for (int n = 0; n < runs; ++n) log.write("2025-03-01 06:00:00\tspot\n");
    log.close();
    TrafficModule::AdRan(false);
  }
  // The Preflight button's report on the account's row.
  static QString preflightOf(const QString& account) {
    selectRows(list(), {rowOf(account)});
    traffic().PreflightButton->click();
    PreflightWindow* window = PreflightWindow::existing();
    return window ? window->TextArea1->toPlainText() : QStringLiteral("no report");
  }
  // The store's flight of that account.
  static TrafficFlight& flightOf(const QString& account) {
    for (const auto& flight : TrafficModule::Flight)
      if (flight->AccountName == account) return *flight;
    ADD_FAILURE() << "no flight " << account.toStdString();
    return *TrafficModule::Flight.front();
  }

  int programs_ = 0;
};

// The report's text is written with CR line ends; toPlainText gives them as LF.
QString reportLines(const QStringList& lines) { return lines.join('\n'); }

TEST_F(TrafficRunCounts, countsRunsBeforeAndAfterNowWithinTheFlightsDates) {
  writeProgram(QStringLiteral("Morning Show"), {QStringLiteral("12"), QStringLiteral("_MTWTF_")});
  // Starts exactly at Monday 3 March 06:00 and stops exactly at Wednesday 12 March 06:00.
  writeFlight(QStringLiteral("a"), at(2025, 3, 3, 6), at(2025, 3, 12, 6), {"312", "112", "412"});
  countAt(at(2025, 3, 10, 6));  // now is Monday 10 March 06:00 itself
  openTraffic();
  logRuns(QStringLiteral("a"), 10);

  // Past: 3 (start), 5, 6 March. Monday 10 is now: neither. Thursday 13 lies after Stop.
  EXPECT_EQ(runsOf(QStringLiteral("a")), QStringLiteral("3/10/0"));
  EXPECT_TRUE(
      preflightOf(QStringLiteral("a")).startsWith(QStringLiteral("0 future flight times for a,")));

  countAt(at(2025, 3, 4));
  const QString report = preflightOf(QStringLiteral("a"));
  EXPECT_EQ(runsOf(QStringLiteral("a")), QStringLiteral("1/10/3"));
  EXPECT_TRUE(report.startsWith(QStringLiteral("3 future flight times for a,")))
      << report.toStdString();
  EXPECT_TRUE(report.endsWith(reportLines({"2025-03-05 (Wed)", "\t06:00 60m (Morning Show)", "",
                                           "2025-03-06 (Thu)", "\t06:00 60m (Morning Show)", "",
                                           "2025-03-10 (Mon)", "\t06:00 60m (Morning Show)"})))
      << report.toStdString();
  EXPECT_EQ(TrafficModule::RefreshAllFlightsSkipCounter, 1);
  EXPECT_FALSE(TrafficModule::DoingRefresh);
}

TEST_F(TrafficRunCounts, aDaylightSavingWeekCountsTheSameRunsAsAnyOther) {
  const ScopedZone zone("America/New_York");
  writeProgram(QStringLiteral("Sunday Brunch"),
               {QStringLiteral("4/12"), QStringLiteral("S______/S______")});
  // Runs past midnight.
  writeProgram(QStringLiteral("Late Night"),
               {QStringLiteral("47"), QStringLiteral("______S"), 120});
  writeFlight(QStringLiteral("a"), at(2025, 3, 2), at(2025, 3, 23), {"004", "012", "647"});
  writeFlight(QStringLiteral("b"), at(2025, 10, 26), at(2025, 11, 16), {"004", "012", "647"});
  countAt(at(2025, 1, 1));
  openTraffic();

  // Three weeks, three runs each, though 9 March and 2 November change the clock.
  EXPECT_EQ(runsOf(QStringLiteral("a")), QStringLiteral("0/0/9"));
  EXPECT_EQ(runsOf(QStringLiteral("b")), QStringLiteral("0/0/9"));
  const QString spring = preflightOf(QStringLiteral("a"));
  EXPECT_TRUE(spring.contains(
      reportLines({"2025-03-08 (Sat)", "\t23:30 120m (Late Night)", "", "2025-03-09 (Sun)",
                   "\t02:00 60m (Sunday Brunch)", "\t06:00 60m (Sunday Brunch)", "",
                   "2025-03-15 (Sat)", "\t23:30 120m (Late Night)", ""})))
      << spring.toStdString();
  const QString fall = preflightOf(QStringLiteral("b"));
  EXPECT_TRUE(fall.contains(reportLines(
      {"2025-11-02 (Sun)", "\t02:00 60m (Sunday Brunch)", "\t06:00 60m (Sunday Brunch)", ""})))
      << fall.toStdString();
}

TEST_F(TrafficRunCounts, capsPastAndFutureCountsButNotTheLoggedRuns) {
  QStringList starts, masks;
  for (int slot = 0; slot < 48; ++slot) {
    starts << QString::number(slot);
    masks << "SMTWTFS";
  }
  writeProgram(QStringLiteral("Always"), {starts.join('/'), masks.join('/')});
  writeFlight(QStringLiteral("a"), at(2024, 1, 1), at(2026, 1, 1), everyKey());
  // 12,000 bookings of one half hour in the one week of the flight.
  writeFlight(QStringLiteral("crowded"), at(2025, 3, 16), at(2025, 3, 23),
              QStringList(12000, "112"));
  // One run short of the cap: every half hour for 9,999 of them.
  writeFlight(QStringLiteral("just under"), at(2025, 3, 16), at(2025, 3, 16) + 9999 * 1800.0,
              everyKey());
  countAt(at(2025, 3, 10, 12));
  openTraffic();
  logRuns(QStringLiteral("a"), 12345);

  EXPECT_EQ(runsOf(QStringLiteral("a")), QStringLiteral(">9,999/12,345/>9,999"));
  EXPECT_EQ(runsOf(QStringLiteral("crowded")), QStringLiteral("0/0/>9,999"));
  EXPECT_EQ(runsOf(QStringLiteral("just under")), QStringLiteral("0/0/9,999"));
  for (const auto& [account, future] :
       {std::pair{"a", "10000"}, std::pair{"crowded", "10000"}, std::pair{"just under", "9999"}}) {
    const QString report = preflightOf(QString::fromUtf8(account));
    EXPECT_TRUE(
        report.startsWith(QStringLiteral("%1 future flight times for %2,").arg(future, account)))
        << report.left(80).toStdString();
  }
}

// Given only in the store, as no file gives it: a program file's length below 1 minute
// reads as 60 minutes. The next full count of the week refresh meets it.
void giveNoLength(const QString& program) {
  for (const auto& p : Module1::FormatSet)
    if (p->name == program) p->Lengthmins = 0;
}

TEST_F(TrafficRunCounts, flightsWithoutDatesAudioOrProgramsShowNoRuns) {
  writeProgram(QStringLiteral("Zero"), {QStringLiteral("12"), QStringLiteral("SMTWTFS")});
  Program noSpots{QStringLiteral("14"), QStringLiteral("SMTWTFS")};
  noSpots.script = {QStringLiteral("playlist\tHits\t\t\t\t")};
  writeProgram(QStringLiteral("No spots"), noSpots);
  writeProgram(QStringLiteral("Show"), {QStringLiteral("16"), QStringLiteral("SMTWTFS")});
  const double start = at(2025, 1, 1), stop = at(2026, 1, 1);
  writeFlight(QStringLiteral("no audio"), start, stop, {"116"}, QString());
  writeFlight(QStringLiteral("no start"), std::nullopt, stop, {"116"});
  writeFlight(QStringLiteral("no stop"), start, std::nullopt, {"116"});
  writeFlight(QStringLiteral("zero length"), start, stop, {"112"});
  writeFlight(QStringLiteral("no spot line"), start, stop, {"114"});
  writeFlight(QStringLiteral("no keys"), start, stop, {});
  writeFlight(QStringLiteral("audio removed"), start, stop, {"116"});
  writeFlight(QStringLiteral("stop removed"), start, stop, {"116"});
  countAt(at(2025, 6, 1));
  TrafficEditorPage& page = openTraffic();
  ASSERT_EQ(runsOf(QStringLiteral("zero length")), QStringLiteral("21/0/31"));
  giveNoLength(QStringLiteral("Zero"));
  fullCountTick();
  ASSERT_EQ(runsOf(QStringLiteral("audio removed")), QStringLiteral("21/0/31"));
  EXPECT_EQ(runsOf(QStringLiteral("zero length")), QStringLiteral("0/0/0"));

  // Its audio removed, the flight's runs counted before go: the refresh counts none.
  selectRows(list(), {rowOf(QStringLiteral("audio removed"))});
  page.RemoveAudioButton->click();
  refreshTick();
  // Its stop date taken away with the date chooser's "None", likewise.
  selectRows(list(), {rowOf(QStringLiteral("stop removed"))});
  ASSERT_EQ(runsOf(QStringLiteral("stop removed")), QStringLiteral("21/0/31"));
  QTest::mouseClick(page.StopTimeButton, Qt::LeftButton);
  ASSERT_TRUE(CalModule::CalTimeChooser);
  CalModule::CalTimeChooser->Date_Time_Container1->NoneButton->click();
  refreshTick();
  EXPECT_EQ(column(kRunsColumn), QStringList(8, QStringLiteral("0/0/0")));
  EXPECT_TRUE(flightOf(QStringLiteral("audio removed")).FutureFlightTimes.isEmpty());
  EXPECT_TRUE(preflightOf(QStringLiteral("audio removed"))
                  .startsWith(QStringLiteral("0 future flight times for audio removed,")));
}

// A count of every flight comes only while the page shows, and once in 99 week refreshes;
// it counts the flights the search hides too. The page's first look counts every flight
// at once, so the first refresh after start-up meets none uncounted.
TEST_F(TrafficRunCounts, fullCountsComeWhileThePageShowsAndOnceIn99Refreshes) {
  writeProgram(QStringLiteral("Show"), {QStringLiteral("12"), QStringLiteral("SMTWTFS")});
  // Sundays 5, 12, 19 and 26 January at 06:00.
  writeFlight(QStringLiteral("a"), at(2025, 1, 1), at(2025, 2, 1), {"012"});
  writeFlight(QStringLiteral("b"), at(2025, 1, 1), at(2025, 2, 1), {"012"});
  countAt(at(2025, 1, 15));
  // The window opens on the Programs page.
  ASSERT_TRUE(store::ReadStores({QStringLiteral("preferences"), QStringLiteral("programs")}));
  frontWindow();
  ASSERT_TRUE(store::ReadStores({QStringLiteral("traffic")}));
  QApplication::processEvents();
  ASSERT_FALSE(traffic().TrafficPageShown());
  fullCountTick();
  EXPECT_EQ(column(kRunsColumn), QStringList({"", ""}));

  ASSERT_TRUE(Menu::instance().choose(QStringLiteral("ViewTraffic")));
  QApplication::processEvents();
  EXPECT_EQ(column(kRunsColumn), QStringList({"2/0/2", "2/0/2"}));

  // A week on, the search showing only "a".
  QTest::keyClicks(traffic().nSearchField, QStringLiteral("a"));
  list()->setFocus();
  ASSERT_EQ(column(0), QStringList({"a"}));
  countAt(at(2025, 1, 22));
  for (int refresh = 1; refresh <= 98; ++refresh) refreshTick();
  EXPECT_EQ(runsOf(QStringLiteral("a")), QStringLiteral("2/0/2"));
  refreshTick();  // the 99th
  EXPECT_EQ(runsOf(QStringLiteral("a")), QStringLiteral("3/0/1"));
  QTest::keyClick(traffic().nSearchField, Qt::Key_Backspace);
  EXPECT_EQ(runsOf(QStringLiteral("b")), QStringLiteral("3/0/1"));

  // An edit of one flight has its runs counted at the next refresh, that flight's alone,
  // and the throttle's count starts again.
  countAt(at(2025, 1, 29));
  selectRows(list(), {rowOf(QStringLiteral("a"))});
  traffic().RemoveAudioButton->click();
  refreshTick();
  EXPECT_EQ(runsOf(QStringLiteral("a")), QStringLiteral("0/0/0"));
  EXPECT_EQ(runsOf(QStringLiteral("b")), QStringLiteral("3/0/1"));
  EXPECT_EQ(TrafficModule::RefreshAllFlightsSkipCounter, 1);
  EXPECT_FALSE(TrafficModule::DoingRefresh);
}

// A row whose Serial no flight carries names no flight to count: a refresh with it
// selected counts nothing, whether it is due to count one flight or all of them. With a
// flight's row selected, a refresh due to count all counts every flight.
TEST_F(TrafficRunCounts, aRefreshOnARowThatNamesNoFlightCountsNothing) {
  writeProgram(QStringLiteral("Show"), {QStringLiteral("12"), QStringLiteral("SMTWTFS")});
  writeFlight(QStringLiteral("a"), at(2025, 1, 1), at(2025, 2, 1), {"012"});
  writeFlight(QStringLiteral("b"), at(2025, 1, 1), at(2025, 2, 1), {"012"});
  countAt(at(2025, 1, 15));
  TrafficEditorPage& page = openTraffic();
  ASSERT_EQ(column(kRunsColumn), QStringList({"2/0/2", "2/0/2"}));
  page.AddRow({"Gone", "", "", "", "0-Default", "None", "gone"});
  QApplication::processEvents();
  selectRows(list(), {rowOf(QStringLiteral("Gone"))});
  countAt(at(2025, 1, 22));
  const qint64 skipCounter = TrafficModule::RefreshAllFlightsSkipCounter;

  RequestTrafficRefresh();  // as an edit asks: the selected flight's runs
  Module1::HousekeepingTick();
  EXPECT_EQ(column(kRunsColumn), QStringList({"2/0/2", "2/0/2", ""}));
  EXPECT_EQ(TrafficModule::RefreshAllFlightsSkipCounter, skipCounter);
  fullCountTick();
  EXPECT_EQ(column(kRunsColumn), QStringList({"2/0/2", "2/0/2", ""}));
  EXPECT_EQ(TrafficModule::RefreshAllFlightsSkipCounter, 99);
  EXPECT_FALSE(TrafficModule::DoingRefresh);

  selectRows(list(), {rowOf(QStringLiteral("a"))});
  fullCountTick();
  EXPECT_EQ(column(kRunsColumn), QStringList({"3/0/1", "3/0/1", ""}));
}

// A new or copied flight is counted at once by the page itself; the flights counted
// before wait for the next full count, and rows made again from the store show the runs
// last counted.
TEST_F(TrafficRunCounts, betweenFullCountsOnlyFlightsNeverCountedAreCounted) {
  writeProgram(QStringLiteral("Show"), {QStringLiteral("12"), QStringLiteral("SMTWTFS")});
  writeFlight(QStringLiteral("a"), at(2025, 1, 1), at(2025, 2, 1), {"012"});
  countAt(at(2025, 1, 15));
  TrafficEditorPage& page = openTraffic();
  ASSERT_EQ(runsOf(QStringLiteral("a")), QStringLiteral("2/0/2"));

  countAt(at(2025, 1, 22));
  selectRows(list(), {rowOf(QStringLiteral("a"))});
  page.NewFlightButton->click();  // a copy of "a", selected
  QApplication::processEvents();
  EXPECT_EQ(column(kRunsColumn), QStringList({"2/0/2", "3/0/1"}));
  list()->setFocus();
  refreshTick();
  EXPECT_EQ(column(kRunsColumn), QStringList({"2/0/2", "3/0/1"}));

  QTest::keyClicks(page.nSearchField, QStringLiteral("a"));
  QTest::keyClick(page.nSearchField, Qt::Key_Backspace);
  EXPECT_EQ(column(kRunsColumn), QStringList({"2/0/2", "3/0/1"}));
}

TEST_F(TrafficRunCounts, theScanEndsWhateverTheDates) {
  // Given no length below, it answers every day, but gives no run.
  writeProgram(QStringLiteral("Silent"), {QStringLiteral("12"), QStringLiteral("SMTWTFS")});
  writeProgram(QStringLiteral("Show"), {QStringLiteral("14"), QStringLiteral("SMTWTFS")});
  const double now = at(2025, 6, 1);
  // The last day a flight file holds, near 8,000 years on: the scan stops 200 years on.
  const double last = at(9999, 12, 31);
  writeFlight(QStringLiteral("far"), at(2025, 1, 1), last, {"012"});
  writeFlight(QStringLiteral("weekly"), at(2025, 1, 1), last, {"114"});
  // More than 200 years before now: no run is looked for there.
  writeFlight(QStringLiteral("early"), at(1000, 1, 1), at(1100, 1, 1), {"114"});
  writeFlight(QStringLiteral("no number"), at(2025, 1, 1), at(2026, 1, 1), {"114"});
  countAt(now);
  openTraffic();
  ASSERT_EQ(runsOf(QStringLiteral("no number")), QStringLiteral("21/0/31"));
  EXPECT_EQ(runsOf(QStringLiteral("early")), QStringLiteral("0/0/0"));

  // No file or editor gives a Stop that is no number either: both are given in the store.
  giveNoLength(QStringLiteral("Silent"));
  flightOf(QStringLiteral("no number")).Stop = std::nan("");
  fullCountTick();
  EXPECT_EQ(runsOf(QStringLiteral("far")), QStringLiteral("0/0/0"));
  // The Mondays since January, and one Monday a week up to the cap.
  EXPECT_EQ(runsOf(QStringLiteral("weekly")), QStringLiteral("21/0/>9,999"));
  EXPECT_EQ(flightOf(QStringLiteral("weekly")).FutureFlightTimes.size(), 10000);
  EXPECT_EQ(runsOf(QStringLiteral("early")), QStringLiteral("0/0/0"));
  EXPECT_EQ(runsOf(QStringLiteral("no number")), QStringLiteral("0/0/0"));
  EXPECT_TRUE(flightOf(QStringLiteral("no number")).FutureFlightTimes.isEmpty());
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

// Each row's runs cell and each flight's runs to come, against the reference.
void expectTheReferenceRuns(double now, bool everyFlightRanBefore) {
  for (const auto& flight : TrafficModule::Flight) {
    SCOPED_TRACE(flight->AccountName.toStdString());
    const ReferenceRuns expected = referenceRuns(*flight, now);
    if (everyFlightRanBefore) EXPECT_GT(expected.past, 0);
    EXPECT_EQ(TrafficRunsWindowTest::runsOf(flight->AccountName),
              TrafficModule::RunsCellText(expected.past, 0, expected.future));
    EXPECT_EQ(flight->FutureFlightTimes, expected.entries);
  }
}

TEST_F(TrafficRunCounts, givesTheSameRunsAsAskingEverySlot) {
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
    Program program{starts.join('/'), programMasks.join('/'), static_cast<int>(random() % 3) * 30};
    if (p % 5 == 1) program.startDate = QStringLiteral("2025-02-10\t0");
    if (p % 5 == 2) program.stopDate = QStringLiteral("2025-05-20\t720");
    if (p % 7 == 3) program.enabled = false;
    writeProgram(QString("Program %1").arg(p), program);
  }
  for (int f = 0; f < 16; ++f) {
    QStringList keys;
    for (int k = 0; k < 6; ++k)
      keys << QString::number(random() % 7) + QString::number(random() % 48).rightJustified(2, '0');
    const double start = at(2024, 11, 1) + (random() % 200) * 86400.0 + (random() % 48) * 1800.0;
    writeFlight(QString::number(f), start, start + (random() % 300) * 86400.0, keys);
  }
  const double now = at(2025, 4, 2, 9, 30);
  countAt(now);
  openTraffic();
  ASSERT_EQ(Module1::FormatSet.size(), 12u);
  ASSERT_EQ(Module1::FormatSet[1]->StartDate, at(2025, 2, 10));
  ASSERT_FALSE(Module1::FormatSet[3]->enabled);
  ASSERT_EQ(list()->listCount(), 16);

  expectTheReferenceRuns(now, false);
}

TEST_F(TrafficRunCounts, weekCodesAdmitTheDaysThatTheProgramsOwnRuleAdmits) {
  const QStringList codes = {"", "E", "O", "1", "5", "24", "3E", "EO", "x", "12345"};
  for (int n = 0; n < codes.size(); ++n) {
    const QString slot = QString::number(n + 10);
    writeProgram("Program " + QString::number(n), {slot, "SMTWTFS" + codes[n]});
    QStringList keys;
    for (int day = 0; day < 7; ++day) keys << QString::number(day) + slot;
    writeFlight("code " + codes[n], at(2025, 1, 1), at(2026, 1, 1), keys);
  }
  const double now = at(2025, 7, 15, 12);
  countAt(now);
  openTraffic();
  ASSERT_EQ(list()->listCount(), codes.size());

  expectTheReferenceRuns(now, true);
}

// A count asked to stop part-way leaves the flight it was on with the list of its last
// finished count, so a report never shows a part as the whole. The housekeeping tick's
// wait for a running count is what asks, and it clears the request again before its own
// refresh, so no tick of the application stops a count: the request is made here as that
// wait makes it, from a turn of the week refresh's full count.
TEST_F(TrafficRunCounts, aStoppedCountLeavesTheLastFinishedListAndTheReportCountsAgain) {
  QStringList starts;
  for (int half = 0; half < 48; ++half) starts << QString::number(half);
  writeProgram(QStringLiteral("Around"), {starts.join('/'), QStringList(48, "SMTWTFS").join('/')});
  // 16:00, 17:00, 18:00 and 19:00 every day.
  QStringList keys;
  for (int day = 0; day < 7; ++day)
    for (const char* slot : {"32", "34", "36", "38"}) keys << QString::number(day) + slot;
  const double now = at(2026, 12, 14, 15, 47);
  for (const char* account : {"0", "1", "2", "3"})
    writeFlight(QString::fromUtf8(account), now - 86400, now + 86400 * 400, keys);
  countAt(now);
  openTraffic();
  const QStringList firstLook = flightOf(QStringLiteral("2")).FutureFlightTimes;
  ASSERT_EQ(firstLook.value(0), QStringLiteral("2026-12-14 16:00 (Mon) Around 60m"));

  // A day on, the full count is stopped while it counts "2": four runs fewer to come.
  countAt(now + 86400);
  TrafficModule::FlightRunsTurnOften = true;
  whileCounting(QStringLiteral("2"), [] { TrafficModule::RedoRefreshWeek = true; });
  fullCountTick();
  EXPECT_FALSE(TrafficModule::DoingRefresh);
  const QString dayOn = QStringLiteral("2026-12-15 16:00 (Tue) Around 60m");
  for (const char* account : {"0", "1"}) {
    const TrafficFlight& counted = flightOf(QString::fromUtf8(account));
    EXPECT_EQ(counted.FutureFlightTimes.size(), firstLook.size() - 4) << account;
    EXPECT_EQ(counted.FutureFlightTimes.value(0), dayOn) << account;
  }
  for (const char* account : {"2", "3"})
    EXPECT_EQ(flightOf(QString::fromUtf8(account)).FutureFlightTimes, firstLook) << account;

  // The report button counts its flight whole before it reports.
  TrafficModule::FlightRunsTurnOften = false;
  const QString report = preflightOf(QStringLiteral("2"));
  EXPECT_TRUE(
      report.startsWith(QStringLiteral("%1 future flight times for 2,").arg(firstLook.size() - 4)))
      << report.left(80).toStdString();
  EXPECT_EQ(flightOf(QStringLiteral("2")).FutureFlightTimes.value(0), dayOn);
}

}  // namespace
