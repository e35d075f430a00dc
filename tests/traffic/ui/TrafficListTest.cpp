#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "clock/ClockTimers.h"
#include "log/Logging.h"
#include "platform/Calendar.h"
#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastObjects.h"
#include "store/Module1.h"
#include "traffic/ActualRuns.h"
#include "traffic/FlightLogs.h"
#include "traffic/FlightStore.h"
#include "traffic/TrafficFlight.h"
#include "traffic/TrafficModule.h"
#include "traffic/ui/FlightSearching.h"
#include "traffic/ui/TrafficWindow.h"
#include "ui/dialogs/SureDialog.h"

// The flights list of the Traffic page on the real window: what the page asks of the
// window, the search, the order, the paint and the cursor, New, Delete and Reset Run Log.
namespace {

using platform::LocalSeconds;

class TrafficListTest : public TrafficWindowTest {
 protected:
  // Flight files on the station, written through the store as a save writes them (the
  // files of flights no longer in the store go), then the store emptied again so that the
  // window's read fills it and the list.
  // startDays: each flight's start day in December 2026 (the 1st when not given).
  static void writeFlights(const QStringList& accounts, const QList<int>& startDays = {}) {
    TrafficModule::Flight.clear();
    for (int i = 0; i < accounts.size(); ++i) {
      auto flight = std::make_shared<TrafficFlight>();
      flight->Serial = QStringLiteral("3,880,051,200.%1").arg(100 + i);
      flight->AccountName = accounts[i];
      flight->Start = LocalSeconds::from(QDate(2026, 12, i < startDays.size() ? startDays[i] : 1));
      flight->Stop = LocalSeconds::from(QDate(2026, 12, 31));
      TrafficModule::Flight.push_back(flight);
    }
    ASSERT_TRUE(Module1::SaveTraffic());
    TrafficModule::Flight.clear();
  }
  // The open window's store and list filled again from these flights' files.
  static void refill(const QStringList& accounts) {
    list()->deleteAllRows();
    writeFlights(accounts);
    ASSERT_TRUE(store::ReadStores({QStringLiteral("traffic")}));
  }
  static ui::Listbox* list() { return traffic().FlightsListBox; }
  // A click on a flight button, enabled first as the editor enables it when it shows the
  // selected flight.
  static void press(QAbstractButton* button) {
    button->setEnabled(true);
    button->click();
  }
  static QStringList column(int c) {
    QStringList cells;
    for (int row = 0; row < list()->listCount(); ++row) cells << list()->cell(row, c);
    return cells;
  }
  static QStringList storeAccounts() {
    QStringList names;
    for (const auto& flight : TrafficModule::Flight) names << flight->AccountName;
    return names;
  }
  static void typeSearch(const QString& text) {
    FlightSearching* field = traffic().nSearchField;
    field->selectAll();
    if (text.isEmpty())
      QTest::keyClick(field, Qt::Key_Backspace);
    else
      QTest::keyClicks(field, text);
    QApplication::processEvents();
  }
  // Answers the next removal question with OK or Cancel.
  static void answerSure(bool ok) {
    answerModal<SureDialog>(
        [ok](SureDialog* d) { (ok ? d->PushButton1 : d->PushButton2)->click(); });
  }
  // Answers the next message box by the button with that text.
  static void answerBox(const QString& button, QString* text = nullptr) {
    answerModal<QMessageBox>([button, text](QMessageBox* box) {
      if (text) *text = box->text() + "\n" + box->informativeText();
      for (QAbstractButton* b : box->buttons())
        if (b->text() == button) return b->click();
      ADD_FAILURE() << "no button " << button.toStdString();
      box->reject();
    });
  }
};

TEST_F(TrafficListTest, ThePageAsksItsWindowAndDefersTheRefresh) {
  TrafficEditorPage& page = openTraffic();
  EXPECT_TRUE(page.TrafficPageShown());
  EXPECT_EQ(page.host().hostWindow(), &window());
  EXPECT_EQ(&page.host().trafficInterfaceIsChanging(), &window().TrafficInterfaceIsChanging);
  EXPECT_EQ(&page.host().windowOpening(), &window().opening);

  TrafficModule::RefreshAllFlights = true;
  Module1::Timer1->minuteInterleve = 0;
  RequestTrafficRefresh();
  EXPECT_FALSE(TrafficModule::RefreshAllFlights);
  EXPECT_EQ(Module1::Timer1->minuteInterleve, 13);
}

TEST_F(TrafficListTest, TheSearchMatchesAccountsOnlyAndLeavesNothingSelected) {
  writeFlights({"ABC Motors", "Fabcraft", "Harbor Bakery", "Zeta"});
  TrafficEditorPage& page = openTraffic();
  ASSERT_EQ(list()->listCount(), 4);
  // "abc" elsewhere than in the account: the serial, the category label, the audio.
  TrafficFlight& harbor = *TrafficModule::Flight[2];
  Module1::SpotCategories[2] = QStringLiteral("abc ads");
  harbor.category = 2;
  harbor.AudioFile = QStringLiteral("/spots/abc.mp3");
  TrafficModule::Flight[3]->Serial = QStringLiteral("abc.1");
  // Counted as soon as shown: no audio, so no runs.
  EXPECT_EQ(list()->cell(0, 3), QStringLiteral("0/0/0"));
  EXPECT_EQ(qvariant_cast<Qt::Alignment>(list()->model()->index(0, 3).data(Qt::TextAlignmentRole)),
            Qt::AlignHCenter | Qt::AlignVCenter);

  list()->setListIndex(2);
  ASSERT_EQ(page.CurrentFlight(), &harbor);
  typeSearch("abc");
  EXPECT_EQ(column(0), QStringList({"ABC Motors", "Fabcraft"}));
  EXPECT_EQ(column(6), QStringList({"3,880,051,200.100", "3,880,051,200.101"}));
  EXPECT_EQ(list()->listIndex(), -1);
  EXPECT_EQ(page.CurrentFlight(), nullptr);
  EXPECT_FALSE(page.FlightsDragAllowed());
  EXPECT_FALSE(list()->dragEnabled());
  // The columns keep their widths through the rebuild.
  EXPECT_EQ(list()->header()->sectionSize(0), 125);
  EXPECT_TRUE(list()->isColumnHidden(6));

  typeSearch("");
  EXPECT_EQ(column(0), QStringList({"ABC Motors", "Fabcraft", "Harbor Bakery", "Zeta"}));
  EXPECT_EQ(list()->cell(2, 4), "2-abc ads");
  EXPECT_TRUE(page.FlightsDragAllowed());
  EXPECT_TRUE(list()->dragEnabled());

  // A pasted text of 10,000 characters matches nothing.
  QApplication::clipboard()->setText(QString(10000, u'x'));
  traffic().nSearchField->selectAll();
  traffic().nSearchField->paste();
  EXPECT_EQ(list()->listCount(), 0);
}

TEST_F(TrafficListTest, AHeadingClickSortsTheRowsOnceAndTheStoreKeepsItsOrder) {
  writeFlights({"ABC Motors", "Harbor Bakery", "Zeta"}, {2, 1, 3});
  TrafficEditorPage& page = openTraffic();
  const QStringList stored = storeAccounts();
  ASSERT_EQ(column(0), stored);
  QTest::mouseClick(list()->header()->viewport(), Qt::LeftButton, {},
                    QPoint(list()->header()->sectionViewportPosition(1) + 10, 5));
  // The first click on a heading sorts by it from the earliest start.
  EXPECT_EQ(column(0), QStringList({"Harbor Bakery", "ABC Motors", "Zeta"}));
  EXPECT_EQ(list()->header()->sortIndicatorSection(), 1);
  EXPECT_EQ(list()->header()->sortIndicatorOrder(), Qt::AscendingOrder);
  EXPECT_EQ(storeAccounts(), stored);
  // A row added after the click stays where it is added.
  page.AddRow({"Aardvark", "", "", "", "", "", "x"});
  EXPECT_EQ(list()->cell(3, 0), "Aardvark");
  typeSearch("a");
  EXPECT_EQ(column(0), stored);
}

TEST_F(TrafficListTest, EvenRowsAreBandedAndEachColumnEndsInADivider) {
  writeFlights({"One", "Two", "Three"});
  openTraffic();
  QApplication::processEvents();
  const QImage shot = list()->viewport()->grab().toImage();
  const QRect row0 = list()->visualRect(list()->model()->index(0, 0));
  const QRect row1 = list()->visualRect(list()->model()->index(1, 0));
  ASSERT_EQ(row0.width(), 125);
  // Right of the text, left of the divider.
  const int x = row0.left() + 118;
  EXPECT_EQ(shot.pixelColor(x, row0.center().y()), QColor(0xF3, 0xF6, 0xFA));
  EXPECT_NE(shot.pixelColor(x, row1.center().y()), QColor(0xF3, 0xF6, 0xFA));
  EXPECT_EQ(shot.pixelColor(row0.left() + 124, row1.center().y()), QColor(0xCF, 0xCF, 0xCF));
  EXPECT_EQ(shot.pixelColor(row0.left() + 124, row0.center().y()), QColor(0xCF, 0xCF, 0xCF));

  EXPECT_TRUE(QDir().mkpath(QStringLiteral(QS_SCREENS)));
  EXPECT_TRUE(window().grab().save(QStringLiteral(QS_SCREENS "/traffic-page.png")));
}

TEST_F(TrafficListTest, ThePointerOverTheRowsGetsTheArrowFromY26) {
  writeFlights({"One"});
  openTraffic();
  QWidget* viewport = list()->viewport();
  const int top = viewport->mapTo(list(), QPoint(0, 0)).y();
  ASSERT_LE(top, 25) << "the heading covers y 25";
  auto moveTo = [&](int y) {
    window().setCursor(Qt::IBeamCursor);
    QMouseEvent move(QEvent::MouseMove, QPointF(40, y - top),
                     viewport->mapToGlobal(QPointF(40, y - top)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    return window().cursor().shape();
  };
  EXPECT_EQ(moveTo(25), Qt::IBeamCursor);
  EXPECT_EQ(moveTo(26), Qt::ArrowCursor);
  window().setCursor(Qt::IBeamCursor);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(list(), &leave);
  EXPECT_EQ(window().cursor().shape(), Qt::ArrowCursor);
}

TEST_F(TrafficListTest, ADropFromElsewhereAddsNothing) {
  writeFlights({"One", "Two"});
  openTraffic();
  // Rows of the same format, as another list of this kind would give them.
  QMimeData* rows = list()->model()->mimeData({list()->model()->index(0, 0)});
  const QPoint at = list()->visualRect(list()->model()->index(1, 0)).center();
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, rows, Qt::LeftButton, {});
  QApplication::sendEvent(list()->viewport(), &enter);
  EXPECT_FALSE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, rows, Qt::LeftButton, {});
  QApplication::sendEvent(list()->viewport(), &drop);
  EXPECT_FALSE(drop.isAccepted());
  delete rows;
  QApplication::processEvents();
  EXPECT_EQ(column(0), QStringList({"One", "Two"}));
  EXPECT_EQ(TrafficModule::Flight.size(), 2u);
}

// A drag with the mouse: the rows move once, the store keeps its order; with a search
// text in force no drag starts. The drag's loop runs only on the minimal platform.
TEST_F(TrafficListTest, ARealDragMovesTheRowsOnlyWithoutSearchText) {
  if (ranInAChildOnTheMinimalPlatform()) return;
  writeFlights({"One", "Three", "Two"});
  TrafficEditorPage& page = openTraffic();
  const QStringList stored = storeAccounts();
  auto lowerHalfOf = [](int row) {
    const QRect r = list()->visualRect(list()->model()->index(row, 0));
    return QPoint(r.center().x(), r.bottom() - 2);
  };
  list()->setListIndex(0);
  dragWithTheMouse(list(), list()->visualRect(list()->model()->index(0, 0)).center(),
                   lowerHalfOf(2));
  EXPECT_EQ(column(0), QStringList({"Three", "Two", "One"}));
  EXPECT_EQ(list()->listIndex(), 2);
  EXPECT_EQ(page.CurrentFlight()->AccountName, "One");
  EXPECT_EQ(storeAccounts(), stored);

  typeSearch("o");
  ASSERT_EQ(column(0), QStringList({"One", "Two"}));
  EXPECT_EQ(storeAccounts(), stored);
  list()->setListIndex(0);
  dragWithTheMouse(list(), list()->visualRect(list()->model()->index(0, 0)).center(),
                   lowerHalfOf(1));
  EXPECT_EQ(column(0), QStringList({"One", "Two"}));
}

TEST_F(TrafficListTest, NewMakesTheDefaultFlightOrACopyAndSelectsIt) {
  writeFlights({"Harbor Bakery"});
  TrafficEditorPage& page = openTraffic();
  Module1::SpotCategories[0] = QStringLiteral("Default");
  Logging::SetClock([] { return QDateTime(QDate(2026, 12, 14), QTime(15, 47)); });
  TrafficModule::RefreshAllFlights = true;
  Module1::Timer1->minuteInterleve = 0;

  list()->setListIndex(-1);
  // The editor enables its account field when it shows the new flight.
  page.AccountNameField->setEnabled(true);
  page.NewFlightButton->click();
  ASSERT_EQ(list()->listCount(), 2);
  QStringList row;
  for (int c = 0; c < 6; ++c) row << list()->cell(1, c);
  EXPECT_EQ(row, QStringList({"Account", "2026-12-14 00:00:00 (Mon)", "2026-12-21 00:00:00 (Mon)",
                              "0/0/0", "0-Default", "None"}));
  EXPECT_TRUE(list()->cell(1, 6).startsWith("3,880,051,200."));
  EXPECT_EQ(list()->listIndex(), 1);
  EXPECT_EQ(page.CurrentFlight(), TrafficModule::Flight.back().get());
  EXPECT_TRUE(page.AccountNameField->hasFocus());
  EXPECT_EQ(page.AccountNameField->selectedText(), page.AccountNameField->text());
  // Nothing asked of the clock: its regular refresh brings the runs.
  EXPECT_TRUE(TrafficModule::RefreshAllFlights);
  EXPECT_EQ(Module1::Timer1->minuteInterleve, 0);

  // With the first flight selected: its copy, made now.
  list()->setListIndex(0);
  page.NewFlightButton->click();
  ASSERT_EQ(list()->listCount(), 3);
  EXPECT_EQ(list()->cell(2, 0), "Harbor Bakery");
  EXPECT_EQ(list()->cell(2, 3), "0/0/0");
  EXPECT_EQ(list()->listIndex(), 2);
  ASSERT_EQ(TrafficModule::Flight.size(), 3u);
  EXPECT_EQ(TrafficModule::Flight[2]->AccountName, "Harbor Bakery");
  EXPECT_NE(TrafficModule::Flight[2]->Serial, TrafficModule::Flight[0]->Serial);
  EXPECT_NE(list()->cell(2, 6), list()->cell(1, 6));
  EXPECT_EQ(page.CurrentFlight(), TrafficModule::Flight[2].get());
}

TEST_F(TrafficListTest, DeleteRemovesTheSelectedFlightsAndSelectsAsThePartSays) {
  struct Case {
    int rows;
    QList<int> selected;
    QStringList left;
    int selectedAfter;
  };
  const QStringList six{"A", "B", "C", "D", "E", "F"};
  const std::vector<Case> cases{
      {5, {3}, {"A", "B", "C", "E"}, 2},
      {5, {0}, {"B", "C", "D", "E"}, -1},
      {2, {0}, {"B"}, 0},
      {2, {1}, {"A"}, 0},
      {6, {0, 2, 4}, {"B", "D", "F"}, -1},
      {3, {0, 2}, {"B"}, 0},
      {3, {0, 1, 2}, {}, -1},
  };
  TrafficEditorPage& page = openTraffic();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows * 100 + c.selected.first());
    refill(six.mid(0, c.rows));
    selectRows(list(), c.selected);
    TrafficModule::RefreshAllFlights = true;
    Module1::Timer1->minuteInterleve = 0;
    answerSure(true);
    press(page.DeleteFlightButton);
    EXPECT_EQ(column(0), c.left);
    EXPECT_EQ(storeAccounts(), c.left);
    EXPECT_EQ(list()->listIndex(), c.selectedAfter);
    EXPECT_EQ(page.CurrentFlightIndex(), c.selectedAfter < 0 ? -1 : c.selectedAfter);
    EXPECT_EQ(page.FlightTimesBox->listCount(), 0);
    EXPECT_FALSE(TrafficModule::RefreshAllFlights);
    EXPECT_EQ(Module1::Timer1->minuteInterleve, 13);
  }
}

