#pragma once

#include <QString>
#include <QStringList>

namespace Module1 {

// The DJ watchdog: the names of this instance's Quillstone DJ, fixed once for the run.
struct DJWatchdog {
  bool built = false;
  QString djName;      // KVDJName when it was built
  QString executable;  // the file name its process runs under
  QString program;     // what a launch starts, with its arguments
  QStringList arguments;
};

// Empty (not built) until BuildOpenDJAS.
extern DJWatchdog OpenDJAS;

// Fixes the DJ's names into OpenDJAS: the DJCommand setting split into a program and
// its arguments (no shell; a whole value naming an executable file, blanks and all, is
// that program alone), else the executable named after KVDJName, lower-cased with
// blanks as "-" ("quillstone-dj", "quillstone-dj--north"). A DJCommand that cannot be
// split into a program (blanks only, an open quote) gives the default, logged.
void BuildOpenDJAS();

// Makes sure Quillstone DJ runs: "skipped" when `run` is false, "running" when a live
// process runs the DJ's executable or is named KVDJName (or an updater runs on this
// DJ's files); with arguments in DJCommand, only a process that runs the program with
// those arguments in order counts, "launched" when it was started now, "not found" when it could not be
// started. Before BuildOpenDJAS the present settings are used for this call alone.
QString SendAEtoDJ(bool run);

// Creates (busy) or deletes the empty marker ~/Music/<KVFolder>/iTunesBusy, making the
// data folder when it is missing. Deleting a marker that is not there succeeds. True
// when the marker stands (busy) or is gone (not busy) afterwards.
bool iTunesBusy(bool busy);

// Forgets the built watchdog (tests).
void ResetDJWatchdog();

}  // namespace Module1
