/*
 * Times the evaluation of a whole station's flight runs against a fixed clock, first in child
 * processes started from this same executable, then repeatedly in one process, and last under
 * Google Benchmark. The parent builds a station from a fixed seed, saves its flights under a
 * temporary home folder and starts itself with --first-run; the child inherits that folder through
 * the environment, rebuilds the programs, reads the flights back and prints one line of figures,
 * which the parent splits by position. The station lives in the static state of Module1 and
 * TrafficModule, so each build begins by resetting both.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "platform/Calendar.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "traffic/Bookings.h"
#include "traffic/FlightColumns.h"
#include "traffic/FlightRuns.h"
#include "traffic/FlightStore.h"
#include "traffic/TrafficModule.h"
#include "traffic/TrafficViews.h"

// 1,000 flights over a year and 60 programs with spot lines, mixed day masks and start
// and stop dates: the full runs evaluation, first in a fresh process whose flights were
// read from their files (as after start-up) and warm (target 200 ms both), and the
// builder's slot-mode booking (target 1 ms).
namespace {

constexpr double kTargetMs = 200;
constexpr int kFreshProcesses = 7;

// Keeps the runs cells as plain strings keyed by serial, so that a cell update costs a hash lookup
// and no widget work enters the figures.
class ListedFlights : public TrafficModule::FlightsListView {
 public:
  QHash<QString, QString> runs;
  void AddRow(const QStringList& cells) override {
    runs.insert(cells.value(TrafficModule::FlightColumn::Serial), QString());
  }
  void MarkEvaluating(const QString& serial) override {
    auto it = runs.find(serial);
    // The ellipsis is added once: a cell already ending in one stays as it is, and an unlisted
    // serial is ignored.
    if (it != runs.end() && !it->endsWith(QChar(0x2026))) *it += QChar(0x2026);
  }
  void SetRunsCell(const QString& serial, const QString& text) override {
    auto it = runs.find(serial);
    if (it != runs.end()) *it = text;
  }
  int SelectedRowCount() const override { return 1; }
  QString SerialOfRow(int) const override { return {}; }
};

class ShownPage : public TrafficModule::TrafficPage {
 public:
  bool TrafficPageShown() const override { return true; }
};

// TrafficModule is handed the addresses of these two objects, so they live as long as the process.
ListedFlights list;
ShownPage page;

double at(int year, int month, int day, int hour = 0) {
  return platform::LocalSeconds::from(QDate(year, month, day), QTime(hour, 0));
}

// A fixed Wednesday noon, so that parent, child and later runs evaluate the same situation
// whatever the real date.
const double kNow = at(2025, 6, 4, 12);
constexpr double kDay = 86400;

// The programs, and the slot keys at which some program starts.
QStringList buildPrograms(std::mt19937& random) {
  const QStringList masks = {"SMTWTFS",  "_MTWTF_",  "S_____S",  "_M_W_F_",   "_MTWTF_13",
                             "S_____SE", "_M_____O", "___W___5", "SMTWTFS24", "__T_T__"};
  QStringList startKeys;
  for (int p = 0; p < 60; ++p) {
    auto program = std::make_shared<FormatSegment>();
    program->name = QStringLiteral("Program %1").arg(p);
    QStringList starts, programMasks;
    for (int s = 0; s < 2; ++s) {
      // Slots are half hours, 0 to 47. Mask _M_W_F_ at slot 9 yields the keys 109, 309 and 509:
      // the day digit counted from Sunday, then the slot in two digits. Characters after the
      // seventh don't affect the keys.
      const int slot = static_cast<int>(random() % 48);
      const QString mask = masks[random() % masks.size()];
      starts << QString::number(slot);
      programMasks << mask;
      for (int day = 0; day < 7; ++day)
        if (mask[day] != '_')
          startKeys << QString::number(day) + QString::number(slot).rightJustified(2, '0');
    }
    // Both lists are joined in the same order, so the nth mask belongs to the nth start.
    program->starttime = starts.join('/');
    program->daysoftheweek = programMasks.join('/');
    program->Lengthmins = 60;
    program->Script = QStringLiteral("playlist\tHits\t0\t0\t\t\rspot\t0\t0\t0\t2\t\t\r");
    // Seasons: some programs began this year, some end this autumn, some both.
    if (p % 4 == 1 || p % 4 == 3) program->StartDate = kNow - (60 + p) * kDay;
    // Programs with p % 4 == 0 get neither date. Program 7 gets both: it starts 67 days before
    // kNow and stops 104 days after it.
    if (p % 4 == 2 || p % 4 == 3) program->StopDate = kNow + (90 + 2 * p) * kDay;
    Module1::FormatSet.push_back(program);
  }
  return startKeys;
}

// startKeys must not be empty, since its size is the divisor below. Keys are drawn with
// replacement, so a flight can hold the same one twice.
void buildFlights(std::mt19937& random, const QStringList& startKeys) {
  for (int f = 0; f < 1000; ++f) {
    auto flight = std::make_shared<TrafficFlight>();
    flight->Serial = QStringLiteral("3,786,048,000.%1").arg(f, 3, 10, QChar('0'));
    flight->AccountName = QStringLiteral("Account %1").arg(f % 40);
    flight->AudioFile = QStringLiteral("/spots/spot.mp3");
    flight->starttimeIndex = static_cast<qint64>(random() % 48);
    // Starts run from 299 days back to some time today, at the half hour of the index: 13 means
    // 06:30. With 365 days added, every stop lies at least 66 days ahead.
    flight->Start = platform::LocalSeconds::midnight(kNow - (random() % 300) * kDay) +
                    flight->starttimeIndex * 1800.0;
    flight->stoptimeIndex = flight->starttimeIndex;
    flight->Stop = *flight->Start + 365 * kDay;
    flight->category = f % 21;
    for (int k = 0; k < 8; ++k) flight->FlightTimes << startKeys[random() % startKeys.size()];
    TrafficModule::Flight.push_back(flight);
  }
}

void resetStation() {
  Module1::ResetState();
  TrafficModule::ResetState();
  Module1::BuildTimeArrays();
  // Registered after the resets, so that both views are in place whatever those clear.
  TrafficModule::SetFlightsListView(&list);
  TrafficModule::SetTrafficPage(&page);
}

void buildStation() {
  resetStation();
  std::mt19937 random(42);
  // The programs are drawn first, because the argument is evaluated before the call. That lets the
  // child get identical programs from seed 42 without drawing the flights.
  buildFlights(random, buildPrograms(random));
  list.runs.clear();
  for (const auto& flight : TrafficModule::Flight)
    list.AddRow(TrafficModule::FlightRowCells(*flight));
}

qint64 futureRuns() {
  qint64 future = 0;
  for (const auto& flight : TrafficModule::Flight) future += flight->FutureFlightTimes.size();
  return future;
}

void evaluateAll() {
  // Put back before every call, so that each evaluation starts from the same counter value,
  // whatever the one before left.
  TrafficModule::RefreshAllFlightsSkipCounter = 0;
  TrafficModule::SetRunsClock([] { return kNow; });
  TrafficModule::EvalAllFlightRuns();
}

// The child: start-up's reading of the flight files, then one full evaluation.
int firstRun() {
  // Only programs are rebuilt here; the flights must come from the files. The seed has to match
  // buildStation's, or the saved slot keys would belong to other programs.
  resetStation();
  std::mt19937 random(42);
  buildPrograms(random);
  QElapsedTimer timer;
  timer.start();
  Module1::ReadTrafficFiles();
  const double readMs = timer.nsecsElapsed() / 1e6;
  timer.restart();
  evaluateAll();
  const double evalMs = timer.nsecsElapsed() / 1e6;
  // The parent reads these fields by position, so their order and the single spaces matter, and
  // nothing else may go to standard output.
  std::printf("%.2f %.2f %zu %lld\n", evalMs, readMs, TrafficModule::Flight.size(),
              static_cast<long long>(futureRuns()));
  return 0;
}

// Sorts its own copy. For an even count it takes the upper middle: of ten values, the sixth
// smallest.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Runs the first evaluation in fresh processes and prints the figures.
void freshProcesses() {
  QTemporaryDir home;
  // Set before saving and before any child starts, as each child inherits it.
  qputenv("QUILLSTONE_HOME", home.path().toLocal8Bit());
  buildStation();
  Module1::SaveTraffic();
  std::vector<double> evalMs, readMs, processMs;
  QString counts;
  for (int run = 0; run < kFreshProcesses; ++run) {
    QProcess child;
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-run")});
    if (!child.waitForFinished(120000) || child.exitCode() != 0) {
      std::printf("first run: the child process failed: %s\n",
                  child.readAllStandardError().constData());
      return;
    }
    // Covers process start, building the programs, reading, evaluating and exit.
    processMs.push_back(timer.nsecsElapsed() / 1e6);
    const QStringList fields = QString::fromLocal8Bit(child.readAllStandardOutput()).split(' ');
    if (fields.size() < 4) return;
    evalMs.push_back(fields[0].toDouble());
    readMs.push_back(fields[1].toDouble());
    counts = fields[2] + " flights, " + fields[3].trimmed() + " future runs";
  }
  // low and high point into evalMs, which stays unsorted because median works on a copy.
  const auto [low, high] = std::minmax_element(evalMs.begin(), evalMs.end());
  std::printf(
      "first evaluation in a fresh process (%d processes, %s): median %.1f ms (%.1f-%.1f), "
      "target %.0f ms: %s\n",
      kFreshProcesses, counts.toLocal8Bit().constData(), median(evalMs), *low, *high, kTargetMs,
      median(evalMs) <= kTargetMs ? "met" : "MISSED");
  std::printf("  reading the 1,000 flight files before it: median %.1f ms; whole process %.1f ms\n",
              median(readMs), median(processMs));
  qunsetenv("QUILLSTONE_HOME");
}

// Later evaluations in one process: the median of ten after a first one.
void warmRuns() {
  buildStation();
  evaluateAll();
  std::vector<double> ms;
  for (int run = 0; run < 10; ++run) {
    QElapsedTimer timer;
    timer.start();
    evaluateAll();
    ms.push_back(timer.nsecsElapsed() / 1e6);
  }
  std::printf("warm evaluation (10 runs): median %.1f ms, target %.0f ms: %s\n", median(ms),
              kTargetMs, median(ms) <= kTargetMs ? "met" : "MISSED");
}

// The library may call this function several times with different iteration counts; the station is
// then rebuilt each time, outside the timed loop.
void BM_FullRunsEvaluationWarm(benchmark::State& state) {
  buildStation();
  evaluateAll();  // the first run is the fresh-process figure; these are the later ones
  for (auto _ : state) evaluateAll();
  state.counters["flights"] = static_cast<double>(TrafficModule::Flight.size());
  state.counters["future_runs"] = static_cast<double>(futureRuns());
}
BENCHMARK(BM_FullRunsEvaluationWarm)->Unit(benchmark::kMillisecond);

void BM_SlotModeBookings(benchmark::State& state) {
  buildStation();
  // The build of a program at the first flight's first slot, in the week of now.
  const QString key = TrafficModule::Flight.front()->FlightTimes.front();
  // Key 309 gives day 3 and half hour 9, so build lies 3 * 86400 + 9 * 1800 = 275,400 seconds
  // after the week's start.
  const int day = key.left(1).toInt(), halfHour = key.right(2).toInt();
  const double build = Module1::GetSunMidnight(kNow) + day * 86400.0 + halfHour * 1800.0;
  for (auto _ : state) TrafficModule::EvalFlightBookingsPerFlight(build, true, halfHour);
  // The number left by the last iteration.
  state.counters["qualified"] = static_cast<double>(Module1::QualifiedFlights.size());
}
BENCHMARK(BM_SlotModeBookings)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // As in the application, the evaluation's yields serve a real event loop.
  QCoreApplication app(argc, argv);
  // Must come before any printing, since the parent parses the child's whole output.
  if (argc > 1 && std::strcmp(argv[1], "--first-run") == 0) return firstRun();
  std::printf(
      "targets: first and warm full runs evaluation <= %.0f ms, "
      "BM_SlotModeBookings <= 1000 us\n",
      kTargetMs);
  // These two parts run whatever benchmark options are given, as the options are parsed only
  // afterwards.
  freshProcesses();
  warmRuns();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
