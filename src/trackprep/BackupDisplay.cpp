#include "trackprep/BackupDisplay.h"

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
