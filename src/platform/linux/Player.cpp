#include "platform/Player.h"

#include <QFile>

#include "platform/AudioFile.h"
#include "platform/linux/media/MediaModule.h"

namespace platform {
namespace {

Player::Factory& factory() {
  static Player::Factory f;
  return f;
}

// The length in seconds that the file's own audio states; 0 with the reason in `error`
// when it holds no audio that FFmpeg can open.
double statedDuration(const QString& path, QString* error) {
  auto source = std::make_unique<QFile>(path);
  if (!source->open(QIODevice::ReadOnly)) {
    *error = source->errorString();
    return 0;
  }
  const auto audio = AudioFile::open(std::move(source), error);
  if (!audio) return 0;
  return audio->sampleRate() > 0 ? double(audio->length()) / audio->sampleRate() : 0;
}

// Stands in when the media module cannot be loaded: every file fails to open with the
// reason, and nothing plays.
class NoPlayback final : public Player {
 public:
  explicit NoPlayback(QString reason) : reason_(std::move(reason)) {}
  QString open(const QString&) override { return reason_; }
  double duration() const override { return 0; }
  double position() const override { return 0; }
  void setPosition(double) override {}
  bool play() override { return false; }
  QString playFailure() const override { return reason_; }
  void pause() override {}
  void stop() override {}
  bool isPlaying() const override { return false; }
  bool reachedEnd() const override { return false; }
  void setVolume(double) override {}
  double volume() const override { return 1.0; }

 private:
  QString reason_;
};

}  // namespace

std::unique_ptr<Player> Player::create() {
  if (factory()) return factory()();
  QString failure;
  if (const auto make = reinterpret_cast<media::CreatePlayer>(
          media::moduleEntry(media::kCreatePlayerSymbol, &failure)))
    if (Player* player = make(&statedDuration)) return std::unique_ptr<Player>(player);
  return std::make_unique<NoPlayback>(QStringLiteral("Audio playback is not available: ") +
                                      failure);
}

void Player::setFactory(Factory f) { factory() = std::move(f); }

}  // namespace platform
