#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

#include "engine/output/ItemLine.h"
#include "engine/timing/AudioDuration.h"
#include "engine/timing/TrackTiming.h"
#include "log/Logging.h"
#include "store/FormatSegment.h"
#include "store/Utilities.h"
#include "traffic/TrafficFlight.h"

namespace {

// The audio files of a spot folder in name order; "._" files are the resource forks that
// copies from other systems leave behind, never spots.
QStringList spotFilesOf(const QString& folder) {
  QStringList files;
  const QFileInfoList entries =
      QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& entry : entries) {
    if (entry.fileName().startsWith(QLatin1String("._"))) continue;
    if (Module1::isValidAudioType(entry.fileName())) files << entry.filePath();
  }
  return files;
}

// The spot file to play next from the flight; empty when it gives none.
QString chosenSpotFile(TrafficFlight& flight) {
  const QFileInfo audio(flight.AudioFile);
  if (!audio.isDir()) return flight.AudioFile;
  const QStringList files = spotFilesOf(flight.AudioFile);
  if (files.isEmpty()) return {};
  if (flight.folderRotation < 0 || flight.folderRotation > files.size() - 1)
    flight.folderRotation = 0;
  return files[flight.folderRotation++];
}

// The spot's playing length, always measured; 1 s when the file cannot be measured.
// Trims and the default overlap reduce it as they reduce a track.
double spotLength(FormatSegment& program, const QString& file) {
  const double measured = Module1::GetDurationFromFile(file);
  const double length = measured > 0 ? measured : 1.0;
  return engine::PlayedLength(program, file, length, true);
}

}  // namespace

double FormatSegment::PlaceSpot(TrafficFlight& flight) {
  try {
    if (flight.AudioFile.isEmpty()) {
      Logging::LogIt(QStringLiteral("No audio file object for spot"));
      return -1.0;
    }
    if (!QFileInfo::exists(flight.AudioFile)) {
      Logging::LogIt(QStringLiteral("Zize audio file is reported to not exist: ") +
                     QDir::toNativeSeparators(flight.AudioFile));
      return -1.0;
    }
    const QString file = chosenSpotFile(flight);
    if (file.isEmpty()) return -1.0;
    // A folder entry can go between the listing and the placing.
    if (!QFileInfo::exists(file)) throw std::runtime_error("spot file gone");

    QString location = engine::fileURL(file);
    if (bundleFiles) location = BundleURL(location, false);
    // Measured before the item goes in, so a failure leaves no item behind. A length
    // below 0 would read as "no spot" while the item is in the list.
    const double length = std::max(0.0, spotLength(*this, file));
    ItemLine item;
    item.kind = flight.Serial;
    item.location = location;
    item.appleScript = applescript;
    item.programAndStart = ItemLine::programAndStartOf(*this);
    item.appendTo(*this);
    Logging::LogIt(QStringLiteral("<time>Added spot ") + file);
    return length;
  } catch (...) {
    const QString message =
        QStringLiteral("A Program error occurred placing spot (") + flight.Serial + u')';
    Logging::LogIt(QStringLiteral("<line>*****") + message);
    Logging::LogError(message);
    return -1.0;
  }
}
