#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace platform {

// One audio input of the system: `id` tells two inputs apart even when they share a name.
struct AudioInputDevice {
  QByteArray id;
  QString name;
};

// What the input delivered since the last reading: the mean power of each channel in dB
// (dBFS RMS), and how many frames that was. No channel while the input is gone or stalled.
struct AudioReading {
  std::vector<double> channelDb;
  qint64 frames = 0;
};

// The power of digital zero, below anything a signal reads.
constexpr double kSilenceFloorDb = -200.0;

// Sums the squares of interleaved float samples per channel and turns them into one
// reading: dB = 10 · log10(mean of x²). A full-scale square reads 0 dB, a full-scale sine
// -3.01 dB. Every source of readings measures through this.
class ChannelLevels {
 public:
  void reset(int channels);
  int channels() const { return int(sums_.size()); }
  // `interleaved` holds whole frames of channels() samples.
  void add(std::span<const float> interleaved);
  // The frames since the last take; with none, the last levels again (frames 0).
  AudioReading take();

 private:
  std::vector<double> sums_;
  qint64 frames_ = 0;
  std::vector<double> last_;
};

// The capture of one input for the silence sensor, polled on the main thread. Failures
// are results and a text, never exceptions.
class AudioInput {
 public:
  virtual ~AudioInput() = default;

  // The inputs in the system's order.
  virtual QList<AudioInputDevice> devices() = 0;
  // Why devices() lists none (no sound server, or a server without inputs), for the log.
  virtual QString noInputsReason() { return QStringLiteral("no input is listed"); }
  // Starts capturing the input `id` (a running capture is stopped first). False with
  // failure() set when it cannot be opened.
  virtual bool start(const QByteArray& id) = 0;
  virtual void stop() = 0;
  virtual bool running() const = 0;
  // Playthrough of the input to the default output, 0.0 to 1.0; 0 plays nothing.
  virtual void setPlaythroughVolume(double volume) = 0;
  // Why the capture gives no samples ("not connected", "stalled", why it did not open);
  // empty while it works or is stopped.
  virtual QString failure() const = 0;
  // The levels since the last reading. A gone or stalled input has no channel.
  virtual AudioReading reading() = 0;
  // A note for the error log that came up since the last call (a playthrough output that
  // would not open); empty when there is none. Each note is given once.
  virtual QString takeNote() { return {}; }

  // A new input: the one the factory given to setFactory makes, else the system's.
  static std::unique_ptr<AudioInput> create();
  // Tests and the command line hand in their own source; an empty factory restores the
  // system's.
  using Factory = std::function<std::unique_ptr<AudioInput>()>;
  static void setFactory(Factory factory);
};

// Inputs that play audio files in place of devices: real samples, in real time (10 ms
// chunks, delivered four at a time as a device's 40 ms buffer) or in the caller's time
// (advance()). Each device plays its file from the start
// when the capture starts; at the file's end it delivers nothing, as a silent source
// whose feed stopped.
class FileAudioInput final : public AudioInput {
 public:
  enum class Pacing { RealTime, Manual };
  explicit FileAudioInput(Pacing pacing = Pacing::Manual);
  ~FileAudioInput() override;

  // Adds (or replaces) the device `id` named `name` playing `path`. False with `error`
  // when the file holds no audio.
  bool addDevice(const QByteArray& id, const QString& name, const QString& path,
                 QString* error = nullptr);
  // The device is no longer listed; a capture of it is "not connected".
  void removeDevice(const QByteArray& id);
  // Delivers `ms` milliseconds of the playing file.
  void advance(int ms);
  // True once the playing device's file is used up.
  bool atEnd() const;
  // The playthrough volume last set (nothing is played).
  double playthroughVolume() const { return volume_; }

  QList<AudioInputDevice> devices() override;
  bool start(const QByteArray& id) override;
  void stop() override;
  bool running() const override;
  void setPlaythroughVolume(double volume) override { volume_ = volume; }
  QString failure() const override;
  AudioReading reading() override;

 private:
  struct Device;
  struct Capture;
  std::vector<std::unique_ptr<Device>> devices_;
  std::unique_ptr<Capture> capture_;
  bool realTime_;
  QTimer pace_;
  double volume_ = 0;
};

}  // namespace platform
