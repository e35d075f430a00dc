#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "engine/builder/BuildRun.h"

namespace Module1 {

// Starts one build of Module1::FormatSet[programnumber] for its currentStarttime and
// returns when it has ended. outputFile names a program file (".kvprg") or bundle
// (".kvppb") to write; empty writes the DJ's hand-off file. Returns false, logged, when
// the start is refused: a build is running here or in another process of this
// instance, the program or slot is out of range, or the build lock cannot be taken.
// outputFile becomes the program's programFile only once these checks have passed, for
// this build; the build holds the program itself, so a removal from FormatSet meanwhile
// does not free it.
bool BeginScheduling(const QString& outputFile = QString());

}  // namespace Module1

namespace engine {

// How the last build ended.
struct BuildOutcome {
  builder::BuildEnd end = builder::BuildEnd::Running;
  QStringList filesWritten;
  int itemCount = 0;
  double totaltime = 0;
  // Why a refused start failed on the station's own files (a build lock that cannot be
  // written, say); empty for a refusal because of another build or a bad request.
  QString startError;
};
BuildOutcome LastBuildOutcome();
// Clears the last outcome, so that one read after a start that was dropped before the
// builder saw it is not an older build's.
void ForgetLastBuildOutcome();

// The power hold of a build: taken for a manual or an automatic build, let go at its end.
enum class WakeHold { Manual, Automatic, Release };
// The application shell registers its login inhibitor here; until then nothing is called.
// An empty function removes it.
void SetWakeForActivityHook(std::function<void(WakeHold)> hook);
// Calls the registered hook, if any.
void WakeForActivity(WakeHold hold);

// The end-of-build steps that need no window: clears the build flags, writes the
// preferences, saves the log and releases the wake hold. Does nothing when no build end
// is pending (the build watcher has recorded it already).
void RecordBuildEnd();

}  // namespace engine
