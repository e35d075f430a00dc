#pragma once

#include <QString>

// The flights' actual runs, counted from the logs that Quillstone DJ writes.
namespace TrafficModule {

struct RunsLook {
  int logsRead = 0;        // logs counted in this look
  int flightsChanged = 0;  // flights whose count changed and were evaluated again
  bool nested = false;     // a look was under way already: nothing was done
};

// One look: every flight of the store is counted from its own log (none: 0), a log being
// read again only when its modification time, size or inode changed since its last count,
// or on force. A changed count sets Completed, clears RefreshAllFlights and evaluates that
// flight's runs. A log that is no regular file or fails to read keeps the flight's count
// and is logged once until it changes.
RunsLook AdRan(bool force);

// Deletes the flight's log (a regular file only; a missing one is no error), then sets its
// Completed to 0 and forgets the log's count. A failed delete changes nothing and gives
// its reason; empty on success.
QString ResetActualRuns(const QString& serial);

// A runs cell with its middle number set to 0: "12/5/30" gives "12/0/30"; an empty cell
// stays empty.
QString RunsCellWithoutActual(const QString& cell);

}  // namespace TrafficModule
