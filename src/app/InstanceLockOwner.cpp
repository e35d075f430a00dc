// The side of the instance lock that only looks at it, in qs_commandline: the test driver
// refuses to work on a station whose application runs, as the command-line build does.
#include <QSysInfo>
#include <optional>

#include "app/InstanceLock.h"
#include "platform/Folders.h"
#include "platform/Processes.h"
#include "store/LockFiles.h"
#include "store/Module1.h"

namespace app {

QString InstanceLock::path() {
  return platform::Folders::data(platform::SpecialFolder::Preferences, Module1::KVFolder) +
         QStringLiteral("/Scheduler.lock");
}

bool InstanceLock::heldByAnother() {
  // Only looked at, never taken: a copy starting meanwhile must find the lock free.
  const std::optional<store::LockOwner> owner = store::readLockOwner(path());
  if (!owner) return false;
  // A copy on another machine sharing this folder cannot be asked about: it holds it.
  if (!owner->host.isEmpty() && owner->host != QSysInfo::machineHostName()) return true;
  return platform::Processes::isAlive(owner->pid);
}

}  // namespace app
