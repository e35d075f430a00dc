#pragma once

#include <QString>
#include <QStringList>

class FormatSegment;

namespace engine::builder {

// How a build ended.
enum class BuildEnd {
  Running,        // not ended yet
  Completed,      // the completion path wrote (or tried to write) the program
  Suppressed,     // an automatic repeat of a slot the DJ already holds
  Covered,        // the DJ's queue already covers the program
  LibraryGaveUp,  // every library attempt failed
  Cancelled,      // the user cancelled
  Aborted,        // an error ended the build
  Refused,        // the start was refused (a build running, a bad slot or program)
};

// The run state of one build that the phases share. The program's own working fields
// stay on the FormatSegment; this holds what belongs to the run only.
struct BuildRun {
  explicit BuildRun(FormatSegment& program) : seg(program) {}

  FormatSegment& seg;

  // Preparation.
  double startDate = 0;            // LocalSeconds; TOTP of the occurrence
  bool hasInterruptTimes = false;  // some script line sets an interrupt time

  // Library load.
  int libraryTries = 0;  // failed attempts

  // Interpreter: a line's interrupt time has been reached.
  bool interrupted = false;

  // Spot figures of the pre-pass, used and changed by the spot command.
  int spotsAsked = 0;       // sum of the spot lines' counts
  int spotsAvailable = 0;   // qualifying flights found
  int spotShortfall = 0;    // spots asked for that cannot be placed
  int spotLinesToCome = 0;  // spot lines not handled yet

  // The phase running, for the error line of an abort.
  QString phase;

  // Outcome.
  BuildEnd end = BuildEnd::Running;
  QStringList filesWritten;
  int itemCount = 0;     // item lines built, taken before the run state is cleared
  double totaltime = 0;  // the built length, taken at the same moment

  // True once a phase has ended the build (cancel, suppression, give-up, ...).
  bool ended() const { return end != BuildEnd::Running; }
};

}  // namespace engine::builder
