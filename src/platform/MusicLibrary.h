#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>
#include <array>
#include <memory>
#include <mutex>
#include <optional>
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

// A media item as the library keeps it: its texts in UTF-8 in one block, made into a
// MediaItem when asked for, so that an open library holds little more than its values.
struct StoredItem {
  StoredItem() = default;
  explicit StoredItem(const MediaItem& item);
  MediaItem item() const;

  quint64 persistentID = 0;
  qint64 totalTime = 0, size = -1;
  int year = 0, trackNumber = 0;
  int locationType = 0;
  bool isDRMProtected = false;
  QByteArray texts;               // title, artist, composer, album, genre, kind, comments, location
  std::array<quint32, 8> ends{};  // where each text of `texts` ends
};

// Where a track's entry lies in the library file: its dictionary, read again when a caller
// asks for the track.
struct StoredEntry {
  qint64 start = 0;
  qint64 length = 0;
};

class EntryReader;

// The music library, read into memory. Immutable once opened, so one library may be read
// from several threads. A library in the plain form keeps only where each track's entry
// lies, and reads the entries a caller asks for from the file it keeps open.
class MusicLibrary {
 public:
  // Opens the library kept in `libraryFile` (the library XML). Null, with `error` set,
  // when the file is missing or is no complete library.
  static std::shared_ptr<const MusicLibrary> open(const QString& libraryFile, QString* error);

  const std::vector<LibraryPlaylist>& allPlaylists() const { return playlists_; }
  // Every media item, made at each call (the library keeps none of them made, as it may be
  // kept long). Empty when the file changed since the open (itemsError() tells).
  std::vector<MediaItem> tracks() const;
  size_t trackCount() const { return persistentIDs_.size(); }
  quint64 persistentID(int index) const { return persistentIDs_[size_t(index)]; }
  // The playlist's media items in playlist order; none when the file changed since the
  // open and its entries can no longer be read as they were (itemsError() tells).
  std::optional<std::vector<MediaItem>> items(const LibraryPlaylist& playlist) const;
  // Why the last read of items failed.
  QString itemsError() const;

  MusicLibrary(std::vector<StoredItem> tracks, std::vector<LibraryPlaylist> playlists);
  MusicLibrary(const std::vector<MediaItem>& tracks, std::vector<LibraryPlaylist> playlists);
  // A library whose tracks are read from `file` (kept open) when asked for, as long as
  // the file keeps the `stamp` it had when it was read.
  MusicLibrary(std::unique_ptr<QFile> file, QByteArray stamp, std::vector<quint64> persistentIDs,
               std::vector<StoredEntry> entries, std::vector<LibraryPlaylist> playlists);
  ~MusicLibrary();

 private:
  std::optional<MediaItem> item(size_t index, EntryReader& reader) const;
  std::optional<std::vector<MediaItem>> itemsAt(const std::vector<int>& indexes) const;
  // Records that the file no longer holds the entries it held at the open.
  void noteChanged() const;

  std::vector<quint64> persistentIDs_;
  std::vector<StoredItem> stored_;    // the tracks, when read whole
  std::vector<StoredEntry> entries_;  // else where their entries lie in file_
  std::unique_ptr<QFile> file_;
  QByteArray stamp_;  // the file as it was opened
  std::vector<LibraryPlaylist> playlists_;
  mutable std::mutex errorLock_;
  mutable QString itemsError_;  // guarded by errorLock_
};

}  // namespace platform
