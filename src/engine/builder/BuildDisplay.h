#pragma once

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
  // Restores the window once the build has ended.
  virtual void ShowIdle() = 0;
};

// Keeps the names of the calls in order.
class RecordingBuildDisplay : public BuildDisplay {
 public:
  void ShowBuilding() override { calls << "ShowBuilding"; }
  void RestartBuildTimers() override { calls << "RestartBuildTimers"; }
  void ShowLogPage() override { calls << "ShowLogPage"; }
  void ShowIdle() override { calls << "ShowIdle"; }
  QStringList calls;
};

// The display builds use; a recording one until the window registers its own. The
// window keeps ownership of what it registers; nullptr restores the recording one.
void SetBuildDisplay(BuildDisplay* display);
BuildDisplay& CurrentBuildDisplay();
// The recording display used when none is registered.
RecordingBuildDisplay& DefaultBuildDisplay();

}  // namespace engine
