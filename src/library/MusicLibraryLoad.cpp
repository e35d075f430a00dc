#include <exception>
#include <stdexcept>

#include "library/LibraryThreads.h"
#include "library/LoadFrame.h"
#include "platform/DoEvents.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/Utilities.h"

// The framework road of the build's library load: the library object gives the
// playlists, and only the wanted playlists' items are fetched, one playlist at a time.

namespace {

using Library::LoadFrame;

bool isUsable(const platform::MediaItem& item) {
  if (item.isDRMProtected) return false;
  if (item.locationType != 1) return false;
  if (item.kind.contains(u"stream") || item.kind.contains(u"URL")) return false;
  if (item.kind.contains(u"PDF", Qt::CaseInsensitive) ||
      item.kind.contains(u"book", Qt::CaseInsensitive))
    return false;
  if (item.kind.contains(u" app")) return false;
  return Module1::isValidAudioType(item.location);
}

void logBoth(const QString& text) {
  LogHook::LogIt(text);
  LogHook::LogError(text);
}

}  // namespace

bool FormatSegment::GetMusicLibrary() {
  LoadFrame frame(*this, LoadFrame::Road::MusicFramework);
  try {
    if (!frame.prepareDatabase()) return frame.fail();
    GetPlaylistsinScript();
    frame.logPlaylistSource(QStringLiteral("<time>Getting playlist data from Music app..."));
    frame.resolveRotatedPlaylist();
    const auto library = Library::OpenMusicLibrary();
    if (!library) throw std::runtime_error("the music library did not open");

    // The silence break needs no library playlist, so it is taken apart from the walk
    // and every library playlist is compared under its own name.
    if (frame.isWanted(Library::kBreakName)) {
      frame.mark = QStringLiteral("getting playlist data");
      frame.takeBreak();
    }
    Library::ContainerIndex holders(true);
    int counter = 0;
    for (const platform::LibraryPlaylist& playlist : library->allPlaylists()) {
      if (++counter % 4 == 0) platform::DoEvents();
      frame.mark = QStringLiteral("determing playlist duplicates and playlists we want");
      const QString& name = playlist.name;
      if (!frame.isWanted(name)) continue;
      const auto items = Library::FetchPlaylistItems(library, playlist);
      if (!items) throw std::runtime_error("the playlist's items could not be fetched");
      if (items->empty()) continue;
      if (frame.isTaken(name)) {
        frame.logDuplicate(name);
        continue;
      }

      frame.mark = QStringLiteral("getting playlist data");
      frame.take(name);
      const int index = int(PlaylistContents.size()) - 1;
      QStringList ids;
      for (const QString& id : GetOrderedPlaylistIDs(name)) {
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty()) ids.append(trimmed);
      }
      const bool defaultOrder = ids.isEmpty();
      if (defaultOrder)
        logBoth(QStringLiteral("Talking to Music app got no tracks for playlist ") + name +
                QStringLiteral(", using default playlist order"));
      PlaylistContents[size_t(index)].ids = ids;
      PlaylistContents[size_t(index)].rawcount = int(ids.size());
      for (const QString& id : ids) holders.add(id, index);

      frame.mark = QStringLiteral("stepping through playlist contents");
      int collected = 0;
      for (const platform::MediaItem& item : *items) {
        if (++counter % 250 == 0) platform::DoEvents();
        if (Module1::CancelScheduling) return frame.fail();
        const QString id = Library::PersistentIdText(item.persistentID);
        if (defaultOrder) {
          PlaylistCont& container = PlaylistContents[size_t(index)];
          container.ids.append(id);
          container.rawcount = ++collected;
          holders.add(id, index);
        }
        frame.mark = QStringLiteral("determining playlist item type");
        if (!isUsable(item)) {
          frame.mark = QStringLiteral("removing playlist items that cannot be played");
          holders.dropEverywhere(*this, id);
          continue;
        }
        frame.mark = QStringLiteral("getting duration for track");
        Library::TrackRow row;
        row.id = frame.keep(id);
        row.artist = frame.keep(item.artist);
        row.composer = frame.keep(item.composer);
        row.title = frame.keep(item.title);
        row.album = frame.keep(item.album);
        row.comment = frame.keep(item.comments);
        row.genre = frame.keep(item.genre);
        row.year = frame.keep(std::to_string(item.year));
        row.persistentid = row.id;
        row.filepath = frame.keep(item.location);
        row.duration = frame.keep(frame.duration(item.totalTime, item.location));
        row.tone = "0";
        row.tracknumber = frame.keep(LoadFrame::trackNumber(item.trackNumber));
        frame.mark = QStringLiteral("compiling all playlists each track is in");
        row.playlists = frame.keep(holders.playlistsValue(*this, id));
        frame.addRow(row);
      }

      frame.mark = QStringLiteral("determining if there are no tracks in playlist");
      if (PlaylistContents[size_t(index)].ids.isEmpty() && Module1::iTunesXMLLocation.isEmpty() &&
          retrying != u"noXMLTracks")
        logBoth(QStringLiteral("Unable to get tracks for playlist ") + name);
    }

    frame.mark = QStringLiteral("totaling usable playlists");
    if (!frame.countPlaylists()) return true;
    frame.mark = QStringLiteral("totaling playable tracks in playlists");
    frame.logPlayableCounts();
    frame.mark = QStringLiteral("Attempting to add silence sound item and playlist");
    frame.addSilenceRow();
    frame.insertRows();
    frame.mark = QStringLiteral("totaling track entries for all playlists");
    frame.logTrackEntries();
    return frame.result();
  } catch (const std::exception&) {
    return frame.exception();
  } catch (...) {
    return frame.exception();
  }
}
