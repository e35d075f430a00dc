/*
 * Takes and drops inhibitor locks through owning pointers, so resetting a member lets its lock go.
 * The builder drives the per-build lock through one hook, which leads to WakeForActivity at a
 * start and to BuildDone at the end; the run-long lock is taken separately and no build touches
 * it.
 */
#include "app/PowerAssertions.h"

#include "engine/builder/Builder.h"
#include "log/Logging.h"

namespace app {

namespace {

const QString kActivityName = QStringLiteral("QuillstoneSchedulerScheduling");
const QString kBlock = QStringLiteral("block");

}  // namespace

PowerAssertions::PowerAssertions(int buildTimeoutMs)
    : power_(
          [](const QString& error) {
            Logging::LogError(QStringLiteral("Power assertions are off for this run: ") + error);
          },
          [](const QString& error) {
            Logging::LogError(QStringLiteral("A power assertion was not taken: ") + error);
          }),
      buildTimeoutMs_(buildTimeoutMs) {}

PowerAssertions::~PowerAssertions() {
  // The hook captures this object, so left in place it would call into a destroyed one. An object
  // that never installed it leaves the builder's hook as it is.
  if (hookInstalled_) engine::SetWakeForActivityHook({});
}

void PowerAssertions::WakeForActivity(bool manual) {
  const QString reason =
      manual ? QStringLiteral(
                   "Quillstone Scheduler is manually scheduling an audio file program for "
                   "Quillstone DJ")
             : QStringLiteral(
                   "Quillstone Scheduler is automatically scheduling an audio file program for "
                   "Quillstone DJ");
  // The old lock goes first, so that only one build lock is ever held.
  IOPMActivity.reset();
  // An assignment evaluates inhibit before it destroys the old pointer, so without the reset above
  // two build locks would overlap for a moment.
  IOPMActivity =
      power_.inhibit(QStringLiteral("sleep:idle"), kActivityName, reason, kBlock, buildTimeoutMs_);
}

void PowerAssertions::TakeRunLongAssertions() {
  IOPMNoSleep = power_.inhibit(
      QStringLiteral("idle"), QStringLiteral("Quillstone Scheduler No Idle Sleep"),
      QStringLiteral("Quillstone Scheduler is keeping system from sleeping when user idle"),
      kBlock);
  // The login manager has no lock for disks: they follow the system's own settings.
  IOPMNoDiskSleep.reset();
  Logging::LogIt(
      QStringLiteral("The disks are not kept from sleeping: the system has no such lock."));
}

void PowerAssertions::BuildDone() { IOPMActivity.reset(); }

void PowerAssertions::InstallBuildHook() {
  engine::SetWakeForActivityHook([this](engine::WakeHold hold) {
    // With Release handled first, what remains is a start, and any hold but Manual gets the
    // automatic wording.
    if (hold == engine::WakeHold::Release) return BuildDone();
    WakeForActivity(hold == engine::WakeHold::Manual);
  });
  hookInstalled_ = true;
}

}  // namespace app
