#include "engine/timing/AudioDuration.h"

#include <QFile>

#include "log/Logging.h"
#include "platform/AudioFile.h"
#include "store/SafeFile.h"
#include "store/Utilities.h"

namespace Module1 {

namespace {

constexpr qint64 kTailWindow = 441000;
constexpr qint64 kShortestWindowStart = 441001;
constexpr qint64 kLongestTailRead = 15875999999;
constexpr qint64 kLongFileWindow = 1323000;
constexpr qint64 kLeastAudio = 2204;  // this many frames or fewer count as no audio

// The frames that still arrive after a tail window that came in full. A header can
// claim less than the file holds (a wrong frame count, a VBR file estimated from its
// start); a full window is then not the end. Counting ends with the audio: at the end of
// the file, or where no audio arrives (the reader's budget).
qint64 framesBeyond(platform::AudioFile& file) {
  qint64 beyond = 0;
  for (;;) {
    const qint64 arrived = file.count(kTailWindow).frames;
    beyond += arrived;
    if (arrived < kTailWindow) return beyond;
  }
}

}  // namespace

double GetDurationFromFile(const QString& path) {
  if (path.isEmpty()) return 0;
  if (!isValidAudioType(path)) return 0;

  // Only a regular file is opened: a FIFO or device in its place would block the build.
  QString error;
  auto source = std::make_unique<QFile>(path);
  const auto file = store::openRegularFile(*source, &error)
                        ? platform::AudioFile::open(std::move(source), &error)
                        : nullptr;
  if (!file) {
    Logging::LogError("Unable to open file: " + error + " " + path);
    return 0;
  }

  const qint64 length = file->length();
  qint64 startFrame = 0;
  qint64 window = kTailWindow;
  if (length >= kShortestWindowStart && length <= kLongestTailRead)
    startFrame = length - kTailWindow;
  else if (length > kLongestTailRead)
    window = kLongFileWindow;
  if (!file->seek(startFrame)) {
    Logging::LogError("Unable to open file: " + path);
    return 0;
  }
  if (length < window) window = length;
  qint64 arrived = file->count(window).frames;

  if (arrived == window && length <= kLongestTailRead) {
    // Less than a second more is the encoder's padding: the header's length stands.
    const qint64 beyond = framesBeyond(*file);
    if (beyond >= file->sampleRate()) {
      Logging::LogError(QStringLiteral("Audio runs %1 seconds past the %2 seconds its header "
                                       "gives in file: ")
                            .arg(double(beyond) / file->sampleRate(), 0, 'f', 3)
                            .arg(double(length) / file->sampleRate(), 0, 'f', 3) +
                        path);
      arrived += beyond;
    }
  }

  // The end of a longer file delivered almost nothing: measure its body instead. The
  // frames are counted as they are decoded, so no buffer of the body's size is needed.
  if (arrived <= kLeastAudio && startFrame >= 1) {
    if (!file->seek(0)) {
      Logging::LogError("Unable to open file: " + path);
      return 0;
    }
    arrived = file->count(startFrame).frames;
    startFrame = 0;
  }

  if (arrived > kLeastAudio) {
    const double seconds = double(startFrame + arrived) / file->sampleRate();
    if (seconds > 0) return seconds;
  }
  Logging::LogError("Audio has 0 length in file: " + path);
  return 0;
}

}  // namespace Module1
