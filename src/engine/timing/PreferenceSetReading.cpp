/*
 * Loads a program's overlap, fade-down time and ducking volume from a preference set file. The set
 * is the one the program names, else the one on the first line of the "Preference Set" file, else
 * the default. The chosen file is then scanned line by line, and a value whose key does not turn
 * up leaves its member as it was.
 */
#include <QFile>
#include <QFileInfo>

#include "engine/djfiles/TextReading.h"
#include "log/Logging.h"
#include "platform/DoEvents.h"
#include "platform/Folders.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/PathComponent.h"
#include "store/SafeFile.h"
#include "store/TextValues.h"

namespace {

const QString kDefaultSet = QStringLiteral("Default");
const QString kMainFile = QStringLiteral("Quillstone DJ Preferences");
constexpr int kMostLines = 101;

// The text between a line's first and second "=", read as a number.
double valueOf(const QString& line) { return store::leadingNumber(line.section('=', 1, 1)); }

bool folderExists(const QString& path) { return QFileInfo(path).isDir(); }

}  // namespace

void FormatSegment::GetOverlapFromPref() {
  reusablef.clear();
  reusablet.reset();

  QString folder = platform::Folders::data(platform::SpecialFolder::Preferences, Module1::KVFolder);
  if (!QFileInfo::exists(folder)) platform::Folders::ensure(folder);

  QString setName = preferenceset;
  if (setName.isEmpty()) {
    setName = kDefaultSet;
    // Quillstone DJ's files are read only when they are regular files: a FIFO in their
    // place would block the build.
    QFile current(folder + "/Preference Set");
    // When this file cannot be opened the method ends with the three values unchanged; it does not
    // go on to the default set.
    if (!store::openRegularFile(current)) return;
    engine::LineReader reader(current);
    QString first;
    if (reader.next(first) && !first.isEmpty()) setName = first;
  }

  // The default set, in whatever letter case, lies in the preferences folder itself, other sets
  // one folder below.
  const bool isDefault = setName.compare(kDefaultSet, Qt::CaseInsensitive) == 0;
  if (!isDefault) {
    folder += "/Preferences";
    if (!QFileInfo::exists(folder)) platform::Folders::ensure(folder);
  }
  if (!folderExists(folder)) return;

  // A set's name comes from Quillstone DJ's file; it stays one name inside the folder.
  const QString fileName = isDefault ? kMainFile : PathComponent(setName);
  if (fileName.isEmpty()) return;
  QFile preferences(folder + "/" + fileName);
  // Set before the open, so the path is kept even when opening fails.
  reusablef = preferences.fileName();
  if (!store::openRegularFile(preferences)) return;
  const QString shownName = fileName == kMainFile ? kDefaultSet : fileName;

  engine::LineReader reader(preferences);
  QString line;
  for (int read = 0; read < kMostLines && reader.next(line); ++read) {
    if (line.contains(QLatin1String("Overlap="), Qt::CaseInsensitive)) {
      overlap = valueOf(line);
      Logging::LogIt("<time>Found Overlap of " + QString::number(overlap, 'g', 15) +
                     " in the Preference Set " + shownName);
    }
    if (line.contains(QLatin1String("Fade Down Time="), Qt::CaseInsensitive))
      FadeDownTime = valueOf(line);
    if (line.contains(QLatin1String("Ducking Volume="), Qt::CaseInsensitive)) {
      DuckingVolume = store::truncatedToInt(valueOf(line));
      // Ends the scan: an overlap or fade-down line below this one is not read.
      break;
    }
    platform::DoEvents();
  }
}
