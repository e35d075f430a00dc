#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QtGlobal>
#include <array>
#include <memory>
#include <vector>

#include "traffic/TrafficFlight.h"

// The traffic model's shared state for the whole run.
namespace TrafficModule {

// The store of all flights. A flight's index is its position; it changes when a flight
// before it is removed, so indexes are kept for one operation only.
extern std::vector<std::shared_ptr<TrafficFlight>> Flight;

// Bookings per weekday (0 = Sunday) and half hour of the evaluated week, and per cell
// " <category>" for every booking in the order found.
extern std::array<std::array<qint64, 48>, 7> FlightTimesArrayWeek;
extern std::array<std::array<QString, 48>, 7> FlightTimesArrayWeekCat;

// The program-slot compare text of the program examined last.
extern QString BuildProgramTimesForFlightCompare;

extern bool RedoRefreshWeek;  // a running runs evaluation is asked to stop
extern bool DoingRefresh;     // a runs evaluation is under way
extern bool RefreshAllFlights;
extern qint64 RefreshAllFlightsSkipCounter;

// Flight files as the store last read or wrote them: path → the Serial of their flight.
// A save removes only these files, and only when their flight is gone or lives elsewhere.
extern QHash<QString, QString> StoredFlightFiles;
// Files that could not be read as flights; a save never writes over or removes them.
extern QSet<QString> SetAsideFlightFiles;
// The Traffic folder could not be made or read at the last read: what the store holds
// is not what the folder holds, so no save writes into it this run (refusal logged once).
extern bool TrafficReadFailed;
extern bool TrafficSaveRefusalLogged;

// The index of the first flight whose Serial equals serial; -1 when none does.
int GetFlightIndexFromSerial(const QString& serial);

// The serials that no other flight may take: every flight's, and the names of the files
// set aside (a file that could not be read keeps its name). Kept up to date by whoever
// adds to the store, so a read of many files checks each serial in constant time.
class SerialsInUse {
 public:
  // The serials of the store and the set-aside files as they stand.
  SerialsInUse();
  bool contains(const QString& serial) const;
  void addSerial(const QString& serial) { serials_.insert(serial); }
  void addSetAsideFile(const QString& path);

 private:
  QSet<QString> serials_;
  QSet<QString> fileNames_;
};

// The serial itself when it is not in use, else the serial with its tick part (after the
// last ".") counted up until it is not.
QString UniqueSerial(const QString& serial, const SerialsInUse& inUse);
// The same against the store as it stands.
QString UniqueSerial(const QString& serial);

// A new flight's serial: the moment's total seconds with at least ten digits grouped
// by ",", ".", and the system's tick count (1/60 s) with at least three digits; unique.
QString MakeSerial(double totalSeconds);

// Puts the traffic model back to its state before start-up (for tests).
void ResetState();

}  // namespace TrafficModule
