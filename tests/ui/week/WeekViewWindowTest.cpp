#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <stdexcept>

#include "clock/ClockState.h"
#include "clock/Housekeeping.h"
#include "clock/SlotWalk.h"
#include "log/Logging.h"
#include "platform/Calendar.h"
#include "settings/PreferenceValues.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/WeekDates.h"
#include "support/PageHarness.h"
#include "support/ProgramsWindow.h"
#include "traffic/TrafficViews.h"
#include "traffic/ui/TrafficEditorPage.h"
#include "ui/controls/Controls.h"
#include "ui/resources/Pictures.h"
#include "ui/week/WeekViewPage.h"
#include "window/Toolbar1.h"

// The Week View page in the real window: the grid a refresh writes, its paint, the jump
// from a cell to its program, the week strip, and what the refresh writes on the other pages.
namespace {

using platform::LocalSeconds;

// Wednesday 16 December 2026, 10:15 in the morning: the week of Sunday the 13th.
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 15));

class WeekViewWindow : public ProgramsWindowTest {
 protected:
  void SetUp() override {
    ProgramsWindowTest::SetUp();
    now_ = kNow;
    Logging::SetClock([] { return now_; });
  }
  void TearDown() override {
    TrafficModule::SetFlightEditorView(nullptr);
    Module1::IsQuitting = false;
    ProgramsWindowTest::TearDown();
  }

  // The window on the station's programs, the week of the pinned day shown.
  static WeekViewPage& openWeek(const std::function<void()>& change = {}) {
    EXPECT_TRUE(Module1::ReadFormatSegmentSettings());
    if (change) change();
    frontWindow();
    Module1::WeekViewDate = WeekDates::Current(LocalSeconds::from(now_));
    window().refreshweek();
    window().viewWeekView();
    return week();
  }
  static WeekViewPage& week() { return *window().weekViewPage(); }
  static ui::Listbox* grid() { return week().Weeklist; }
  static FormatSegment& program(int i) { return *Module1::FormatSet[std::size_t(i)]; }

  static QRect cellRect(int row, int column) {
    return grid()->visualRect(grid()->model()->index(row, column));
  }
  // A click at (x, y) of a cell, relative to its top left.
  static void clickCell(int row, int column, int x, int y) {
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                      cellRect(row, column).topLeft() + QPoint(x, y));
  }
  static QColor pixel(const QImage& image, int row, int column, int x, int y) {
    return image.pixelColor(cellRect(row, column).topLeft() + QPoint(x, y));
  }
  static void tick() { Module1::HousekeepingTick(LocalSeconds::from(now_)); }

  static inline QDateTime now_;
};

// One program: 8:00 AM on weekdays, and 6:00 AM on Mondays.
ProgramFileFields mornings() {
  ProgramFileFields fields;
  fields.startSlots = QStringLiteral("16/12");
  fields.masks = QStringLiteral("_MTWTF_/_M_____");
  return fields;
}

