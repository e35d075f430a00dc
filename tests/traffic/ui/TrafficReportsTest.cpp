/*
 * Drives the report window and the category labels sheet through a real Traffic page, with flight
 * files, run logs and preferences written to disk beforehand. A test writes its files first, then
 * opens the page, selects a row where it needs one and presses a button or calls its action.
 * Results are read back from the windows, from the Window menu's item and from state shared by the
 * whole process: the labels in Module1, the refresh flag in TrafficModule and the application
 * palette. Windows are looked up through their existing() calls, which give null once a window has
 * closed.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>

#include "clock/ClockTimers.h"
#include "store/Module1.h"
#include "traffic/FlightLogs.h"
#include "traffic/TrafficModule.h"
#include "traffic/ui/CategoriesWindow.h"
#include "traffic/ui/PreflightWindow.h"
#include "traffic/ui/TrafficWindow.h"
#include "ui/controls/Controls.h"

// The Traffic page's report window and category labels sheet on the real window: the two
// report buttons and the Window menu's item, "Labels…" and its sheet.
namespace {

// Counted from 0: the fifth cell of a row, which holds a category as number, hyphen and label,
// such as "3-Food".
constexpr int kCategoryColumn = 4;

class TrafficReportsTest : public TrafficWindowTest {
 protected:
  // The palette belongs to the application, not to one test, so a dark one would carry over into
  // the tests that run next. Resetting it here also covers a test that an ASSERT ends early.
  void TearDown() override {
    QApplication::setPalette(QPalette());
    TrafficWindowTest::TearDown();
  }

  // A flight file as the editor saves it, without audio or bookings.
  void writeFlight(const QString& account, const QString& serial, int category,
                   const QString& notes = {}) {
    // Dates are taken from the day of the run, ten days back to thirty days on, so the flight is
    // current whenever the tests run. The serial is both a field of the file and the file's name.
    const QDate today = QDate::currentDate();
    const QString text =
        "Serial=" + serial + "\nStart=" + today.addDays(-10).toString(Qt::ISODate) +
        "\nstarttimeIndex=0\nStop=" + today.addDays(30).toString(Qt::ISODate) +
        "\nstoptimeIndex=0\nFlightTimes=\nAudioFile=\nCategory=" + QString::number(category) +
        "\nInfo=" + notes + "\nfolderRotation=0\nMultiplePerSegment=0\n";
    ASSERT_TRUE(writeFile(musicFolder() + "/Traffic/" + account + "/" + serial, text.toUtf8()));
  }
  // Pads the list with empty labels to 21 and joins them with TABs: label 0 and the 20 that the
  // sheet lists. A label's place in the line is its category number, so {"Default", "Automotive"}
  // makes Automotive category 1.
  void writeLabels(const QStringList& labels) {
    QStringList all = labels;
    while (all.size() < 21) all << QString();
    ASSERT_TRUE(writeFile(preferencesFolder() + "/Quillstone Scheduler Preferences",
                          ("SpotCategories=" + all.join('\t') + "\n").toUtf8()));
  }
  // The Traffic page shown, with the Window menu's report item hidden as start-up leaves it.
  TrafficEditorPage& openPage() {
    TrafficEditorPage& page = openTraffic();
    Menu::instance().setItemVisible(QStringLiteral("WindowPreflight"), false);
    return page;
  }
  static void selectFlight(int row) { selectRows(traffic().FlightsListBox, {row}); }
  // A menu without the item counts as not shown, while preflightItemText needs the item to be
  // there.
  static bool preflightItemShown() {
    const QAction* item = Menu::instance().item(QStringLiteral("WindowPreflight"));
    return item && item->isVisible();
  }
  static QString preflightItemText() {
    return Menu::instance().item(QStringLiteral("WindowPreflight"))->text();
  }
  static void savePicture(QWidget& w, const QString& name) {
    // QS_SCREENS must be a string literal, since it is joined to "/" at compile time below. An
    // existing folder is no failure for mkpath.
    QDir().mkpath(QStringLiteral(QS_SCREENS));
    EXPECT_TRUE(w.grab().save(QStringLiteral(QS_SCREENS "/") + name + ".png"));
  }
  // The sheet that Labels… opened.
  static CategoriesWindow& openLabels() {
    QTest::mouseClick(traffic().CategoryDefineButton, Qt::LeftButton);
    QApplication::processEvents();
    CategoriesWindow* sheet = CategoriesWindow::existing();
    EXPECT_TRUE(sheet);
    return *sheet;
  }
  static QStringList categoryCells() {
    QStringList cells;
    for (int row = 0; row < traffic().FlightsListBox->listCount(); ++row)
      cells << traffic().FlightsListBox->cell(row, kCategoryColumn);
    return cells;
  }
  // Waits until the closed sheet is gone.
  static void sheetGone() {
    // The sheet may outlive the click or key that closes it, so events are served until it has
    // gone. The reference from openLabels must not be used after this.
    serveUntil([] { return !CategoriesWindow::existing(); }, 5000);
    EXPECT_FALSE(CategoriesWindow::existing());
  }
};

TEST_F(TrafficReportsTest, eachReportReplacesTheOtherInOneWindowThatCtrlWCloses) {
  writeLabels({"Default"});
  writeFlight("<b>Bold", "3,880,051,200.101", 0, "<i>two</i><cr>lines");
  // The log carries the flight's serial as its name. Its two lines fall on one day, so the flight
  // report below gives one date heading with both times under it.
  ASSERT_TRUE(writeFile(logsFolder() + "/Traffic/3,880,051,200.101.log",
                        "2026-12-14 06:00:01\tspot\n2026-12-14 07:00:02\tspot\n"));
  TrafficEditorPage& page = openPage();
  ASSERT_EQ(page.FlightsListBox->listCount(), 1);
  EXPECT_FALSE(preflightItemShown());
  selectFlight(0);

  page.PreflightButton_Action();
  PreflightWindow* report = PreflightWindow::existing();
  ASSERT_TRUE(report);
  EXPECT_TRUE(report->isVisible());
  EXPECT_EQ(report->windowTitle(), "Preflight for <b>Bold");
  EXPECT_TRUE(preflightItemShown());
  EXPECT_EQ(preflightItemText(), "Preflight for <b>Bold");
  // Markup shows as written, the notes' line break as a line of its own.
  EXPECT_TRUE(report->TextArea1->toPlainText().startsWith(
      "0 future flight times for <b>Bold, Category: 0-Default\nNotes: <i>two</i>\nlines\n"))
      << report->TextArea1->toPlainText();
  EXPECT_TRUE(report->TextArea1->isReadOnly());
  EXPECT_EQ(report->TextArea1->lineWrapMode(), QPlainTextEdit::WidgetWidth);

  // Moves the bar to its end before the second report, which has to bring it back to 0.
  report->TextArea1->verticalScrollBar()->setValue(
      report->TextArea1->verticalScrollBar()->maximum());
  page.ViewFlightLogButton_Action();
  // The same object as before: the second report reuses the window and does not open another.
  EXPECT_EQ(PreflightWindow::existing(), report);
  EXPECT_EQ(report->windowTitle(), "Flight report for <b>Bold");
  EXPECT_EQ(preflightItemText(), "Flight report for <b>Bold");
  const QString text = report->TextArea1->toPlainText();
  EXPECT_TRUE(text.startsWith("Flight report of 2 actual runs for <b>Bold, Category: 0-Default\n"))
      << text;
  EXPECT_TRUE(text.endsWith("\n\n2026-12-14 (Mon)\n06:00:01, 07:00:02")) << text;
  // The first report opens with "0 future flight times", so this word would remain if the new text
  // were added to the old.
  EXPECT_FALSE(text.contains("future"));
  EXPECT_EQ(report->TextArea1->verticalScrollBar()->value(), 0);
  savePicture(*report, QStringLiteral("traffic-flight-report-window"));

  // The window follows its size down to 350 x 300, the text area with it.
  report->resize(800, 640);
  QApplication::processEvents();
  EXPECT_EQ(report->TextArea1->size(), QSize(800, 640 - PreflightWindow::kBottomMargin));
  report->resize(100, 100);
  EXPECT_EQ(report->size(), QSize(350, 300));

  // Qt serves a window's shortcuts only while that window is active, so the key waits for the
  // activation.
  QApplication::setActiveWindow(report);
  serveUntil([report] { return QApplication::activeWindow() == report; }, 5000);
  QTest::keyClick(report->TextArea1, Qt::Key_W, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_FALSE(PreflightWindow::existing());
  EXPECT_FALSE(preflightItemShown());
  // Ctrl+W closes the report alone and leaves the main window open.
  EXPECT_TRUE(window().isVisible());

  // The Window menu's item brings back an empty window until a report fills it.
  ASSERT_TRUE(Menu::instance().choose(QStringLiteral("WindowPreflight")));
  // Looked up afresh, as the earlier pointer belongs to the window that was closed.
  ASSERT_TRUE(PreflightWindow::existing());
  EXPECT_EQ(PreflightWindow::existing()->windowTitle(), "Preflight");
  EXPECT_TRUE(PreflightWindow::existing()->TextArea1->toPlainText().isEmpty());
  EXPECT_TRUE(preflightItemShown());
}

// Qt reads a single ampersand in an action's text as a mnemonic mark and drops it from iconText.
// The account's own ampersand must therefore reach the menu escaped, while the window title takes
// it as it is.
TEST_F(TrafficReportsTest, theWindowMenuShowsAnAmpersandOfTheAccountAsTyped) {
  writeFlight("Tom & Jerry", "3,880,051,200.103", 0);
  TrafficEditorPage& page = openPage();
  selectFlight(0);
  for (const bool preflight : {true, false}) {
    if (preflight)
      page.PreflightButton_Action();
    else
      page.ViewFlightLogButton_Action();
    const QString kind = preflight ? "Preflight for " : "Flight report for ";
    // The menu shows the caption without its mnemonic marks.
    EXPECT_EQ(Menu::instance().item(QStringLiteral("WindowPreflight"))->iconText(),
              kind + "Tom & Jerry");
    ASSERT_TRUE(PreflightWindow::existing());
    EXPECT_EQ(PreflightWindow::existing()->windowTitle(), kind + "Tom & Jerry");
  }
}

TEST_F(TrafficReportsTest, aRowThatNamesNoFlightOrNoRowMakesNoReport) {
  writeFlight("Acme", "3,880,051,200.102", 0);
  TrafficEditorPage& page = openPage();
  // No row is selected yet, so neither action has a flight to report on.
  page.PreflightButton_Action();
  page.ViewFlightLogButton_Action();
  EXPECT_FALSE(PreflightWindow::existing());

  // The last cell is the serial that ties a row to its flight. No flight file was written for this
  // one, so the row exists without a flight.
  page.AddRow({"Gone", "", "", "", "0-Default", "None", "3,880,051,200.999"});
  selectFlight(1);
  page.PreflightButton_Action();
  page.ViewFlightLogButton_Action();
  EXPECT_FALSE(PreflightWindow::existing());
  EXPECT_FALSE(preflightItemShown());
}

TEST_F(TrafficReportsTest, okStoresTheLabelsAndRelabelsOnlyTheirRowsUntilThePreferencesAreSaved) {
  writeLabels({"Default", "Automotive", "Retail", "Food"});
  writeFlight("Alpha", "3,880,051,200.201", 3);
  writeFlight("Beta", "3,880,051,200.202", 1);
  writeFlight("Gamma", "3,880,051,200.203", 3);
  TrafficEditorPage& page = openPage();
  ASSERT_EQ(categoryCells(), QStringList({"3-Food", "1-Automotive", "3-Food"}));

  CategoriesWindow& sheet = openLabels();
  EXPECT_EQ(sheet.windowTitle(), "Flight Category Labels");
  EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
  EXPECT_EQ(sheet.parentWidget(), &window());
  EXPECT_EQ(QApplication::activeModalWidget(), &sheet);
  // Label 0 is not listed, so row r holds label r + 1: row 0 is label 1, Automotive, and row 2 is
  // label 3, Food. Row 3 is label 4, one of the empty ones.
  ASSERT_EQ(sheet.Listbox1->listCount(), 20);
  for (int row = 0; row < 20; ++row)
    EXPECT_EQ(sheet.Listbox1->cell(row, 0), QString::number(row + 1));
  EXPECT_EQ(sheet.Listbox1->cell(0, 1), "Automotive");
  EXPECT_EQ(sheet.Listbox1->cell(2, 1), "Food");
  EXPECT_EQ(sheet.Listbox1->cell(3, 1), "");
  savePicture(sheet, QStringLiteral("traffic-category-labels"));

  // Label 3 typed over, OK pressed while its editor is still open; a label given a TAB and
  // a line feed keeps one line.
  sheet.Listbox1->setCell(4, 1, "Home\tand\ngarden");
  const QModelIndex label3 = sheet.Listbox1->model()->index(2, 1);
  sheet.Listbox1->setCurrentIndex(label3);
  sheet.Listbox1->edit(label3);
  auto* editor = qobject_cast<QLineEdit*>(sheet.Listbox1->indexWidget(label3));
  ASSERT_TRUE(editor);
  // With the old text selected, the typed label replaces "Food" and is not added to it.
  editor->selectAll();
  QTest::keyClicks(editor, "Bak-ery");
  // Both values are set to differ from those expected after OK, so the checks below show that
  // closing the sheet changed them.
  Module1::Timer1->minuteInterleve = 0;
  TrafficModule::RefreshAllFlights = true;
  sheet.OKButton->click();
  sheetGone();

  EXPECT_EQ(Module1::SpotCategories.value(3), "Bak-ery");
  // The TAB and the line feed have become spaces. In the preferences a TAB parts two labels and a
  // line feed ends the line, so either one kept would break up the list when it is read again.
  EXPECT_EQ(Module1::SpotCategories.value(5), "Home and garden");
  EXPECT_EQ(Module1::SpotCategories.value(0), "Default");
  // Alpha and Gamma are in category 3 and take the new label; Beta, in category 1, keeps its own.
  EXPECT_EQ(categoryCells(), QStringList({"3-Bak-ery", "1-Automotive", "3-Bak-ery"}));
  EXPECT_EQ(page.FlightCategoryMenu->itemText(3), "3-Bak-ery");
  EXPECT_EQ(page.FlightCategoryMenu->itemText(5), "5-Home and garden");
  EXPECT_FALSE(TrafficModule::RefreshAllFlights);
  EXPECT_EQ(Module1::Timer1->minuteInterleve, 13);

  // A label holding "-" keeps its number at the next OK.
  openLabels().OKButton->click();
  sheetGone();
  // The cell "3-Bak-ery" has two hyphens, and only the first one ends the number.
  EXPECT_EQ(categoryCells(), QStringList({"3-Bak-ery", "1-Automotive", "3-Bak-ery"}));

  const QString preferences = preferencesFolder() + "/Quillstone Scheduler Preferences";
  // OK changes the labels in memory and in the rows, not yet in the file.
  EXPECT_FALSE(readFile(preferences).contains("Bak-ery"));
  // The next save of the preferences (a build's, the quit's) writes them.
  ASSERT_TRUE(store::SaveStores({QStringLiteral("preferences")}));
  // The 15 characters cut off are "SpotCategories=". Splitting keeps empty parts, so the blank
  // labels still count towards the 21.
  QStringList labels;
  for (const QByteArray& line : readFile(preferences).split('\n'))
    if (line.startsWith("SpotCategories=")) labels = QString::fromUtf8(line.mid(15)).split(u'\t');
  ASSERT_EQ(labels.size(), 21);
  EXPECT_EQ(labels[3], "Bak-ery");
  EXPECT_EQ(labels[5], "Home and garden");
}

TEST_F(TrafficReportsTest, cancelStoresNothingAndStillAsksTheRefresh) {
  writeLabels({"Default", "Automotive"});
  writeFlight("Beta", "3,880,051,200.202", 1);
  openPage();
  CategoriesWindow& sheet = openLabels();
  // Row 0 is label 1, so this would rename Automotive if it were stored.
  sheet.Listbox1->setCell(0, 1, "Cars");
  Module1::Timer1->minuteInterleve = 0;
  TrafficModule::RefreshAllFlights = true;
  // Escape drops the changed cell, yet clears the refresh flag and sets the timer's count just as
  // OK does.
  QTest::keyClick(&sheet, Qt::Key_Escape);
  sheetGone();
  EXPECT_EQ(Module1::SpotCategories.value(1), "Automotive");
  EXPECT_EQ(categoryCells(), QStringList({"1-Automotive"}));
  EXPECT_FALSE(TrafficModule::RefreshAllFlights);
  EXPECT_EQ(Module1::Timer1->minuteInterleve, 13);
}

TEST_F(TrafficReportsTest, theLabelRowsAreStripedWithDividersLightAndDark) {
  openPage();
  // Colours are given without alpha, so the pixels compared with them are masked to their lower 24
  // bits.
  struct Case {
    bool dark;
    QRgb stripe, divider;
  };
  for (const Case& c : {Case{false, 0xF3F6FA, 0xCFCFCF}, Case{true, 0x222222, 0x666666}}) {
    SCOPED_TRACE(c.dark ? "dark" : "light");
    QPalette palette;
    if (c.dark) {
      palette.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
      palette.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    }
    QApplication::setPalette(palette);
    // Ends the test if the palette did not switch the appearance, as the colours expected below
    // belong to that appearance.
    ASSERT_EQ(ui::isDarkAppearance(), c.dark);
    CategoriesWindow& sheet = openLabels();
    // A selected or current row could be painted with a highlight over the stripe that is
    // measured.
    sheet.Listbox1->clearSelection();
    sheet.Listbox1->setCurrentIndex(QModelIndex());
    // Taking the viewport alone leaves out header and frame, so y counts from the first row. The
    // positions below are image pixels, which match widget units at a device pixel ratio of 1.
    const QImage rows = sheet.Listbox1->viewport()->grab().toImage();
    const int rowHeight = CategoriesWindow::kRowHeight;
    // Far right of the label column, where no text reaches; the number column's divider.
    const int right = sheet.Listbox1->columnWidth(0) + sheet.Listbox1->columnWidth(1) - 10;
    // Half a row height down is the middle of the first row, which has the stripe; one row further
    // is the second, which must not. The divider is then read in that plain second row.
    EXPECT_EQ(rows.pixel(right, rowHeight / 2) & 0xFFFFFF, c.stripe);
    EXPECT_NE(rows.pixel(right, rowHeight + rowHeight / 2) & 0xFFFFFF, c.stripe);
    EXPECT_EQ(rows.pixel(24, rowHeight + rowHeight / 2) & 0xFFFFFF, c.divider);
    // The sheet has to be gone before the next round, so that openLabels gives a new one made
    // under the next palette.
    sheet.CancelButton->click();
    sheetGone();
  }
}

}  // namespace
