#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "clock/ClockTimers.h"
#include "clock/Housekeeping.h"
#include "platform/Calendar.h"
#include "store/Module1.h"
#include "traffic/FlightRuns.h"
#include "traffic/TrafficFlight.h"
#include "traffic/TrafficModule.h"
#include "traffic/ui/FlightSearching.h"
#include "traffic/ui/PreflightWindow.h"
#include "traffic/ui/TrafficRunsWindow.h"
#include "ui/controls/Controls.h"
#include "ui/dialogs/SureDialog.h"

// The runs column and the preflight report on the real window: what the page shows while
// the runs are counted, and while handlers change the flights under a running count.
namespace {

using platform::LocalSeconds;

class TrafficRuns : public TrafficRunsWindowTest {
 public:
  // A program at 06:00, 07:00, 08:00 and 09:00 every day, and one flight file per entry
  // of `days`: booked at those four times of every weekday, from two days after today
  // for that many days. Each flight so has 4 × days runs to come, none past, whatever
  // the time of day.
  void writeStation(const QList<int>& days) {
    ProgramFileFields fields;
    fields.startSlots = QStringLiteral("12/14/16/18");
    fields.masks = QStringLiteral("SMTWTFS/SMTWTFS/SMTWTFS/SMTWTFS");
    fields.lengthMins = 30;
    fields.script = {QStringLiteral("spot\t0\t0\t0\t2\t\t")};
    ASSERT_TRUE(writeProgramFile(1, QStringLiteral("Morning"), fields));
    QStringList keys;
    for (int day = 0; day < 7; ++day)
      for (const char* slot : {"12", "14", "16", "18"}) keys << QString::number(day) + slot;
    const QDate first = QDate::currentDate().addDays(2);
    for (int i = 0; i < days.size(); ++i) {
      TrafficFlight flight;
      flight.Serial = QStringLiteral("3,880,051,200.%1").arg(100 + i);
      flight.AccountName = QString(QChar('A' + i));
      flight.Start = LocalSeconds::from(first);
      flight.Stop = LocalSeconds::from(first.addDays(days[i]));
      flight.FlightTimes = keys;
      flight.AudioFile = QStringLiteral("/spots/spot.mp3");
      ASSERT_TRUE(flight.SaveSettings());
    }
  }
  // `count` flights "Flight 000" … on the program of writeStation: with `booked`, flight i
  // runs at its four times a day for 1 + i % 8 days from two days after today (so 4, 8 …
  // runs to come); without, it has no times and no audio and so counts no runs.
  void writeFlights(int count, bool booked) {
    writeStation({});
    QStringList keys;
    for (int day = 0; day < 7; ++day)
      for (const char* slot : {"12", "14", "16", "18"}) keys << QString::number(day) + slot;
    const QDate first = QDate::currentDate().addDays(2);
    for (int i = 0; i < count; ++i) {
      TrafficFlight flight;
      flight.Serial = QStringLiteral("3,880,051,201.%1").arg(i, 4, 10, QChar('0'));
      flight.AccountName = QStringLiteral("Flight %1").arg(i, 3, 10, QChar('0'));
      if (booked) {
        flight.Start = LocalSeconds::from(first);
        flight.Stop = LocalSeconds::from(first.addDays(1 + i % 8));
        flight.FlightTimes = keys;
        flight.AudioFile = QStringLiteral("/spots/spot.mp3");
      }
      ASSERT_TRUE(flight.SaveSettings());
    }
  }
  // The runs cell writeFlights' flight of that account shows once counted.
  static QString expectedRuns(const QString& account, bool booked) {
    const int i = account.mid(7).toInt();
    return booked ? QStringLiteral("0/0/%1").arg(4 * (1 + i % 8)) : QStringLiteral("0/0/0");
  }
  // Rows whose runs cell is not their flight's, as "account: cell".
  static QStringList wrongRuns(bool booked) {
    QStringList wrong;
    for (int row = 0; row < list()->listCount(); ++row) {
      const QString account = list()->cell(row, 0), runs = list()->cell(row, kRunsColumn);
      if (runs != expectedRuns(account, booked)) wrong << account + QStringLiteral(": ") + runs;
    }
    return wrong;
  }
  static void selectTheseRows(const QList<int>& rows) { selectRows(list(), rows); }
};

TEST_F(TrafficRuns, handlersThatAddAndDeleteFlightsWhileAFullCountYieldsLeaveEachFlightItsOwnRuns) {
  writeStation({14, 21, 28, 35});
  TrafficEditorPage& page = openTraffic();
  TrafficModule::FlightRunsTurnOften = true;
  list()->setListIndex(0);

  // "-" on the flight whose runs are being counted.
  bool handled = false;
  whileCounting(QStringLiteral("A"), [&] {
    selectRows(list(), {rowOf(QStringLiteral("A"))});
    answerSure();
    page.DeleteFlightButton->setEnabled(true);
    page.DeleteFlightButton->click();
    handled = true;
  });
  fullCountTick();
  ASSERT_TRUE(handled);
  EXPECT_EQ(column(0), QStringList({"B", "C", "D"}));
  EXPECT_EQ(column(kRunsColumn), QStringList({"0/0/84", "0/0/112", "0/0/140"}));
  ASSERT_EQ(TrafficModule::Flight.size(), 3u);
  EXPECT_EQ(TrafficModule::Flight[0]->FutureFlightTimes.size(), 84);

  // "+" twenty times while the next full count is under way: the store grows many times.
  handled = false;
  whileCounting(QStringLiteral("B"), [&] {
    list()->setListIndex(-1);
    for (int n = 0; n < 20; ++n) page.NewFlightButton->click();
    handled = true;
  });
  list()->setListIndex(0);
  fullCountTick();
  ASSERT_TRUE(handled);
  QApplication::processEvents();
  ASSERT_EQ(list()->listCount(), 23);
  EXPECT_EQ(column(kRunsColumn).mid(0, 3), QStringList({"0/0/84", "0/0/112", "0/0/140"}));
  // The new flights have no audio: counted, they show no runs.
  EXPECT_EQ(column(kRunsColumn).mid(3), QStringList(20, QStringLiteral("0/0/0")));
  EXPECT_EQ(TrafficModule::Flight[2]->FutureFlightTimes.size(), 140);
  EXPECT_FALSE(TrafficModule::DoingRefresh);
}

TEST_F(TrafficRuns, everyFlightOnShowHasItsRunsAndPreflightCountsBeforeItReports) {
  writeStation({14, 21});
  TrafficEditorPage& page = openTraffic();
  QApplication::processEvents();
  // At start-up, with no row selected and no refresh of the week yet.
  EXPECT_EQ(column(kRunsColumn), QStringList({"0/0/56", "0/0/84"}));

  // A search rebuilds the rows: they keep their runs.
  QTest::keyClicks(page.nSearchField, QStringLiteral("B"));
  EXPECT_EQ(column(kRunsColumn), QStringList({"0/0/84"}));
  QTest::keyClick(page.nSearchField, Qt::Key_Backspace);
  EXPECT_EQ(column(kRunsColumn), QStringList({"0/0/56", "0/0/84"}));

  // A copy of a booked flight: its runs come without a refresh, and Preflight reports
  // them at once.
  list()->setListIndex(1);
  page.NewFlightButton->click();
  ASSERT_EQ(list()->listIndex(), 2);
  page.PreflightButton_Action();
  ASSERT_TRUE(PreflightWindow::existing());
  EXPECT_TRUE(PreflightWindow::existing()->TextArea1->toPlainText().startsWith(
      QStringLiteral("84 future flight times for B,")))
      << PreflightWindow::existing()->TextArea1->toPlainText().left(80).toStdString();
  QApplication::processEvents();
  EXPECT_EQ(list()->cell(2, kRunsColumn), QStringLiteral("0/0/84"));
}

// Preflight counts its flight's runs before it reports, and the count yields: a handler
// that deletes the flight then leaves no report; one that adds flights leaves the report
// of the flight asked for, with its own runs.
TEST_F(TrafficRuns, handlersThatChangeTheFlightsWhilePreflightCountsLeaveItsReportRight) {
  writeStation({14, 21});
  TrafficEditorPage& page = openTraffic();
  TrafficModule::FlightRunsTurnOften = true;
  QApplication::processEvents();

  bool handled = false;
  list()->setListIndex(rowOf(QStringLiteral("A")));
  atFirstTurnOfCount([&] {
    selectRows(list(), {rowOf(QStringLiteral("A"))});
    answerSure();
    page.DeleteFlightButton->click();
    handled = true;
  });
  page.PreflightButton->click();
  ASSERT_TRUE(handled);
  EXPECT_FALSE(PreflightWindow::existing());
  EXPECT_EQ(column(0), QStringList({"B"}));
  ASSERT_EQ(TrafficModule::Flight.size(), 1u);

  handled = false;
  list()->setListIndex(rowOf(QStringLiteral("B")));
  atFirstTurnOfCount([&] {
    list()->setListIndex(-1);
    for (int n = 0; n < 20; ++n) page.NewFlightButton->click();
    handled = true;
  });
  page.PreflightButton->click();
  ASSERT_TRUE(handled);
  ASSERT_TRUE(PreflightWindow::existing());
  EXPECT_TRUE(PreflightWindow::existing()->TextArea1->toPlainText().startsWith(
      QStringLiteral("84 future flight times for B,")))
      << PreflightWindow::existing()->TextArea1->toPlainText().left(80).toStdString();
  EXPECT_EQ(TrafficModule::Flight.size(), 21u);
  EXPECT_FALSE(TrafficModule::DoingRefresh);
}

TEST_F(TrafficRuns, theFirstLookAtManyFlightsShowsItsProgressAndEveryFlightsRuns) {
  writeFlights(150, true);
  TrafficModule::FlightRunsTurnOften = true;
  QStringList seen;
  auto* watch = new QTimer(qApp);
  watch->setInterval(0);
  QObject::connect(watch, &QTimer::timeout, watch, [&seen] {
    auto* progress = traffic().page()->findChild<QLabel*>(QStringLiteral("RunsProgressStatic"));
    if (TrafficModule::DoingRefresh && progress && progress->isVisible() &&
        (seen.isEmpty() || seen.back() != progress->text()))
      seen << progress->text();
  });
  watch->start();
  openTraffic();
  delete watch;

  ASSERT_EQ(list()->listCount(), 150);
  EXPECT_EQ(wrongRuns(true), QStringList());
  ASSERT_FALSE(seen.isEmpty()) << "no progress was shown while the runs were counted";
  EXPECT_TRUE(seen.front().startsWith(QStringLiteral("Counting runs: ")))
      << seen.front().toStdString();
  EXPECT_TRUE(seen.back().endsWith(QStringLiteral(" of 150"))) << seen.back().toStdString();
  auto* progress = traffic().page()->findChild<QLabel*>(QStringLiteral("RunsProgressStatic"));
  ASSERT_TRUE(progress);
  EXPECT_FALSE(progress->isVisible());
}

TEST_F(TrafficRuns, theFirstLookAtFlightsWithoutTimesGivesTheWindowItsTurns) {
  writeFlights(200, false);
  TrafficModule::FlightRunsTurnOften = true;
  bool handled = false;
  atFirstTurnOfCount([&] {
    list()->setListIndex(-1);
    traffic().NewFlightButton->click();
    handled = true;
  });
  openTraffic();
  ASSERT_TRUE(handled) << "the count gave the event loop no turn";
  QApplication::processEvents();
  ASSERT_EQ(list()->listCount(), 201);
  EXPECT_EQ(TrafficModule::Flight.size(), 201u);
  // The new flight is counted too.
  EXPECT_EQ(column(kRunsColumn), QStringList(201, QStringLiteral("0/0/0")));
  EXPECT_FALSE(TrafficModule::DoingRefresh);
}

// Handlers that reorder or refill the rows while the first look counts: every row still
// ends with its own flight's runs.
struct RowsHandler {
  const char* name;
  std::function<void(TrafficEditorPage&)> handler;
  int rows;
};

class TrafficRunsRowsChanged : public TrafficRuns,
                               public ::testing::WithParamInterface<RowsHandler> {};

TEST_P(TrafficRunsRowsChanged, duringTheFirstLookEachRowGetsItsOwnFlightsRuns) {
  writeFlights(120, true);
  TrafficModule::FlightRunsTurnOften = true;
  bool handled = false;
  whileCounting(QStringLiteral("Flight 060"), [&] {
    GetParam().handler(traffic());
    handled = true;
  });
  openTraffic();
  ASSERT_TRUE(handled);
  QApplication::processEvents();
  EXPECT_EQ(list()->listCount(), GetParam().rows);
  EXPECT_EQ(wrongRuns(true), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, TrafficRunsRowsChanged,
    ::testing::Values(RowsHandler{"SortedByAccountLastFirst",
                                  [](TrafficEditorPage&) {
                                    TrafficRuns::list()->header()->setSortIndicator(
                                        0, Qt::DescendingOrder);
                                  },
                                  120},
                      RowsHandler{"Searched",
                                  [](TrafficEditorPage& page) {
                                    QTest::keyClicks(page.nSearchField, QStringLiteral("Flight 1"));
                                  },
                                  20},
                      RowsHandler{"LastRowDraggedToTheTop",
                                  [](TrafficEditorPage& page) {
                                    TrafficRuns::list()->setListIndex(
                                        TrafficRuns::list()->listCount() - 1);
                                    page.FlightsListBox_DragReorderRows(0);
                                  },
                                  120},
                      RowsHandler{"FirstRowsDeleted",
                                  [](TrafficEditorPage& page) {
                                    TrafficRuns::selectTheseRows({0, 1, 2});
                                    TrafficRuns::answerSure();
                                    page.DeleteFlightButton->setEnabled(true);
                                    page.DeleteFlightButton->click();
                                  },
                                  117}),
    [](const ::testing::TestParamInfo<RowsHandler>& info) { return info.param.name; });

// The week's refresh counts the runs again when the schedule under the flights changed,
// whether or not a row of the flights list is selected.
TEST_F(TrafficRuns, aFullCountWithNoRowSelectedShowsTheRunsTheScheduleNowGives) {
  writeStation({14});
  openTraffic();
  QApplication::processEvents();
  ASSERT_EQ(column(kRunsColumn), QStringList({"0/0/56"}));
  list()->setListIndex(-1);
  // The program keeps one of its four start times: the flight runs once a day.
  ASSERT_EQ(Module1::FormatSet.size(), 1u);
  Module1::FormatSet[0]->starttime = QStringLiteral("12");
  Module1::FormatSet[0]->daysoftheweek = QStringLiteral("SMTWTFS");
  fullCountTick();
  QApplication::processEvents();
  EXPECT_EQ(column(kRunsColumn), QStringList({"0/0/14"}));
  EXPECT_EQ(TrafficModule::Flight[0]->FutureFlightTimes.size(), 14);
}

// Handlers that change the store while the page counts its new rows, each from the turn
// the count gives while Flight 020 (20 runs to come) is under way: its delete, its copy,
// new flights, or an edit of it. With `tickInTurn` the refresh that the change asks for
// comes in the same turn, as the housekeeping timer's tick does during a long count.
// Either way every row ends with the runs of its flight as it now is.
struct StoreHandler {
  const char* name;
  std::function<void(TrafficEditorPage&)> handler;
  int rows;
  const char* runsOfEdited;  // the cell of Flight 020 at the end; "no row" once deleted
};

void PrintTo(const StoreHandler& change, std::ostream* out) { *out << change.name; }

class TrafficRunsStoreChanged
    : public TrafficRuns,
      public ::testing::WithParamInterface<std::tuple<StoreHandler, bool>> {};

TEST_P(TrafficRunsStoreChanged, whileThePageCountsItsNewRowsEachRowEndsWithItsFlightsRuns) {
  const StoreHandler& change = std::get<0>(GetParam());
  const bool tickInTurn = std::get<1>(GetParam());
  writeFlights(40, true);
  TrafficModule::FlightRunsTurnOften = true;
  const QString edited = QStringLiteral("Flight 020");
  bool handled = false;
  whileCounting(edited, [&] {
    selectRows(list(), {rowOf(edited)});
    change.handler(traffic());
    handled = true;
    if (tickInTurn) Module1::HousekeepingTick();
  });
  openTraffic();
  ASSERT_TRUE(handled);
  // The refresh the change asked for, when it did not come during the count.
  if (Module1::Timer1->minuteInterleve == 13) Module1::HousekeepingTick();
  QApplication::processEvents();

  EXPECT_FALSE(TrafficModule::DoingRefresh);
  EXPECT_EQ(list()->listCount(), change.rows);
  EXPECT_EQ(runsOf(edited), QString::fromUtf8(change.runsOfEdited));
  QStringList wrong = wrongRuns(true);
  wrong.removeAll(edited + QStringLiteral(": ") + runsOf(edited));
  // New flights have no times and no audio.
  wrong.removeAll(QStringLiteral("Account: 0/0/0"));
  EXPECT_EQ(wrong, QStringList());
  for (const auto& flight : TrafficModule::Flight) {
    SCOPED_TRACE(flight->AccountName.toStdString());
    ASSERT_TRUE(flight->CountedRuns);
    EXPECT_EQ(flight->FutureFlightTimes.size(), flight->CountedRuns->future);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, TrafficRunsStoreChanged,
    ::testing::Combine(
        ::testing::Values(
            StoreHandler{"Deleted",
                         [](TrafficEditorPage& page) {
                           TrafficRuns::answerSure();
                           page.DeleteFlightButton->click();
                         },
                         39, "no row"},
            StoreHandler{"Copied", [](TrafficEditorPage& page) { page.NewFlightButton->click(); },
                         41, "0/0/20"},
            StoreHandler{"NewFlightsAdded",
                         [](TrafficEditorPage& page) {
                           TrafficRuns::list()->setListIndex(-1);
                           for (int n = 0; n < 3; ++n) page.NewFlightButton->click();
                           TrafficRuns::list()->setListIndex(TrafficRuns::rowOf("Flight 020"));
                         },
                         43, "0/0/20"},
            StoreHandler{"AudioRemoved",
                         [](TrafficEditorPage& page) { page.RemoveAudioButton->click(); }, 40,
                         "0/0/0"},
            StoreHandler{"StoppedADayAfterItsStart",
                         [](TrafficEditorPage& page) {
                           page.FlightDateChosen(false, QDate::currentDate().addDays(3));
                         },
                         40, "0/0/4"}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<StoreHandler, bool>>& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) ? "WithTheRefreshInTheSameTurn" : "");
    });

}  // namespace
