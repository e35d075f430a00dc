// The module on Qt Multimedia: the capture of an audio input.
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QElapsedTimer>
#include <QIODevice>
#include <QMediaDevices>
#include <QPointer>
#include <QThread>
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
// The capture is read in pieces of this many bytes.
constexpr qsizetype kReadChunk = 16384;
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

// Interleaved samples of any of Qt's formats as floats in -1..1, sized once; float samples
// are taken in one copy.
void toFloats(const QAudioFormat& format, const char* bytes, qsizetype count,
              std::vector<float>& out) {
  const int size = format.bytesPerSample();
  out.resize(size > 0 ? size_t(count / size) : 0);
  float* to = out.data();
  switch (format.sampleFormat()) {
    case QAudioFormat::UInt8:
      for (size_t i = 0; i < out.size(); ++i) to[i] = (float(quint8(bytes[i])) - 128.0f) / 128.0f;
      break;
    case QAudioFormat::Int16:
      for (size_t i = 0; i < out.size(); ++i) {
        qint16 v;
        memcpy(&v, bytes + 2 * i, 2);
        to[i] = float(v) / 32768.0f;
      }
      break;
    case QAudioFormat::Int32:
      for (size_t i = 0; i < out.size(); ++i) {
        qint32 v;
        memcpy(&v, bytes + 4 * i, 4);
        to[i] = float(double(v) / 2147483648.0);
      }
      break;
    case QAudioFormat::Float: memcpy(to, bytes, out.size() * sizeof(float)); break;
    default: out.clear(); break;
  }
}

// The playthrough: Qt's output on a thread of its own. While it plays, Qt's output wakes
// its thread every 20 ms whether or not there is sound to write; on the window's thread
// each of those turns costs more than the sensor's own work. Every call is queued to the
// thread; the bytes go by value.
class PlaythroughOutput final : public QObject {
 public:
  // Opens the output; why it did not, or empty.
  QString open(const QAudioDevice& device, const QAudioFormat& format, double volume) {
    sink_ = std::make_unique<QAudioSink>(device, format);
    sink_->setVolume(volume);
    io_ = sink_->start();
    if (io_ && sink_->error() == QAudio::NoError) return {};
    const QString why =
        QStringLiteral("the output did not start (error %1)").arg(int(sink_->error()));
    close();
    return why;
  }
  void setVolume(double volume) {
    if (sink_) sink_->setVolume(volume);
  }
  // Writes what the output has room for. A failed output (Qt frees its device) is closed;
  // the capture's next start opens a new one.
  void feed(const QByteArray& bytes) {
    if (!sink_) return;
    if (!io_) {
      close();
      return;
    }
    const qsizetype room = std::min<qsizetype>(sink_->bytesFree(), bytes.size());
    if (room > 0) io_->write(bytes.constData(), room);
  }
  void close() {
    if (sink_) sink_->stop();
    sink_.reset();
    io_ = nullptr;
  }

 private:
  std::unique_ptr<QAudioSink> sink_;
  QPointer<QIODevice> io_;
};

// Qt Multimedia's capture of one input, read on the main thread at each reading, with
// the playthrough on the default output.
class SystemAudioInput final : public platform::AudioInput {
 public:
  ~SystemAudioInput() override {
    stop();
    if (outputThread_) {
      outputThread_->quit();
      outputThread_->wait();
    }
  }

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
    if (output_)
      QMetaObject::invokeMethod(
          output_, [output = output_, volume = volume_] { output->setVolume(volume); });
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
    const qsizetype kept = pending_.size();
    const qsizetype got = readBehind();
    if (got > 0) {
      sinceFrames_.restart();
      feedSink(pending_.constData() + kept, qsizetype(got));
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
  // Reads what the capture holds straight behind the part frame left from the last
  // reading, without a copy of its own; the bytes read.
  qsizetype readBehind() {
    qsizetype got = 0;
    for (;;) {
      const qsizetype at = pending_.size();
      pending_.resize(at + kReadChunk);
      const qint64 n = std::max<qint64>(io_->read(pending_.data() + at, kReadChunk), 0);
      pending_.resize(at + qsizetype(n));
      got += qsizetype(n);
      if (n < kReadChunk) return got;
    }
  }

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
    if (output_ || !source_ || volume_ <= 0) return;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(format_)) {
      noteSinkOnce(QStringLiteral("there is no output for the input's format"));
      return;
    }
    if (!outputThread_) {
      outputThread_ = std::make_unique<QThread>();
      outputThread_->setObjectName(QStringLiteral("qs-playthrough"));
      outputThread_->start();
    }
    output_ = new PlaythroughOutput;
    output_->moveToThread(outputThread_.get());
    // A failure to open comes back as a note for the next level tick.
    QPointer<PlaythroughOutput> output = output_;
    QMetaObject::invokeMethod(output_, [this, output, device, format = format_, volume = volume_] {
      const QString why = output->open(device, format, volume);
      if (why.isEmpty()) return;
      QMetaObject::invokeMethod(&home_, [this, why] { noteSinkOnce(why); });
    });
  }

  void noteSinkOnce(const QString& why) {
    if (sinkNoted_) return;
    sinkNoted_ = true;
    note_ = QStringLiteral("The silence sensor's playthrough could not open: ") + why;
  }

  void feedSink(const char* bytes, qsizetype size) {
    if (!output_) return;
    QMetaObject::invokeMethod(
        output_, [output = output_, chunk = QByteArray(bytes, size)] { output->feed(chunk); });
  }

  // Closed and gone before this returns: the next start may open a new one.
  void closeSink() {
    if (!output_) return;
    PlaythroughOutput* output = std::exchange(output_, nullptr);
    QMetaObject::invokeMethod(
        output, [output] { delete output; }, Qt::BlockingQueuedConnection);
  }

  QByteArray id_;
  QAudioFormat format_;
  std::unique_ptr<QAudioSource> source_;
  // Qt frees the reading device when its stream fails: guarded, never dangling.
  QPointer<QIODevice> io_;
  // The main thread's end of the output's reports.
  QObject home_;
  std::unique_ptr<QThread> outputThread_;
  PlaythroughOutput* output_ = nullptr;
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
