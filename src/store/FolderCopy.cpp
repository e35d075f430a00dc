/*
 * Copies a folder tree entry by entry through one FolderCopier, which carries the mode, the log
 * prefix and the count of left-out entries down the recursion. Unreadable sources are logged and
 * counted but do not spoil the result, while a failed write, link or folder creation turns it
 * false.
 */
#include "store/FolderCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "store/LogHook.h"
#include "store/SafeFile.h"

namespace store {
namespace {

// System brings in links that lead nowhere and special files; without NoDotAndDotDot the recursion
// would enter the same folder again.
constexpr QDir::Filters kEveryEntry =
    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

enum class Copy { Done, LeftOut, Failed };

struct FolderCopier {
  FolderCopy what;
  QString prefix;
  int leftOut = 0;

  void logError(const QString& text) const {
    LogHook::LogError(prefix + QStringLiteral(": ") + text);
  }

  // Copies one regular file's bytes. A file that cannot be read is left out (logged); a
  // copy that cannot be written fails.
  Copy copyFile(const QString& from, const QString& to) {
    QFile source(from);
    QString why;
    QByteArray bytes;
    if (openRegularFile(source, &why)) {
      bytes = source.readAll();
      if (source.error() != QFileDevice::NoError) why = source.errorString();
    }
    // A read that breaks off partway also fills `why`, so partial bytes are not written to the
    // target.
    if (!why.isEmpty()) {
      logError(QStringLiteral("could not read %1 (%2); it is left out").arg(from, why));
      ++leftOut;
      return Copy::LeftOut;
    }
    if (!writeFileSafely(to, bytes, &why)) {
      logError(QStringLiteral("could not copy %1: %2").arg(from, why));
      return Copy::Failed;
    }
    return Copy::Done;
  }

  // A link is copied as a link to the same place, so a loop of links or a link that leads
  // nowhere copies as what it is.
  Copy copyLink(const QFileInfo& link, const QString& to) {
    if (QFile::link(link.symLinkTarget(), to)) return Copy::Done;
    logError(QStringLiteral("could not copy the link %1").arg(link.filePath()));
    return Copy::Failed;
  }

  bool copyFolder(const QString& source, const QString& target) {
    if (!QDir().mkpath(target)) {
      logError(QStringLiteral("could not create %1").arg(target));
      return false;
    }
    const QDir dir(source);
    // The target folder exists by now, so an unreadable source still leaves a folder there. It
    // counts once, whatever it holds, and a source that does not exist ends the same way.
    if (!dir.isReadable()) {
      logError(QStringLiteral("could not read the folder %1; it is left out").arg(source));
      ++leftOut;
      return true;
    }
    bool complete = true;
    for (const QFileInfo& entry : dir.entryInfoList(kEveryEntry, QDir::Name)) {
      const QString to = target + u'/' + entry.fileName();
      Copy copied = Copy::Done;
      if (what == FolderCopy::RegularFilesOnly) {
        if (!entry.isSymLink() && entry.isFile())
          copied = copyFile(entry.filePath(), to);
        else
          logError(
              QStringLiteral("%1 is no regular file; it is passed over").arg(entry.filePath()));
      } else if (entry.isSymLink() && !entry.isFile()) {
        // isFile follows links, so a link to a file goes on to copyFile. Links to folders and
        // broken links stop here, before isDir could follow them into a loop.
        copied = copyLink(entry, to);
      } else if (entry.isDir()) {
        copied = copyFolder(entry.filePath(), to) ? Copy::Done : Copy::Failed;
      } else if (entry.isFile()) {
        copied = copyFile(entry.filePath(), to);
      } else {
        logError(QStringLiteral("%1 is no file or folder; it is left out").arg(entry.filePath()));
      }
      // A failure is remembered while the remaining entries are still copied; LeftOut does not
      // make the result false.
      complete = complete && copied != Copy::Failed;
    }
    return complete;
  }
};

}  // namespace

bool copyFolder(const QString& source, const QString& target, FolderCopy what,
                const QString& logPrefix, int* leftOut) {
  FolderCopier copier{what, logPrefix};
  const bool complete = copier.copyFolder(source, target);
  if (leftOut) *leftOut = copier.leftOut;
  return complete;
}

}  // namespace store
