#include "library/PlaylistOrder.h"

#include <stdexcept>

#include "library/LibraryLocation.h"
#include "platform/DoEvents.h"
#include "platform/MusicApp.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

namespace {

// The music application's answer, or the load's own where it holds the same order.
platform::TrackOrderAnswer askForOrder(const QString& playlistName,
                                       const Library::ReadOrder& readOrder) {
  platform::MusicApp& app = platform::MusicApp::instance();
  if (readOrder && app.ordersFromLibraryFile()) {
    platform::TrackOrderAnswer answer;
    answer.answered = true;
    answer.text = readOrder(playlistName).value_or(QString());
    return answer;
  }
  return app.playlistTrackOrder(playlistName, Module1::UseMusicAPI
                                                  ? platform::MusicAppKind::Music
                                                  : platform::MusicAppKind::iTunes);
}

}  // namespace

// A playlist's track order as the music application has it, as persistent IDs.
QStringList Library::OrderedPlaylistIds(const QString& playlistName, const ReadOrder& readOrder) {
  static const bool locatorSet = [] {
    platform::MusicApp::setLibraryLocator([] { return Module1::GetiTunesLibFile(); });
    return true;
  }();
  (void)locatorSet;

  const platform::TrackOrderAnswer answer = askForOrder(playlistName, readOrder);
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

QStringList FormatSegment::GetOrderedPlaylistIDs(const QString& playlistName) {
  return Library::OrderedPlaylistIds(playlistName, {});
}
