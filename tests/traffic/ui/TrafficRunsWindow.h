#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <vector>

#include "clock/ClockTimers.h"
#include "clock/Housekeeping.h"
#include "traffic/FlightColumns.h"
#include "traffic/TrafficModule.h"
#include "traffic/ui/TrafficWindow.h"
#include "ui/controls/Controls.h"
#include "ui/dialogs/SureDialog.h"

// The Traffic page's runs column on the real window, with the clock's housekeeping tick
// that refreshes the week and the turns a running count gives the event loop.
class TrafficRunsWindowTest : public TrafficWindowTest {
 public:
  static constexpr int kRunsColumn = TrafficModule::FlightColumn::Runs;
  static inline const QChar kEllipsis{0x2026};

  static ui::Listbox* list() { return traffic().FlightsListBox; }
  static QStringList column(int c) {
    QStringList cells;
    for (int row = 0; row < list()->listCount(); ++row) cells << list()->cell(row, c);
    return cells;
  }
  static int rowOf(const QString& account) { return column(0).indexOf(account); }
  // The runs cell of the account's row; "no row" when none shows it.
  static QString runsOf(const QString& account) {
    const int row = rowOf(account);
    return row < 0 ? QStringLiteral("no row") : list()->cell(row, kRunsColumn);
  }

  // The housekeeping tick with the week refresh due, as after an edit's request or every
  // fourteenth tick: it counts the selected flight's runs, or with no row selected every
  // flight's under the full count's throttle.
  static void refreshTick() {
    // The refresh waits while the account or the notes are being typed.
    EXPECT_FALSE(traffic().FocusInTrafficText());
    Module1::Timer1->minuteInterleve = 13;
    Module1::HousekeepingTick();
  }
  // The refresh tick while a full count is due: it counts every flight, as the clock's
  // 99th week refresh does.
  static void fullCountTick() {
    TrafficModule::RefreshAllFlights = true;
    TrafficModule::RefreshAllFlightsSkipCounter = 99;
    refreshTick();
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
  // Runs `handler` once, from the event loop, at the first turn the count gives it; the
  // watch ends with the test.
  void atFirstTurnOfCount(std::function<void()> handler) {
    auto* timer = new QTimer(qApp);
    watches_.emplace_back(timer);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, handler] {
      if (!TrafficModule::DoingRefresh) return;
      timer->stop();
      timer->deleteLater();
      handler();
    });
    timer->start();
  }
  static void answerSure() {
    answerModal<SureDialog>([](SureDialog* d) { d->PushButton1->click(); });
  }

 protected:
  void TearDown() override {
    for (const QPointer<QTimer>& watch : watches_) delete watch.data();
    TrafficWindowTest::TearDown();
  }

 private:
  std::vector<QPointer<QTimer>> watches_;
};
