#include "clock/BuildStarter.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "engine/builder/Builder.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"

namespace Module1 {
namespace {

BuildStarter& installed() {
  static BuildStarter starter;
  return starter;
}

bool& queued() {
  static bool flag = false;
  return flag;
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

void queuedStart(int program, int slot, bool manual, const BuildDone& done) {
  if (!selectProgram(program, slot, manual) || !QCoreApplication::instance()) {
    if (done) done(false);
    return;
  }
  queued() = true;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [program, slot, manual, done] {
        queued() = false;
        // A playlist start may have moved the shared state since the build was asked for.
        const bool started = selectProgram(program, slot, manual) && BeginScheduling();
        if (!started) LogHook::LogError(QStringLiteral("A build was asked for but not started"));
        if (done) done(started);
      },
      Qt::QueuedConnection);
}

}  // namespace

void SetBuildStarter(BuildStarter starter) { installed() = std::move(starter); }

void StartBuild(int program, int slot, bool manual, BuildDone done) {
  if (installed()) {
    if (selectProgram(program, slot, manual)) {
      installed()(program, slot, manual, done);
    } else if (done) {
      done(false);
    }
    return;
  }
  queuedStart(program, slot, manual, done);
}

bool BuildQueued() { return queued(); }

bool CancelButtonVisible() { return Scheduling || queued(); }

void ResetBuildStarter() {
  installed() = {};
  queued() = false;
}

}  // namespace Module1
