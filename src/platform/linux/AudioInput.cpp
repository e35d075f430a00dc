#include "platform/AudioInput.h"

#include "platform/linux/media/MediaModule.h"

namespace platform {
namespace {

// A function-local static is built on first use, so setFactory() works even from another file's
// static initialiser.
AudioInput::Factory& factory() {
  static AudioInput::Factory f;
  return f;
}

// Stands in when the media module cannot be loaded: no inputs, and a capture never starts.
class NoAudioInput final : public AudioInput {
 public:
  explicit NoAudioInput(QString reason) : reason_(std::move(reason)) {}
  QList<AudioInputDevice> devices() override { return {}; }
  QString noInputsReason() override { return reason_; }
  bool start(const QByteArray&) override { return false; }
  void stop() override {}
  bool running() const override { return false; }
  void setPlaythroughVolume(double) override {}
  QString failure() const override { return reason_; }
  AudioReading reading() override { return {}; }

 private:
  QString reason_;
};

}  // namespace

std::unique_ptr<AudioInput> AudioInput::create() {
  if (factory()) return factory()();
  QString failure;
  if (const auto make = reinterpret_cast<media::CreateAudioInput>(
          media::moduleEntry(media::kCreateAudioInputSymbol, &failure)))
    if (AudioInput* input = make()) return std::unique_ptr<AudioInput>(input);
  return std::make_unique<NoAudioInput>(QStringLiteral("Audio input is not available: ") + failure);
}

void AudioInput::setFactory(Factory f) { factory() = std::move(f); }

}  // namespace platform
