// The module on Qt Multimedia: the capture of an audio input.
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QElapsedTimer>
#include <QIODevice>
#include <QMediaDevices>
#include <QPointer>
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/AudioInput.h"
#include "platform/linux/media/MediaModule.h"
#include "platform/linux/media/SoundServer.h"

namespace {

using platform::AudioInputDevice;
using platform::AudioReading;
using platform::ChannelLevels;

// The capture's buffer: the sound server delivers a fragment about this often.
constexpr int kBufferUs = 100000;
// A capture that delivered no fragment for this long is stalled: an unfed source stays
// "active" and says nothing. Well above the fragment period, so a healthy input never is.
constexpr int kStallMs = 3000;

// Why Qt stopped a stream, in words.
QString errorText(QAudio::Error error) {
  switch (error) {
    case QAudio::OpenError: return QStringLiteral("it could not be opened");
    case QAudio::IOError: return QStringLiteral("reading it failed");
    case QAudio::UnderrunError: return QStringLiteral("it ran dry");
    case QAudio::FatalError: return QStringLiteral("the sound server failed or stopped");
    default: return QStringLiteral("it stopped");
  }
}

// Interleaved samples of any of Qt's formats as floats in -1..1.
void toFloats(const QAudioFormat& format, const char* bytes, qsizetype count,
              std::vector<float>& out) {
  out.clear();
  switch (format.sampleFormat()) {
    case QAudioFormat::UInt8:
      for (qsizetype i = 0; i < count; ++i)
        out.push_back((float(quint8(bytes[i])) - 128.0f) / 128.0f);
      break;
    case QAudioFormat::Int16:
      for (qsizetype i = 0; i + 2 <= count; i += 2) {
        qint16 v;
        memcpy(&v, bytes + i, 2);
        out.push_back(float(v) / 32768.0f);
      }
      break;
    case QAudioFormat::Int32:
      for (qsizetype i = 0; i + 4 <= count; i += 4) {
        qint32 v;
        memcpy(&v, bytes + i, 4);
        out.push_back(float(double(v) / 2147483648.0));
      }
      break;
    case QAudioFormat::Float:
      for (qsizetype i = 0; i + 4 <= count; i += 4) {
        float v;
        memcpy(&v, bytes + i, 4);
        out.push_back(v);
      }
      break;
    default: break;
  }
}

// Qt Multimedia's capture of one input, read on the main thread at each reading, with
// the playthrough on the default output.
class SystemAudioInput final : public platform::AudioInput {
 public:
  ~SystemAudioInput() override { stop(); }

  QList<AudioInputDevice> devices() override {
    QList<AudioInputDevice> list;
    for (const QAudioDevice& device : QMediaDevices::audioInputs())
      list.append({device.id(), device.description()});
    return list;
  }

  QString noInputsReason() override {
    return platform::media::noDeviceReason(platform::media::DeviceKind::Input);
  }

  bool start(const QByteArray& id) override {
    stop();
    failure_.clear();
    const QAudioDevice device = listed(id);
    if (device.isNull()) {
      failure_ = QStringLiteral("not connected");
      return false;
    }
    format_ = device.preferredFormat();
    source_ = std::make_unique<QAudioSource>(device, format_);
    source_->setBufferSize(format_.bytesForDuration(kBufferUs));
    io_ = source_->start();
    if (!io_ || source_->error() != QAudio::NoError) {
      failure_ = QStringLiteral("the capture did not start (error %1)").arg(int(source_->error()));
      destroySource();
      return false;
    }
    id_ = id;
    levels_.reset(format_.channelCount());
    pending_.clear();
    sinceFrames_.start();
    // A stall counts from the last fragment the server delivered, not from the last reading.
    // Qt signals on its own timer too, so only a signal with bytes waiting counts.
    QObject::connect(io_, &QIODevice::readyRead, io_, [this] {
      if (source_ && source_->bytesAvailable() > 0) sinceFrames_.restart();
    });
    openSink();
    return true;
  }

  void stop() override {
    closeSink();
    destroySource();
    id_.clear();
    failure_.clear();
  }

  bool running() const override { return bool(source_); }

