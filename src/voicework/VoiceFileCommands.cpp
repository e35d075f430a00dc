#include "voicework/VoiceFileCommands.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QtGlobal>
#include <cmath>
#include <exception>

#include "log/Logging.h"
#include "platform/Player.h"
#include "store/Utilities.h"
#include "voicework/Plibsearch.h"
#include "voicework/TrackSelection.h"
#include "voicework/Voicework.h"

namespace Voicework {

namespace {

void updateLibraryRamp(const QString& fileURL) {
  if (!db) return;
  try {
    SQLite::Statement update(*db, "UPDATE library SET ramp = ? WHERE filepath = ?");
    update.bind(1, ramp);
    update.bind(2, fileURL.toStdString());
    update.exec();
  } catch (const std::exception& e) {
    // The file and the list already hold the new ramp; the table catches up at the next
    // import.
    Logging::LogIt(QStringLiteral("The voicework library did not take the new ramp of %1: %2")
                       .arg(fileURL, QString::fromUtf8(e.what())));
  }
}

}  // namespace

std::optional<QString> SetRampFromPlayer(const QString& rowFileURL) {
  // Only into the file the player holds: the values of another track, or of an import,
  // never reach it.
  if (selectedTrack.isEmpty() || !TrackPlayerHolds(selectedTrack)) return std::nullopt;
  if (Logging::PathFromURL(rowFileURL).value_or(QString()) != selectedTrack) return std::nullopt;
  const double position = tplayer->position();
  // The block's other fields as the file holds them now.
  ReadTrackProperties(selectedTrack);
  ramp = (std::round(position * 10) - start) / 10.0;
  if (!WriteProperties()) return std::nullopt;
  updateLibraryRamp(rowFileURL);
  return secsToMinsTT(ramp);
}

}  // namespace Voicework
