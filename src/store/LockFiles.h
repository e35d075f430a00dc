#pragma once

#include <QString>
#include <optional>

// Lock files as QLockFile writes them: the owner's process id, application name and host
// name, one a line. QLockFile reads an existing lock with a plain open, which waits for
// ever on a FIFO, so whatever stands at a lock's path is looked at here first.
namespace store {

struct LockOwner {
  qint64 pid = 0;
  QString application;
  QString host;
};

// The owner named by the lock file at `path`; none when nothing is there, when it is not
// a regular file or when it holds no owner.
std::optional<LockOwner> readLockOwner(const QString& path);

// What stands at `path` in the way of a lock file, in a few words ("a folder", "a FIFO,
// device or socket", "a link to nothing", "a file that is not a lock file"); empty when
// nothing is there or a lock file is.
QString lockFileObstacle(const QString& path);

}  // namespace store
