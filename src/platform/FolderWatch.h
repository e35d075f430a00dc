#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Tells whether the entries of one folder may have changed since the watch began: an entry
// made, removed or renamed in or out, the folder itself moved or removed, or its name now
// leading to another folder. It answers without the event loop, so a listing made after
// the watch began can be trusted for as long as `entriesChanged()` is false. A folder that
// cannot be watched (missing, or the system's watches used up) counts as changed from the
// start. Its end returns at once: the watch is closed on a thread of its own.
class FolderWatch {
 public:
  explicit FolderWatch(const QString& folder);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  bool entriesChanged();

 private:
  QByteArray path_;
  int fd_ = -1;
  bool changed_ = true;
  unsigned long long device_ = 0, inode_ = 0;
};

}  // namespace platform
