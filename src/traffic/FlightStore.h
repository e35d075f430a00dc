#pragma once

#include <QStringList>

class TrafficFlight;

namespace Module1 {

// Reads every flight file of Music/<KVFolder>/Traffic into the (empty) store, in account
// and file name order, and adds one flights-list row per flight. A save a kill interrupted
// is finished first and the work files of dead saves removed (logged); a work file is never
// read as a flight. A file that cannot be read is logged and set aside, never removed or
// written over by a save. False when the Traffic folder itself could not be made or read;
// no save writes to it until a read works.
bool ReadTrafficFiles();

// Writes every changed flight of the store to its file and removes the files of flights
// that were deleted or moved to another account, all as one step (store::SaveFileSet): a
// kill at any moment leaves the old flights or the new ones. Account folders left empty
// are removed. A flight that cannot be written is retried, then logged and left out with
// its last file kept. False when a flight was not saved, or when the last read could not
// read the Traffic folder (nothing is written).
bool SaveTraffic();

}  // namespace Module1

namespace TrafficModule {

// The flights-list row of a flight: account, start, stop, runs (as last counted; empty
// until counted), category, audio name or "None", Serial.
QStringList FlightRowCells(const TrafficFlight& flight);

}  // namespace TrafficModule
