#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "StationFiles.h"
#include "platform/Calendar.h"
#include "settings/PreferenceValues.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/ProgramSet.h"
#include "store/WeekDates.h"
#include "store/WeekGrid.h"
#include "store/WeekTable.h"
#include "traffic/TrafficFlight.h"
#include "traffic/TrafficModule.h"
#include "traffic/WeekBookings.h"
#include "ui/controls/Listbox.h"
#include "ui/week/WeekViewPage.h"
#include "window/ProgramList.h"

// The week view at work in the real window, offscreen, on a generated station: 300
// programs (1 to 48 start times, every kind of day mask, date ranges, spot lines, runs past
// midnight and over the week's end) and 1,000 flights booked into their half hours. Timed:
//   (a) the week grid built from the programs and the bookings (target 5 ms, median of 100);
//   (b) the grid rendered at 1052 x 614 into an image (target 16 ms median);
//   (c) the HTML week table built and written (target 50 ms median), and built again with
//       its text unchanged, so nothing is written (target 1 ms median);
//   (d) the window's whole week refresh, printed.
// The figures are printed against their targets; a missed target does not fail the run. No
// other tool lays out these programs, so there is no peer to time beside it.
namespace {

constexpr int kPrograms = 300;
constexpr int kFlights = 1000;
constexpr int kGridRuns = 100;
constexpr int kRenders = 50;
constexpr int kTableRuns = 20;
constexpr int kRefreshes = 20;
constexpr double kDay = platform::LocalSeconds::kDay;

double timed(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::vector<double> repeated(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(timed(work));
  return times;
}

const char* verdict(double value, double target) { return value <= target ? "met" : "MISSED"; }

void print(const char* what, const std::vector<double>& times, double target) {
  const double m = median(times);
  std::printf("%s: median %.2f ms, worst %.2f ms (target %.0f ms) %s\n", what, m,
              *std::max_element(times.begin(), times.end()), target, verdict(m, target));
}

QString isoDate(double seconds) {
  return platform::LocalSeconds::date(seconds).toString(Qt::ISODate) + QStringLiteral("\t0");
}

// Program files with every kind of mask, some with a season around today, a third with spot
// lines, and lengths up to four hours from any half hour, so runs cross midnight and the
// week's end.
void writePrograms(const QString& music, double today, std::mt19937& random) {
  const QStringList masks = {"SMTWTFS",   "_MTWTF_",  "S_____S", "_______",   "SMTWTFSE",
                             "SMTWTFSO",  "_M_W_F_1", "______S", "SMTWTFS35", "S_",
                             "__T_T__24", "",         "_MTWTF_5"};
  const QString spot = QStringLiteral("spot\t7\t\t\t3\t\t\t\t\t\t\t\t\t");
  const QString fill = bench::scriptLine("fill", "", "", "Hits");
  for (int n = 1; n <= kPrograms; ++n) {
    bench::ProgramText program;
    const int entries = 1 + int(random() % 48);
    for (int k = 0; k < entries; ++k) {
      program.startSlots << QString::number(random() % 48);
      program.masks << masks[int(random() % masks.size())];
    }
    program.lengthMins = 30 * (1 + int(random() % 8));
    if (n % 3 == 0)
      program.script = {spot, fill, spot};
    else
      program.script = {fill};
    if (n % 4 == 1) program.startDate = isoDate(today - double(random() % 30) * kDay);
    if (n % 4 == 2) program.stopDate = isoDate(today + double(random() % 30) * kDay);
    bench::writeFile(music + QString("/Schedule/%1 - Program %1").arg(n, 3, 10, QChar('0')),
                     bench::programFileText(program));
  }
}

// Flights running from before today to a year on, each booked into eight half hours.
void makeFlights(double today, std::mt19937& random) {
  for (int f = 0; f < kFlights; ++f) {
    auto flight = std::make_shared<TrafficFlight>();
    flight->Serial = QStringLiteral("3,786,048,000.%1").arg(f, 4, 10, QChar('0'));
    flight->AccountName = QStringLiteral("Account %1").arg(f % 40);
    flight->AudioFile = QStringLiteral("/spots/spot.mp3");
    flight->Start = today - double(random() % 300) * kDay;
    flight->Stop = today + 365 * kDay;
    flight->category = f % 21;
    for (int k = 0; k < 8; ++k)
      flight->FlightTimes << QString::number(random() % 7) +
                                 QString::number(random() % 48).rightJustified(2, '0');
    TrafficModule::Flight.push_back(flight);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir root;
  if (!root.isValid()) return 1;
  qputenv("QUILLSTONE_HOME", root.path().toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::mt19937 random(151);
  const double today = platform::LocalSeconds::from(QDate::currentDate());
  writePrograms(root.path() + "/Music/" + Module1::KVFolder, today, random);
  Module1::ReadFormatSegmentSettings();
  Module1::BuildTimeArrays();
  makeFlights(today, random);
  Module1::WeekViewDate = WeekDates::Current(platform::LocalSeconds::now());
  const double weekStart = Module1::GetSunMidnight(Module1::WeekViewDate);

  ProgramList& window = ProgramList::makeUnopened();
  window.Open();
  window.show();
  QApplication::processEvents();
  WeekViewPage& page = *window.weekViewPage();
  ui::Listbox* grid = page.Weeklist;

  std::printf("week_view: %zu programs, %zu flights, week of %s, grid %dx%d offscreen\n",
              Module1::FormatSet.size(), TrafficModule::Flight.size(),
              qPrintable(platform::LocalSeconds::date(weekStart).toString(Qt::ISODate)),
              grid->width(), grid->height());
  std::printf("  (no other tool lays out these programs: there is no peer to time beside it)\n");

  // (a) The grid alone, from the bookings the refresh evaluated, assigned over the grid
  // built before it as the page keeps its own: a result thrown away at once hands its
  // memory back, and every run would then time the faulting in of fresh pages instead.
  const WeekGrid::WeekBookings bookings = TrafficModule::EvalWeekBookings(weekStart);
  WeekGrid::Grid built;
  const std::vector<double> grids = repeated(
      kGridRuns, [&] { built = WeekGrid::BuildWeekGrid(weekStart, Module1::FormatSet, bookings); });
  std::printf("    %zu conflict records, %zu flight-times rows\n", built.conflicts.size(),
              built.flightTimes.size());
  print("(a) BuildWeekGrid", grids, 5);

  // (b) The grid as the list paints it, the first rows of the week.
  QImage image(grid->size(), QImage::Format_ARGB32_Premultiplied);
  print("(b) Weeklist rendered into an image", repeated(kRenders, [&] { grid->render(&image); }),
        16);

  // (c) The HTML table: written when its text differs from the last one written.
  QStringList headings;
  for (int c = 0; c < grid->columnCount(); ++c)
    headings << grid->model()->headerData(c, Qt::Horizontal).toString();
  QString cache;
  print("(c) WeekTable built and written",
        repeated(kTableRuns,
                 [&] {
                   cache.clear();
                   WeekTable::Write(WeekTable::Text(page.grid(), headings, Module1::HourArray),
                                    cache);
                 }),
        50);
  print("    WeekTable built, text unchanged",
        repeated(kTableRuns,
                 [&] {
                   WeekTable::Write(WeekTable::Text(page.grid(), headings, Module1::HourArray),
                                    cache);
                 }),
        1);

  // (d) The whole refresh, as the housekeeping tick runs it.
  const std::vector<double> refreshes = repeated(kRefreshes, [&] {
    window.refreshweek();
    QApplication::processEvents();
  });
  std::printf("(d) the window's whole week refresh: median %.2f ms, worst %.2f ms (%zu records)\n",
              median(refreshes), *std::max_element(refreshes.begin(), refreshes.end()),
              page.grid().conflicts.size());
  ProgramList::destroyInstance();
  return 0;
}
