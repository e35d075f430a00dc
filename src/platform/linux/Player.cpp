#include "platform/Player.h"

#include <QAudioOutput>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>
#include <algorithm>

#include "platform/AudioFile.h"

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

// Qt Multimedia's player on the default audio output.
class MediaPlayer final : public Player {
 public:
  MediaPlayer() {
    player_.setAudioOutput(&output_);
    // At the end of the file the player stops; it starts again from the beginning.
    QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, &player_,
                     [this](QMediaPlayer::MediaStatus status) {
                       if (status != QMediaPlayer::EndOfMedia) return;
                       ended_ = true;
                       player_.stop();
                       player_.setPosition(0);
                     });
  }

  QString open(const QString& path) override {
    player_.stop();
    ended_ = false;
    opened_ = false;
    duration_ = 0;
    if (!QFileInfo(path).isFile()) {
      player_.setSource(QUrl());
      return QStringLiteral("No such file: ") + path;
    }
    QString error;
    duration_ = statedDuration(path, &error);
    if (!error.isEmpty()) {
      player_.setSource(QUrl());
      return error;
    }
    player_.setSource(QUrl::fromLocalFile(path));
    opened_ = true;
    return {};
  }

  double duration() const override { return duration_; }

  double position() const override {
    if (!opened_ || ended_) return 0;
    return std::clamp(player_.position() / 1000.0, 0.0, duration_);
  }

  void setPosition(double seconds) override {
    if (!opened_) return;
    ended_ = false;
    player_.setPosition(qint64(std::clamp(seconds, 0.0, duration_) * 1000.0));
  }

  bool play() override {
    if (!opened_) return false;
    ended_ = false;
    player_.play();
    return player_.error() == QMediaPlayer::NoError &&
           player_.playbackState() == QMediaPlayer::PlayingState;
  }

  void pause() override {
    if (opened_) player_.pause();
  }

  void stop() override {
    ended_ = false;
    if (!opened_) return;
    player_.stop();
    player_.setPosition(0);
  }

  bool isPlaying() const override {
    return opened_ && player_.playbackState() == QMediaPlayer::PlayingState;
  }

  bool reachedEnd() const override { return ended_; }

 private:
  QMediaPlayer player_;
  QAudioOutput output_;
  double duration_ = 0;
  bool opened_ = false;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<Player> Player::create() {
  if (factory()) return factory()();
  return std::make_unique<MediaPlayer>();
}

void Player::setFactory(Factory f) { factory() = std::move(f); }

}  // namespace platform
