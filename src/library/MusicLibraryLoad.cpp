#include <QStringEncoder>
#include <QStringList>
#include <array>
#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "library/LibraryLoad.h"
#include "library/LibraryThreads.h"
#include "library/LoadFrame.h"
#include "library/PlaylistOrder.h"
#include "platform/DoEvents.h"
#include "platform/MusicLibrary.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/Utilities.h"

// The framework road of the build's library load: the library object gives the
// playlists, and only the wanted playlists' items are fetched, one playlist at a time.

namespace {

using Library::LoadFrame;

bool isPlayableKind(const QString& kind) {
  if (kind.contains(u"stream") || kind.contains(u"URL")) return false;
  if (kind.contains(u"PDF", Qt::CaseInsensitive) || kind.contains(u"book", Qt::CaseInsensitive))
    return false;
  return !kind.contains(u" app");
}

// Whether an item can be played. A library has few kinds, so the verdict on the last kind
// seen is kept for the items that follow.
class UsableItems {
 public:
  bool operator()(const platform::MediaItem& item) {
    if (item.isDRMProtected) return false;
    if (item.locationType != 1) return false;
    if (!kindKnown_ || item.kind != kind_) {
      kind_ = item.kind;
      playableKind_ = isPlayableKind(kind_);
      kindKnown_ = true;
    }
    return playableKind_ && Module1::isValidAudioType(item.location);
  }

 private:
  QString kind_;
  bool kindKnown_ = false, playableKind_ = false;
};

// A row's texts in UTF-8, each in a buffer kept from row to row, so that once the buffers
// have grown a row's conversions allocate nothing.
class RowTexts {
 public:
  std::string_view operator()(size_t slot, QStringView text) {
    std::string& out = buffers_[slot];
    out.resize(size_t(encoder_.requiredSpace(text.size())));
    const char* end = encoder_.appendToBuffer(out.data(), text);
    out.resize(size_t(end - out.data()));
    return out;
  }

 private:
  // Stateless: each text is whole, so nothing is carried over to the next one.
  QStringEncoder encoder_{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
  std::array<std::string, 9> buffers_;
};

// The name a playlist is wanted under: the first two positions of the library stand for
// the silence break and the rotated playlist, the others go by their own names.
QString turnName(size_t position, const platform::LibraryPlaylist& playlist) {
  if (position == 0) return store::kBreakPlaylistName;
  if (position == 1) return Library::kRotatedName;
  return playlist.name;
}

// The music application's order of a playlist in the library the load opened: its first
// playlist of the name, else of the name without regard to case.
class OrderFromLibrary {
 public:
  explicit OrderFromLibrary(std::shared_ptr<const platform::MusicLibrary> library)
      : library_(std::move(library)) {}

  std::optional<QString> operator()(const QString& name) const {
    const platform::LibraryPlaylist* found = nullptr;
    for (const platform::LibraryPlaylist& playlist : library_->allPlaylists()) {
      if (playlist.name == name) {
        found = &playlist;
        break;
      }
      if (!found && playlist.name.compare(name, Qt::CaseInsensitive) == 0) found = &playlist;
    }
    if (!found) return std::nullopt;
    QStringList ids;
    ids.reserve(qsizetype(found->items.size()));
    for (int item : found->items)
      ids.append(Library::PersistentIdText(library_->persistentID(item)));
    return ids.join(u',');
  }