  void setPlaythroughVolume(double volume) override {
    volume_ = std::clamp(volume, 0.0, 1.0);
    if (volume_ <= 0) {
      closeSink();
      return;
    }
    if (sink_)
      sink_->setVolume(volume_);
    else
      openSink();
  }

  QString failure() const override {
    if (!failure_.isEmpty()) return failure_;
    if (source_ && sinceFrames_.isValid() && sinceFrames_.elapsed() >= kStallMs)
      return QStringLiteral("stalled");
    return {};
  }

  AudioReading reading() override {
    if (!source_) return {};
    // A removed source raises no error: PulseAudio moves the stream elsewhere. Gone
    // from the list is gone; its capture ends at once.
    if (listed(id_).isNull()) {
      endCapture(QStringLiteral("not connected"));
      return {};
    }
    // A failed stream (the sound server stopped) has its reading device freed by Qt.
    if (!io_ || source_->state() == QAudio::StoppedState || source_->error() != QAudio::NoError) {
      endCapture(QStringLiteral("the capture ended: ") + errorText(source_->error()));
      return {};
    }
    const QByteArray bytes = io_->readAll();
    if (!bytes.isEmpty()) {
      sinceFrames_.restart();
      feedSink(bytes);
      pending_ += bytes;
      const int frameBytes = format_.bytesPerFrame();
      const qsizetype whole = frameBytes > 0 ? pending_.size() / frameBytes * frameBytes : 0;
      toFloats(format_, pending_.constData(), whole, samples_);
      levels_.add(samples_);
      pending_.remove(0, whole);
    }
    if (sinceFrames_.elapsed() >= kStallMs) return {};
    return levels_.take();
  }

  QString takeNote() override { return std::exchange(note_, QString()); }

 private:
  static QAudioDevice listed(const QByteArray& id) {
    if (id.isEmpty()) return {};
    for (const QAudioDevice& device : QMediaDevices::audioInputs())
      if (device.id() == id) return device;
    return {};
  }

  void endCapture(const QString& why) {
    destroySource();
    closeSink();
    failure_ = why;
  }

  void destroySource() {
    // A source left running while it is destroyed can abort the sound library.
    if (source_) source_->stop();
    source_.reset();
    io_ = nullptr;
  }

  void openSink() {
    if (sink_ || !source_ || volume_ <= 0) return;
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull() || !output.isFormatSupported(format_)) {
      noteSinkOnce(QStringLiteral("there is no output for the input's format"));
      return;
    }
    sink_ = std::make_unique<QAudioSink>(output, format_);
    sink_->setVolume(volume_);
    sinkIo_ = sink_->start();
    if (!sinkIo_ || sink_->error() != QAudio::NoError) {
      noteSinkOnce(QStringLiteral("the output did not start (error %1)").arg(int(sink_->error())));
      closeSink();
    }
  }

  void noteSinkOnce(const QString& why) {
    if (sinkNoted_) return;
    sinkNoted_ = true;
    note_ = QStringLiteral("The silence sensor's playthrough could not open: ") + why;
  }

  void feedSink(const QByteArray& bytes) {
    if (!sink_) return;
    // A failed output is freed by Qt like the capture; it opens again at the next start.
    if (!sinkIo_) {
      closeSink();
      return;
    }
    const qsizetype room = std::min<qsizetype>(sink_->bytesFree(), bytes.size());
    if (room > 0) sinkIo_->write(bytes.constData(), room);
  }

  void closeSink() {
    if (sink_) sink_->stop();
    sink_.reset();
    sinkIo_ = nullptr;
  }

  QByteArray id_;
  QAudioFormat format_;
  std::unique_ptr<QAudioSource> source_;
  // Qt frees both devices when their stream fails: guarded, never dangling.
  QPointer<QIODevice> io_;
  std::unique_ptr<QAudioSink> sink_;
  QPointer<QIODevice> sinkIo_;
  double volume_ = 0;
  bool sinkNoted_ = false;
  QString note_;
  QString failure_;
  QByteArray pending_;
  std::vector<float> samples_;
  ChannelLevels levels_;
  QElapsedTimer sinceFrames_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) platform::AudioInput*
qs_media_create_audio_input_1() {
  return new SystemAudioInput();
}
