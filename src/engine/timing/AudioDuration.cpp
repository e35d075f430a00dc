#include "engine/timing/AudioDuration.h"

#include <sys/stat.h>

#include <QFile>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <mutex>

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

// A file whose header fixes what reading it delivers: its frames are counted without
// reading them. Offers the calls of platform::AudioFile that the measuring makes.
class KnownFrames {
 public:
  explicit KnownFrames(const platform::AudioFile::Extent& extent) : extent_(extent) {}
  qint64 length() const { return extent_.length; }
  int sampleRate() const { return extent_.sampleRate; }
  qint64 bitRate() const { return extent_.bitRate; }
  bool seek(qint64 frame) {
    if (frame < 0) return false;
    position_ = frame;
    return true;
  }
  platform::AudioFile::ReadResult count(qint64 frames) {
    const qint64 n = std::clamp<qint64>(extent_.arriving - position_, 0, frames);
    position_ += n;
    return {n, {}};
  }

 private:
  platform::AudioFile::Extent extent_;
  qint64 position_ = 0;
};

// One measurement: the length and the lines it logs.
struct Measured {
  double seconds = 0;
  QStringList log;
};

// The frames that arrive from the read position to the end of the audio: at the end of
// the file, or where no audio arrives (the reader's budget). Counted a tail window at a
// time, so no buffer of the file's size is needed.
template <typename File>
qint64 framesToTheEnd(File& file) {
  qint64 frames = 0;
  for (;;) {
    const qint64 arrived = file.count(kTailWindow).frames;
    frames += arrived;
    if (arrived < kTailWindow) return frames;
  }
}

// The length of the frames counted from frame 0; 0 (logged) when they are too few to
// count as audio.
template <typename File>
double secondsOfAudio(const File& file, qint64 frames, const QString& path, Measured& m) {
  if (frames > kLeastAudio) {
    const double seconds = double(frames) / file.sampleRate();
    if (seconds > 0) return seconds;
  }
  m.log << "Audio has 0 length in file: " + path;
  return 0;
}

// A length the file cannot hold: over 100 hours, or more than twice what the file's bytes
// carry at the stream's bit rate (a damaged or forged frame count). The tail window of
// such a length lies in no audio, or in whatever audio a seek by that length lands on.
template <typename File>
bool lengthDistrusted(const File& file, qint64 fileBytes) {
  if (file.length() > kLongestTailRead) return true;
  if (file.bitRate() <= 0) return false;
  const double claimedBytes = double(file.length()) / file.sampleRate() * file.bitRate() / 8;
  return claimedBytes > 2.0 * double(fileBytes);
}

// A file whose length is distrusted is counted from its first frame to the end of its
// audio (a freshly opened file stands at frame 0).
template <typename File>
double measuredWhole(File& file, const QString& path, Measured& m) {
  const double seconds = secondsOfAudio(file, framesToTheEnd(file), path, m);
  if (seconds > 0)
    m.log << QStringLiteral(
                 "Audio ends at %1 seconds, not at the %2 seconds its header "
                 "gives, in file: ")
                     .arg(seconds, 0, 'f', 3)
                     .arg(double(file.length()) / file.sampleRate(), 0, 'f', 3) +
                 path;
  return seconds;
}

