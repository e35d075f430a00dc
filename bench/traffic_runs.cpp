#include <benchmark/benchmark.h>

#include <QHash>
#include <QStringList>
#include <cstdio>
#include <memory>
#include <random>

#include "platform/Calendar.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "traffic/Bookings.h"
#include "traffic/FlightRuns.h"
#include "traffic/TrafficModule.h"
#include "traffic/TrafficViews.h"

// 1,000 flights over a year and 60 programs with spot lines and mixed day masks: the
// full runs evaluation (target 200 ms) and the builder's slot-mode booking (target 1 ms).
namespace {

class ListedFlights : public TrafficModule::FlightsListView {
 public:
  QHash<QString, QString> runs;
  void AddRow(const QStringList& cells) override { runs.insert(cells.value(6), QString()); }
  void MarkEvaluating(const QString& serial) override {
    auto it = runs.find(serial);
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

ListedFlights list;
ShownPage page;

double at(int year, int month, int day, int hour = 0) {
  return platform::LocalSeconds::from(QDate(year, month, day), QTime(hour, 0));
}

const double kNow = at(2025, 6, 4, 12);

void buildStation() {
  Module1::ResetState();
  TrafficModule::ResetState();
  Module1::BuildTimeArrays();
  std::mt19937 random(42);
  const QStringList masks = {"SMTWTFS",  "_MTWTF_",  "S_____S",  "_M_W_F_",   "_MTWTF_13",
                             "S_____SE", "_M_____O", "___W___5", "SMTWTFS24", "__T_T__"};
  QStringList startKeys;  // the slot keys at which some program starts
  for (int p = 0; p < 60; ++p) {
    auto program = std::make_shared<FormatSegment>();
    program->name = QStringLiteral("Program %1").arg(p);
    QStringList starts, programMasks;
    for (int s = 0; s < 2; ++s) {
      const int slot = static_cast<int>(random() % 48);
      const QString mask = masks[random() % masks.size()];
      starts << QString::number(slot);
      programMasks << mask;
      for (int day = 0; day < 7; ++day)
        if (mask[day] != '_')
          startKeys << QString::number(day) + QString::number(slot).rightJustified(2, '0');
    }
    program->starttime = starts.join('/');
    program->daysoftheweek = programMasks.join('/');
    program->Lengthmins = 60;
    program->Script = QStringLiteral("playlist\tHits\t0\t0\t\t\rspot\t0\t0\t0\t2\t\t\r");
    Module1::FormatSet.push_back(program);
  }
  for (int f = 0; f < 1000; ++f) {
    auto flight = std::make_shared<TrafficFlight>();
    flight->Serial = QStringLiteral("3,786,048,000.%1").arg(f, 3, 10, QChar('0'));
    flight->AccountName = QStringLiteral("Account %1").arg(f % 40);
    flight->AudioFile = QStringLiteral("/spots/spot.mp3");
    flight->Start = kNow - (random() % 300) * 86400.0;
    flight->Stop = *flight->Start + 365 * 86400.0;
    flight->category = f % 21;
    for (int k = 0; k < 8; ++k) flight->FlightTimes << startKeys[random() % startKeys.size()];
    TrafficModule::Flight.push_back(flight);
    list.AddRow({flight->AccountName, "", "", "", "", "", flight->Serial});
  }
  TrafficModule::SetFlightsListView(&list);
  TrafficModule::SetTrafficPage(&page);
}

void BM_FullRunsEvaluation(benchmark::State& state) {
  buildStation();
  qint64 future = 0;
  for (auto _ : state) {
    TrafficModule::RefreshAllFlights = true;
    TrafficModule::RefreshAllFlightsSkipCounter = 0;
    TrafficModule::EvalFlightRunsPerFlight(-1, kNow);
  }
  for (const auto& flight : TrafficModule::Flight) future += flight->FutureFlightTimes.size();
  state.counters["flights"] = static_cast<double>(TrafficModule::Flight.size());
  state.counters["future_runs"] = static_cast<double>(future);
}
BENCHMARK(BM_FullRunsEvaluation)->Unit(benchmark::kMillisecond);

void BM_SlotModeBookings(benchmark::State& state) {
  buildStation();
  // The build of a program at the first flight's first slot, in the week of now.
  const QString key = TrafficModule::Flight.front()->FlightTimes.front();
  const int day = key.left(1).toInt(), halfHour = key.right(2).toInt();
  const double build = Module1::GetSunMidnight(kNow) + day * 86400.0 + halfHour * 1800.0;
  for (auto _ : state) TrafficModule::EvalFlightBookingsPerFlight(build, true, halfHour);
  state.counters["qualified"] = static_cast<double>(Module1::QualifiedFlights.size());
}
BENCHMARK(BM_SlotModeBookings)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  std::printf("targets: BM_FullRunsEvaluation <= 200 ms, BM_SlotModeBookings <= 1000 us\n");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
