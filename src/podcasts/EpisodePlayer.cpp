#include "podcasts/EpisodePlayer.h"

#include <QFileInfo>
#include <cmath>

#include "log/Logging.h"
#include "platform/Player.h"
#include "podcasts/PodcastModule.h"
#include "store/StateReset.h"
#include "store/Utilities.h"

namespace PodcastModule {

EpisodePlayer::EpisodePlayer() = default;
EpisodePlayer::~EpisodePlayer() = default;

const QString& EpisodePlayer::selectedTrack() const { return PodcastModule::selectedTrack; }
bool EpisodePlayer::sliderBlock() const { return podSliderBlock; }
void EpisodePlayer::sliderPressed() { podSliderBlock = true; }
void EpisodePlayer::sliderReleased() { podSliderBlock = false; }

EpisodePlayer::Selection EpisodePlayer::select(const QString& path) {
  if (path.isEmpty()) {
    reset();
    return Selection::Reset;
  }
  const QString previous = PodcastModule::selectedTrack;
  const QFileInfo file(path);
  PodcastModule::selectedTrack = file.filePath();
  if (!file.isFile()) {
    reset();
    return Selection::Reset;
  }
  // Paths are compared as the file system does, letter case included: two names that
  // differ only in case are two files here.
  if (!previous.isEmpty() && previous == PodcastModule::selectedTrack) return Selection::SameFile;
  if (file.size() <= kBrokenDownloadBytes) {
    reset();
    return Selection::Reset;
  }
  load(PodcastModule::selectedTrack);
  return Selection::Loaded;
}

void EpisodePlayer::load(const QString& path) {
  // The previous player goes with its playback; an error opening the file is not
  // examined: such a player answers play() with false.
  podplayer_ = platform::Player::create();
  podplayer_->open(path);
  state_ = State::Loaded;
  playFailure_.clear();
}

void EpisodePlayer::reset() {
  PodcastModule::selectedTrack.clear();
  // A player that is not playing stays, as the page's reset has it.
  if (podplayer_ && podplayer_->isPlaying()) {
    podplayer_->stop();
    podplayer_.reset();
  }
  state_ = State::Empty;
  cueEnabled_ = false;
  playFailure_.clear();
}

bool EpisodePlayer::playPressed() {
  if (state_ == State::Playing) {
    if (podplayer_) podplayer_->pause();
    state_ = State::Paused;
    return true;
  }
  playFailure_.clear();
  if (state_ == State::Empty || !podplayer_) return false;
  if (!podplayer_->play()) {
    playFailure_ = podplayer_->playFailure();
    if (!playFailure_.isEmpty())
      Logging::LogError(QStringLiteral("The episode %1 cannot be played: %2")
                            .arg(PodcastModule::selectedTrack, playFailure_));
    return false;
  }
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
  if (!podplayer_ || !podSliderBlock || mouseDown) return;
  podplayer_->setPosition(podplayer_->duration() / kSliderSteps * value);
  podSliderBlock = false;
}

QString EpisodePlayer::remainingText() const {
  const double left = podplayer_ ? podplayer_->duration() - podplayer_->position() : 0;
  return u'-' + Module1::SecsToTimeWhole(left);
}

EpisodePlayer::Tick EpisodePlayer::tick() {
  Tick shown;
  if (PodcastModule::selectedTrack.isEmpty() || !podplayer_) return shown;
  shown.active = true;
  const double position = podplayer_->position();
  const double duration = podplayer_->duration();
  shown.remaining = u'-' + Module1::SecsToTimeWhole(duration - position);
  shown.elapsed = Module1::SecsToTimeWhole(position);
  if (podSliderBlock) return shown;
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

void ResetPreview() {
  previewInstance().reset();
  PodcastModule::selectedTrack.clear();
  podSliderBlock = false;
}

[[maybe_unused]] const bool kPreviewResetRegistered =
    store::RegisterReset(store::ResetRank::Records, "podcast preview", &ResetPreview);

}  // namespace PodcastModule