TEST_F(WeekViewWindow, paintsTheProgramColourTheEdgeTheStripesAndThePresentHalfHour) {
  ASSERT_TRUE(writeProgramFile(1, QStringLiteral("Morning"), mornings()));
  openWeek([] { program(0).colorLabel = RGBColor{200, 40, 120}; });
  Module1::CurrentWeekViewRow = 20;  // Wednesday 10:00 AM
  Module1::CurrentWeekViewColumn = 4;
  ASSERT_FALSE(ui::isDarkAppearance());

  QImage image = grid()->viewport()->grab().toImage();
  const int right = cellRect(12, 2).width() - 6;
  const QColor colour(200, 40, 120), edge(0x85, 0xB8, 0xCE), stripe(0xF3, 0xF6, 0xFA);
  const QColor present(0xCC, 0x33, 0x33);
  // The start cell and the cell its hour fills: the colour, the blue left edge.
  for (int row : {12, 13}) {
    EXPECT_EQ(pixel(image, row, 2, right, 1), colour) << row;
    EXPECT_EQ(pixel(image, row, 2, 0, 8), edge) << row;
  }
  // The return icon at 3, 3 of the start cell only; the blank cell of its run shows none.
  const QSize icon = Pictures::return_icon().size();
  ASSERT_FALSE(icon.isEmpty());
  const auto iconPixels = [&](int row) {
    int marked = 0;
    const QRect inCell = QRect(QPoint(3, 3), icon) & QRect(QPoint(), cellRect(row, 2).size());
    for (int y = inCell.top(); y <= inCell.bottom(); ++y)
      for (int x = inCell.left(); x <= inCell.right(); ++x)
        marked += pixel(image, row, 2, x, y) != colour;
    return marked;
  };
  EXPECT_GT(iconPixels(12), 0);
  EXPECT_EQ(iconPixels(13), 0);
  // Free cells: stripes on even rows, the time column too; odd rows keep the list's own.
  EXPECT_EQ(pixel(image, 0, 5, right, 1), stripe);
  EXPECT_EQ(pixel(image, 2, 0, 62, 1), stripe);
  EXPECT_EQ(pixel(image, 1, 5, right, 1), grid()->palette().color(QPalette::Base));
  // The present half hour is outlined while its week is shown.
  const int middle = cellRect(20, 4).width() / 2;
  EXPECT_EQ(pixel(image, 20, 4, middle, 0), present);
  EXPECT_EQ(pixel(image, 20, 4, middle, 8), stripe);
  EXPECT_EQ(pixel(image, 20, 3, middle, 0), stripe);

  // A week later the same cell of the week still shown is not the present one.
  now_ = kNow.addDays(7);
  image = grid()->viewport()->grab().toImage();
  EXPECT_EQ(pixel(image, 20, 4, middle, 0), stripe);
}

TEST_F(WeekViewWindow, onlyTheReturnIconsSquareOfAProgramCellOpensItsStartTime) {
  ASSERT_TRUE(writeProgramFile(1, QStringLiteral("Morning"), mornings()));
  openWeek();
  ProgramsPage& programs = page();
  const struct {
    int row, column, x, y;
    bool opens;
  } clicks[] = {
      {12, 2, 2, 6, true},
      {12, 2, 12, 16, true},
      {12, 2, 1, 6, false},
      {12, 2, 2, 17, false},
      {12, 2, 13, 6, false},
      {12, 2, 2, 5, false},
      {13, 2, 5, 8, false},  // the blank cell its
                             // hour fills
      {12, 3, 5, 8, false},  // a free cell
      {12, 0, 5, 8, false},  // a time
  };
  for (const auto& c : clicks) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column << " at " << c.x << "," << c.y);
    programs.ProgramListBox->setListIndex(-1);
    programs.TabPanel1->setCurrentIndex(2);
    window().viewWeekView();
    grid()->setListIndex(-1);
    clickCell(c.row, c.column, c.x, c.y);
    if (c.opens) {
      EXPECT_EQ(window().currentPage(), 0);
      EXPECT_TRUE(window().ProgramToolbar->item(0)->isChecked());
      EXPECT_EQ(programs.ProgramListBox->listIndex(), 0);
      EXPECT_EQ(programs.TabPanel1->currentIndex(), 0);
      // The first start time at 6:00 AM with Monday on is the second row.
      EXPECT_EQ(programs.TimeListbox->listIndex(), 1);
      EXPECT_EQ(QApplication::focusWidget(), programs.TimeListbox);
    } else {
      EXPECT_EQ(window().currentPage(), 2);
      EXPECT_EQ(programs.ProgramListBox->listIndex(), -1);
      // The list selects the row under the point (a row is 17 high: y 17 is the next one).
      const QPoint at = cellRect(c.row, c.column).topLeft() + QPoint(c.x, c.y);
      EXPECT_EQ(grid()->listIndex(), grid()->indexAt(at).row());
    }
  }

  // A heading press leaves the rows where they are and shows no sort mark.
  window().viewWeekView();
  QHeaderView* header = grid()->header();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(2) + 10, header->height() / 2));
  EXPECT_EQ(grid()->cell(0, 0), Module1::HourArray[0]);
  EXPECT_EQ(grid()->cell(12, 2), QStringLiteral("Morning"));
  EXPECT_FALSE(header->isSortIndicatorShown());
}

