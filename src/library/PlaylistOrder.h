#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace Library {

// The order of a playlist that a load has read already: by name, the answer the music
// application would give (persistent IDs separated by ","), or none when the library has
// no such playlist.
using ReadOrder = std::function<std::optional<QString>(const QString& playlistName)>;

// FormatSegment::GetOrderedPlaylistIDs for a load that holds the library already: where
// the music application's order is the library file's, `readOrder` answers (when given)
// and the application is not asked.
QStringList OrderedPlaylistIds(const QString& playlistName, const ReadOrder& readOrder);

}  // namespace Library
