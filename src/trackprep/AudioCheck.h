#pragma once

#include <QString>

namespace trackprep {

// True when `path` is a regular file that FFmpeg opens as audio. Track prep writes a
// trailer only into such a file: an empty or text file under an audio name is never
// grown. The reason is in `error` (when given) for any other file.
bool OpensAsAudio(const QString& path, QString* error = nullptr);

}  // namespace trackprep
