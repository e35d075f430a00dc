#include "library/LibraryLocation.h"

#include <QDir>
#include <QFileInfo>

#include "platform/Folders.h"
#include "store/Module1.h"

namespace Module1 {

QString GetiTunesLibFile() { return Library::FindLibraryFile(iTunesXMLLocation); }

QByteArray ReadiTunesDefaultLoc() { return {}; }

}  // namespace Module1

namespace Library {

QString FindLibraryFile(const QString& chosenPath) {
  if (!chosenPath.isEmpty()) {
    const QFileInfo chosen(chosenPath);
    if (chosen.isFile() && chosen.size() > 0) return chosen.absoluteFilePath();
  }
  // iTunes records no library folder on Linux, so the search goes on in the Music folder.
  const QString folder =
      platform::Folders::special(platform::SpecialFolder::Music) + QStringLiteral("/iTunes");
  platform::Folders::ensure(folder);
  const QFileInfo library(folder + QStringLiteral("/iTunes Library.xml"));
  const QFileInfo musicLibrary(folder + QStringLiteral("/iTunes Music Library.xml"));
  QFileInfo taken = musicLibrary;
  if (library.exists() && !musicLibrary.exists())
    taken = library;
  else if (library.exists() && library.lastModified() > musicLibrary.lastModified())
    taken = library;
  if (!taken.isFile() || taken.size() == 0) return {};
  return taken.absoluteFilePath();
}

}  // namespace Library
