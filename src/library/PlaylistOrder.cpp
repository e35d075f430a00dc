#include <QStringList>
#include <stdexcept>

#include "library/LibraryLocation.h"
#include "platform/DoEvents.h"
#include "platform/MusicApp.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

// A playlist's track order as the music application has it, as persistent IDs.
QStringList FormatSegment::GetOrderedPlaylistIDs(const QString& playlistName) {
  static const bool locatorSet = [] {
    platform::MusicApp::setLibraryLocator([] { return Module1::GetiTunesLibFile(); });
    return true;
  }();
  (void)locatorSet;

  const platform::TrackOrderAnswer answer = platform::MusicApp::instance().playlistTrackOrder(
      playlistName,
      Module1::UseMusicAPI ? platform::MusicAppKind::Music : platform::MusicAppKind::iTunes);
  // The loaders report a failure to ask in their own exception message.
  if (!answer.answered) throw std::runtime_error(answer.error.toStdString());

  QStringList result;
  if (!answer.text.isEmpty()) {
    int fields = 0;
    const QStringList split = answer.text.split(u',');
    result.reserve(split.size());
    for (const QString& field : split) {
      result.append(field.trimmed());
      // Other work is served every few hundred fields, not once per track.
      if (++fields % 250 == 0) platform::DoEvents();
    }
  }
  // An outside program is left a little over a second to settle after it answered.
  if (answer.askedProgram) platform::PauseWithEvents(1017);
  return result;
}
