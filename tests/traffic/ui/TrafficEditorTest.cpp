/*
 * Drives the Traffic page's editor through real key presses, clicks, pastes and dialogs, then
 * compares the flight in memory, the cells of the flights list and the text of the controls. The
 * tests share one fixture, whose helpers build on process-wide state: the flights in
 * TrafficModule, the labels and timer in Module1 and the date chooser in CalModule. Files have to
 * be written first, then the window opened, which reads them, and a flight selected before a field
 * is edited. Tests about refreshes reset the timer marks just before the action and read them just
 * after. The last test also runs itself in a second process to see what survives a restart.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include "clock/ClockHooks.h"
#include "clock/ClockTimers.h"
#include "log/Logging.h"
#include "platform/Calendar.h"
#include "platform/Folders.h"
#include "settings/PreferenceValues.h"
#include "support/FreshProcess.h"
#include "support/QtPrinters.h"
#include "traffic/TrafficFlight.h"
#include "traffic/TrafficModule.h"
#include "traffic/TrafficText.h"
#include "traffic/ui/TrafficWindow.h"
#include "ui/dialogs/DateTimeWindow.h"

// The flight editor of the Traffic page on the real window: what it shows for the
// selection, and what each of its fields writes into the flight, the flights list and the
// preferences.
namespace {

using platform::LocalSeconds;

// Column numbers in the flights list, which is read through cell(row, column); column 3 has no
// name because no test needs it alone.
constexpr int kAccount = 0, kStart = 1, kStop = 2, kCategory = 4, kAudio = 5;

// Call writeLabels and writeFlights before openEditor, because openEditor is what reads their
// files into memory.
class TrafficEditor : public TrafficWindowTest {
 protected:
  // Runs before each test on top of the base set-up. HourArray is static and would otherwise grow
  // with each test in the same process, so it is emptied before the build.
  void SetUp() override {
    TrafficWindowTest::SetUp();
    // The time tables are appended to: built once, as in a run.
    Module1::HourArray.clear();
    Module1::BuildTimeArrays();
    // The clock stands still at 15:47 on 14 December 2026, a moment inside the run of both sample
    // flights, so results do not depend on the day the tests run.
    Logging::SetClock([] { return QDateTime(QDate(2026, 12, 14), QTime(15, 47)); });
  }
  // Undoes the fixture's own changes before the base class takes down the rest. A chooser that a
  // test left open is deleted first, and the empty function takes the fixed clock away so that it
  // cannot reach the next test.
  void TearDown() override {
    if (CalModule::CalTimeChooser) delete CalModule::CalTimeChooser.data();
    Logging::SetClock({});
    TrafficWindowTest::TearDown();
  }

  // Two flights written as files: "Harbor Bakery" (category 0, notes on two lines,
  // 2026-12-01 06:00 to 2026-12-31 12:00, keys 012 and 014) and "Evening Spots".
  void writeFlights() {
    TrafficFlight bakery;
    bakery.Serial = "3,880,051,200.100";
    bakery.AccountName = "Harbor Bakery";
    bakery.FlightInfo = "Fresh bread\rTwo lines";
    bakery.Start = LocalSeconds::from(QDate(2026, 12, 1), QTime(6, 0));
    // The index counts half hours from midnight, so it must agree with the time set above: 06:00
    // is 12 and 12:00 is 24.
    bakery.starttimeIndex = 12;
    bakery.Stop = LocalSeconds::from(QDate(2026, 12, 31), QTime(12, 0));
    bakery.stoptimeIndex = 24;
    // A key is one digit for the day followed by two for the half hour: "012" is day 0, row 12,
    // which is 06:00.
    bakery.FlightTimes = {"012", "014"};
    bakery.AudioFile = home() + "/Spots/Bakery.wav";
    // The copy keeps the dates, notes and audio file of the first flight. The serial has to
    // differ, since flights are looked up by it.
    TrafficFlight evening = bakery;
    evening.Serial = "3,880,051,200.200";
    evening.AccountName = "Evening Spots";
    evening.category = 1;
    evening.FlightTimes = {"136"};
    // A failed ASSERT in a helper leaves only the helper, not the test that called it.
    ASSERT_TRUE(bakery.SaveSettings());
    ASSERT_TRUE(evening.SaveSettings());
  }
  // The window opened as start-up opens it: the programs, the window, then the preferences
  // (which refill the category menu through the window) and the flights.
  TrafficEditorPage& openEditor() {
    // EXPECT is used here because ASSERT returns without a value, which does not compile in a
    // function that returns a reference.
    EXPECT_TRUE(store::ReadStores({QStringLiteral("programs")}));
    ProgramList::instance();
    EXPECT_TRUE(store::ReadStores({QStringLiteral("preferences"), QStringLiteral("traffic")}));
    frontWindow();
    EXPECT_TRUE(Menu::instance().choose(QStringLiteral("ViewTraffic")));
    QApplication::processEvents();
    return traffic();
  }
  // Labels 0 "Default", 1 "Station IDs", 2 "R&B", 3 "Drive-time" in the preferences file.
  static void writeLabels() {
    // Only memory changes until WritePreferences runs, and openEditor later reads the labels back
    // from the file. Label 0 is not set here.
    Module1::SpotCategories[1] = "Station IDs";
    Module1::SpotCategories[2] = "R&B";
    Module1::SpotCategories[3] = "Drive-time";
    ASSERT_TRUE(Module1::WritePreferences());
  }

  // Goes from the row to its serial and from the serial to the flight, so it does not rely on the
  // list and the Flight vector having the same order. The row must hold a flight.
  static TrafficFlight& flightAt(int row) {
    const int index = TrafficModule::GetFlightIndexFromSerial(traffic().SerialOfRow(row));
    EXPECT_GE(index, 0);
    return *TrafficModule::Flight[size_t(index)];
  }
  // Finds the row by the exact text of its account cell and gives -1 when there is none. After a
  // rename the old name no longer finds it, so tests keep the row number from before the edit.
  static int rowOf(const QString& account) {
    for (int r = 0; r < traffic().FlightsListBox->listCount(); ++r)
      if (traffic().FlightsListBox->cell(r, kAccount) == account) return r;
    return -1;
  }
  static QString cell(int row, int column) { return traffic().FlightsListBox->cell(row, column); }
  // Selects exactly these rows in one change of the list's selection, as a click does.
  static void selectFlights(const QList<int>& rows) { selectRows(traffic().FlightsListBox, rows); }
  // Selects the flight's row alone; the row.
  static int select(const QString& account) {
    const int row = rowOf(account);
    selectFlights({row});
    return row;
  }
  // A user's choice of a menu row.
  static void choose(ui::PopupMenu* menu, int row) {
    // Moving the row and announcing the choice are separate steps: the signal is emitted by hand
    // to play the user's part, and it carries the row, which may be -1.
    menu->setCurrentIndex(row);
    emit menu->activated(row);
  }
  // Sets both marks to the opposite of what refreshAsked looks for, so a value left by an earlier
  // step cannot pass as a new request.
  static void noRefreshAsked() {
    Module1::Timer1->minuteInterleve = 0;
    TrafficModule::RefreshAllFlights = true;
  }
  // A request for one flight's refresh shows as both marks together: the counter at 13 and the
  // flag for all flights off.
  static bool refreshAsked() {
    return Module1::Timer1->minuteInterleve == 13 && !TrafficModule::RefreshAllFlights;
  }
  // Rows of the flight-times grid as the week refresh writes them, one per key.
  static void showGridRows(const QStringList& keys) {
    // Each row has eight texts, with the tick in column 0 and the key in column 7, where
    // tickedKeys reads it. For "136" the day comes from WeekArray[1] and the time from
    // HourArray[36], which is 18:00.
    std::vector<WeekGrid::FlightTimesRow> rows;
    for (const QString& key : keys) {
      WeekGrid::FlightTimesRow row;
      row.texts = {"",
                   Module1::WeekArray[key.left(1).toInt()],
                   Module1::HourArray[key.mid(1).toInt()],
                   "Morning",
                   "60",
                   " 0/0",
                   "",
                   key};
      rows.push_back(row);
    }
    traffic().SetFlightTimesRows(rows);
  }
  // Collects keys in row order, so an expected list must follow the order given to showGridRows.
  static QStringList tickedKeys() {
    QStringList keys;
    const ui::Listbox* grid = traffic().FlightTimesBox;
    for (int r = 0; r < grid->listCount(); ++r)
      if (grid->cellCheck(r, 0)) keys << grid->cell(r, 7);
    return keys;
  }
};

// The 27 controls that exactly one selected flight enables.
QList<QWidget*> editorControls(const TrafficEditorPage& p) {
  // The last two, Delete and New, also have rules of their own when no flight or several are
  // selected.
  return {p.AccountNameField,        p.AccountStatic,          p.CategoryStatic,
          p.FlightCategoryMenu,      p.FlightInfoTextArea,     p.FlightInfoStatic,
          p.AudioFileStatic,         p.FlightParametersStatic, p.FlightTimesStatic,
          p.StartTimeButton,         p.StopTimeButton,         p.TrafficStartMenu,
          p.TrafficStopMenu,         p.TrafficStartStatic,     p.TrafficStopStatic,
          p.TrafficAudioStatic,      p.ChooseAudioButton,      p.ShowAudioButton,
          p.RemoveAudioButton,       p.FlightTimesBox,         p.CheckAllButton,
          p.UncheckAllButton,        p.CheckButtonDaysMenu,    p.CheckButtonHoursMenu,
          p.CheckButtonProgramsMenu, p.DeleteFlightButton,     p.NewFlightButton};
}

// Checks the loaded editor first, then empties it in two ways, and finally proves that neither
// direction altered a flight.
TEST_F(TrafficEditor, showsOneFlightAndEmptiesItselfForNoneOrSeveral) {
  writeLabels();
  writeFlights();
  TrafficEditorPage& p = openEditor();
  // Two of these four keys belong to Harbor Bakery, so ticking every row or no row would both
  // fail.
  showGridRows({"012", "013", "014", "136"});
  ASSERT_EQ(p.FlightsListBox->listCount(), 2);
  // The file form of both flights is kept as one text, so a change to any field that is saved
  // shows up in the comparison at the end.
  const QByteArray before = flightAt(0).FileText() + flightAt(1).FileText();

  const int row = select("Harbor Bakery");
  for (QWidget* w : editorControls(p)) EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  for (QWidget* w : {p.ViewFlightLogButton, p.PreflightButton, p.ResetActualButton})
    EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_EQ(p.AccountNameField->text(), "Harbor Bakery");
  EXPECT_EQ(p.FlightCategoryMenu->currentText(), "0-Default");
  // The flight holds a carriage return between its lines, while the text area shows a line feed.
  EXPECT_EQ(p.FlightInfoTextArea->toPlainText(), "Fresh bread\nTwo lines");
  EXPECT_EQ(p.StartTimeButton->text(), TrafficModule::DateCaption(flightAt(row).Start));
  EXPECT_EQ(p.TrafficStartMenu->listIndex(), 12);
  EXPECT_EQ(p.StopTimeButton->text(), TrafficModule::DateCaption(flightAt(row).Stop));
  EXPECT_EQ(p.TrafficStopMenu->listIndex(), 24);
  EXPECT_EQ(tickedKeys(), QStringList({"012", "014"}));
  EXPECT_EQ(p.AudioFileStatic->text(), home() + "/Spots/Bakery.wav");
  // mkpath also succeeds when the folder is already there, so a repeated run passes.
  EXPECT_TRUE(QDir().mkpath(QStringLiteral(QS_SCREENS)));
  EXPECT_TRUE(window().grab().save(QStringLiteral(QS_SCREENS "/traffic-editor-flight.png")));

  // With nothing selected a flight can be added but not deleted; with two selected it is the other
  // way round.
  const struct {
    QList<int> rows;
    bool newOn, deleteOn;
  } states[] = {{{}, true, false}, {{0, 1}, false, true}};
  for (const auto& s : states) {
    SCOPED_TRACE(s.rows.size());
    // Loads a flight before each state. Otherwise the second round would start from an editor that
    // is already empty and could pass without anything being cleared.
    selectFlights({row});
    selectFlights(s.rows);
    for (QWidget* w : editorControls(p)) {
      if (w == p.NewFlightButton || w == p.DeleteFlightButton) continue;
      EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }
    for (QWidget* w : {p.ViewFlightLogButton, p.PreflightButton, p.ResetActualButton})
      EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(p.NewFlightButton->isEnabled(), s.newOn);
    EXPECT_EQ(p.DeleteFlightButton->isEnabled(), s.deleteOn);
    EXPECT_TRUE(p.AccountNameField->text().isEmpty());
    EXPECT_TRUE(p.FlightInfoTextArea->toPlainText().isEmpty());
    // An empty category is row -1, because row 0 is a real category, whereas the half-hour menus
    // fall back to row 0.
    EXPECT_EQ(p.FlightCategoryMenu->listIndex(), -1);
    EXPECT_EQ(p.StartTimeButton->text(), "None");
    EXPECT_EQ(p.StopTimeButton->text(), "None");
    EXPECT_EQ(p.TrafficStartMenu->listIndex(), 0);
    EXPECT_EQ(p.TrafficStopMenu->listIndex(), 0);
    EXPECT_TRUE(p.AudioFileStatic->text().isEmpty());
    EXPECT_TRUE(tickedKeys().isEmpty());
    // These two controls do not depend on the selection and stay usable throughout.
    EXPECT_TRUE(p.CategoryDefineButton->isEnabled());
    EXPECT_TRUE(p.RunOverbookingsCheckbox->isEnabled());
  }
  // Loading and emptying wrote nothing back into either flight.
  EXPECT_EQ(flightAt(0).FileText() + flightAt(1).FileText(), before);
}

// Covers typing, pasting, the length limit and an empty name in turn, checking that the flight
// follows the field at each step.
TEST_F(TrafficEditor, theAccountTakesNoColonAndIsNamedAccountWhenLeftEmpty) {
  writeFlights();
  TrafficEditorPage& p = openEditor();
  const int row = select("Harbor Bakery");
  noRefreshAsked();
  p.AccountNameField->setFocus();
  // Selecting the whole text first makes the typing replace the old name instead of adding to it.
  p.AccountNameField->selectAll();
  QTest::keyClicks(p.AccountNameField, "Ads: Bakery");
  EXPECT_EQ(p.AccountNameField->text(), "Ads- Bakery");
  EXPECT_EQ(flightAt(row).AccountName, "Ads- Bakery");
  EXPECT_EQ(cell(row, kAccount), "Ads- Bakery");

  // A paste arrives in one piece rather than key by key. Each colon becomes one hyphen, so the
  // double colon gives two.
  QGuiApplication::clipboard()->setText("a:b::c");
  p.AccountNameField->selectAll();
  p.AccountNameField->paste();
  EXPECT_EQ(p.AccountNameField->text(), "a-b--c");
  EXPECT_EQ(flightAt(row).AccountName, "a-b--c");
  EXPECT_EQ(cell(row, kAccount), "a-b--c");

  p.AccountNameField->selectAll();
  // Of 300 letters the flight keeps 255; each is one byte here, so characters and bytes give the
  // same limit.
  QTest::keyClicks(p.AccountNameField, QString(300, u'x'));
  EXPECT_EQ(flightAt(row).AccountName, QString(255, u'x'));

  p.AccountNameField->selectAll();
  // The name may be empty while the field has the focus. "Account" is filled in only when the
  // focus moves to the list, and then in the field, the flight and the cell alike.
  QTest::keyClick(p.AccountNameField, Qt::Key_Delete);
  EXPECT_EQ(flightAt(row).AccountName, "");
  p.FlightsListBox->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(p.AccountNameField->text(), "Account");
  EXPECT_EQ(flightAt(row).AccountName, "Account");
  EXPECT_EQ(cell(row, kAccount), "Account");
  // The counter was reset before the first key, so this covers every edit above: renaming asks for
  // no refresh.
  EXPECT_EQ(Module1::Timer1->minuteInterleve, 0);
}

TEST_F(TrafficEditor, notesKeepCrInTheFlightAndTouchNoCellNorAskForARefresh) {
  writeFlights();
  TrafficEditorPage& p = openEditor();
  const int row = select("Harbor Bakery");
  // All seven cells are copied before the edit, so a change in any column is caught.
  QStringList cells;
  for (int c = 0; c < 7; ++c) cells << cell(row, c);
  noRefreshAsked();
  p.FlightInfoTextArea->setFocus();
  // The cursor goes to the end so that the new line follows the existing two.
  p.FlightInfoTextArea->moveCursor(QTextCursor::End);
  QTest::keyClick(p.FlightInfoTextArea, Qt::Key_Return);
  QTest::keyClicks(p.FlightInfoTextArea, "Third");
  EXPECT_EQ(flightAt(row).FlightInfo, "Fresh bread\rTwo lines\rThird");
  for (int c = 0; c < 7; ++c) EXPECT_EQ(cell(row, c), cells[c]) << c;
  EXPECT_EQ(Module1::Timer1->minuteInterleve, 0);
  // The clock leaves the refresh out while the focus is in the notes or the account.
  EXPECT_TRUE(Module1::CurrentClockHooks().focusInTrafficText());
  p.AccountNameField->setFocus();
  EXPECT_TRUE(Module1::CurrentClockHooks().focusInTrafficText());
  p.FlightsListBox->setFocus();
  EXPECT_FALSE(Module1::CurrentClockHooks().focusInTrafficText());
}

TEST_F(TrafficEditor, theCategoryMenuReadsAsTheCellsAndARefillKeepsTheCategory) {
  writeLabels();
  writeFlights();
  TrafficEditorPage& p = openEditor();
  // Categories run from 0 to 20, and one without a label still has a row, reading as its number
  // and a hyphen.
  ASSERT_EQ(p.FlightCategoryMenu->listCount(), 21);
  QStringList rows;
  for (int r = 0; r < 21; ++r) rows << p.FlightCategoryMenu->rowText(r);
  EXPECT_EQ(rows.mid(0, 5),
            QStringList({"0-Default", "1-Station IDs", "2-R&B", "3-Drive-time", "4-"}));
  EXPECT_EQ(rows[20], "20-");
  EXPECT_EQ(p.FlightCategoryMenu->listIndex(), -1);

  // This flight starts in category 1, which none of the cases below uses, so every choice is a
  // real change.
  const int row = select("Evening Spots");
  const struct {
    int menuRow;
    const char* cell;
  } cases[] = {{2, "2-R&B"}, {3, "3-Drive-time"}, {0, "0-Default"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    noRefreshAsked();
    choose(p.FlightCategoryMenu, c.menuRow);
    EXPECT_EQ(flightAt(row).category, c.menuRow);
    EXPECT_EQ(cell(row, kCategory), c.cell);
    // The cell and the menu row must read the same, including the single ampersand in "R&B".
    EXPECT_EQ(cell(row, kCategory), p.FlightCategoryMenu->rowText(c.menuRow));
    EXPECT_TRUE(refreshAsked());
  }
  // A change that names no row leaves the category.
  choose(p.FlightCategoryMenu, -1);
  EXPECT_EQ(flightAt(row).category, 0);

  choose(p.FlightCategoryMenu, 3);
  // The label changes in memory only, and the refill is asked for through the window hooks. Row 3
  // must still be the current one afterwards, with its new text, and the flight must still hold 3.
  Module1::SpotCategories[3] = "Drive & Home";
  Preferences::windowHooks()->RefreshCategoryMenu();
  EXPECT_EQ(p.FlightCategoryMenu->currentText(), "3-Drive & Home");
  EXPECT_EQ(flightAt(row).category, 3);
}

TEST_F(TrafficEditor, halfHourMenusHold48RowsAndRow13Is0630) {
  writeFlights();
  TrafficEditorPage& p = openEditor();
  for (ui::PopupMenu* m : {p.TrafficStartMenu, p.TrafficStopMenu}) {
    // A day has 24 times 2 half hours. Row 13 is 13 times 30 minutes, or 390 minutes, which is
    // 06:30.
    EXPECT_EQ(m->listCount(), 48);
    EXPECT_EQ(m->rowText(13), Module1::HourArray[13]);
  }
  const int row = select("Harbor Bakery");
  noRefreshAsked();
  choose(p.TrafficStartMenu, 13);
  // The menu changes only the time of day; 1 December stays, and the index in the flight moves
  // along with the time.
  EXPECT_EQ(flightAt(row).Start, LocalSeconds::from(QDate(2026, 12, 1), QTime(6, 30)));
  EXPECT_EQ(flightAt(row).starttimeIndex, 13);
  EXPECT_EQ(cell(row, kStart), "2026-12-01 06:30:00 (Tue)");
  EXPECT_TRUE(refreshAsked());

  // Without a date the cell stays; the refresh is still asked for.
  p.StopTimeButton->setText("None");
  const QString stopCell = cell(row, kStop);
  noRefreshAsked();
  choose(p.TrafficStopMenu, 3);
  EXPECT_FALSE(flightAt(row).Stop.has_value());
  EXPECT_EQ(cell(row, kStop), stopCell);
  EXPECT_TRUE(refreshAsked());
}

TEST_F(TrafficEditor, theDateChooserOpensBesideItsButtonAndWritesAPickOrNone) {
  writeFlights();
  TrafficEditorPage& p = openEditor();
  const int row = select("Harbor Bakery");
  // Positions are measured from the page's own place on the screen, so the check holds wherever
  // the window opens.
  const QPoint pageAt = p.page()->mapToGlobal(QPoint(0, 0));
  const struct {
    const char* caption;
    // Without a date the calendar spans 2022 to 2030, four years either side of the fixed clock's
    // 2026. A caption from 2015 moves the first year back to 2015 and leaves the last one alone.
    int first, last;
  } years[] = {{"None", 2022, 2030}, {"Friday, March 6, 2015", 2015, 2030}};
  for (const auto& y : years) {
    SCOPED_TRACE(y.caption);
    p.StopTimeButton->setText(y.caption);
    QTest::mouseClick(p.StopTimeButton, Qt::LeftButton);
    DateTimeWindow* chooser = CalModule::CalTimeChooser.data();
    ASSERT_NE(chooser, nullptr);
    // Its left edge at the button's right edge, its top 90 above the button's: the button at
    // 323, 482 and 200 wide on a page at 100, 50 puts it at 623, 442 (the page's height moves
    // the button's top with the page's bottom edge).
    const QPoint button = p.StopTimeButton->mapTo(p.page(), QPoint(0, 0));
    // Across: 100 + 323 + 200 = 623. Down: 50 + 482 - 90 = 442. With the button's top at 500
    // instead, the expected top is 500 - 482 + 442 = 460.
    EXPECT_EQ(chooser->geometry().topLeft() - pageAt + QPoint(100, 50),
              QPoint(623, button.y() - 482 + 442));
    QCalendarWidget* calendar = chooser->Date_Time_Container1->Calendar1;
    EXPECT_EQ(calendar->minimumDate(), QDate(y.first, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(y.last, 12, 31));
    EXPECT_EQ(chooser->Date_Time_Container1->ProgTrafTask, 1);
    // False stands for the stop date, which is where a pick made from this button is written.
    EXPECT_FALSE(chooser->Date_Time_Container1->isStart);
    chooser->Date_Time_Container1->CancelButton->click();
  }

  // A pick keeps the menu's half hour and asks for the refresh.
  p.StopTimeButton->setText(TrafficModule::DateCaption(flightAt(row).Stop));
  QTest::mouseClick(p.StopTimeButton, Qt::LeftButton);
  noRefreshAsked();
  // The calendar's signal stands in for a click on a day. It carries a date without a time, so the
  // 12:00 expected below comes from row 24 of the stop menu.
  emit CalModule::CalTimeChooser->Date_Time_Container1->Calendar1->clicked(QDate(2027, 1, 9));
  EXPECT_EQ(p.StopTimeButton->text(),
            TrafficModule::DateCaption(LocalSeconds::from(QDate(2027, 1, 9))));
  EXPECT_EQ(flightAt(row).Stop, LocalSeconds::from(QDate(2027, 1, 9), QTime(12, 0)));
  EXPECT_EQ(cell(row, kStop), "2027-01-09 12:00:00 (Sat)");
  EXPECT_TRUE(refreshAsked());

  // "None" removes the date and asks for the flight's runs as a chosen date does.
  QTest::mouseClick(p.StartTimeButton, Qt::LeftButton);
  noRefreshAsked();
  CalModule::CalTimeChooser->Date_Time_Container1->NoneButton->click();
  EXPECT_EQ(p.StartTimeButton->text(), "None");
  EXPECT_FALSE(flightAt(row).Start.has_value());
  // Choosing None empties the cell, unlike a half hour chosen without a date, which leaves the old
  // text there.
  EXPECT_EQ(cell(row, kStart), "");
  EXPECT_EQ(Module1::Timer1->minuteInterleve, 13);
  EXPECT_FALSE(TrafficModule::RefreshAllFlights);
}

TEST_F(TrafficEditor, aFolderChosenInThePanelShowsAsWrittenAndRemoveLeavesNone) {
  writeFlights();
  // The ampersand in the folder's name has to come through unchanged in the label, which shows the
  // whole path, and in the cell, which shows only the last part.
  const QString folder = home() + "/Spots & Jingles";
  ASSERT_TRUE(QDir().mkpath(folder));
  TrafficEditorPage& p = openEditor();
  const int row = select("Harbor Bakery");

  QString title, button;
  // The answer is set up before the click because a modal dialog holds the click until it closes.
  // The lambda fills title and button by reference during that time.
  answerModal<QFileDialog>([&](QFileDialog* dialog) {
    title = dialog->windowTitle();
    dialog->setDirectory(home());
    dialog->selectFile(folder);
    auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox");
    for (QAbstractButton* b : box->buttons())
      if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) {
        button = b->text();
        b->click();
      }
  });
  noRefreshAsked();
  QTest::mouseClick(p.ChooseAudioButton, Qt::LeftButton);
  EXPECT_EQ(title, "Select audio file or folder");
  EXPECT_EQ(button, "Select");
  EXPECT_EQ(flightAt(row).AudioFile, folder);
  EXPECT_EQ(p.AudioFileStatic->text(), folder);
  EXPECT_EQ(cell(row, kAudio), "Spots & Jingles");
  EXPECT_TRUE(refreshAsked());

  // A cancelled panel changes nothing.
  answerModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
  noRefreshAsked();
  QTest::mouseClick(p.ChooseAudioButton, Qt::LeftButton);
  EXPECT_EQ(flightAt(row).AudioFile, folder);
  EXPECT_EQ(Module1::Timer1->minuteInterleve, 0);

  // The marks are still as reset before the cancelled panel, so the request seen below can only
  // come from the removal.
  QTest::mouseClick(p.RemoveAudioButton, Qt::LeftButton);
  EXPECT_TRUE(flightAt(row).AudioFile.isEmpty());
  EXPECT_TRUE(p.AudioFileStatic->text().isEmpty());
  EXPECT_EQ(cell(row, kAudio), "None");
  EXPECT_TRUE(refreshAsked());
}

TEST_F(TrafficEditor, runOverbookingsWritesThePreferencesOnlyWhenClicked) {
  TrafficEditorPage& p = openEditor();
  const QString file = Preferences::FilePath();
  // With the file gone, its mere existence later tells whether anything was written.
  QFile::remove(file);
  // As start-up sets it, while the window is opening: no file.
  {
    // A click while opening is set flips the box but must leave both the flag and the file alone.
    window().opening = true;
    p.ShowRunOverbookings(true);
    QTest::mouseClick(p.RunOverbookingsCheckbox, Qt::LeftButton);
    window().opening = false;
  }
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_TRUE(Module1::RunOverbookings);

  // The earlier click left the box unticked. It is ticked again from code, so that the real click
  // turns it off and writes False.
  p.RunOverbookingsCheckbox->setChecked(true);
  QTest::mouseClick(p.RunOverbookingsCheckbox, Qt::LeftButton);
  EXPECT_FALSE(Module1::RunOverbookings);
  EXPECT_TRUE(readFile(file).contains("RunOverbookings=False"));
}

// Account names as a station types them. One a folder can be named exactly is kept and comes
// back so after a save and a restart; one it cannot is refused as it is typed, with the
// reason beside the field, and the flight keeps its name.
TEST_F(TrafficEditor, anAccountNameThatCannotComeBackAsTypedIsRefusedAsItIsTyped) {
  struct Case {
    QString typed;
    bool pasted;
    QString kept;    // the flight's account name after the field is left, and after a restart
    QString reason;  // part of the reason shown, when a key or the paste was refused
  };
  // This letter takes two bytes in UTF-8, which separates a limit in bytes from one in characters.
  const QString e = QString(QChar(0xE9));
  // 127 such letters are 254 bytes, and one more would make 256, over the limit of 255; 127 and an
  // "x" fit exactly. A refused paste is dropped whole, while a refused slash loses only itself.
  // "..." passes through "." and ".." on the way, so the field has to let those stand until it is
  // left.
  const std::vector<Case> cases = {
      {".", false, "Case 0", "named \".\""},
      {"..", false, "Case 1", "named \"..\""},
      {"Ads\tBakery", true, "Case 2", "control character"},
      {"Ads\nBakery", true, "Case 3", "control character"},
      {e.repeated(200), false, e.repeated(127), "255 bytes"},
      {"a/b", false, "ab", "\"/\""},
      {".Night Owls", false, ".Night Owls", ""},
      {"...", false, "...", ""},
      {e.repeated(127) + "x", true, e.repeated(127) + "x", ""},
  };
  // Case 0 gets "3,880,051,200.100", case 1 ends in 101, and so on. The serial stays fixed while
  // the name changes, so it still finds the flight after the restart.
  const auto serial = [](size_t i) { return QStringLiteral("3,880,051,200.%1").arg(100 + i); };
  if (InFreshProcess()) {
    // The fresh process takes over the first one's home folder, passed in QS_ACCOUNTS_HOME, and
    // must do so before it reads the flights.
    qputenv("QUILLSTONE_HOME", qgetenv("QS_ACCOUNTS_HOME"));
    platform::Folders::forgetKept();
    ASSERT_TRUE(Module1::ReadTrafficFiles());
    // The count catches a flight that was lost or that took another's place, before the names are
    // compared.
    ASSERT_EQ(TrafficModule::Flight.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
      const int index = TrafficModule::GetFlightIndexFromSerial(serial(i));
      ASSERT_GE(index, 0) << i;
      EXPECT_EQ(TrafficModule::Flight[size_t(index)]->AccountName, cases[i].kept) << i;
    }
    // Stops here so that the fresh process neither edits the flights nor starts a further process.
    return;
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    TrafficFlight flight;
    flight.Serial = serial(i);
    // The plain starting name is what a fully refused entry must fall back to.
    flight.AccountName = QStringLiteral("Case %1").arg(i);
    ASSERT_TRUE(flight.SaveSettings());
  }
  TrafficEditorPage& p = openEditor();
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    const int row = select(QStringLiteral("Case %1").arg(i));
    p.AccountNameField->setFocus();
    QApplication::processEvents();
    p.AccountNameField->selectAll();
    if (c.pasted) {
      QGuiApplication::clipboard()->setText(c.typed);
      QTest::keyClick(p.AccountNameField, Qt::Key_V, Qt::ControlModifier);
    } else {
      // Key by key, each with its text (QTest::keyClicks takes only ASCII).
      for (const QChar ch : c.typed)
        QTest::sendKeyEvent(QTest::Click, p.AccountNameField, Qt::Key(ch.toUpper().unicode()),
                            QString(ch), Qt::NoModifier);
    }
    // Read before the focus moves, while the reason for the last refusal should still be on show.
    // Cases without a reason are not checked for a tooltip.
    if (!c.reason.isEmpty()) EXPECT_TRUE(QToolTip::text().contains(c.reason)) << QToolTip::text();
    p.FlightsListBox->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(p.AccountNameField->text(), c.kept);
    EXPECT_EQ(flightAt(row).AccountName, c.kept);
    EXPECT_EQ(cell(row, kAccount), c.kept);
  }
  // The order matters: the flights must be on disk and the variable set before the new process
  // starts, since it inherits both. The name passed below has to match this test's own name, so
  // rename them together.
  ASSERT_TRUE(store::SaveStores({QStringLiteral("traffic")}));
  qputenv("QS_ACCOUNTS_HOME", home().toUtf8());
  ExpectPassesInFreshProcess(
      "TrafficEditor.anAccountNameThatCannotComeBackAsTypedIsRefusedAsItIsTyped");
  qunsetenv("QS_ACCOUNTS_HOME");
}

}  // namespace
