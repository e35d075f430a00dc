#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

// One media item of the music library, with the properties the library readers use.
struct MediaItem {
  quint64 persistentID = 0;
  QString title, artist, composer, album, genre, kind, comments;
  QString location;      // URL text; empty when the item has none
  int locationType = 0;  // 1 = a file, 2 = a web address, 0 = no location
  bool isDRMProtected = false;
  int year = 0;          // 0 when the item has none
  qint64 totalTime = 0;  // milliseconds
  int trackNumber = 0;
  qint64 size = -1;  // the file's size in bytes as the library records it; -1: none
};

// One playlist of the library: its properties and its items in playlist order.
struct LibraryPlaylist {
  QString name;
  int distinguishedKind = 0;  // 0 = an ordinary playlist
  bool master = false;
  bool visible = true;
  std::vector<int> items;  // indexes into MusicLibrary::tracks()
};

// The music library, read whole into memory. Immutable once opened, so one library
// may be read from several threads.
class MusicLibrary {
 public:
  // Opens the library kept in `libraryFile` (the library XML). Null, with `error` set,
  // when the file is missing or is no complete library.
  static std::shared_ptr<const MusicLibrary> open(const QString& libraryFile, QString* error);

  const std::vector<LibraryPlaylist>& allPlaylists() const { return playlists_; }
  const std::vector<MediaItem>& tracks() const { return tracks_; }
  // The playlist's media items in playlist order.
  std::vector<MediaItem> items(const LibraryPlaylist& playlist) const;

  MusicLibrary(std::vector<MediaItem> tracks, std::vector<LibraryPlaylist> playlists)
      : tracks_(std::move(tracks)), playlists_(std::move(playlists)) {}

 private:
  std::vector<MediaItem> tracks_;
  std::vector<LibraryPlaylist> playlists_;
};

}  // namespace platform