// The frames its last tail window delivers, counted from the header's length; the body
// when the tail delivers almost nothing.
template <typename File>
double measuredByTheTail(File& file, qint64 fileBytes, const QString& path, Measured& m) {
  const qint64 length = file.length();
  if (lengthDistrusted(file, fileBytes)) return measuredWhole(file, path, m);
  qint64 startFrame = 0;
  qint64 window = kTailWindow;
  if (length >= kShortestWindowStart) startFrame = length - kTailWindow;
  if (!file.seek(startFrame)) {
    m.log << "Unable to open file: " + path;
    return 0;
  }
  if (length < window) window = length;
  qint64 arrived = file.count(window).frames;

  if (arrived == window) {
    // A header can claim less than the file holds (a wrong frame count, a VBR file
    // estimated from its start): a full window is then not the end. Less than a second
    // more is the encoder's padding: the header's length stands.
    const qint64 beyond = framesToTheEnd(file);
    if (beyond >= file.sampleRate()) {
      m.log << QStringLiteral(
                   "Audio runs %1 seconds past the %2 seconds its header "
                   "gives in file: ")
                       .arg(double(beyond) / file.sampleRate(), 0, 'f', 3)
                       .arg(double(length) / file.sampleRate(), 0, 'f', 3) +
                   path;
      arrived += beyond;
    }
  }

  // The end of a longer file delivered almost nothing: measure its body instead. The
  // frames are counted as they are decoded, so no buffer of the body's size is needed.
  if (arrived <= kLeastAudio && startFrame >= 1) {
    if (!file.seek(0)) {
      m.log << "Unable to open file: " + path;
      return 0;
    }
    arrived = file.count(startFrame).frames;
    startFrame = 0;
  }

  // Too little audio counts as none, wherever the window started.
  return secondsOfAudio(file, arrived > kLeastAudio ? startFrame + arrived : 0, path, m);
}

// Measures the file; false when it could not be opened (nothing to keep).
bool measure(const QString& path, Measured& m) {
  // Only a regular file is opened: a FIFO or device in its place would block the build.
  QString error;
  auto source = std::make_unique<QFile>(path);
  if (!store::openRegularFile(*source, &error)) {
    m.log << "Unable to open file: " + error + " " + path;
    return false;
  }
  const qint64 fileBytes = source->size();
  // WAV, AIFF and most MP3 files say in their header what reading them would deliver.
  if (const auto extent = platform::AudioFile::extentFromHeader(source->handle(), fileBytes)) {
    KnownFrames file(*extent);
    m.seconds = measuredByTheTail(file, fileBytes, path, m);
    return true;
  }
  const std::unique_ptr<platform::AudioFile> file =
      platform::AudioFile::open(std::move(source), &error);
  if (!file) {
    m.log << "Unable to open file: " + error + " " + path;
    return false;
  }
  // An MP3 without a frame count: its frame headers say what decoding it would deliver.
  if (const auto extent = file->extentFromFrameHeaders()) {
    KnownFrames known(*extent);
    m.seconds = measuredByTheTail(known, fileBytes, path, m);
    return true;
  }
  m.seconds = measuredByTheTail(*file, fileBytes, path, m);
  return true;
}

// A file as one stat sees it: any change of its contents (a write, a replacement by
// rename) changes the size, a time or the inode.
struct FileIdentity {
  qint64 size = 0;
  qint64 modified = 0;  // nanoseconds
  qint64 changed = 0;   // nanoseconds
  quint64 inode = 0;
  quint64 device = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;
  const auto ns = [](const timespec& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
  return FileIdentity{qint64(info.st_size), ns(info.st_mtim), ns(info.st_ctim), info.st_ino,
                      info.st_dev};
}

// The last measurement of a path in this process, so that the next build does not measure
// the same file again; with the lines it logged, which a repeat logs again. A changed file
// replaces its entry, so there is one per path.
struct KeptLength {
  FileIdentity identity;
  Measured measured;
};

struct MeasuredFiles {
  std::mutex lock;
  QHash<QString, KeptLength> lengths;
};

MeasuredFiles& measuredFiles() {
  static MeasuredFiles files;
  return files;
}

}  // namespace

double GetDurationFromFile(const QString& path) {
  if (path.isEmpty()) return 0;
  if (!isValidAudioType(path)) return 0;

  const std::optional<FileIdentity> identity = identityOf(path);
  Measured m;
  bool known = false;
  if (identity) {
    MeasuredFiles& files = measuredFiles();
    const std::lock_guard<std::mutex> hold(files.lock);
    if (const auto it = files.lengths.constFind(path);
        it != files.lengths.cend() && it->identity == *identity) {
      m = it->measured;
      known = true;
    }
  }
  if (!known && measure(path, m) && identity) {
    MeasuredFiles& files = measuredFiles();
    const std::lock_guard<std::mutex> hold(files.lock);
    files.lengths.insert(path, KeptLength{*identity, m});
  }
  for (const QString& line : m.log) Logging::LogError(line);
  return m.seconds;
}

}  // namespace Module1
