// The module on Qt Multimedia: the preview player.
#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#include <algorithm>
#include <utility>

#include "platform/linux/media/MediaModule.h"
#include "platform/linux/media/SoundServer.h"

namespace {

// Qt Multimedia's player on the default audio output. While it is not playing, the
// position is kept here and handed to the backend when playback starts: the backend
// ignores a position given before it has loaded the file, and a stopped backend reports
// its seeks late.
class MediaPlayer final : public platform::Player {
 public:
  explicit MediaPlayer(platform::media::DurationReader duration) : readDuration_(duration) {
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
    failure_.clear();
    output_.setVolume(1.0f);
    if (!QFileInfo(path).isFile()) {
      player_.setSource(QUrl());
      return QStringLiteral("No such file: ") + path;
    }
    QString error;
    duration_ = readDuration_(path, &error);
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
    failure_.clear();
    if (!opened_) return false;
    // Without an output the backend "plays" into nothing with a moving position.
    if (QMediaDevices::audioOutputs().isEmpty()) {
      failure_ = QStringLiteral("No audio output device: ") +
                 platform::media::noDeviceReason(platform::media::DeviceKind::Output);
      return false;
    }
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

  QString playFailure() const override { return failure_; }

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

  platform::media::DurationReader readDuration_;
  QMediaPlayer player_;
  QAudioOutput output_;
  double duration_ = 0;
  // The position while the backend is not playing.
  double held_ = 0;
  bool opened_ = false;
  bool loaded_ = false;
  bool ended_ = false;
  bool pendingPlay_ = false;
  QString failure_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) platform::Player* qs_media_create_player_2(
    platform::media::DurationReader duration) {
  return new MediaPlayer(duration);
}
