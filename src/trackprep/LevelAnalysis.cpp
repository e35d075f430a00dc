#include "trackprep/LevelAnalysis.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/timing/TrackProperties.h"
#include "log/Logging.h"
#include "log/VisibleText.h"
#include "platform/AudioFile.h"
#include "platform/DoEvents.h"
#include "store/SafeFile.h"
#include "store/Utilities.h"
#include "trackprep/ProcessOverlaps.h"

namespace ProcessOverlaps {

namespace {

// The searches hand control to the event loop after this many frames.
constexpr qint64 kFramesBetweenEvents = 10000;
// The frames after a span's last examined frame: positions are fractions of the frames
// read less these.
constexpr qint64 kMarginFrames = 18;
// The head search never looks at the first frames.
constexpr qint64 kFirstHeadFrame = 128;
// A length of 100 hours or more is no real file's; 9 seconds are read in its place.
constexpr qint64 kLongestHours = 100;
constexpr qint64 kSubstituteSeconds = 9;
// Decoding goes in pieces of about a second, with the event loop served between them.
constexpr qint64 kLargestPiece = 192000;

void clearBlocks() {
  memFloatL = {};
  memFloatR = {};
}

// The amplitude a sample must reach, after the gain, to stand at `dB`; a gain of 0 or
// less is never reached.
double amplitudeFor(double dB, double gain) {
  if (!(gain > 0)) return std::numeric_limits<double>::infinity();
  return std::pow(10.0, dB / 20.0) / gain;
}

// The larger magnitude of the two channels at frame i (channel 1 counts 0 when absent).
float levelAt(qint64 i) {
  const float left = std::abs(memFloatL[size_t(i)]);
  if (memFloatR.empty()) return left;
  return std::max(left, std::abs(memFloatR[size_t(i)]));
}

QByteArray number(qint64 value) { return QByteArray::number(value); }

// The frames a freshly opened file holds. An MP3 without a frame count reports a length
// estimated from its first frames' bit rate, tens of seconds off for a VBR file: its
// frame headers give the frames that decoding it delivers.
qint64 lengthOf(const platform::AudioFile& file) {
  if (const auto extent = file.extentFromFrameHeaders()) return extent->arriving;
  return file.length();
}

// The tenths of the span at frame i of `last`.
qint64 tenthsAt(qint64 i, qint64 last) {
  return qint64(double(i) / double(last) * ChunkLenthInTenths);
}

}  // namespace

bool GetWave(const QString& path, int seconds) {
  clearBlocks();
  if (path.isEmpty() || !Module1::isValidAudioType(path)) return false;
  QString error;
  auto source = std::make_unique<QFile>(path);
  std::unique_ptr<platform::AudioFile> file;
  if (store::openRegularFile(*source, &error))
    file = platform::AudioFile::open(std::move(source), &error);
  if (!file) {
    Logging::LogError("Unable to open file: " + error + " " + Logging::VisibleText(path));
    return false;
  }
  const qint64 rate = file->sampleRate();
  const int channels = file->channels();
  const qint64 length = lengthOf(*file);
  const qint64 frames = length > kLongestHours * 3600 * rate ? kSubstituteSeconds * rate : length;
  duration = double(frames) / double(rate);

  const qint64 wanted = rate * std::abs(qint64(seconds));
  qint64 n = frames;
  if (frames > wanted) {
    n = wanted;
    if (seconds <= 0 && !file->seek(length - n)) return false;
  }

  const qint64 piece = std::min(rate, kLargestPiece);
  std::vector<float> interleaved(size_t(piece * channels));
  // Room for the span, as far as a real file's rate can ask for it.
  memFloatL.reserve(size_t(std::min(n, 30 * kLargestPiece)));
  if (channels > 1) memFloatR.reserve(memFloatL.capacity());
  qint64 arrived = 0;
  while (arrived < n) {
    const qint64 take = std::min(piece, n - arrived);
    const platform::AudioFile::ReadResult got =
        file->read(std::span<float>(interleaved.data(), size_t(take * channels)));
    memFloatL.resize(size_t(arrived + got.frames));
    if (channels > 1) memFloatR.resize(memFloatL.size());
    for (qint64 f = 0; f < got.frames; ++f) {
      memFloatL[size_t(arrived + f)] = interleaved[size_t(f * channels)];
      if (channels > 1) memFloatR[size_t(arrived + f)] = interleaved[size_t(f * channels + 1)];
    }
    arrived += got.frames;
    if (got.frames < take) break;
    platform::DoEvents();
  }
  ChunkLenthInTenths = int(double(arrived) / double(rate) * 10);
  if (arrived == 0) {
    clearBlocks();
    return false;
  }
  return true;
}

bool FindThreshold(double gain, const AnalysisSettings& settings, TrackProperties& values) {
  const qint64 last = qint64(memFloatL.size()) - kMarginFrames;
  if (last <= 0) return false;
  const double reach = amplitudeFor(-settings.threshold, gain);
  qint64 i = last;
  for (qint64 examined = 1; i > 0; --i, ++examined) {
    if (levelAt(i) >= reach) break;
    if (examined % kFramesBetweenEvents == 0) platform::DoEvents();
  }
  // The tenths from the frame found to the end of the span, then the pad taken off.
  const double fromEnd = ChunkLenthInTenths - double(i) / double(last) * ChunkLenthInTenths;
  const qint64 tail = std::max<qint64>(0, qint64(fromEnd) - settings.addSeconds);
  if (settings.maxOverlap < tail) {
    values.chain = number(settings.maxOverlap);
    values.stop = number(tail - settings.maxOverlap);
    values.fade = number(settings.fadeTime);
  } else {
    values.chain = number(tail);
    values.stop.clear();
    values.fade.clear();
  }
  return true;
}

bool FindFrontThreshold(double gain, const AnalysisSettings& settings, TrackProperties& values) {
  const qint64 last = qint64(memFloatL.size()) - kMarginFrames;
  if (last < kFirstHeadFrame) return false;
  const double audible = amplitudeFor(-48, gain);
  const double reach = amplitudeFor(-settings.startTrim, gain);
  qint64 rise = 0;
  bool risen = false;
  qint64 i = kFirstHeadFrame;
  for (;; ++i) {
    const float level = levelAt(i);
    if (!risen) {
      if (level > audible)
        risen = true;
      else
        rise = tenthsAt(i, last);
    }
    if (level >= reach || i == last) break;
    if ((i - kFirstHeadFrame + 1) % kFramesBetweenEvents == 0) platform::DoEvents();
  }
  const qint64 p = tenthsAt(i, last);
  values.fadein.clear();
  if (p <= 10) {
    values.start = rise >= 2 ? number(rise) : QByteArray();
  } else if (p - 5 >= rise) {
    values.start = number(p - 5);
    values.fadein = "5";
  } else {
    values.start = number(rise);
  }
  return true;
}

double PeakLevel() {
  float peak = 0;
  for (const std::vector<float>* block : {&memFloatL, &memFloatR})
    for (const float s : *block) peak = std::max(peak, std::abs(s));
  return 20 * std::log10(double(peak));
}

}  // namespace ProcessOverlaps
