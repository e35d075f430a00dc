#include "platform/AudioInput.h"

namespace platform {
namespace {

AudioInput::Factory& factory() {
  static AudioInput::Factory f;
  return f;
}

// Until a sound server is reached: no inputs.
class NoAudioInput final : public AudioInput {
 public:
  QList<AudioInputDevice> devices() override { return {}; }
  bool start(const QByteArray&) override { return false; }
  void stop() override {}
  bool running() const override { return false; }
  void setPlaythroughVolume(double) override {}
  QString failure() const override { return {}; }
  AudioReading reading() override { return {}; }
};

}  // namespace

std::unique_ptr<AudioInput> AudioInput::create() {
  if (factory()) return factory()();
  return std::make_unique<NoAudioInput>();
}

void AudioInput::setFactory(Factory f) { factory() = std::move(f); }

}  // namespace platform
