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

// Opens the music library for Module1::iTunesLibraryO. The run never touches the
// global: the main thread empties it when it starts a run (begin) and stores the run's
// library when the run has ended (takeResult, also called by the finished signal).
class GetITL : public QThread {
 public:
  GetITL();
  // Empties Module1::iTunesLibraryO and starts a run on `file`.
  void begin(const QString& file);
  // On the main thread, after the run: moves its library into Module1::iTunesLibraryO.
  // Does nothing while a run is under way or when the result was already taken.
  void takeResult();

  QString libraryFile;  // set by the main thread before each run
  QString error;        // why the last run opened nothing

 protected:
  void run() override;

 private:
  std::shared_ptr<const platform::MusicLibrary> opened_;
  bool resultWaiting_ = false;
};

// Fetches the media items of one playlist.
class GetPLItemsThread : public QThread {
 public:
  GetPLItemsThread();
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

// Stops every thread of the library subsystem: asks the playlist list thread to end
// its run early, waits for all of them and releases them. Called before the process
// ends (a command-line mode returns, the application quits); the library also runs it
// when the application object is destroyed (StopThreadsAtExit), since a QThread
// destroyed while it runs aborts the process.
void StopThreads();
// Makes sure StopThreads runs when the application object is destroyed; every library
// thread calls it when it is made.
void StopThreadsAtExit();

// The persistent ID as the loaders match it: 16 upper-case hexadecimal digits.
QString PersistentIdText(quint64 persistentID);

}  // namespace Library
