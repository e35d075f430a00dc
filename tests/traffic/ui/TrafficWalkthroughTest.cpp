#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include "clock/ClockTimers.h"
#include "clock/Housekeeping.h"
#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastObjects.h"
#include "store/Module1.h"
#include "traffic/FlightLogs.h"
#include "traffic/TrafficModule.h"
#include "traffic/ui/CategoriesWindow.h"
#include "traffic/ui/PreflightWindow.h"
#include "traffic/ui/TrafficWindow.h"
#include "ui/dialogs/SureDialog.h"

// What a new user does on the Traffic page of the demo station, through the real window:
// the two flights, the bakery's editor and grid, a slot unbooked, a label given, both
// reports, the run log reset, a copy made and removed, and the save.
namespace {

constexpr int kRunsColumn = 3;
constexpr int kCategoryColumn = 4;
constexpr int kAudioColumn = 5;
constexpr int kSerialColumn = 6;
constexpr int kKeyColumn = 7;
constexpr int kSpotsColumn = 5;

class TrafficWalkthrough : public TrafficWindowTest {
 protected:
  static ui::Listbox* flights() { return traffic().FlightsListBox; }
  static ui::Listbox* grid() { return traffic().FlightTimesBox; }
  static int rowOf(const QString& account) {
    for (int row = 0; row < flights()->listCount(); ++row)
      if (flights()->cell(row, 0) == account) return row;
    return -1;
  }
  static void clickFlight(int row) {
    QTest::mouseClick(flights()->viewport(), Qt::LeftButton, {},
                      flights()->visualRect(flights()->model()->index(row, 0)).center());
    QApplication::processEvents();
  }
  static void click(QAbstractButton* button) {
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
  }
  static int gridRowOfKey(const QString& key) {
    for (int row = 0; row < grid()->listCount(); ++row)
      if (grid()->cell(row, kKeyColumn) == key) return row;
    return -1;
  }
  static QStringList tickedKeys() {
    QStringList keys;
    for (int row = 0; row < grid()->listCount(); ++row)
      if (grid()->cellCheck(row, 0)) keys << grid()->cell(row, kKeyColumn);
    return keys;
  }
  // A click where the user sees a grid row's check box.
  static void clickCheckBox(int row) {
    grid()->scrollTo(grid()->model()->index(row, 0));
    QApplication::processEvents();
    QStyleOptionViewItem option;
    option.initFrom(grid());
    option.rect = grid()->visualRect(grid()->model()->index(row, 0));
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral(" ");
    const QRect box =
        grid()->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, grid());
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, box.center());
    QApplication::processEvents();
  }
  // The housekeeping timer's next tick (its timers are made, not running, in this test).
  static void nextTick() {
    Module1::HousekeepingTick();
    QApplication::processEvents();
  }
};

