#pragma once

#include <QString>
#include <functional>

// Readers of Quillstone DJ's queue, recent-artist and play-log files
// (FormatSegment::GetAlreadyQueued, GetArtistList, GetSameDayWeek).
namespace engine {

// How the readers wait while Quillstone DJ is still writing its files: a pause of the
// given ticks (1/60 s) that serves the event loop. Tests put in a pause that returns at
// once; an empty function restores the real one.
void SetDJFilePause(std::function<void(int ticks)> pause);

// The native path of a play log's field 6 in shell form: a backslash escapes the
// character that follows it.
QString ShellPath(const QString& text);

}  // namespace engine