TEST_F(TrafficListTest, DeleteCancelledOrOfARowWithoutFlightTouchesNoOtherFlight) {
  writeFlights({"A", "B"});
  TrafficEditorPage& page = openTraffic();
  selectRows(list(), {1});
  Module1::Timer1->minuteInterleve = 0;
  answerSure(false);
  press(page.DeleteFlightButton);
  EXPECT_EQ(column(0), QStringList({"A", "B"}));
  EXPECT_EQ(storeAccounts(), QStringList({"A", "B"}));
  EXPECT_EQ(list()->listIndex(), 1);
  EXPECT_EQ(Module1::Timer1->minuteInterleve, 0);

  page.AddRow({"Ghost", "", "", "", "", "", "no such serial"});
  selectRows(list(), {2});
  answerSure(true);
  press(page.DeleteFlightButton);
  EXPECT_EQ(column(0), QStringList({"A", "B"}));
  EXPECT_EQ(storeAccounts(), QStringList({"A", "B"}));
  EXPECT_EQ(list()->listIndex(), 1);
}

class TrafficRunLogTest : public TrafficListTest {
 protected:
  // One flight whose log holds five runs, counted by a look, its cell 12/5/30.
  TrafficEditorPage& openWithFiveRuns() {
    writeFlights({"Harbor Bakery"});
    TrafficEditorPage& page = openTraffic();
    serial = TrafficModule::Flight[0]->Serial;
    log = TrafficModule::FlightLogPath(serial);
    EXPECT_TRUE(TrafficModule::EnsureFlightLogFolder());
    QFile file(log);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1\n2\r\n3\r4\n5");
    file.close();
    TrafficModule::AdRan(true);
    EXPECT_EQ(TrafficModule::Flight[0]->Completed, 5);
    list()->setCell(0, 3, "12/5/30");
    list()->setListIndex(0);
    return page;
  }
  QString serial, log;
};

