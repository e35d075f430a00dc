#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class TrafficFlight;

// Adding and removing flights of the store. Nothing is saved: the next save writes the
// new flights' files and removes the removed ones'.
namespace TrafficModule {

// Appends a default flight: "Account", from now's midnight to seven days later, its
// serial made from that midnight.
std::shared_ptr<TrafficFlight> NewFlight(double now);

// Appends a copy of the flight with that serial: account, dates with their half hours,
// audio, slot keys (a list of its own), category and notes; its serial made from now.
// A serial that no flight carries gives a default flight.
std::shared_ptr<TrafficFlight> DuplicateFlight(const QString& sourceSerial, double now);

// The flights-list row of a flight just added: its cells with runs "0/0/0".
QStringList NewFlightRowCells(const TrafficFlight& flight);

// Removes the flight with that serial; false when no flight carries it.
bool RemoveFlight(const QString& serial);

// The row to select after a delete, -1 for none: the row above a single removed row,
// none after several, and the one row when exactly one is left.
int RowToSelectAfterDelete(int removedRow, bool several, int rowsLeft);

}  // namespace TrafficModule
