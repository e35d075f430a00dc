#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace app {

// One running copy per instance, as each instance has one scheduling database and one
// hand-off file: the application holds a lock file in the instance's Preferences data
// folder for its whole run. A lock whose process has gone is taken over.
class InstanceLock {
 public:
  InstanceLock();
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock for this run; false when another copy holds it. A lock that cannot
  // be written (an unwritable folder) is logged and the run goes on without it.
  bool acquire();
  // True while another process of this instance holds the lock (for --build and the test
  // driver). It and path() only look at the lock and are in qs_commandline
  // (InstanceLockOwner.cpp), so that a process without the application shell can ask.
  static bool heldByAnother();
  // A start that did not get the lock: when something other than a lock file stands in
  // its place (a folder, a FIFO, a foreign file), says what and returns 1; otherwise
  // ShowRunningCopy. The start then ends through EndBusClient (SendEvent.h):
  //   if (!lock.acquire()) app::EndBusClient(app::InstanceLock::RefuseStart());
  static int RefuseStart();
  // A second start: asks the running copy to show its window ("rapp"), says so, and
  // returns the exit code (0 when it answered, 1 with the reason on standard error).
  static int ShowRunningCopy();
  static QString path();

 private:
  std::unique_ptr<QLockFile> lock_;
};

}  // namespace app
