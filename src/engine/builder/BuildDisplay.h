#pragma once

#include <QString>
#include <QStringList>

// What a build shows in the window. The window's program list implements it; without a
// window the recording display keeps the calls.
namespace engine {

class BuildDisplay {
 public:
  virtual ~BuildDisplay() = default;
  // The building state: toolbar and button captions, badge, progress, Cancel shown.
  virtual void ShowBuilding() = 0;
  // Restarts the build watcher and puts the housekeeping timer on its fast period.
  virtual void RestartBuildTimers() = 0;
  // Brings the Log page forward (the "show log when building" setting).
  virtual void ShowLogPage() = 0;
  // Restores the window once the build has ended: the Manually Build caption, the
  // progress wheel, "Scheduling…" and Cancel hidden, the next/last label shown, the
  // disclosure picture back, the Log toolbar caption without its mark.
  virtual void ShowIdle() = 0;

  // The build watcher's other steps (the window does them; the defaults do nothing).
  // Enables Manually Build when exactly one start time of the editor's list is selected.
  virtual void EnableManualBuildButton() {}
  // Shows `text` in the next/last label. Preferences::Window().NextLastScheduleLabel holds
  // the text the label shows: the clock reads it for its label rules, BeginScheduling
  // empties it, and the window writes there what the disclosure triangle switches to.
  virtual void SetNextLastScheduleLabel(const QString& text) { (void)text; }
  // The program list's selected row (-1: none) and the editor's playlist field.
  virtual int SelectedProgram() const { return -1; }
  virtual void SetPlaylistField(const QString& text) { (void)text; }
  // The period of the window's log timer, in ms (0: no window).
  virtual int LogTimerPeriod() const { return 0; }
  virtual void SetLogTimerPeriod(int milliseconds) { (void)milliseconds; }
  // Takes the build mark off the application's badge.
  virtual void ClearBadge() {}
};

// Keeps the names of the calls in order.
class RecordingBuildDisplay : public BuildDisplay {
 public:
  void ShowBuilding() override { calls << "ShowBuilding"; }
  void RestartBuildTimers() override { calls << "RestartBuildTimers"; }
  void ShowLogPage() override { calls << "ShowLogPage"; }
  void ShowIdle() override { calls << "ShowIdle"; }
  void EnableManualBuildButton() override { calls << "EnableManualBuildButton"; }
  void SetNextLastScheduleLabel(const QString& text) override {
    calls << "SetNextLastScheduleLabel " + text;
  }
  int SelectedProgram() const override { return selectedProgram; }
  void SetPlaylistField(const QString& text) override { calls << "SetPlaylistField " + text; }
  int LogTimerPeriod() const override { return logTimerPeriod; }
  void SetLogTimerPeriod(int milliseconds) override {
    logTimerPeriod = milliseconds;
    calls << "SetLogTimerPeriod " + QString::number(milliseconds);
  }
  void ClearBadge() override { calls << "ClearBadge"; }
  QStringList calls;
  int selectedProgram = -1;
  int logTimerPeriod = 500;
};

// The display builds use; a recording one until the window registers its own. The
// window keeps ownership of what it registers; nullptr restores the recording one.
void SetBuildDisplay(BuildDisplay* display);
BuildDisplay& CurrentBuildDisplay();
// The recording display used when none is registered.
RecordingBuildDisplay& DefaultBuildDisplay();

}  // namespace engine
