#pragma once

#include <QString>

class QRegularExpression;

namespace store {

// The mark a work entry (a build's staging folder, a work file) carries in its name: the
// id of this process, so that a later build can tell the entries of a live build from
// those of one that was killed.
QString WorkOwnerMark();

enum class WorkEntry { Folder, File };

// Removes from `folder` the work entries of one kind that no live process owns: entries
// of `kind` whose names `pattern` matches, either named (in the pattern's capture
// "owner") with the id of a process that has ended or with this process's own (a build
// keeps none past its end), or last changed more than an hour ago. A folder goes with its
// own files only. Logs one line naming `what` and the folder when any went, and one when
// any could not be removed. Returns how many went.
int RemoveWorkLeftovers(const QString& folder, const QRegularExpression& pattern, WorkEntry kind,
                        const QString& what);

// Removes an entry without following links: a folder with the files in it and its empty
// sub-folders (nothing deeper, nothing outside it), anything else itself. True when the
// entry is gone.
bool RemoveFlatEntry(const QString& path);

}  // namespace store
