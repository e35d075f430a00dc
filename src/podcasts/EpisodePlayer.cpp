#include "podcasts/EpisodePlayer.h"

#include <QFileInfo>
#include <cmath>

#include "platform/Player.h"
#include "store/Utilities.h"

namespace PodcastModule {

EpisodePlayer::EpisodePlayer() = default;
EpisodePlayer::~EpisodePlayer() = default;

EpisodePlayer::Selection EpisodePlayer::select(const QString& path) {
  if (path.isEmpty()) {
    reset();
    return Selection::Reset;
  }
  const QString previous = selectedTrack_;
  const QFileInfo file(path);
  selectedTrack_ = file.filePath();
  if (!file.isFile()) {
    reset();
    return Selection::Reset;
  }
  // Paths are compared as the file system does, letter case included: two names that
  // differ only in case are two files here.
  if (!previous.isEmpty() && previous == selectedTrack_) return Selection::SameFile;
  if (file.size() <= kBrokenDownloadBytes) {
    reset();
    return Selection::Reset;
  }
  load(selectedTrack_);
  return Selection::Loaded;
}

void EpisodePlayer::load(const QString& path) {
  // The previous player goes with its playback; an error opening the file is not
  // examined: such a player answers play() with false.
  podplayer_ = platform::Player::create();
  podplayer_->open(path);
  state_ = State::Loaded;
}

void EpisodePlayer::reset() {
  selectedTrack_.clear();
  // A player that is not playing stays, as the page's reset has it.
  if (podplayer_ && podplayer_->isPlaying()) {
    podplayer_->stop();
    podplayer_.reset();
  }
  state_ = State::Empty;
  cueEnabled_ = false;
}

bool EpisodePlayer::playPressed() {
  if (state_ == State::Playing) {
    if (podplayer_) podplayer_->pause();
    state_ = State::Paused;
    return true;
  }
  if (state_ == State::Empty || !podplayer_ || !podplayer_->play()) return false;
  state_ = State::Playing;
  cueEnabled_ = true;
  return true;
}

bool EpisodePlayer::cuePressed() {
  if (!podplayer_ || state_ == State::Empty) return false;
  podplayer_->stop();
  podplayer_->setPosition(0);
  state_ = State::Loaded;
  cueEnabled_ = false;
  return true;
}

void EpisodePlayer::sliderValueChanged(int value, bool mouseDown) {
  if (!podplayer_ || !sliderBlock_ || mouseDown) return;
  podplayer_->setPosition(podplayer_->duration() / kSliderSteps * value);
  sliderBlock_ = false;
}

QString EpisodePlayer::remainingText() const {
  const double left = podplayer_ ? podplayer_->duration() - podplayer_->position() : 0;
  return u'-' + Module1::SecsToTimeWhole(left);
}

EpisodePlayer::Tick EpisodePlayer::tick() {
  Tick shown;
  if (selectedTrack_.isEmpty() || !podplayer_) return shown;
  shown.active = true;
  const double position = podplayer_->position();
  const double duration = podplayer_->duration();
  shown.remaining = u'-' + Module1::SecsToTimeWhole(duration - position);
  shown.elapsed = Module1::SecsToTimeWhole(position);
  if (sliderBlock_) return shown;
  // A player that cannot tell a duration keeps the slider at the start.
  shown.slider = duration > 0 ? int(std::trunc(position / duration * kSliderSteps)) : 0;
  if (podplayer_->isPlaying()) return shown;
  // The player stops at the end of the file and is back at the start.
  if (state_ == State::Playing && position == 0) {
    state_ = State::Loaded;
    cueEnabled_ = false;
    shown.ended = true;
  }
  return shown;
}

namespace {
std::unique_ptr<EpisodePlayer>& previewInstance() {
  static std::unique_ptr<EpisodePlayer> player;
  return player;
}
}  // namespace

EpisodePlayer& Preview() {
  if (!previewInstance()) previewInstance() = std::make_unique<EpisodePlayer>();
  return *previewInstance();
}

void ResetPreview() { previewInstance().reset(); }

}  // namespace PodcastModule