TEST_F(TrafficWalkthrough, theBakeryIsBookedLabelledReportedCopiedAndSaved) {
  ASSERT_EQ(makeDemoStation(), "");
  TrafficEditorPage& page = openTraffic();
  Menu::instance().setItemVisible(QStringLiteral("WindowPreflight"), false);

  // View > Traffic: both flights; the bakery's three logged runs counted within seconds.
  ASSERT_EQ(flights()->listCount(), 2);
  ASSERT_GE(rowOf("Evening Spots"), 0);
  ASSERT_GE(rowOf("Harbor Bakery"), 0);
  EXPECT_EQ(flights()->cell(rowOf("Evening Spots"), kCategoryColumn), "1-Automotive");
  EXPECT_EQ(flights()->cell(rowOf("Evening Spots"), kAudioColumn), "Evening");
  EXPECT_EQ(flights()->cell(rowOf("Harbor Bakery"), kCategoryColumn), "0-Default");
  EXPECT_EQ(flights()->cell(rowOf("Harbor Bakery"), kAudioColumn), "Harbor Bakery 30.wav");
  // The podcast timer, as start-up starts it, looks at the flight logs at the end of its walk.
  PodcastModule::PodcastTimer1().start();
  const QRegularExpression threeLogged(QStringLiteral("^[0-9,]+/3/[0-9,]+$"));
  EXPECT_TRUE(serveUntil(
      [&] {
        return threeLogged.match(flights()->cell(rowOf("Harbor Bakery"), kRunsColumn)).hasMatch();
      },
      15000))
      << flights()->cell(rowOf("Harbor Bakery"), kRunsColumn).toStdString();

  // The housekeeping tick's week refresh counts the bookings the flights read since.
  Module1::RequestWeekRefresh();
  nextTick();

  // The bakery in the editor; its 06:00 and 07:00 rows of every day ticked, each slot
  // held by "Around the Clock", which places no spot.
  clickFlight(rowOf("Harbor Bakery"));
  const QString serial = flights()->cell(flights()->listIndex(), kSerialColumn);
  EXPECT_EQ(page.AccountNameField->text(), "Harbor Bakery");
  EXPECT_EQ(page.FlightInfoTextArea->toPlainText(), "Fresh bread every morning\n30 s spot");
  EXPECT_NE(page.StartTimeButton->text(), "None");
  EXPECT_NE(page.StopTimeButton->text(), "None");
  EXPECT_EQ(page.TrafficStartMenu->currentText(), "12:00 AM");
  QStringList booked;
  for (int day = 0; day < 7; ++day)
    booked << QString("%1%2").arg(day).arg(12) << QString("%1%2").arg(day).arg(14);
  QStringList ticked = tickedKeys();
  ticked.sort();
  EXPECT_EQ(ticked, booked);
  for (const QString& key : booked)
    EXPECT_EQ(grid()->cell(gridRowOfKey(key), kSpotsColumn), " 1/0") << key.toStdString();

  // Monday 07:00 unticked: the next tick shows its cell free, every other key in order.
  const QStringList keysBefore =
      TrafficModule::Flight[size_t(page.CurrentFlightIndex())]->FlightTimes;
  clickCheckBox(gridRowOfKey("114"));
  nextTick();
  EXPECT_EQ(grid()->cell(gridRowOfKey("114"), kSpotsColumn), " 0/0");
  QStringList keysLeft = keysBefore;
  keysLeft.removeAll("114");
  EXPECT_EQ(page.CurrentFlight()->FlightTimes, keysLeft);

  // Labels…: label 3 "Bakery", then category 3 for the bakery.
  click(page.CategoryDefineButton);
  ASSERT_TRUE(CategoriesWindow::existing());
  CategoriesWindow& sheet = *CategoriesWindow::existing();
  sheet.Listbox1->setCell(2, 1, "Bakery");
  click(sheet.OKButton);
  serveUntil([] { return !CategoriesWindow::existing(); }, 5000);
  ASSERT_EQ(page.FlightCategoryMenu->findText("3-Bakery"), 3);
  page.FlightCategoryMenu->setFocus();
  for (int step = page.FlightCategoryMenu->currentIndex(); step < 3; ++step)
    QTest::keyClick(page.FlightCategoryMenu, Qt::Key_Down);
  EXPECT_EQ(page.FlightCategoryMenu->currentText(), "3-Bakery");
  EXPECT_EQ(flights()->cell(rowOf("Harbor Bakery"), kCategoryColumn), "3-Bakery");

  // Preflight…: the runs to come by date, in the window the Window menu names.
  click(page.PreflightButton);
  ASSERT_TRUE(PreflightWindow::existing());
  PreflightWindow& report = *PreflightWindow::existing();
  EXPECT_EQ(report.windowTitle(), "Preflight for Harbor Bakery");
  EXPECT_EQ(Menu::instance().item(QStringLiteral("WindowPreflight"))->text(),
            "Preflight for Harbor Bakery");
  EXPECT_TRUE(Menu::instance().item(QStringLiteral("WindowPreflight"))->isVisible());
  const QStringList preflight = report.TextArea1->toPlainText().split(u'\n');
  EXPECT_TRUE(preflight.contains("\t06:00 60m (Morning Drive)")) << report.TextArea1->toPlainText();

  // Flight Report…: the three logged runs in two date groups.
  click(page.ViewFlightLogButton);
  EXPECT_EQ(PreflightWindow::existing(), &report);
  const QStringList flightReport = report.TextArea1->toPlainText().split(u'\n');
  EXPECT_EQ(flightReport.value(0),
            "Flight report of 3 actual runs for Harbor Bakery, Category: 3-Bakery");
  EXPECT_EQ(flightReport.filter(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\(\\w{3}\\)$")).size(),
            2)
      << report.TextArea1->toPlainText();
  report.close();

  // Reset Run Log… > Reset: the middle count 0, the log gone.
  const QString log = TrafficModule::FlightLogPath(serial);
  ASSERT_TRUE(QFile::exists(log));
  answerModal<QMessageBox>([](QMessageBox* box) {
    for (QAbstractButton* button : box->buttons())
      if (button->text() == "Reset") return button->click();
    box->reject();
  });
  click(page.ResetActualButton);
  EXPECT_EQ(flights()->cell(rowOf("Harbor Bakery"), kRunsColumn).section('/', 1, 1), "0");
  EXPECT_FALSE(QFile::exists(log));

  // "+": a copy of the bakery, selected, its account selected to type over.
  const int bakery = flights()->listIndex();
  click(page.NewFlightButton);
  ASSERT_EQ(flights()->listCount(), 3);
  const int copy = flights()->listIndex();
  EXPECT_NE(copy, bakery);
  EXPECT_EQ(flights()->cell(copy, 0), "Harbor Bakery");
  // The copy's runs are counted at once: the bakery's, without its logged runs.
  EXPECT_EQ(flights()->cell(copy, kRunsColumn), flights()->cell(bakery, kRunsColumn));
  EXPECT_EQ(page.AccountNameField->selectedText(), "Harbor Bakery");
  // "-" > Cancel keeps it; "-" > OK removes it and selects the row above.
  answerModal<SureDialog>([](SureDialog* d) { d->PushButton2->click(); });
  click(page.DeleteFlightButton);
  EXPECT_EQ(flights()->listCount(), 3);
  answerModal<SureDialog>([](SureDialog* d) { d->PushButton1->click(); });
  click(page.DeleteFlightButton);
  EXPECT_EQ(flights()->listCount(), 2);
  EXPECT_EQ(flights()->listIndex(), copy - 1);

  // File > Save: the bakery's file holds its category and no Monday 07:00.
  ASSERT_TRUE(saveFromMenu());
  const QByteArray saved = readFile(musicFolder() + "/Traffic/Harbor Bakery/" + serial);
  EXPECT_TRUE(saved.contains("Category=3\n")) << saved.toStdString();
  QStringList savedKeys;
  for (const QByteArray& line : saved.split('\n'))
    if (line.startsWith("FlightTimes=")) savedKeys = QString::fromUtf8(line.mid(12)).split(u':');
  EXPECT_EQ(savedKeys, keysLeft);
}

}  // namespace
