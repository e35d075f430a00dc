#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The files of the playlist that the Track Prep page's track-source menu shows, from the
// music library (the framework road when Module1::UseMusicAPI is set, else the library
// XML file): each track's location as the library gives it, streams, web links,
// documents, books, applications, missing files and other types left out.
namespace ProcessOverlaps {

// The playlist name a track-source row stands for: `value` (the bare name) when the row
// carries one, else the row's text without its last " [" part and with "&&" as "&".
QString PlaylistNameOfRow(const QString& text, const QString& value);

// The locations of the playlist's files; none when the run has ended here (the library's
// own row or an empty name, or a cancel during the scan), the page then being idle.
std::optional<QStringList> GetPlaylistFiles(const QString& playlist);

}  // namespace ProcessOverlaps
