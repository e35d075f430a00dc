/*
 * Holds the traffic model's shared state and gives out flight serials that are unique against it.
 * MakeSerial builds a serial from the moment and the system ticks, and UniqueSerial counts its
 * tail up until SerialsInUse no longer contains it. SerialsInUse copies the serials and set-aside
 * file names when constructed and does not follow later changes of the store by itself. ResetState
 * is registered with the store's reset during static initialization.
 */
#include "traffic/TrafficModule.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <cmath>
#include <limits>

#include "store/PathComponent.h"
#include "store/StateReset.h"
#include "traffic/FlightRuns.h"
#include "traffic/TrafficText.h"
#include "traffic/TrafficViews.h"

namespace TrafficModule {

std::vector<std::shared_ptr<TrafficFlight>> Flight;
std::array<std::array<qint64, 48>, 7> FlightTimesArrayWeek{};
std::array<std::array<QString, 48>, 7> FlightTimesArrayWeekCat;
QString BuildProgramTimesForFlightCompare;
bool RedoRefreshWeek = false;
bool DoingRefresh = false;
bool RefreshAllFlights = true;
qint64 RefreshAllFlightsSkipCounter = 0;
QHash<QString, QString> StoredFlightFiles;
QSet<QString> SetAsideFlightFiles;
bool TrafficReadFailed = false;
bool TrafficSaveRefusalLogged = false;

namespace {

FlightsListView* flightsList = nullptr;
TrafficPage* trafficPage = nullptr;
FlightEditorView* flightEditor = nullptr;

// Sixtieths of a second since the system started (the monotonic clock's reference).
qint64 systemTicks() {
  QElapsedTimer timer;
  timer.start();
  // Multiplying before dividing matters in whole numbers: 1500 ms gives 90 ticks, where 60 / 1000
  // alone would be 0.
  return timer.msecsSinceReference() * 60 / 1000;
}

// The tail keeps its width as it counts up: "a.009" becomes "a.010", and "a.999" becomes "a.1000".
// A tail that is no plain number, or is the largest qint64, gets ".001" appended instead, so the
// addition cannot overflow.
QString bumpedTicks(const QString& serial) {
  const qsizetype dot = serial.lastIndexOf('.');
  if (dot >= 0) {
    const QString tail = serial.mid(dot + 1);
    bool ok = false;
    const qint64 ticks = tail.toLongLong(&ok);
    if (ok && !tail.isEmpty() && ticks >= 0 && !tail.startsWith('+') &&
        ticks < std::numeric_limits<qint64>::max())
      return serial.left(dot + 1) + QString::number(ticks + 1).rightJustified(tail.size(), '0');
  }
  return serial + QStringLiteral(".001");
}

}  // namespace

void SetFlightsListView(FlightsListView* view) { flightsList = view; }
FlightsListView* CurrentFlightsListView() { return flightsList; }
void SetTrafficPage(TrafficPage* page) { trafficPage = page; }
TrafficPage* CurrentTrafficPage() { return trafficPage; }
void SetFlightEditorView(FlightEditorView* view) { flightEditor = view; }
FlightEditorView* CurrentFlightEditorView() { return flightEditor; }

int GetFlightIndexFromSerial(const QString& serial) {
  for (size_t i = 0; i < Flight.size(); ++i)
    if (Flight[i] && Flight[i]->Serial == serial) return static_cast<int>(i);
  return -1;
}

SerialsInUse::SerialsInUse() {
  for (const auto& flight : Flight)
    if (flight) serials_.insert(flight->Serial);
  for (const QString& path : SetAsideFlightFiles) addSetAsideFile(path);
}

// The second test goes through PathComponent because the serial names the file: a new flight must
// not land on a set-aside file's name.
bool SerialsInUse::contains(const QString& serial) const {
  return serials_.contains(serial) || fileNames_.contains(PathComponent(serial));
}

void SerialsInUse::addSetAsideFile(const QString& path) {
  fileNames_.insert(QFileInfo(path).fileName());
}

// The result is not added to inUse; a caller that takes several serials from one set must call
// addSerial after each.
QString UniqueSerial(const QString& serial, const SerialsInUse& inUse) {
  QString candidate = serial;
  while (inUse.contains(candidate)) candidate = bumpedTicks(candidate);
  return candidate;
}

QString UniqueSerial(const QString& serial) { return UniqueSerial(serial, SerialsInUse()); }

// 3800000000.7 seconds at 90 ticks give "3,800,000,000.090" when that serial is free.
QString MakeSerial(double totalSeconds) {
  const auto seconds = static_cast<qint64>(std::floor(totalSeconds));
  return UniqueSerial(GroupedDigits(seconds, 10) + '.' +
                      QString::number(systemTicks()).rightJustified(3, '0'));
}

void ResetState() {
  Flight.clear();
  for (auto& day : FlightTimesArrayWeek) day.fill(0);
  for (auto& day : FlightTimesArrayWeekCat) day.fill(QString());
  BuildProgramTimesForFlightCompare.clear();
  RedoRefreshWeek = DoingRefresh = false;
  RefreshAllFlights = true;
  RefreshAllFlightsSkipCounter = 0;
  StoredFlightFiles.clear();
  SetAsideFlightFiles.clear();
  TrafficReadFailed = TrafficSaveRefusalLogged = false;
  // The views are only forgotten here, not deleted.
  flightsList = nullptr;
  trafficPage = nullptr;
  flightEditor = nullptr;
  FlightWriteRetryPauseMs = 300;
  FlightRunsTurnOften = false;
  SetRunsClock({});
}

}  // namespace TrafficModule

namespace {

// The initializer does the registering; the value itself is not read, hence maybe_unused.
[[maybe_unused]] const bool kStateResetRegistered =
    store::RegisterReset(store::ResetRank::Records, "traffic", &TrafficModule::ResetState);

}  // namespace
