#pragma once

#include <QString>
#include <QtGlobal>
#include <chrono>
#include <functional>

class FormatSegment;

// The build's library load (FormatSegment::GetXMLLibrary and GetMusicLibrary) and
// what it needs from subsystems above it, which register themselves at start-up.
namespace Library {

// FormatSegment::GetInOutReduction in its two halves, registered by track selection, so
// that a load reads the files of many tracks on worker threads while its scan goes on.
// The hook reads what the call needs from the file that `url` names (on any thread; it
// touches no program) and returns the rest of the call, which the load runs on the main
// thread in track order with the track's length in milliseconds, to which it bounds the
// reduction. The load uses it only while Module1::GetTrackProperties is set.
// `fileSize` is the file's size in bytes as the library records it (-1 when it records
// none): where it is right, the file is read without asking its size first.
using InOutReduction = std::function<int(FormatSegment& program, qint64 length)>;
using InOutReductionHook = std::function<InOutReduction(const QString& url, bool useOverlap)>;
using SizedInOutReductionHook =
    std::function<InOutReduction(const QString& url, bool useOverlap, qint64 fileSize)>;
void setInOutReductionHook(InOutReductionHook hook);
void setSizedInOutReductionHook(SizedInOutReductionHook hook);

// FormatSegment::StartiTunesPlaylist, registered by the build output. Without it,
// "•Rotated Playlist" resolves to the program's last rotated playlist (empty at first).
using StartPlaylistHook = std::function<QString(FormatSegment& program, bool start)>;
void setStartPlaylistHook(StartPlaylistHook hook);

// The file URL of the application's own silence track, "silence.aif" in its
// resources folder (the folder "Resources" beside the executable's folder).
QString SilenceTrackURL();

// Where the time of the last library load went, in milliseconds (for the benchmark).
struct LoadPhaseTimes {
  double total = 0;
  double inserts = 0;      // writing the rows, on the insert thread
  double insertWait = 0;   // the load waiting for the insert thread
  double index = 0;        // indexing the table after the rows
  double trailerWait = 0;  // the load waiting for track properties still being read
  double trailerRead = 0;  // the worker threads reading them, summed over the threads
  int trailers = 0;        // files read
  double libraryOpen = 0;  // the framework road waiting for the library to open
  double itemsFetch = 0;   // the framework road waiting for the playlists' items
};
LoadPhaseTimes LastLoadPhaseTimes();
// The milliseconds from `start` until now, as the phase times count them.
inline double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// Puts the library subsystem's state back to its start-up value (for tests): closes
// and forgets the database, the library object, the hooks and the kept scan of the
// library file.
void ResetState();

}  // namespace Library
