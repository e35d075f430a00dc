#include "platform/FolderWatch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QThreadPool>
#include <cerrno>

namespace platform {

namespace {

// The changes of a folder's names; a full queue and the watch's end are told always.
constexpr uint32_t kEntryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                  IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_ONLYDIR;

bool identify(const QByteArray& path, unsigned long long& device, unsigned long long& inode) {
  struct stat info {};
  if (::stat(path.constData(), &info) != 0) return false;
  device = info.st_dev;
  inode = info.st_ino;
  return true;
}

}  // namespace

FolderWatch::FolderWatch(const QString& folder) : path_(QFile::encodeName(folder)) {
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return;
  if (::inotify_add_watch(fd_, path_.constData(), kEntryEvents) < 0) return;
  // The folder watched is the one the name leads to now; a link on the way may later lead
  // the name elsewhere, which no event of this folder tells.
  if (!identify(path_, device_, inode_)) return;
  changed_ = false;
}

FolderWatch::~FolderWatch() {
  // Closing an inotify instance waits for the kernel to retire its watches, often 10 to
  // 20 ms: the caller (the event loop, say) does not wait for that.
  if (fd_ < 0) return;
  const int fd = fd_;
  // At the process's end the shared pool may be gone already: then it is closed here.
  if (QThreadPool* pool = QThreadPool::globalInstance())
    pool->start([fd] { ::close(fd); });
  else
    ::close(fd);
}

bool FolderWatch::entriesChanged() {
  if (changed_) return true;
  // The system queues an event before the call that made the change returns, so a
  // change made before this call is read here. Any event at all tells a change.
  alignas(struct inotify_event) char events[4096];
  const ssize_t got = ::read(fd_, events, sizeof events);
  if (got != 0 && !(got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))) changed_ = true;
  unsigned long long device = 0, inode = 0;
  if (!changed_ && (!identify(path_, device, inode) || device != device_ || inode != inode_))
    changed_ = true;
  return changed_;
}

}  // namespace platform
