/*
 * Holds the state that snapshots and restores share: the registered display, the running flag and
 * the cancel request. A run calls BeginBackupRun first, then InterfaceRunning with true, and with
 * false at its end. Without a registered display, calls go to one recording display.
 */
#include "trackprep/BackupDisplay.h"

#include "log/Logging.h"
#include "store/StateReset.h"

namespace SaveRestoreResources {

namespace {

BackupDisplay* registered = nullptr;
bool running = false;

RecordingBackupDisplay& defaultDisplay() {
  static RecordingBackupDisplay display;
  return display;
}

}  // namespace

bool cancelling = false;

void SetBackupDisplay(BackupDisplay* display) { registered = display; }

BackupDisplay& CurrentBackupDisplay() { return registered ? *registered : defaultDisplay(); }

bool BackupRunning() { return running; }

// Does not set `running` itself: until the caller calls InterfaceRunning(display, true), a second
// call here would also succeed.
bool BeginBackupRun(BackupDisplay& display, const char* what) {
  if (running) {
    Logging::LogError(QStringLiteral("A %1 was not started: a snapshot or restore runs")
                          .arg(QLatin1String(what)));
    return false;
  }
  cancelling = false;
  display.ClearReport();
  return true;
}

void InterfaceRunning(BackupDisplay& display, bool on) {
  running = on;
  display.InterfaceRunning(on);
}

void ResetBackupState() {
  cancelling = false;
  running = false;
  defaultDisplay() = RecordingBackupDisplay{};
}

}  // namespace SaveRestoreResources

namespace {

[[maybe_unused]] const bool kStateResetRegistered = store::RegisterReset(
    store::ResetRank::Records, "track properties backup", &SaveRestoreResources::ResetBackupState);

}  // namespace
