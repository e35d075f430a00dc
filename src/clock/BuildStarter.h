#pragma once

#include <functional>

// How every trigger (the minute check, the missed-program check, the "Bpgm" event, the
// window's build commands) starts a build. The starter sets Module1::programnumber and
// the program's currentStarttime and ManualBuild, then queues Module1::BeginScheduling:
// the timer tick or event handler that asked returns first, so the clock keeps ticking
// while the build runs. Tests install a starter that records.
namespace Module1 {

// Called with the build's outcome once BeginScheduling has returned (false: refused,
// or BeginScheduling threw).
using BuildDone = std::function<void(bool started)>;
using BuildStarter = std::function<void(int program, int slot, bool manual, const BuildDone& done)>;

// Installs a starter; an empty one restores the queued start.
void SetBuildStarter(BuildStarter starter);
// Starts a build of the program at `program` (index in FormatSet) for start slot `slot`.
void StartBuild(int program, int slot, bool manual, BuildDone done = {});
// Starts the build in place: BeginScheduling runs now and has ended when this returns
// (the installed starter, when there is one, is called instead). Nothing starts while a
// build runs or is queued, or once a quit is pending. For start-up, whose sequence goes
// on only after the missed program's build.
void StartBuildNow(int program, int slot, bool manual);
// True from StartBuild until the queued BeginScheduling begins.
bool BuildQueued();
// True while a build runs or is queued: the cancel button shows. The queued call of
// BeginScheduling counts as a running build for as long as it lasts.
bool CancelButtonVisible();
// True when a build has ended but the build watcher has not yet recorded its end (it does
// at its next tick): no build runs, though CancelButtonVisible still says one does.
bool BuildEndedUnrecorded();
// Raised when a quit begins and waits for a running build: from then on no build starts
// (StartBuild and a queued start report false, kept builds and the minute's build wait).
void SetQuitPending(bool pending);
bool QuitPending();
// Forgets a queued start and restores the queued starter (tests).
void ResetBuildStarter();

// Held by the clock's ticks, whose jobs may let the event loop run: while one is held, a
// queued start does not call BeginScheduling but tries again a few milliseconds later,
// so no build runs nested inside a tick (which would stop that timer for the build).
class QueuedStartHold {
 public:
  QueuedStartHold();
  ~QueuedStartHold();
  QueuedStartHold(const QueuedStartHold&) = delete;
  QueuedStartHold& operator=(const QueuedStartHold&) = delete;
};

}  // namespace Module1
