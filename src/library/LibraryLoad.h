#pragma once

#include <QString>
#include <functional>

class FormatSegment;

// The build's library load (FormatSegment::GetXMLLibrary and GetMusicLibrary) and
// what it needs from subsystems above it, which register themselves at start-up.
namespace Library {

// FormatSegment::GetInOutReduction, registered by track selection. The load uses it
// only while Module1::GetTrackProperties is set and a hook is registered.
using InOutReductionHook =
    std::function<int(FormatSegment& program, const QString& url, bool useOverlap)>;
void setInOutReductionHook(InOutReductionHook hook);

// FormatSegment::StartiTunesPlaylist, registered by the build output. Without it,
// "•Rotated Playlist" resolves to the program's last rotated playlist (empty at first).
using StartPlaylistHook = std::function<QString(FormatSegment& program, bool start)>;
void setStartPlaylistHook(StartPlaylistHook hook);

// The file URL of the application's own silence track, "silence.aif" in its
// resources folder (the folder "Resources" beside the executable's folder).
QString SilenceTrackURL();

// Puts the library subsystem's state back to its start-up value (for tests): closes
// and forgets the database, the library object and the hooks.
void ResetState();

}  // namespace Library
