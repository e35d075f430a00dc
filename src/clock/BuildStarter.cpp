#include "clock/BuildStarter.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include "engine/builder/Builder.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/StateReset.h"

namespace Module1 {
namespace {

// How long a held queued start waits before it tries again.
constexpr int kHeldRetryMs = 5;

struct StarterState {
  BuildStarter installed;
  bool queued = false;
  bool beginning = false;  // inside the queued call of BeginScheduling
  int holds = 0;           // QueuedStartHold objects alive
  int generation = 0;      // raised by ResetBuildStarter: older queued calls do nothing
  bool quitPending = false;
};

StarterState& state() {
  static StarterState s;
  return s;
}

// Points the shared build state at the program and start; false when there is none.
bool selectProgram(int program, int slot, bool manual) {
  if (program < 0 || size_t(program) >= FormatSet.size() || !FormatSet[size_t(program)])
    return false;
  programnumber = program;
  FormatSet[size_t(program)]->currentStarttime = slot;
  FormatSet[size_t(program)]->ManualBuild = manual;
  return true;
}

// Runs BeginScheduling for the program and start, and tells `done` how it went.
void begin(int program, int slot, bool manual, const BuildDone& done) {
  StarterState& s = state();
  s.beginning = true;
  bool started = false;
  try {
    // A playlist start may have moved the shared state since the build was asked for.
    started = selectProgram(program, slot, manual) && BeginScheduling();
  } catch (...) {
    s.beginning = false;
    // The asker still hears of the end; the error goes on to the application's handler.
    if (done) done(false);
    throw;
  }
  s.beginning = false;
  if (!started) LogHook::LogError(QStringLiteral("A build was asked for but not started"));
  if (done) done(started);
}

void runQueued(int generation, int program, int slot, bool manual, const BuildDone& done) {
  StarterState& s = state();
  if (generation != s.generation) return;
  if (s.holds > 0) {
    QTimer::singleShot(kHeldRetryMs, QCoreApplication::instance(),
                       [generation, program, slot, manual, done] {
                         runQueued(generation, program, slot, manual, done);
                       });
    return;
  }
  s.queued = false;
  if (s.quitPending) {
    // The quit came while the build waited: it is dropped, not begun.
    if (done) done(false);
    return;
  }
  begin(program, slot, manual, done);
}

void queuedStart(int program, int slot, bool manual, const BuildDone& done) {
  if (!selectProgram(program, slot, manual) || !QCoreApplication::instance()) {
    if (done) done(false);
    return;
  }
  state().queued = true;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [generation = state().generation, program, slot, manual, done] {
        runQueued(generation, program, slot, manual, done);
      },
      Qt::QueuedConnection);
}

}  // namespace

void SetBuildStarter(BuildStarter starter) { state().installed = std::move(starter); }

void StartBuild(int program, int slot, bool manual, BuildDone done) {
  if (state().quitPending) {
    if (done) done(false);
    return;
  }
  // A copy: the starter may install another while it runs.
  if (const BuildStarter installed = state().installed) {
    if (selectProgram(program, slot, manual)) {
      installed(program, slot, manual, done);
    } else if (done) {
      done(false);
    }
    return;
  }
  queuedStart(program, slot, manual, done);
}

void StartBuildNow(int program, int slot, bool manual) {
  if (state().quitPending || CancelButtonVisible()) return;
  if (const BuildStarter installed = state().installed) {
    if (selectProgram(program, slot, manual)) installed(program, slot, manual, {});
    return;
  }
  begin(program, slot, manual, {});
}

void SetQuitPending(bool pending) { state().quitPending = pending; }

bool QuitPending() { return state().quitPending; }

bool BuildQueued() { return state().queued; }

bool CancelButtonVisible() { return Scheduling || state().queued || state().beginning; }

bool BuildEndedUnrecorded() {
  return Scheduling && stopScheduling && !state().queued && !state().beginning;
}

void ResetBuildStarter() {
  StarterState& s = state();
  s.installed = {};
  s.queued = false;
  s.quitPending = false;
  ++s.generation;
}

QueuedStartHold::QueuedStartHold() { ++state().holds; }

QueuedStartHold::~QueuedStartHold() { --state().holds; }

}  // namespace Module1

namespace {

[[maybe_unused]] const bool kStateResetRegistered =
    store::RegisterReset(store::ResetRank::Clock, "build starter", &Module1::ResetBuildStarter);

}  // namespace
