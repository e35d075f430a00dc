#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

namespace store {

// Writes a whole file through a temporary file in the same folder, checking every write
// and syncing it to disk before it renames the result over `path`. On failure the old
// file stays byte for byte, no work file is left, and `error` (when given) says why.
// Every store writes through this.
bool writeFileSafely(const QString& path, QByteArrayView bytes, QString* error = nullptr);
// Whether the rename is made durable at once (the folder synced) or left to the caller,
// who writes several files of one folder and then calls syncFolder() once.
enum class FolderSync { Now, ByCaller };
// Whether a new file has exactly the mode given (logins, keys) or the mode less the umask,
// as files a program makes usually have.
enum class ModeFrom { Given, Umask };
// The same, the work file (a hidden name in the same folder) created with `mode` before a
// byte is written, so the result never has an old file's wider mode (logins, keys).
bool writeFileSafely(const QString& path, QByteArrayView bytes, mode_t mode,
                     QString* error = nullptr, FolderSync folderSync = FolderSync::Now,
                     ModeFrom modeFrom = ModeFrom::Given);

// Work files of a save are named ".qsw-<pid>-<n>-<the target's name, cut to fit>", so that
// no reader takes one for a record, whatever the target's name, and a later run can tell
// whether the process that made it still lives.
QByteArray workFileName(const QByteArray& name, int attempt);
bool isWorkFileName(QByteArrayView name);
// Creates a new work file for `name` in `folder` (O_EXCL, never following a link) and
// returns its descriptor, its path in `work`; -1 with `error` set on failure.
int createWorkFile(const QByteArray& folder, const QByteArray& name, mode_t mode, ModeFrom modeFrom,
                   QByteArray* work, QString* error);
// Writes `bytes` whole into a new work file for `name` and syncs it, its path in `work`;
// on failure no work file is left and `error` says why.
bool writeWorkFile(const QByteArray& folder, const QByteArray& name, QByteArrayView bytes,
                   mode_t mode, ModeFrom modeFrom, QByteArray* work, QString* error);
// Syncs `folder` itself, so that the renames made in it survive a crash.
void syncFolder(const QString& folder);
// Whether `path` is already a regular file (not a link) of this user with exactly `mode`
// and exactly `bytes`: writing it again would change nothing.
bool fileHolds(const QString& path, QByteArrayView bytes, mode_t mode);

// Opens `file` for reading only when its path names a regular file (after links), so a
// FIFO or device in place of an outside file can never block the caller. The open itself
// does not block either. False, with `error` set, for anything else.
bool openRegularFile(QFile& file, QString* error = nullptr);

// The whole content of a regular file, opened as openRegularFile does, read at once into
// one buffer of the file's size. The bytes stay valid as long as this object.
class RegularFileBytes {
 public:
  RegularFileBytes() = default;
  ~RegularFileBytes();
  RegularFileBytes(const RegularFileBytes&) = delete;
  RegularFileBytes& operator=(const RegularFileBytes&) = delete;

  // False, with `error` (when given) set, when the file cannot be opened or read.
  bool load(const QString& path, QString* error = nullptr);
  QByteArrayView bytes() const { return bytes_; }

 private:
  void release();

  QFile file_;
  QByteArray read_;
  // A large file's buffer: memory of its own, in huge pages where the system gives them.
  void* large_ = nullptr;
  size_t largeSize_ = 0;
  QByteArrayView bytes_;
};

// Opens `file` for appending, unbuffered, creating it when it is missing, on the same
// terms: a FIFO, device or folder in its place is refused at once, never waited on.
bool openRegularFileToAppend(QFile& file, QString* error = nullptr);

// Why a new file cannot be made in `folder` (a full disk, no free inodes, a read-only
// disk), found by writing and removing a small probe file; empty when one can be.
QString whyFolderRefusesFiles(const QString& folder);

}  // namespace store
