// The generated music library the benchmarks load: a library XML like a real export
// (about 2.4 KB a track, then the master playlist "Library" of every track and 200
// playlists of which ten are the wanted ones) whose every
// Location names an audio file in one folder, and those audio files, each a short sound
// with a track-properties trailer.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace bench {

// The file track `index` of a generated library names, below `audioDir`.
QByteArray GeneratedAudioName(const QString& audioDir, int index);

// Writes the library XML of `tracks` tracks to `path`; each Location names
// GeneratedAudioName(audioDir, i), which may or may not exist.
bool WriteGeneratedLibrary(const QString& path, int tracks, const QString& audioDir);

// Makes the `count` audio files the library names (a sound made once with sox, a trailer
// after it); files already there are kept, so later runs start at once.
bool MakeGeneratedAudioFiles(const QString& audioDir, int count);

// The library at `path` (written unless it is there already) whose locations point into
// `audioDir`; with `createAudioFiles` the audio files are made first.
bool GenerateLibrary(const QString& path, int tracks, const QString& audioDir,
                     bool createAudioFiles);

// Writes a small library of `tracks` tracks whose playlists are `playlists` nameless ones
// (each holding one track), then one named "Named"; kept when it is there already.
bool GenerateNamelessPlaylistsLibrary(const QString& path, int tracks, int playlists,
                                      const QString& audioDir);

// The names of the ten playlists a benchmark's script fills from.
QStringList GeneratedWantedPlaylists();

}  // namespace bench
