#pragma once

#include <memory>

#include "platform/Power.h"

namespace app {

// The application's power assertions: two held for the whole run (against idle system
// sleep and, where the system has such a lock, disk idle sleep) and one per build,
// taken when the build starts and let go when the watcher sees it end or after its
// time-out. On this system they are the login manager's inhibitor locks.
class PowerAssertions {
 public:
  static constexpr int kBuildTimeoutMs = 120 * 1000;
  // `buildTimeoutMs`: how long a build's assertion lasts at most (tests shorten it).
  explicit PowerAssertions(int buildTimeoutMs = kBuildTimeoutMs);
  ~PowerAssertions();
  PowerAssertions(const PowerAssertions&) = delete;
  PowerAssertions& operator=(const PowerAssertions&) = delete;

  std::unique_ptr<platform::PowerAssertion> IOPMActivity;
  std::unique_ptr<platform::PowerAssertion> IOPMNoSleep;
  std::unique_ptr<platform::PowerAssertion> IOPMNoDiskSleep;

  // The build's assertion, replacing (and so letting go of) the one before.
  void WakeForActivity(bool manual);
  // Start-up's two run-long assertions, first against idle sleep, then disk sleep.
  void TakeRunLongAssertions();
  // The watcher's release of the build's assertion once the build has ended.
  void BuildDone();
  // Lets the builder's start of a build and its end reach this object.
  void InstallBuildHook();

 private:
  platform::Power power_;
  int buildTimeoutMs_;
  bool hookInstalled_ = false;
};

}  // namespace app
