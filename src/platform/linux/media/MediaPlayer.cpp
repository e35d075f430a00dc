// The module on Qt Multimedia: the preview player.
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>
#include <algorithm>

#include "platform/linux/media/MediaModule.h"

namespace {

// Qt Multimedia's player on the default audio output.
class MediaPlayer final : public platform::Player {
 public:
  explicit MediaPlayer(platform::media::DurationReader duration) : readDuration_(duration) {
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
    duration_ = readDuration_(path, &error);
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
  platform::media::DurationReader readDuration_;
  QMediaPlayer player_;
  QAudioOutput output_;
  double duration_ = 0;
  bool opened_ = false;
  bool ended_ = false;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) platform::Player* qs_media_create_player_1(
    platform::media::DurationReader duration) {
  return new MediaPlayer(duration);
}