TEST_F(TrafficRunLogTest, ResetDeletesTheLogAndZeroesTheActualRuns) {
  TrafficEditorPage& page = openWithFiveRuns();
  QString asked;
  answerBox("Reset", &asked);
  press(page.ResetActualButton);
  EXPECT_EQ(asked,
            "Do you really want to reset to the actual run log for this flight?\n"
            "If you do, the actual column will be set to 0 and the flight report will be erased.");
  EXPECT_FALSE(QFile::exists(log));
  EXPECT_EQ(TrafficModule::Flight[0]->Completed, 0);
  EXPECT_EQ(list()->cell(0, 3), "12/0/30");

  // Again, with no log left: no error, still 0.
  list()->setCell(0, 3, "12/7/30");
  answerBox("Reset");
  press(page.ResetActualButton);
  EXPECT_EQ(list()->cell(0, 3), "12/0/30");
}

TEST_F(TrafficRunLogTest, CancelAndAnUndeletableLogKeepTheCount) {
  TrafficEditorPage& page = openWithFiveRuns();
  answerBox("Cancel");
  press(page.ResetActualButton);
  EXPECT_TRUE(QFile::exists(log));
  EXPECT_EQ(TrafficModule::Flight[0]->Completed, 5);
  EXPECT_EQ(list()->cell(0, 3), "12/5/30");

  // A folder bearing the log's name cannot be deleted as a log.
  ASSERT_TRUE(QFile::remove(log));
  ASSERT_TRUE(QDir().mkpath(log));
  QString alert;
  answerModal<QMessageBox>([&alert](QMessageBox* box) {
    // The alert after the confirmation.
    answerModal<QMessageBox>([&alert](QMessageBox* shown) {
      alert = shown->text() + "\n" + shown->informativeText();
      shown->accept();
    });
    for (QAbstractButton* b : box->buttons())
      if (b->text() == "Reset") b->click();
  });
  press(page.ResetActualButton);
  EXPECT_TRUE(QFileInfo(log).isDir());
  EXPECT_EQ(TrafficModule::Flight[0]->Completed, 5);
  EXPECT_EQ(list()->cell(0, 3), "12/5/30");
  EXPECT_TRUE(alert.contains("run log")) << alert.toStdString();
}

// The podcast timer's walk ends with a look at the flight logs.
TEST_F(TrafficRunLogTest, ThePodcastTimerCountsTheLogs) {
  writeFlights({"Harbor Bakery", "Hidden"});
  openTraffic();
  EXPECT_EQ(traffic().findChild<QTimer*>(), nullptr) << "the page keeps no timer of its own";
  PodcastTimer& timer = PodcastModule::PodcastTimer1();
  // A flight hidden by the search is counted too.
  typeSearch("Harbor");
  for (const auto& flight : TrafficModule::Flight) {
    ASSERT_TRUE(TrafficModule::EnsureFlightLogFolder());
    QFile file(TrafficModule::FlightLogPath(flight->Serial));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("run\nrun\nrun\n");
  }
  timer.start(10);
  EXPECT_TRUE(QTest::qWaitFor([] { return TrafficModule::Flight[1]->Completed == 3; }, 5000));
  EXPECT_EQ(TrafficModule::Flight[0]->Completed, 3);
  EXPECT_EQ(list()->cell(0, 3).section('/', 1, 1), "3");
}

}  // namespace
