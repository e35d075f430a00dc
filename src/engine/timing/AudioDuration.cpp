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
constexpr qint64 kLeastAudio = 2204;  // this many frames or fewer count as no audio

// The frames that arrive from the read position to the end of the audio: at the end of
// the file, or where no audio arrives (the reader's budget). Counted a tail window at a
// time, so no buffer of the file's size is needed.
qint64 framesToTheEnd(platform::AudioFile& file) {
  qint64 frames = 0;
  for (;;) {
    const qint64 arrived = file.count(kTailWindow).frames;
    frames += arrived;
    if (arrived < kTailWindow) return frames;
  }
}

// The length of the frames counted from frame 0; 0 (logged) when they are too few to
// count as audio.
double secondsOfAudio(const platform::AudioFile& file, qint64 frames, const QString& path) {
  if (frames > kLeastAudio) {
    const double seconds = double(frames) / file.sampleRate();
    if (seconds > 0) return seconds;
  }
  Logging::LogError("Audio has 0 length in file: " + path);
  return 0;
}

// A length the file cannot hold: over 100 hours, or more than twice what the file's bytes
// carry at the stream's bit rate (a damaged or forged frame count). The tail window of
// such a length lies in no audio, or in whatever audio a seek by that length lands on.
bool lengthDistrusted(const platform::AudioFile& file, qint64 fileBytes) {
  if (file.length() > kLongestTailRead) return true;
  if (file.bitRate() <= 0) return false;
  const double claimedBytes = double(file.length()) / file.sampleRate() * file.bitRate() / 8;
  return claimedBytes > 2.0 * double(fileBytes);
}

// A file whose length is distrusted is counted from its first frame to the end of its
// audio (a freshly opened file stands at frame 0).
double measuredWhole(platform::AudioFile& file, const QString& path) {
  const double seconds = secondsOfAudio(file, framesToTheEnd(file), path);
  if (seconds > 0)
    Logging::LogError(QStringLiteral("Audio ends at %1 seconds, not at the %2 seconds its header "
                                     "gives, in file: ")
                          .arg(seconds, 0, 'f', 3)
                          .arg(double(file.length()) / file.sampleRate(), 0, 'f', 3) +
                      path);
  return seconds;
}

}  // namespace

double GetDurationFromFile(const QString& path) {
  if (path.isEmpty()) return 0;
  if (!isValidAudioType(path)) return 0;

  // Only a regular file is opened: a FIFO or device in its place would block the build.
  QString error;
  auto source = std::make_unique<QFile>(path);
  qint64 fileBytes = 0;
  std::unique_ptr<platform::AudioFile> file;
  if (store::openRegularFile(*source, &error)) {
    fileBytes = source->size();
    file = platform::AudioFile::open(std::move(source), &error);
  }
  if (!file) {
    Logging::LogError("Unable to open file: " + error + " " + path);
    return 0;
  }

  const qint64 length = file->length();
  if (lengthDistrusted(*file, fileBytes)) return measuredWhole(*file, path);
  qint64 startFrame = 0;
  qint64 window = kTailWindow;
  if (length >= kShortestWindowStart) startFrame = length - kTailWindow;
  if (!file->seek(startFrame)) {
    Logging::LogError("Unable to open file: " + path);
    return 0;
  }
  if (length < window) window = length;
  qint64 arrived = file->count(window).frames;

  if (arrived == window) {
    // A header can claim less than the file holds (a wrong frame count, a VBR file
    // estimated from its start): a full window is then not the end. Less than a second
    // more is the encoder's padding: the header's length stands.
    const qint64 beyond = framesToTheEnd(*file);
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

  // Too little audio counts as none, wherever the window started.
  return secondsOfAudio(*file, arrived > kLeastAudio ? startFrame + arrived : 0, path);
}

}  // namespace Module1
