/*
 * Drives the real Traffic window with programs and one flight written to disk, then checks how the
 * flight-times grid edits that flight's list of weekly slot keys. Clicks on check boxes and on the
 * two bulk buttons go through the widgets, and the tests read the result back from the flight in
 * the store, from the grid's ticks and from the deferred-refresh request. The request lives in
 * global state, so it has to be cleared before an edit and checked after it. The last tests cover
 * sort order and painted pixels.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <vector>

#include "clock/ClockTimers.h"
#include "log/Logging.h"
#include "platform/Calendar.h"
#include "settings/PreferenceValues.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/WeekDates.h"
#include "support/PageHarness.h"
#include "traffic/TrafficFlight.h"
#include "traffic/TrafficModule.h"
#include "traffic/ui/FlightSearching.h"
#include "traffic/ui/TrafficEditorPage.h"
#include "traffic/ui/TrafficWindow.h"
#include "ui/controls/Controls.h"

// The flight-times grid of the Traffic page in the real window: ticks, Check All with its
// filters and Uncheck All book the selected flight's weekly slots; the sort, the clicks and
// the paint.
namespace {

using platform::LocalSeconds;

// Wednesday 16 December 2026, 10:15: the week of Sunday the 13th.
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 15));

// Describes a 30-minute program. The slot counts half hours from midnight, so "12" is 06:00 and
// "44" is 10:00 PM. The mask has one place per day from Sunday, with an underscore for a day off:
// "_M_W__S" gives days 1, 3 and 6. Without the spot line the program's rows have no room for
// spots, and Check All passes them over.
ProgramFileFields startsAt(const QString& slot, const QString& mask, bool takesSpots) {
  ProgramFileFields fields;
  fields.startSlots = slot;
  fields.masks = mask;
  fields.lengthMins = 30;
  if (takesSpots) fields.script = {QStringLiteral("spot\t0\t0\t0\t2\t\t")};
  return fields;
}

// A row's key is the day digit, Sunday being 0, followed by the two-digit slot: "344" is Wednesday
// at slot 44, 10:00 PM. Column 0 carries the tick and column 7 the key, and the helpers find rows
// by key because a sort changes row numbers.
class TrafficGrid : public TrafficWindowTest {
 protected:
  void SetUp() override {
    TrafficWindowTest::SetUp();
    // The fixed clock keeps the expected keys and the week shown independent of the day the tests
    // run.
    Logging::SetClock([] { return kNow; });
  }

  // The station's programs, the week of kNow, and one flight file whose flight holds
  // `keys`, read by the traffic store, selected in the flights list and loaded into the
  // grid. The grid's rows in built order:
  //   Morning 06:00 every day     012 112 212 312 412 512 612
  //   Night 10:00 PM Mon Wed Sat  144 344 644
  //   NIGHT 11:00 PM Sunday       046
  //   Talk 07:30 AM Monday        115   (no spot line: " 0/0")
  //   Gone, disabled: no rows.
  void openWith(const QStringList& keys) {
    // Two names differ only in letter case, so that the program filter and the sort by program can
    // be checked for ignoring it.
    ASSERT_TRUE(writeProgramFile(1, QStringLiteral("Morning"), startsAt("12", "SMTWTFS", true)));
    ASSERT_TRUE(writeProgramFile(2, QStringLiteral("Night"), startsAt("44", "_M_W__S", true)));
    ASSERT_TRUE(writeProgramFile(3, QStringLiteral("NIGHT"), startsAt("46", "S______", true)));
    ASSERT_TRUE(writeProgramFile(4, QStringLiteral("Talk"), startsAt("15", "_M_____", false)));
    ASSERT_TRUE(writeProgramFile(5, QStringLiteral("Gone"), startsAt("20", "SMTWTFS", true)));
    TrafficFlight written;
    written.Serial = QStringLiteral("3,880,051,200.001");
    written.AccountName = QStringLiteral("Harbor Bakery");
    written.Start = LocalSeconds::from(QDate(2026, 12, 1));
    // The flight runs from 1 December to 31 January, so the whole week of the 13th lies inside it.
    written.Stop = LocalSeconds::from(QDate(2027, 1, 31));
    written.FlightTimes = keys;
    ASSERT_TRUE(written.SaveSettings());

    // As start-up: the programs before the window, the flights into the window's list.
    ASSERT_TRUE(store::ReadStores({QStringLiteral("preferences"), QStringLiteral("programs")}));
    // Index 4 is the fifth program written, "Gone". It is disabled before the window is built, so
    // it stays in the store but gives the grid no rows.
    Module1::FormatSet.at(4)->enabled = false;
    frontWindow();
    ASSERT_TRUE(store::ReadStores({QStringLiteral("traffic")}));
    ASSERT_TRUE(Menu::instance().choose(QStringLiteral("ViewTraffic")));
    ASSERT_EQ(TrafficModule::Flight.size(), 1u);
    ASSERT_EQ(traffic().FlightsListBox->listCount(), 1);
    page().ResetCheckButtonProgramsMenu();
    traffic().FlightsListBox->setListIndex(0);
    // The week must be set before the rebuild, which writes the rows for it.
    Module1::WeekViewDate = WeekDates::Current(LocalSeconds::from(kNow));
    rebuild();
    // The editor's tools as one selected flight leaves them.
    for (QWidget* w : std::initializer_list<QWidget*>{grid(), traffic().CheckAllButton,
                                                      traffic().UncheckAllButton})
      ASSERT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // Opening and selecting may have asked for a refresh themselves; clearing that lets a test see
    // only what its own edits ask for.
    forgetRequest();
  }

  static ui::Listbox* grid() { return traffic().FlightTimesBox; }
  static TrafficFlight& flight() { return *TrafficModule::Flight.at(0); }
  static QStringList keys() { return flight().FlightTimes; }

  // The week refresh: it writes the rows again and loads the selected flight into the
  // editor, whose keys tick their rows.
  void rebuild() { window().refreshweek(); }

  // A missing key is a non-fatal failure, so the test carries on with row -1, for which no cell
  // exists.
  static int rowOfKey(const QString& key) {
    for (int r = 0; r < grid()->listCount(); ++r)
      if (grid()->cell(r, 7) == key) return r;
    ADD_FAILURE() << "no row for " << key.toStdString();
    return -1;
  }
  static QStringList shownKeys() {
    QStringList shown;
    for (int r = 0; r < grid()->listCount(); ++r) shown << grid()->cell(r, 7);
    return shown;
  }
  // The keys come in the order the rows stand in the grid, whereas the flight's own list keeps the
  // order of booking; the two can differ for the same ticks.
  static QStringList tickedKeys() {
    QStringList ticked;
    for (int r = 0; r < grid()->listCount(); ++r)
      if (grid()->cellCheck(r, 0)) ticked << grid()->cell(r, 7);
    return ticked;
  }

  // The rectangle is in viewport coordinates, the ones that both the mouse clicks and the grabbed
  // image use.
  static QRect cellRect(int row, int column) {
    return grid()->visualRect(grid()->model()->index(row, column));
  }
  // A left click where the user sees the row's check box.
  static void clickCheckBox(int row) {
    // The style is asked where it draws the indicator, so the click lands on the box whatever
    // style or row height is in use.
    QStyleOptionViewItem option;
    option.initFrom(grid());
    option.rect = cellRect(row, 0);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral(" ");
    const QRect box =
        grid()->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, grid());
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, box.center());
  }
  static void clickCell(int row, int column) {
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cellRect(row, column).center());
  }
  static void clickHeading(int column) {
    QHeaderView* header = grid()->header();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  }

  // Sets the opposite of both values an edit leaves, so a later check cannot pass on an earlier
  // request.
  static void forgetRequest() {
    TrafficModule::RefreshAllFlights = true;
    Module1::Timer1->minuteInterleve = 0;
  }
  // An edit asks for the deferred refresh of the selected flight alone.
  static void expectRefreshAsked() {
    // Clears the request after checking it, so that consecutive edits in one test are each checked
    // alone.
    EXPECT_FALSE(TrafficModule::RefreshAllFlights);
    EXPECT_EQ(Module1::Timer1->minuteInterleve, 13);
    forgetRequest();
  }
};

// Key "505" is Friday at slot 5, 02:30, when no program starts. It has no row and must survive
// loading, ticking and unticking.
TEST_F(TrafficGrid, aTickBooksOnlyItsKeyAndAnUntickFreesOnlyItsKeyKeepingKeysWithoutARow) {
  // The assertions inside openWith only return from openWith; this wrapper is what ends the test
  // when one of them fails.
  ASSERT_NO_FATAL_FAILURE(openWith({"112", "312", "505"}));
  // Loading ticks the rows of the flight's keys and changes none of them.
  EXPECT_EQ(tickedKeys(), QStringList({"112", "312"}));
  rebuild();
  EXPECT_EQ(keys(), QStringList({"112", "312", "505"}));
  // A rebuild ticks rows by program, which must not count as an edit and ask for a refresh.
  EXPECT_EQ(Module1::Timer1->minuteInterleve, 0);

  // The focus starts elsewhere, so finding it in the flights list afterwards shows that the click
  // moved it.
  traffic().nSearchField->setFocus();
  clickCheckBox(rowOfKey("115"));
  // A new key goes to the end of the flight's list, while its row's place in the grid plays no
  // part.
  EXPECT_EQ(keys(), QStringList({"112", "312", "505", "115"}));
  expectRefreshAsked();
  // The click left no row selected and the focus in the flights list.
  EXPECT_EQ(grid()->selectedCount(), 0);
  EXPECT_EQ(QApplication::focusWidget(), traffic().FlightsListBox);

  clickCheckBox(rowOfKey("312"));
  EXPECT_EQ(keys(), QStringList({"112", "505", "115"}));
  EXPECT_EQ(tickedKeys(), QStringList({"112", "115"}));
  expectRefreshAsked();
}

TEST_F(TrafficGrid, aClickBesideTheCheckBoxesNeitherTicksNorSelectsAndFocusesTheFlightsList) {
  ASSERT_NO_FATAL_FAILURE(openWith({"112"}));
  traffic().nSearchField->setFocus();
  ASSERT_NE(QApplication::focusWidget(), traffic().FlightsListBox);
  const int row = rowOfKey("412");
  clickCell(row, 2);
  QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, cellRect(row, 3).center());
  EXPECT_FALSE(grid()->cellCheck(row, 0));
  EXPECT_EQ(grid()->selectedCount(), 0);
  EXPECT_EQ(QApplication::focusWidget(), traffic().FlightsListBox);
  EXPECT_EQ(keys(), QStringList({"112"}));
  EXPECT_TRUE(TrafficModule::RefreshAllFlights);
  EXPECT_EQ(Module1::Timer1->minuteInterleve, 0);
}

TEST_F(TrafficGrid, checkAllTicksTheRowsThatPassItsFiltersAndAppendsTheirKeys) {
  ASSERT_NO_FATAL_FAILURE(openWith({}));
  // The filter menus as the page fills them.
  ASSERT_EQ(traffic().CheckButtonDaysMenu->listCount(), 11);
  EXPECT_EQ(traffic().CheckButtonDaysMenu->itemText(7), QStringLiteral("Wed"));
  ASSERT_EQ(traffic().CheckButtonHoursMenu->listCount(), 50);
  EXPECT_EQ(traffic().CheckButtonHoursMenu->itemText(46), Module1::HourArray[44]);

  const struct {
    const char* what;
    // These are menu positions, and 0 sets no filter. The hours menu has two items before the
    // first slot, so item 46 is slot 44 (10:00 PM) and item 14 is slot 12 (06:00). Filters
    // combine: Weekends, 14 and Morning leave only 012 and 612.
    int days, hours, program;
    QStringList added;  // after the key without a row, "505"
  } cases[] = {
      {"all items: not the rows without spots",
       0,
       0,
       0,
       {"012", "112", "212", "312", "412", "512", "612", "144", "344", "644", "046"}},
      {"Weekdays", 1, 0, 0, {"112", "212", "312", "412", "512", "144", "344"}},
      {"Weekends", 2, 0, 0, {"012", "612", "644", "046"}},
      {"Wednesday", 7, 0, 0, {"312", "344"}},
      {"10:00 PM", 0, 46, 0, {"144", "344", "644"}},
      {"Night, letter case ignored", 0, 0, 2, {"144", "344", "644", "046"}},
      {"a program without rows", 0, 0, 5, {}},
      {"Weekends at 06:00 of Morning", 2, 14, 1, {"012", "612"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts again from the key without a row; the rebuild clears the ticks left by the
    // case before.
    flight().FlightTimes = {"505"};
    rebuild();
    traffic().CheckButtonDaysMenu->setListIndex(c.days);
    traffic().CheckButtonHoursMenu->setListIndex(c.hours);
    traffic().CheckButtonProgramsMenu->setListIndex(c.program);
    QTest::mouseClick(traffic().CheckAllButton, Qt::LeftButton);
    EXPECT_EQ(keys(), QStringList({"505"}) + c.added);
    EXPECT_EQ(tickedKeys(), c.added);
    // The refresh is asked for even when no row passes and the keys stay as they were.
    expectRefreshAsked();
  }

  // The row without spots still ticks by hand.
  clickCheckBox(rowOfKey("115"));
  EXPECT_TRUE(keys().endsWith("115"));
}

TEST_F(TrafficGrid, checkAllKeepsHandTicksFirstChangesNothingTheSecondTimeAndUncheckAllEmpties) {
  ASSERT_NO_FATAL_FAILURE(openWith({"505", "412"}));
  QTest::mouseClick(traffic().CheckAllButton, Qt::LeftButton);
  // Keys already booked keep their places and the missing ones follow in row order, so 412 is not
  // repeated between 312 and 512.
  const QStringList all = {"505", "412", "012", "112", "212", "312",
                           "512", "612", "144", "344", "644", "046"};
  EXPECT_EQ(keys(), all);
  expectRefreshAsked();
  QTest::mouseClick(traffic().CheckAllButton, Qt::LeftButton);
  EXPECT_EQ(keys(), all);
  expectRefreshAsked();

  QTest::mouseClick(traffic().UncheckAllButton, Qt::LeftButton);
  // The key "505" goes as well, though it has no row: Uncheck All empties the list rather than
  // freeing only the ticked rows.
  EXPECT_TRUE(keys().isEmpty());
  EXPECT_TRUE(tickedKeys().isEmpty());
  expectRefreshAsked();
}

// Each click starts from the order the previous one left, so the expected lists hold only in this
// sequence. The tick heading puts the ticked 412 last and leaves the rest as they stood. The time
// heading orders equal times by day: 012 comes before 612 although 612 stood first.
TEST_F(TrafficGrid, headingsSortByDayTimeProgramAndTickTiesKeepingTheirOrderAcrossARebuild) {
  ASSERT_NO_FATAL_FAILURE(openWith({"412"}));
  const struct {
    int heading;
    QStringList shown;
  } clicks[] = {
      {1, {"012", "046", "112", "115", "144", "212", "312", "344", "412", "512", "612", "644"}},
      // Again: descending, Saturday's latest slot first.
      {1, {"644", "612", "512", "412", "344", "312", "212", "144", "115", "112", "046", "012"}},
      // Program order; each program's rows stay in the order they stood.
      {3, {"612", "512", "412", "312", "212", "112", "012", "644", "344", "144", "046", "115"}},
      {0, {"612", "512", "312", "212", "112", "012", "644", "344", "144", "046", "115", "412"}},
      {2, {"012", "112", "212", "312", "412", "512", "612", "115", "144", "344", "644", "046"}},
  };
  for (const auto& c : clicks) {
    clickHeading(c.heading);
    EXPECT_EQ(shownKeys(), c.shown) << c.heading;
  }
  // The top row shown is the list's row 0.
  EXPECT_EQ(grid()->indexAt(QPoint(1, 1)).row(), 0);

  // The sort is on the time column by now, so the first click sorts by day ascending and the
  // second turns it to descending, the order the rebuild must keep.
  clickHeading(1);
  clickHeading(1);
  rebuild();
  EXPECT_EQ(shownKeys(), clicks[1].shown);
  EXPECT_EQ(tickedKeys(), QStringList({"412"}));
}

TEST_F(TrafficGrid, paintsFullAndOverbookedSpotsAndStripesBelowTheLastRowInLightAndDark) {
  ASSERT_NO_FATAL_FAILURE(openWith({}));
  // The rows are handed straight to the grid, because the programs on the station would not give
  // every ratio of booked to available spots.
  std::vector<WeekGrid::FlightTimesRow> rows;
  int day = 1;
  for (const char* spots : {" 3/3", " 4/3", " 1/0", " 0/0", " 2/3"}) {
    WeekGrid::FlightTimesRow row;
    const QString key = QString::number(day++) + "12";
    row.texts = {" ", "Mo 14", "6:00 AM", "Morning", "30", spots, "", key};
    rows.push_back(row);
  }
  traffic().SetFlightTimesRows(rows);
  // Two ticked rows, for the picture.
  traffic().TickFlightTimes({"112", "412"});
  QApplication::processEvents();

  const QColor green(0x61, 0xEB, 0x82), red(0xCB, 0x55, 0x5B);
  // Takes a point relative to the cell's top left corner, so the checks do not depend on column
  // positions.
  const auto pixel = [](const QImage& image, int row, int column, int x, int y) {
    return image.pixelColor(cellRect(row, column).topLeft() + QPoint(x, y));
  };
  const QRect last = cellRect(4, 2);
  // Rows are 18 pixels apart, and the striping goes on past the last row, which is row 4. The
  // first empty place counts as row 5, odd and plain; the next as row 6, even and striped.
  const auto belowLast = [&](const QImage& image, int rowsDown) {
    return image.pixelColor(last.left() + last.width() / 2, last.bottom() + 2 + rowsDown * 18);
  };
  const struct {
    const char* name;
    QColor stripe, divider;
  } looks[] = {
      {"light", QColor(0xF3, 0xF6, 0xFA), QColor(0xCF, 0xCF, 0xCF)},
      {"dark", QColor(0x22, 0x22, 0x22), QColor(0x66, 0x66, 0x66)},
  };
  const QPalette light = QApplication::palette();
  for (const auto& look : looks) {
    SCOPED_TRACE(look.name);
    // Comparing through std::string compares the text; two plain character pointers would be
    // compared by address.
    if (look.name == std::string("dark")) {
      QPalette dark = light;
      dark.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
      dark.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
      dark.setColor(QPalette::Text, QColor(0xE8, 0xE8, 0xE8));
      QApplication::setPalette(dark);
      // Lets the widgets take in the new palette before the grab.
      QApplication::processEvents();
    }
    ASSERT_EQ(ui::isDarkAppearance(), look.name == std::string("dark"));
    const QImage image = grid()->viewport()->grab().toImage();
    const QColor base = grid()->palette().color(QPalette::Base);
    // Near the right edge of the spots cell, but short of its last pixel column, where the divider
    // runs.
    const int right = cellRect(0, 5).width() - 3;
    // 3/3 is full and green; 4/3 and 1/0 are over and red. 0/0 is not treated as full, so row 3
    // keeps the plain background, and 2/3 in row 4 keeps the stripe.
    const QColor spots[] = {green, red, red, base, look.stripe};
    for (int r = 0; r < 5; ++r) {
      EXPECT_EQ(pixel(image, r, 5, right, 1), spots[r]) << r;
      // The spot colours belong to column 5 alone: in the time column, rows 0 to 2 still alternate
      // between stripe and base.
      EXPECT_EQ(pixel(image, r, 2, 50, 1), r % 2 == 0 ? look.stripe : base) << r;
      EXPECT_EQ(pixel(image, r, 2, cellRect(r, 2).width() - 1, 9), look.divider) << r;
    }
    EXPECT_EQ(belowLast(image, 0), base);
    EXPECT_EQ(belowLast(image, 1), look.stripe);
    EXPECT_TRUE(grabScreen(grid(), QStringLiteral("traffic-flight-times-%1.png").arg(look.name)));
  }
  // The palette belongs to the whole application, so the dark one would otherwise carry over into
  // tests that run later in the same process.
  QApplication::setPalette(light);
}

}  // namespace