 private:
  std::shared_ptr<const platform::MusicLibrary> library_;
};

}  // namespace

bool FormatSegment::GetMusicLibrary() {
  LoadFrame frame(*this, LoadFrame::Road::MusicFramework);
  try {
    if (!frame.prepareDatabase()) return frame.fail();
    GetPlaylistsinScript();
    frame.logPlaylistSource(QStringLiteral("<time>Getting playlist data from Music app..."));
    frame.resolveRotatedPlaylist();
    const auto opening = std::chrono::steady_clock::now();
    const auto library = Library::OpenMusicLibrary();
    frame.noteLibraryOpen(Library::MillisecondsSince(opening));
    if (!library) {
      const QString why = ThreadsMod::GetITL1 ? ThreadsMod::GetITL1->error : QString();
      throw std::runtime_error(why.isEmpty() ? std::string("the music library did not open")
                                             : why.toStdString());
    }
    const Library::ReadOrder order = OrderFromLibrary(library);

    Library::ContainerIndex holders(true);
    RowTexts texts;
    UsableItems isUsable;
    QString playlists;  // a row's playlists column, its buffer reused from row to row
    int counter = 0;
    // The library is the load's own copy, so the events let run below cannot change it.
    const std::vector<platform::LibraryPlaylist>& all = library->allPlaylists();
    for (size_t position = 0; position < all.size(); ++position) {
      if (++counter % 4 == 0) platform::DoEvents();
      frame.mark = QStringLiteral("determing playlist duplicates and playlists we want");
      const platform::LibraryPlaylist& playlist = all[position];
      const QString name = turnName(position, playlist);
      if (!frame.isWanted(name)) continue;
      const auto fetching = std::chrono::steady_clock::now();
      const auto items = Library::FetchPlaylistItems(library, playlist);
      frame.noteItemsFetch(Library::MillisecondsSince(fetching));
      if (!items) {
        const QString why = library->itemsError();
        throw std::runtime_error(why.isEmpty()
                                     ? std::string("the playlist's items could not be fetched")
                                     : why.toStdString());
      }
      if (items->empty()) continue;
      if (frame.isTaken(name)) {
        frame.logDuplicate(name);
        continue;
      }

      frame.mark = QStringLiteral("getting playlist data");
      if (name == store::kBreakPlaylistName) {
        frame.takeBreak();
        continue;
      }
      frame.take(name);
      const int index = int(PlaylistContents.size()) - 1;
      QStringList ids;
      for (const QString& id : Library::OrderedPlaylistIds(name, order)) {
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty()) ids.append(trimmed);
      }
      const bool defaultOrder = ids.isEmpty();
      if (defaultOrder)
        LogHook::LogBoth(QStringLiteral("Talking to Music app got no tracks for playlist ") + name +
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
        row.id = texts(0, id);
        row.artist = texts(1, item.artist);
        row.composer = texts(2, item.composer);
        row.title = texts(3, item.title);
        row.album = texts(4, item.album);
        row.comment = texts(5, item.comments);
        row.genre = texts(6, item.genre);
        const std::string year = std::to_string(item.year);
        row.year = year;
        row.persistentid = row.id;
        row.filepath = texts(7, item.location);
        row.libraryLength = item.totalTime;
        row.trackNumber = item.trackNumber;
        row.fileSize = item.size;
        frame.mark = QStringLiteral("compiling all playlists each track is in");
        holders.playlistsValue(*this, id, playlists);
        row.playlists = texts(8, playlists);
        frame.addRow(row, item.location);
      }

      // The rows of this playlist are written before anything is logged about it.
      frame.flushRows();
      holders.removeDropped(*this, size_t(index));
      frame.mark = QStringLiteral("determining if there are no tracks in playlist");
      if (PlaylistContents[size_t(index)].ids.isEmpty() && Module1::iTunesXMLLocation.isEmpty() &&
          retrying != u"noXMLTracks")
        LogHook::LogBoth(QStringLiteral("Unable to get tracks for playlist ") + name);
    }

    holders.removeDropped(*this);
    frame.mark = QStringLiteral("totaling usable playlists");
    if (!frame.countPlaylists()) return true;
    frame.mark = QStringLiteral("totaling playable tracks in playlists");
    frame.logPlayableCounts();
    frame.mark = QStringLiteral("Attempting to add silence sound item and playlist");
    frame.finishRows();
    frame.mark = QStringLiteral("totaling track entries for all playlists");
    frame.logTrackEntries();
    return frame.result();
  } catch (const std::exception& error) {
    return frame.exception(error);
  }
}
