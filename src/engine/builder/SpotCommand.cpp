#include <QtGlobal>
#include <algorithm>
#include <cmath>

#include "engine/builder/BuildPhases.h"
#include "engine/builder/Interpreter.h"
#include "engine/output/ItemLine.h"
#include "engine/selection/RandomSource.h"
#include "log/Logging.h"
#include "settings/PreferenceValues.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/TextValues.h"
#include "traffic/Bookings.h"
#include "traffic/TrafficModule.h"

// The spot lines share the flights that qualify for the build's half hour, each line in
// proportion to the spots it asks for.
namespace engine::builder {

namespace {

bool isSpotLine(const QString& line) {
  return ItemLine::field(line, 1).compare(QLatin1String("spot"), Qt::CaseInsensitive) == 0;
}

// The flight a qualifying index names; none when the store no longer holds it.
TrafficFlight* flightAt(int index) {
  if (index < 0 || size_t(index) >= TrafficModule::Flight.size()) return nullptr;
  return TrafficModule::Flight[size_t(index)].get();
}

// Tries the flights of one category among the first `bound` of the list; true when one
// of them placed its spot.
bool placeFromCategory(BuildRun& run, qsizetype bound, qint64 category, const QString& logText) {
  FormatSegment& p = run.seg;
  QList<int>& flights = Module1::QualifiedFlights;
  for (qsizetype k = 0; k < bound && k < flights.size(); ++k) {
    TrafficFlight* flight = flightAt(flights[k]);
    if (!flight || flight->category != category) continue;
    Logging::LogIt(logText + flight->AccountName);
    const double seconds = std::trunc(p.PlaceSpot(*flight));
    if (seconds == -1) continue;
    if (flight->MultiplePerSegment == 0) flights.removeAt(k);
    p.totaltime += seconds;
    p.previouslinefailed = false;
    return true;
  }
  return false;
}

// The last flight of the list, whatever its category; it leaves the list either way.
void placeAnyFlight(BuildRun& run) {
  FormatSegment& p = run.seg;
  TrafficFlight* flight = flightAt(Module1::QualifiedFlights.takeLast());
  const double seconds = flight ? std::trunc(p.PlaceSpot(*flight)) : -1;
  Logging::LogIt(
      QStringLiteral("No category matching possible so using anything available for this spot"));
  if (seconds == -1) return;
  p.totaltime += seconds;
  p.previouslinefailed = false;
}

}  // namespace

void SpotPrePass(BuildRun& run) {
  FormatSegment& p = run.seg;
  if (p.segs.isEmpty()) return;
  qint64 asked = 0;
  int lines = 0;
  for (const QString& line : p.segs) {
    if (!isSpotLine(line)) continue;
    asked = store::truncatedToInt(asked + store::leadingNumber(ItemLine::field(line, 5)));
    ++lines;
  }
  TrafficModule::EvalFlightBookingsPerFlight(p.TOTP, true, p.currentStarttime);
  const int actual = int(Module1::QualifiedFlights.size());
  engine::Shuffle(Module1::QualifiedFlights);

  run.spotsAsked = int(asked);
  run.spotsAvailable = actual;
  run.spotLinesToCome = lines;
  run.spotShortfall = asked > actual ? int(asked - actual) : 0;
  const double ratio = asked == 0 ? 0 : double(actual) / double(asked);
  Logging::LogIt(QStringLiteral("Actual spots=") + QString::number(actual) +
                 QStringLiteral(" Zize Distribution Ratio=") + QString::number(ratio, 'g', 7));
}

void PlaceSpots(BuildRun& run, const LineValues& line) {
  FormatSegment& p = run.seg;
  --run.spotLinesToCome;
  p.spotCategory = store::leadingInteger(p.playlist.section(u'-', 0, 0));
  p.previouslinefailed = true;
  QList<int>& flights = Module1::QualifiedFlights;
  if (flights.isEmpty()) return;

  // The line's share of the flights, in whole numbers so that no paid spot is lost to
  // rounding (7 flights for 10 asked give a line of 10 all 7).
  const double number = store::leadingNumber(line.letters);
  const qint64 count = store::truncatedToInt(number);
  qint64 quota = run.spotsAsked == 0 ? 0 : count * run.spotsAvailable / run.spotsAsked;
  quota = std::max<qint64>(quota, 1);
  if (!Module1::RunOverbookings && double(quota) > number) quota = store::truncatedToInt(number);

  for (qint64 position = 1; position <= quota; ++position) {
    const qsizetype n = flights.size();
    Logging::LogIt(QString::number(n) + QStringLiteral(" qualified flight(s) remaining"));
    if (n == 0) continue;
    if (placeFromCategory(run, n, p.spotCategory,
                          QStringLiteral("Found spot category match in flight account: ")))
      continue;
    if (run.spotShortfall == 0 || run.spotLinesToCome == 0) {
      if (!placeFromCategory(run, n, 0,
                             QStringLiteral("Using default category for flight account: ")))
        placeAnyFlight(run);
      continue;
    }
    // A spot that cannot be placed anyway: the position stays empty, and once such
    // positions have used up the shortfall the fallback passes fill the rest.
    run.spotShortfall = std::max(0, run.spotShortfall - 1);
  }
}

}  // namespace engine::builder
