#include "trackprep/PlaylistSource.h"

namespace ProcessOverlaps {

QString PlaylistNameOfRow(const QString& text, const QString& value) {
  return value.isEmpty() ? text : value;
}

std::optional<QStringList> GetPlaylistFiles(const QString&) { return QStringList(); }

}  // namespace ProcessOverlaps
