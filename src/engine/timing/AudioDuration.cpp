#include "engine/timing/AudioDuration.h"

#include "log/Logging.h"
#include "platform/AudioFile.h"
#include "store/Utilities.h"

namespace Module1 {

namespace {

constexpr qint64 kTailWindow = 441000;
constexpr qint64 kShortestWindowStart = 441001;
constexpr qint64 kLongestTailRead = 15875999999;
constexpr qint64 kLongFileWindow = 1323000;
constexpr qint64 kLeastAudio = 2204;  // this many frames or fewer count as no audio

}  // namespace

double GetDurationFromFile(const QString& path) {
  if (path.isEmpty()) return 0;
  if (!isValidAudioType(path)) return 0;

  QString error;
  const auto file = platform::AudioFile::open(path, &error);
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
