#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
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
#include "traffic/ui/TrafficWindow.h"
#include "ui/controls/Controls.h"
#include "ui/dialogs/SureDialog.h"

// The runs column and the preflight report on the real window: what the page shows while
// the runs are counted, and while handlers change the flights under a running count.
namespace {

using platform::LocalSeconds;

constexpr int kRunsColumn = 3;
const QChar kEllipsis(0x2026);

class TrafficRuns : public TrafficWindowTest {
 protected:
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
  static ui::Listbox* list() { return traffic().FlightsListBox; }
  static QStringList column(int c) {
    QStringList cells;
    for (int row = 0; row < list()->listCount(); ++row) cells << list()->cell(row, c);
    return cells;
  }
  static QString runsOf(const QString& account) {
    for (int row = 0; row < list()->listCount(); ++row)
      if (list()->cell(row, 0) == account) return list()->cell(row, kRunsColumn);
    return QStringLiteral("no row");
  }
  static int rowOf(const QString& account) { return column(0).indexOf(account); }
  // The housekeeping tick that refreshes the week while a full count is due: it counts
  // every flight, as the clock's 99th week refresh does.
  static void fullCountTick() {
    TrafficModule::RefreshAllFlights = true;
    TrafficModule::RefreshAllFlightsSkipCounter = 99;
    Module1::Timer1->minuteInterleve = 13;
    Module1::HousekeepingTick();
  }
  // Runs `handler` once, from the event loop, as soon as the count is under way for the
  // flight of that account (its cell marked), as a click would while the count yields.
  static void whileCounting(const QString& account, std::function<void()> handler) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, account, handler] {
      if (!TrafficModule::DoingRefresh || !runsOf(account).endsWith(kEllipsis)) return;
      timer->stop();
      timer->deleteLater();
      handler();
    });
    timer->start();
  }
  static void answerSure() {
    answerModal<SureDialog>([](SureDialog* d) { d->PushButton1->click(); });
  }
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

}  // namespace
