#include "app/InstanceLock.h"

#include <QLockFile>
#include <cstdio>

#include "app/AppEvents.h"
#include "log/Logging.h"
#include "platform/EventBus.h"
#include "platform/Folders.h"
#include "store/LockFiles.h"
#include "store/Module1.h"

namespace app {

namespace {

constexpr int kShowWaitMs = 30 * 1000;

// The lock lives as long as the run: only a dead owner makes it stale, never its age.
std::unique_ptr<QLockFile> makeLock() {
  auto lock = std::make_unique<QLockFile>(InstanceLock::path());
  lock->setStaleLockTime(0);
  return lock;
}

}  // namespace

InstanceLock::InstanceLock() = default;
InstanceLock::~InstanceLock() = default;

bool InstanceLock::acquire() {
  if (lock_ && lock_->isLocked()) return true;
  platform::Folders::ensure(
      platform::Folders::data(platform::SpecialFolder::Preferences, Module1::KVFolder));
  // Something else in the lock's place is never handed to QLockFile, which would wait on
  // a FIFO; RefuseStart says what it is.
  if (!store::lockFileObstacle(path()).isEmpty()) return false;
  lock_ = makeLock();
  if (lock_->tryLock(0)) return true;
  if (lock_->error() == QLockFile::LockFailedError) return false;
  Logging::LogError(QStringLiteral("The lock of this instance could not be written: ") + path());
  return true;
}

int InstanceLock::RefuseStart() {
  const QString obstacle = store::lockFileObstacle(path());
  if (obstacle.isEmpty()) return ShowRunningCopy();
  const QString message = Module1::KVDisplayName + QStringLiteral(" cannot start: ") + path() +
                          QStringLiteral(" is ") + obstacle +
                          QStringLiteral(", not the lock of a running copy; remove it to start");
  std::fprintf(stderr, "%s\n", message.toUtf8().constData());
  Logging::LogError(message);
  return 1;
}

int InstanceLock::ShowRunningCopy() {
  const platform::EventReply reply =
      platform::EventBus::send(EventInstanceSuffix(), QStringLiteral("rapp"), {}, kShowWaitMs);
  if (reply.kind == platform::EventReply::Kind::Boolean) {
    std::printf("%s is already running; its window is shown.\n",
                Module1::KVDisplayName.toUtf8().constData());
    return 0;
  }
  std::fprintf(stderr, "%s is already running, but it did not answer: %s\n",
               Module1::KVDisplayName.toUtf8().constData(), reply.text.toUtf8().constData());
  return 1;
}

}  // namespace app
