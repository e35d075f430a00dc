#include "platform/MusicLibrary.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

namespace platform {

namespace {

// Reads the property-list XML that iTunes and Music write: a top dictionary holding
// "Tracks" (a dictionary of track dictionaries) and "Playlists" (an array of playlist
// dictionaries). Keys may come in any order; unknown keys are skipped.
class LibraryXmlReader {
 public:
  explicit LibraryXmlReader(QIODevice* device) : xml_(device) {}

  bool read(QString* error) {
    if (!xml_.readNextStartElement() || xml_.name() != u"plist")
      return fail(error, "no property list");
    if (!xml_.readNextStartElement() || xml_.name() != u"dict")
      return fail(error, "the property list holds no dictionary");
    while (nextKey()) {
      const QString key = lastKey_;
      if (!xml_.readNextStartElement()) break;
      if (key == u"Tracks" && xml_.name() == u"dict")
        readTracks();
      else if (key == u"Playlists" && xml_.name() == u"array")
        readPlaylists();
      else
        xml_.skipCurrentElement();
    }
    // Everything after the top dictionary must still be well formed.
    while (!xml_.atEnd()) xml_.readNext();
    if (xml_.hasError()) return fail(error, xml_.errorString());
    return true;
  }

  std::vector<MediaItem> tracks;
  std::vector<LibraryPlaylist> playlists;

 private:
  static bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
  }

  // Moves to the next <key> of the current dictionary; false at its end.
  bool nextKey() {
    if (!xml_.readNextStartElement()) return false;
    if (xml_.name() != u"key") {
      xml_.raiseError(QStringLiteral("a dictionary value without its key"));
      return false;
    }
    lastKey_ = xml_.readElementText();
    return !xml_.hasError();
  }

  // The value element the reader stands on, as text; "true"/"false" for booleans.
  QString scalar() {
    const auto name = xml_.name();
    if (name == u"true" || name == u"false") {
      const QString value = name.toString();
      xml_.skipCurrentElement();
      return value;
    }
    if (name == u"dict" || name == u"array") {
      xml_.skipCurrentElement();
      return {};
    }
    return xml_.readElementText();
  }

  void readTracks() {
    while (nextKey()) {
      if (!xml_.readNextStartElement()) break;
      if (xml_.name() != u"dict") {
        xml_.skipCurrentElement();
        continue;
      }
      readTrack();
    }
  }

  void readTrack() {
    MediaItem item;
    QString trackId, persistentId, trackType;
    bool hasProtected = false;
    while (nextKey()) {
      const QString key = lastKey_;
      if (!xml_.readNextStartElement()) break;
      const QString value = scalar();
      if (key == u"Track ID")
        trackId = value;
      else if (key == u"Persistent ID")
        persistentId = value;
      else if (key == u"Name")
        item.title = value;
      else if (key == u"Artist")
        item.artist = value;
      else if (key == u"Composer")
        item.composer = value;
      else if (key == u"Album")
        item.album = value;
      else if (key == u"Genre")
        item.genre = value;
      else if (key == u"Kind")
        item.kind = value;
      else if (key == u"Comments")
        item.comments = value;
      else if (key == u"Location")
        item.location = value;
      else if (key == u"Year")
        item.year = value.toInt();
      else if (key == u"Total Time")
        item.totalTime = value.toLongLong();
      else if (key == u"Track Number")
        item.trackNumber = value.toInt();
      else if (key == u"Track Type")
        trackType = value;
      else if (key == u"Protected")
        hasProtected = value == u"true";
    }
    if (xml_.hasError()) return;
    bool ok = false;
    item.persistentID = persistentId.toULongLong(&ok, 16);
    // iTunes gives every track a persistent ID; an entry without one is no library item.
    if (!ok || persistentId.size() > 16 || trackId.isEmpty()) return;
    item.isDRMProtected = hasProtected;
    if (item.location.startsWith(u"file://", Qt::CaseInsensitive))
      item.locationType = 1;
    else if (!item.location.isEmpty() || trackType == u"URL" || trackType == u"Remote")
      item.locationType = 2;
    indexOfTrackId_.insert(trackId, int(tracks.size()));
    tracks.push_back(std::move(item));
  }

  void readPlaylists() {
    while (xml_.readNextStartElement()) {
      if (xml_.name() != u"dict") {
        xml_.skipCurrentElement();
        continue;
      }
      LibraryPlaylist playlist;
      while (nextKey()) {
        const QString key = lastKey_;
        if (!xml_.readNextStartElement()) break;
        if (key == u"Playlist Items" && xml_.name() == u"array") {
          readItems(playlist);
          continue;
        }
        const QString value = scalar();
        if (key == u"Name")
          playlist.name = value;
        else if (key == u"Distinguished Kind")
          playlist.distinguishedKind = value.toInt();
        else if (key == u"Master")
          playlist.master = value == u"true";
        else if (key == u"Visible")
          playlist.visible = value != u"false";
      }
      playlists.push_back(std::move(playlist));
    }
  }

  void readItems(LibraryPlaylist& playlist) {
    while (xml_.readNextStartElement()) {
      if (xml_.name() != u"dict") {
        xml_.skipCurrentElement();
        continue;
      }
      while (nextKey()) {
        const QString key = lastKey_;
        if (!xml_.readNextStartElement()) break;
        const QString value = scalar();
        if (key != u"Track ID") continue;
        const auto found = indexOfTrackId_.constFind(value);
        if (found != indexOfTrackId_.constEnd()) playlist.items.push_back(found.value());
      }
    }
  }

  QXmlStreamReader xml_;
  QString lastKey_;
  QHash<QString, int> indexOfTrackId_;
};

}  // namespace

std::shared_ptr<const MusicLibrary> MusicLibrary::open(const QString& libraryFile, QString* error) {
  if (libraryFile.isEmpty()) {
    if (error) *error = QStringLiteral("no library file");
    return nullptr;
  }
  QFile file(libraryFile);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = file.errorString();
    return nullptr;
  }
  LibraryXmlReader reader(&file);
  if (!reader.read(error)) return nullptr;
  return std::make_shared<const MusicLibrary>(std::move(reader.tracks),
                                              std::move(reader.playlists));
}

std::vector<MediaItem> MusicLibrary::items(const LibraryPlaylist& playlist) const {
  std::vector<MediaItem> result;
  result.reserve(playlist.items.size());
  for (int index : playlist.items) result.push_back(tracks_[size_t(index)]);
  return result;
}

}  // namespace platform
