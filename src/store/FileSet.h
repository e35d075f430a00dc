#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// A store of one file per record (programs, tasks, silence profiles) saved as one step: a
// kill at any moment leaves exactly the old set of files or exactly the new one.
//
// Every changed file is first written and synced under a work name (see workFileName), so
// no reader takes it for a record. Then a small journal naming the renames and removals is
// committed: before it exists the old set stands (and the work files are leftovers), after
// it the set is the new one, finished by the journal's replay. A reader of such a folder
// calls FinishInterruptedSave first.
namespace store {

struct FileSetWrite {
  QString name;  // a file name in the folder
  QByteArray bytes;
  // The file's exact mode; none: 0666 less the umask for a new file, the old file's mode
  // for one replaced.
  std::optional<mode_t> mode;
};

struct FileSetResult {
  bool ok = true;
  QString failedName;  // the file that could not be written, when one could not
  QString error;       // why
};

// Writes `writes` (a file that already holds its bytes is left as it is) and removes
// `removes` (names of files the caller read or wrote as records, never anything else). On
// failure nothing in the folder has changed: the result names the file and the reason. A
// name in the way of a new file (a folder, say) fails the save before anything changes.
FileSetResult SaveFileSet(const QString& folder, const std::vector<FileSetWrite>& writes,
                          const QStringList& removes);

// Finishes a save that a kill interrupted after its journal was committed, and removes
// the work files of saves whose process has ended. `what` names the store in the log
// lines ("task files"). Done before the folder is read.
void FinishInterruptedSave(const QString& folder, const QString& what);
// The same in a folder that other stores and other programs share: an older version's
// "<name>.XXXXXX" is taken for a work file only beside one of `records` (this store's own
// files), never beside a file someone else named.
void FinishInterruptedSave(const QString& folder, const QString& what,
                           const std::optional<QStringList>& records);

// Whether `name` in `folder` is a save's work file or journal, never a record: this
// application's work names, and the "<name>.XXXXXX" work files older versions left
// beside the file they were replacing.
bool IsSaveWorkFile(const QString& folder, const QString& name);

// Moves the files `names` of `folder`, which a reader refused, into its sub-folder `aside`
// under free names ("name", "name 2", …), so that no save replaces or removes them; each
// move is logged as "<what> "<from>", which could not be read, is moved to "<to>"". The
// names that could not be moved (they stay where they are), or all when `aside` cannot be
// made.
QStringList MoveRefusedAside(const QString& folder, const QStringList& names, const QString& aside,
                             const QString& what);

// The name of the journal file a save of `folder` commits.
QString SaveJournalName();

}  // namespace store
