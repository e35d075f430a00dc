#pragma once

#include <QString>

namespace store {

enum class FolderCopy {
  // Files, subfolders and links (a link is copied as a link, a link to a file as the file).
  Everything,
  // Regular files only; links, folders and other entries are passed over and logged.
  RegularFilesOnly,
};

// Copies the content of `source` into `target` (created when missing). Each file is
// written safely. A file or folder that cannot be read is logged and left out, and
// counted in `leftOut` when given. False when something that was read could not be
// copied. Log lines begin with `logPrefix` + ": ".
bool copyFolder(const QString& source, const QString& target, FolderCopy what,
                const QString& logPrefix, int* leftOut = nullptr);

}  // namespace store
