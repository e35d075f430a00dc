#include "platform/Player.h"

#include <QAudioOutput>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>
#include <algorithm>
#include <utility>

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

// Qt Multimedia's player on the default audio output. While it is not playing, the
// position is kept here and handed to the backend when playback starts: the backend
// ignores a position given before it has loaded the file, and a stopped backend reports
// its seeks late.
class MediaPlayer final : public Player {
 public:
  MediaPlayer() {
    player_.setAudioOutput(&output_);
    QObject::connect(
        &player_, &QMediaPlayer::mediaStatusChanged, &player_,
        [this](QMediaPlayer::MediaStatus status) {
          if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)
            loaded();
          // At the end of the file the player stops; it starts again from
          // the beginning.
          if (status != QMediaPlayer::EndOfMedia) return;
          ended_ = true;
          pendingPlay_ = false;
          held_ = 0;
          player_.stop();
          player_.setPosition(0);
        });
  }

  QString open(const QString& path) override {
    player_.stop();
    ended_ = false;
    opened_ = false;
    loaded_ = false;
    pendingPlay_ = false;
    held_ = 0;
    duration_ = 0;
    output_.setVolume(1.0f);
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
    opened_ = true;
    player_.setSource(QUrl::fromLocalFile(path));
    const QMediaPlayer::MediaStatus status = player_.mediaStatus();
    if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) loaded();
    return {};
  }

  double duration() const override { return duration_; }

  double position() const override {
    if (!opened_ || ended_) return 0;
    if (!backendPlaying()) return held_;
    return std::clamp(player_.position() / 1000.0, 0.0, duration_);
  }

  void setPosition(double seconds) override {
    if (!opened_) return;
    ended_ = false;
    held_ = std::clamp(seconds, 0.0, duration_);
    if (loaded_) player_.setPosition(qint64(held_ * 1000.0));
  }

  bool play() override {
    if (!opened_) return false;
    ended_ = false;
    if (!loaded_) {
      pendingPlay_ = true;
      return player_.error() == QMediaPlayer::NoError;
    }
    if (!backendPlaying()) player_.setPosition(qint64(held_ * 1000.0));
    player_.play();
    return player_.error() == QMediaPlayer::NoError &&
           player_.playbackState() == QMediaPlayer::PlayingState;
  }

  void pause() override {
    if (!opened_) return;
    held_ = position();
    pendingPlay_ = false;
    player_.pause();
  }

  void stop() override {
    ended_ = false;
    pendingPlay_ = false;
    held_ = 0;
    if (!opened_) return;
    player_.stop();
    player_.setPosition(0);
  }

  bool isPlaying() const override { return opened_ && (pendingPlay_ || backendPlaying()); }

  bool reachedEnd() const override { return ended_; }

  void setVolume(double linear) override { output_.setVolume(float(std::clamp(linear, 0.0, 1.0))); }
  double volume() const override { return output_.volume(); }

 private:
  bool backendPlaying() const { return player_.playbackState() == QMediaPlayer::PlayingState; }

  // The backend has loaded the file: a play asked for before starts now.
  void loaded() {
    if (loaded_ || !opened_) return;
    loaded_ = true;
    if (!std::exchange(pendingPlay_, false)) return;
    player_.setPosition(qint64(held_ * 1000.0));
    player_.play();
  }

  QMediaPlayer player_;
  QAudioOutput output_;
  double duration_ = 0;
  // The position while the backend is not playing.
  double held_ = 0;
  bool opened_ = false;
  bool loaded_ = false;
  bool ended_ = false;
  bool pendingPlay_ = false;
};

}  // namespace

std::unique_ptr<Player> Player::create() {
  if (factory()) return factory()();
  return std::make_unique<MediaPlayer>();
}

void Player::setFactory(Factory f) { factory() = std::move(f); }

}  // namespace platform