TEST_F(WeekViewWindow, aCellWhoseProgramWentSinceTheRefreshOpensNothing) {
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"deleted", [] { Module1::FormatSet.erase(Module1::FormatSet.begin()); }},
      {"replaced", [] { Module1::FormatSet[0] = std::make_shared<FormatSegment>(); }},
  };
  ASSERT_TRUE(writeProgramFile(1, QStringLiteral("Morning"), mornings()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    openWeek();
    c.change();
    clickCell(12, 2, 5, 8);
    EXPECT_EQ(window().currentPage(), 2);
    ProgramList::destroyInstance();
  }
}

TEST_F(WeekViewWindow, theStripMovesTheWeekAndTheNextTickShowsIt) {
  ASSERT_TRUE(writeProgramFile(1, QStringLiteral("Morning"), mornings()));
  openWeek();
  ProgramList& w = window();
  EXPECT_EQ(w.WeekBeginning->text(), QStringLiteral("Week Beginning Sun, Dec 13, 2026"));
  // Presses before the tick add up; the label waits for the tick.
  for (int press = 0; press < 3; ++press) QTest::mouseClick(w.WeekForwardButton1, Qt::LeftButton);
  QTest::mouseClick(w.WeekBackwardbutton1, Qt::LeftButton);
  EXPECT_EQ(w.WeekBeginning->text(), QStringLiteral("Week Beginning Sun, Dec 13, 2026"));
  EXPECT_EQ(Module1::Timer1->minuteInterleve, 13);
  tick();
  EXPECT_EQ(w.WeekBeginning->text(), QStringLiteral("Week Beginning Sun, Dec 27, 2026"));
  EXPECT_EQ(grid()->model()->headerData(1, Qt::Horizontal).toString(),
            QStringLiteral("Sun, Dec 27, 2026"));
  EXPECT_EQ(grid()->model()->headerData(7, Qt::Horizontal).toString(),
            QStringLiteral("Sat, Jan 2, 2027"));
  EXPECT_EQ(grid()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Time"));

  QTest::mouseClick(w.BevelButton5, Qt::LeftButton);
  EXPECT_EQ(Module1::WeekViewDate, LocalSeconds::from(QDate(2026, 12, 13)));
  tick();
  EXPECT_EQ(w.WeekBeginning->text(), QStringLiteral("Week Beginning Sun, Dec 13, 2026"));
}

TEST_F(WeekViewWindow, theRefreshFillsTheFlightTimesListAndNotUnderTheCategoryLabels) {
  ASSERT_TRUE(writeProgramFile(1, QStringLiteral("Morning"), mornings()));
  ProgramFileFields hidden;
  hidden.startSlots = QStringLiteral("40");
  hidden.masks = QStringLiteral("S______");
  ASSERT_TRUE(writeProgramFile(2, QStringLiteral("Hidden"), hidden));
  openWeek([] { program(1).Display = false; });
  const WeekGrid::Grid& built = week().grid();
  ui::Listbox* times = window().trafficPage()->FlightTimesBox;
  EXPECT_FALSE(times->isHidden());
  // Morning: five weekday starts and the Monday one; Hidden: Sunday 8:00 PM.
  ASSERT_EQ(built.flightTimes.size(), 7u);
  ASSERT_EQ(times->listCount(), 7);
  for (int r = 0; r < times->listCount(); ++r) {
    const WeekGrid::FlightTimesRow& row = built.flightTimes[std::size_t(r)];
    for (int c = 0; c < 8; ++c) EXPECT_EQ(times->cell(r, c), row.texts[std::size_t(c)]) << r;
    EXPECT_EQ(times->cellTag(r, 1).toInt(), row.dayTag);
    EXPECT_EQ(times->cellTag(r, 2).toInt(), row.slotTag);
    EXPECT_EQ(times->cellTag(r, 3).toInt(), row.programTag);
    const QFont font = times->items()->item(r, 3)->font();
    EXPECT_EQ(font.italic(), row.programTag == 1) << r;
  }
  EXPECT_EQ(grid()->cell(40, 1), QString());

  // With the flight category labels in front nothing changes.
  QWidget labels;
  labels.setWindowTitle(QStringLiteral("Flight Category Labels"));
  labels.show();
  QApplication::setActiveWindow(&labels);
  ASSERT_TRUE(serveUntil([&] { return QApplication::activeWindow() == &labels; }, 30000));
  Module1::WeekViewDate += LocalSeconds::kWeek;
  times->deleteAllRows();
  window().refreshweek();
  EXPECT_EQ(window().WeekBeginning->text(), QStringLiteral("Week Beginning Sun, Dec 13, 2026"));
  EXPECT_EQ(times->listCount(), 0);
}

// A flight editor that fails, as any step of the refresh may.
class FailingFlightEditor : public TrafficModule::FlightEditorView {
 public:
  void SetTrafficInterfaceIsChanging(bool) override {}
  void DisableTrafficDetail(bool) override { throw std::runtime_error("no editor"); }
  void EnableTrafficDetail() override {}
  void ShowFlight(const TrafficModule::FlightEditorValues&) override {}
};

TEST_F(WeekViewWindow, aFailingRefreshShowsTheFlightTimesAgainUnlessTheApplicationQuits) {
  ASSERT_TRUE(writeProgramFile(1, QStringLiteral("Morning"), mornings()));
  openWeek();
  FailingFlightEditor editor;
  TrafficModule::SetFlightEditorView(&editor);
  ui::Listbox* times = window().trafficPage()->FlightTimesBox;
  EXPECT_THROW(window().refreshweek(), std::runtime_error);
  EXPECT_FALSE(times->isHidden());
  Module1::IsQuitting = true;
  EXPECT_THROW(window().refreshweek(), std::runtime_error);
  EXPECT_TRUE(times->isHidden());
}

TEST_F(WeekViewWindow, theSelectedProgramsConflictMarksFollowEachRefresh) {
  ProgramFileFields first;
  first.startSlots = QStringLiteral("12");
  first.masks = QStringLiteral("SMTWTFS");
  ASSERT_TRUE(writeProgramFile(1, QStringLiteral("First"), first));
  ASSERT_TRUE(writeProgramFile(2, QStringLiteral("Morning"), mornings()));
  openWeek();
  ProgramsPage& programs = page();
  EXPECT_FALSE(programs.ProgramListBox->rowTag(0).toString().isEmpty());
  selectProgram(1);
  programs.TimeListbox->setListIndex(1);  // Monday 6:00 AM
  EXPECT_EQ(programs.TimeListbox->rowTag(0).toString(), QString());
  EXPECT_EQ(programs.TimeListbox->rowTag(1).toString(), QStringLiteral("2,2"));
  for (std::size_t day = 1; day <= 7; ++day)
    EXPECT_EQ(programs.WeekdayConflictIcon[day]->isHidden(), day != 2) << day;

  // Without the first program the collision is gone at the next refresh.
  program(0).enabled = false;
  window().refreshweek();
  EXPECT_EQ(programs.ProgramListBox->rowTag(0).toString(), QString());
  EXPECT_EQ(programs.ProgramListBox->rowTag(1).toString(), QString());
  EXPECT_EQ(programs.TimeListbox->rowTag(1).toString(), QString());
  for (std::size_t day = 1; day <= 7; ++day)
    EXPECT_TRUE(programs.WeekdayConflictIcon[day]->isHidden()) << day;
}

// A run past midnight that meets a program on the next day: the editor names the start of
// the day before, on its own weekday.
TEST_F(WeekViewWindow, aConflictAfterMidnightIsNamedAtTheStartOfTheDayBefore) {
  ProgramFileFields early;  // Tuesdays 00:30
  early.startSlots = QStringLiteral("1");
  early.masks = QStringLiteral("__T____");
  ASSERT_TRUE(writeProgramFile(1, QStringLiteral("Early"), early));
  ProgramFileFields late;  // Mondays 11:00 PM for two hours, and Mondays 6:00 AM
  late.startSlots = QStringLiteral("46/12");
  late.masks = QStringLiteral("_M_____/_M_____");
  late.lengthMins = 120;
  ASSERT_TRUE(writeProgramFile(2, QStringLiteral("Late"), late));
  openWeek();
  ASSERT_TRUE(week().grid().at(1, 3).conflict);
  ProgramsPage& programs = page();
  selectProgram(1);
  programs.TimeListbox->setListIndex(0);
  EXPECT_EQ(programs.TimeListbox->rowTag(0).toString(), QStringLiteral("2"));
  EXPECT_EQ(programs.TimeListbox->rowTag(1).toString(), QString());
  for (std::size_t day = 1; day <= 7; ++day)
    EXPECT_EQ(programs.WeekdayConflictIcon[day]->isHidden(), day != 2) << day;
}

// "Done when": the demo station's week as a new user sees it.
TEST_F(WeekViewWindow, theDemoWeekShowsItsCollisionsAndLeadsToItsPrograms) {
  ASSERT_TRUE(writeDemoPrograms(musicFolder() + QStringLiteral("/Schedule")));
  openWeek();
  ASSERT_EQ(program(0).name, QStringLiteral("Around the Clock"));
  ASSERT_EQ(program(1).name, QStringLiteral("Morning Drive"));
  const WeekGrid::Grid& built = week().grid();
  // "Around the Clock" holds every cell but those of 7 PM to 8 PM, left free; the others
  // meet it.
  for (int r = 0; r < 48; ++r) {
    const bool free = r == 38 || r == 39;
    for (int c = 1; c <= 7; ++c) {
      ASSERT_EQ(built.at(r, c).owner.index, free ? -1 : 0) << r << "," << c;
      if (free) EXPECT_EQ(grid()->cell(r, c), QString()) << r << "," << c;
      if (!free) ASSERT_EQ(grid()->cellTag(r, c).toInt(), 0) << r << "," << c;
    }
  }
  const struct {
    const char* program;
    QList<int> rows, days;
  } meetings[] = {
      {"Morning Drive", {12, 13, 14, 15}, {2, 3, 4, 5, 6}},
      {"Weekend Gold", {20, 21, 22, 23}, {1, 7}},
      {"Night Mix/Overnight", {0, 1, 2, 3}, {1, 2, 3, 4, 5, 6, 7}},
      {"Evening Voices", {36, 37}, {1, 2, 3, 4, 5, 6, 7}},
  };
  for (const auto& m : meetings)
    for (int r : m.rows)
      for (int c = 1; c <= 7; ++c)
        EXPECT_EQ(built.at(r, c).conflict, m.days.contains(c)) << m.program << " " << r << "," << c;
  EXPECT_FALSE(built.at(16, 2).conflict);

  // "Morning Drive": its row carries its collisions; at 6:00 AM the weekday markers show.
  ProgramsPage& programs = page();
  EXPECT_FALSE(programs.ProgramListBox->rowTag(1).toString().isEmpty());
  selectProgram(1);
  ASSERT_EQ(programs.TimeListbox->cell(0, 1), QStringLiteral("6:00 AM"));
  programs.TimeListbox->setListIndex(0);
  for (std::size_t day = 1; day <= 7; ++day)
    EXPECT_EQ(programs.WeekdayConflictIcon[day]->isHidden(), day == 1 || day == 7) << day;

  // The return icon of Monday 6:00 AM opens "Around the Clock" at 6:00 AM.
  window().viewWeekView();
  EXPECT_TRUE(grabScreen(week().page(), QStringLiteral("week-view-demo.png")));
  clickCell(12, 2, 5, 8);
  EXPECT_EQ(window().currentPage(), 0);
  EXPECT_EQ(programs.ProgramListBox->listIndex(), 0);
  ASSERT_GE(programs.TimeListbox->listIndex(), 0);
  EXPECT_EQ(programs.TimeListbox->cell(programs.TimeListbox->listIndex(), 1),
            QStringLiteral("6:00 AM"));
  EXPECT_EQ(QApplication::focusWidget(), programs.TimeListbox);

  // The forward arrow moves the label a week on at the next tick.
  QTest::mouseClick(window().WeekForwardButton1, Qt::LeftButton);
  EXPECT_EQ(window().WeekBeginning->text(), QStringLiteral("Week Beginning Sun, Dec 13, 2026"));
  tick();
  EXPECT_EQ(window().WeekBeginning->text(), QStringLiteral("Week Beginning Sun, Dec 20, 2026"));
}

// Whether the clock builds program 0 at `start`, by its own next-program check run a minute
// before the start less the build lead: the 48 half hours it walks have a slot each, so the
// slot it names is `start`'s only when the program is built then.
bool clockBuildsAt(double start) {
  Module1::NextProgramText.clear();
  Module1::CheckForNextProgram(start - Module1::schBMins * 60.0 - 60);
  const int slot = LocalSeconds::secondsOfDay(start) / 1800;
  return Module1::NextProgramText.contains(u'(' + Module1::SlotText(slot) + u')');
}

// The cells of the week starting at `weekStart` that program 0 fills by the clock's builds:
// every half hour from a build until its length ends, from the Saturday before on.
std::array<std::array<bool, 8>, 48> cellsTheClockFills(double weekStart, int lengthMins) {
  std::array<std::array<bool, 8>, 48> filled{};
  const int halfHours = std::max(1, lengthMins / 30);
  for (int n = -48; n < 7 * 48; ++n) {
    if (!clockBuildsAt(weekStart + n * 1800.0)) continue;
    for (int m = n; m < n + halfHours; ++m)
      if (m >= 0 && m < 7 * 48) filled[std::size_t(m % 48)][std::size_t(1 + m / 48)] = true;
  }
  return filled;
}

// The grid shows each half hour in which the clock builds the program: over masks, week
// codes, start and stop dates, runs past midnight and into the week's Sunday.
TEST_F(WeekViewWindow, everyHalfHourTheGridFillsIsOneTheClockBuilds) {
  ASSERT_TRUE(writeProgramFile(1, QStringLiteral("Late"), mornings()));
  openWeek();
  const double dec13 = LocalSeconds::from(QDate(2026, 12, 13));  // Saturdays the 12th and 19th
  const double jan3 = LocalSeconds::from(QDate(2027, 1, 3));     // Saturdays Jan 2, Dec 26
  const double day = LocalSeconds::kDay;
  const struct {
    const char* starts;
    const char* masks;
    int lengthMins;
    double week;
    std::optional<double> startDate, stopDate;  // from the week's Sunday
  } cases[] = {
      {"46", "______S", 120, dec13, {}, {}},
      {"46", "______SE", 120, dec13, {}, {}},  // one of these two has only the Saturday before
      {"46", "______SO", 120, dec13, {}, {}},
      {"46", "______SE", 120, jan3, {}, {}},
      {"46", "______SO", 120, jan3, {}, {}},
      {"46", "______S2", 120, dec13, {}, {}},  // the 12th is the second Saturday, the 19th not
      {"46", "______S3", 120, dec13, {}, {}},
      {"46", "______S1", 120, jan3, {}, {}},
      {"46", "______S5", 120, jan3, {}, {}},
      {"47", "SMTWTFSE", 90, dec13, {}, {}},
      {"47", "SMTWTFSO", 60, jan3, {}, {}},
      {"44", "S_T_T_S", 240, dec13, {}, {}},
      {"46", "______S", 120, dec13, {}, 3 * day},              // stops on Wednesday
      {"46", "______S", 120, dec13, -day + 12 * 3600, {}},     // starts at noon the Saturday before
      {"46", "______S", 120, dec13, -day + 23.5 * 3600, {}},   // after that Saturday's start
      {"46", "______S", 120, dec13, -day, -day + 23 * 3600},   // only that Saturday's start
      {"46", "______S", 120, dec13, 6 * day + 23 * 3600, {}},  // only this Saturday's
      {"20", "SMTWTFS/_M_____", 60, dec13, {}, {}},            // a mask without a start time
      {"", "_M_____", 60, dec13, {}, {}},                      // no start time at all
      {"20/x", "__T____/___W___", 60, dec13, {}, {}},          // a start without a number: 00:00
      {"20/40", "SM/_____", 60, dec13, {}, {}},                // a short mask, an empty one
  };
  for (const auto& c : cases) {
    const QString trace = QStringLiteral("%1 %2 %3 min, week %4")
                              .arg(c.starts, c.masks)
                              .arg(c.lengthMins)
                              .arg(LocalSeconds::date(c.week).toString(Qt::ISODate));
    SCOPED_TRACE(trace.toStdString());
    FormatSegment& p = program(0);
    p.starttime = QString::fromLatin1(c.starts);
    p.daysoftheweek = QString::fromLatin1(c.masks);
    p.Lengthmins = c.lengthMins;
    p.StartDate = c.startDate ? std::optional(c.week + *c.startDate) : std::nullopt;
    p.StopDate = c.stopDate ? std::optional(c.week + *c.stopDate) : std::nullopt;
    Module1::WeekViewDate = c.week;
    window().refreshweek();
    const auto expected = cellsTheClockFills(c.week, c.lengthMins);
    const WeekGrid::Grid& built = week().grid();
    for (int r = 0; r < 48; ++r)
      for (int d = 1; d <= 7; ++d)
        EXPECT_EQ(built.at(r, d).owner.index == 0, expected[std::size_t(r)][std::size_t(d)])
            << "row " << r << ", day " << d;
  }
}

// Every cell of a list: text, tag, alignment, font and tick, to compare two fills of it.
QStringList cellsOf(const ui::Listbox* list) {
  QStringList cells;
  const QStandardItemModel* items = list->items();
  for (int r = 0; r < items->rowCount(); ++r) {
    for (int c = 0; c < items->columnCount(); ++c) {
      const QStandardItem* item = items->item(r, c);
      if (!item) {
        cells << QStringLiteral("none");
        continue;
      }
      const QVariant font = item->data(Qt::FontRole);
      cells << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(item->text(), item->data(ui::kTagRole).toString())
                   .arg(item->data(Qt::TextAlignmentRole).toInt())
                   .arg(font.isValid() ? (font.value<QFont>().italic() ? "italic" : "font") : "")
                   .arg(int(item->checkState()));
    }
  }
  return cells;
}

TEST_F(WeekViewWindow, aRefreshOverTheListsItWroteLeavesWhatAListMadeAnewHolds) {
  ASSERT_TRUE(writeProgramFile(1, QStringLiteral("Morning"), mornings()));
  ProgramFileFields late;  // 11:00 PM Saturdays for two hours: on into Sunday's top
  late.startSlots = QStringLiteral("46");
  late.masks = QStringLiteral("______S");
  late.lengthMins = 120;
  ASSERT_TRUE(writeProgramFile(2, QStringLiteral("Late"), late));
  openWeek();
  ui::Listbox* times = window().trafficPage()->FlightTimesBox;
  const QStringList weekBefore = cellsOf(grid()), timesBefore = cellsOf(times);
  ASSERT_GT(times->listCount(), 0);

  // The same starts, so the same rows, but new names, an undisplayed program, no more run
  // past midnight, ticks and a sort by program of the flight times.
  program(0).name = QStringLiteral("Breakfast");
  program(0).Display = false;
  program(1).Lengthmins = 60;
  for (int r = 0; r < times->listCount(); ++r) times->setCellCheck(r, 0, true);
  times->header()->setSortIndicator(3, Qt::DescendingOrder);
  window().refreshweek();
  const QStringList weekOver = cellsOf(grid()), timesOver = cellsOf(times);
  EXPECT_NE(weekOver, weekBefore);
  EXPECT_NE(timesOver, timesBefore);
  EXPECT_TRUE(timesOver.join(' ').contains(QStringLiteral("Breakfast|0|0|italic|0")));
  EXPECT_FALSE(timesOver.join(' ').contains(QStringLiteral("Morning")));

  // Made anew from empty lists, the same week holds exactly the same cells.
  grid()->deleteAllRows();
  times->deleteAllRows();
  window().refreshweek();
  EXPECT_EQ(cellsOf(grid()), weekOver);
  EXPECT_EQ(cellsOf(times), timesOver);
}

}  // namespace
