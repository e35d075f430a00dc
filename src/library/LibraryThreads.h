#pragma once

#include <QString>
#include <QThread>
#include <memory>
#include <optional>
#include <vector>

#include "platform/MusicLibrary.h"

namespace Module1 {

// The library opened by the last run of GetITL; none while a run is under way.
extern std::shared_ptr<const platform::MusicLibrary> iTunesLibraryO;

}  // namespace Module1

// Opens the music library into Module1::iTunesLibraryO.
class GetITL : public QThread {
 public:
  QString libraryFile;  // set by the main thread before each run
  QString error;        // why the last run opened nothing

 protected:
  void run() override;
};

// Fetches the media items of one playlist.
class GetPLItemsThread : public QThread {
 public:
  std::shared_ptr<const platform::MusicLibrary> library;
  const platform::LibraryPlaylist* itlp = nullptr;
  // What the last run fetched; an empty list before the first run.
  std::optional<std::vector<platform::MediaItem>> itms = std::vector<platform::MediaItem>();

 protected:
  void run() override;
};

namespace ThreadsMod {

// The single instances shared by every reader of the library, made on first use.
extern std::unique_ptr<GetITL> GetITL1;
extern std::unique_ptr<GetPLItemsThread> GetPLItemsThreadA;

}  // namespace ThreadsMod

namespace Library {

// Opens the library on GetITL1 (or waits for a run that another reader started) and
// returns Module1::iTunesLibraryO. Serves the event loop while it waits.
std::shared_ptr<const platform::MusicLibrary> OpenMusicLibrary();

// The playlist's items, fetched on GetPLItemsThreadA; none when the fetch failed.
std::optional<std::vector<platform::MediaItem>> FetchPlaylistItems(
    const std::shared_ptr<const platform::MusicLibrary>& library,
    const platform::LibraryPlaylist& playlist);

// The persistent ID as the loaders match it: 16 upper-case hexadecimal digits.
QString PersistentIdText(quint64 persistentID);

}  // namespace Library
