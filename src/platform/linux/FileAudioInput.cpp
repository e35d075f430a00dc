#include <QElapsedTimer>
#include <QFile>
#include <algorithm>

#include "platform/AudioFile.h"
#include "platform/AudioInput.h"

namespace platform {

namespace {
// A capture that delivered nothing for this long is stalled, as the system's input says.
constexpr int kStallMs = 1000;
// In real time the samples come as a sound device's do: a buffer of several 10 ms chunks
// per wake-up (a device's period is typically 20 to 50 ms), not one wake-up per chunk.
constexpr int kChunkMs = 10;
constexpr int kDeliveryMs = 40;
}  // namespace

struct FileAudioInput::Device {
  QByteArray id;
  QString name;
  QString path;
};

struct FileAudioInput::Capture {
  QByteArray id;
  std::unique_ptr<AudioFile> file;
  ChannelLevels levels;
  // Decoded samples not delivered yet, from aheadAt on.
  std::vector<float> buffer;
  size_t aheadAt = 0;
  double owedFrames = 0;
  int msWithoutFrames = 0;
  bool atEnd = false;
  QElapsedTimer clock;
  qint64 clockMs = 0;
};

FileAudioInput::FileAudioInput(Pacing pacing) : realTime_(pacing == Pacing::RealTime) {
  if (realTime_) {
    pace_.setInterval(kDeliveryMs);
    QObject::connect(&pace_, &QTimer::timeout, [this] {
      if (!capture_) return;
      // The whole 10 ms chunks due by now, in order; a part chunk waits for the next buffer.
      const qint64 due = capture_->clock.elapsed() - capture_->clockMs;
      for (qint64 chunk = 0; chunk + kChunkMs <= due && capture_; chunk += kChunkMs) {
        capture_->clockMs += kChunkMs;
        advance(kChunkMs);
      }
    });
  }
}

FileAudioInput::~FileAudioInput() = default;

bool FileAudioInput::addDevice(const QByteArray& id, const QString& name, const QString& path,
                               QString* error) {
  auto source = std::make_unique<QFile>(path);
  if (!source->open(QIODevice::ReadOnly)) {
    if (error) *error = source->errorString();
    return false;
  }
  if (!AudioFile::open(std::move(source), error)) return false;
  removeDevice(id);
  devices_.push_back(std::make_unique<Device>(Device{id, name, path}));
  return true;
}

void FileAudioInput::removeDevice(const QByteArray& id) {
  std::erase_if(devices_, [&id](const auto& device) { return device->id == id; });
}

QList<AudioInputDevice> FileAudioInput::devices() {
  QList<AudioInputDevice> list;
  for (const auto& device : devices_) list.append({device->id, device->name});
  return list;
}

bool FileAudioInput::start(const QByteArray& id) {
  stop();
  const auto found = std::find_if(devices_.begin(), devices_.end(),
                                  [&id](const auto& device) { return device->id == id; });
  if (found == devices_.end()) return false;
  auto source = std::make_unique<QFile>((*found)->path);
  if (!source->open(QIODevice::ReadOnly)) return false;
  auto file = AudioFile::open(std::move(source));
  if (!file) return false;
  capture_ = std::make_unique<Capture>();
  capture_->id = id;
  capture_->levels.reset(file->channels());
  capture_->file = std::move(file);
  capture_->clock.start();
  if (realTime_) pace_.start();
  return true;
}

void FileAudioInput::stop() {
  pace_.stop();
  capture_.reset();
}

bool FileAudioInput::running() const { return bool(capture_); }

bool FileAudioInput::atEnd() const { return capture_ && capture_->atEnd; }

void FileAudioInput::advance(int ms) {
  if (!capture_ || ms <= 0) return;
  Capture& c = *capture_;
  const int channels = c.file->channels();
  c.owedFrames += double(ms) * c.file->sampleRate() / 1000.0;
  qint64 wanted = qint64(c.owedFrames);
  c.owedFrames -= double(wanted);
  qint64 got = 0;
  while (wanted > 0 && !c.atEnd) {
    // Decoded ahead in blocks of 100 ms: a decoder call per 10 ms costs more than the audio.
    if (c.aheadAt >= c.buffer.size()) {
      c.buffer.resize(size_t(4800 * channels));
      const AudioFile::ReadResult read = c.file->read(c.buffer);
      if (read.frames <= 0) {
        c.atEnd = true;
        break;
      }
      c.buffer.resize(size_t(read.frames * channels));
      c.aheadAt = 0;
    }
    const qint64 available = qint64(c.buffer.size() - c.aheadAt) / channels;
    const qint64 take = std::min(wanted, available);
    c.levels.add(std::span<const float>(c.buffer.data() + c.aheadAt, size_t(take * channels)));
    c.aheadAt += size_t(take * channels);
    got += take;
    wanted -= take;
  }
  c.msWithoutFrames = got > 0 ? 0 : c.msWithoutFrames + ms;
}

QString FileAudioInput::failure() const {
  if (!capture_) return {};
  const bool listed = std::any_of(devices_.begin(), devices_.end(),
                                  [this](const auto& d) { return d->id == capture_->id; });
  if (!listed) return QStringLiteral("not connected");
  if (capture_->msWithoutFrames >= kStallMs) return QStringLiteral("stalled");
  return {};
}

AudioReading FileAudioInput::reading() {
  if (!capture_ || !failure().isEmpty()) return {};
  return capture_->levels.take();
}

}  // namespace platform
