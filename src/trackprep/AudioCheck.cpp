/*
 * Opens the file first as a regular file and then as audio, and keeps neither open.
 */
#include "trackprep/AudioCheck.h"

#include <QFile>
#include <memory>

#include "platform/AudioFile.h"
#include "store/SafeFile.h"

namespace trackprep {

bool OpensAsAudio(const QString& path, QString* error) {
  auto file = std::make_unique<QFile>(path);
  QString why;
  const bool opens = store::openRegularFile(*file, &why) &&
                     platform::AudioFile::open(std::move(file), &why) != nullptr;
  // `error` is written only on failure, with fallback text when no reason came back.
  if (!opens && error) *error = why.isEmpty() ? QStringLiteral("no audio in the file") : why;
  return opens;
}

}  // namespace trackprep
