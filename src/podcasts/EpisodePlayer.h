#pragma once

#include <QString>
#include <memory>

namespace platform {
class Player;
}

namespace PodcastModule {

// The Podcasts page's preview player of downloaded episode files: its player (podplayer)
// over the module's selectedTrack (the loaded file) and podSliderBlock (the slider's
// hold), with the play state kept here rather than read back from the buttons' pictures. The page
// shows state() and cueEnabled() on its buttons after every call.
class EpisodePlayer {
 public:
  enum class State { Empty, Loaded, Playing, Paused };
  // What selecting an episode did to the player.
  enum class Selection { Reset, SameFile, Loaded };

  // A file of this many bytes or fewer is a broken download, never loaded.
  static constexpr qint64 kBrokenDownloadBytes = 16384;
  // The slider's steps over the whole duration.
  static constexpr int kSliderSteps = 500;

  EpisodePlayer();
  ~EpisodePlayer();

  State state() const { return state_; }
  bool cueEnabled() const { return cueEnabled_; }
  // PodcastModule::selectedTrack: the native path of the loaded file, empty after every
  // reset.
  const QString& selectedTrack() const;
  bool sliderBlock() const;
  platform::Player* player() const { return podplayer_.get(); }

  // An episode whose downloaded file is `path` was selected: the same file as the one
  // loaded leaves playback alone; a missing or too short file
  // resets; any other file is loaded stopped at 0, the cue button as it was.
  Selection select(const QString& path);
  // Back to Empty: no file, a playing player stopped and dropped, the cue button off.
  void reset();

  // The play button: plays from Loaded or Paused (false when the player refused),
  // pauses while Playing. False when nothing changed.
  bool playPressed();
  // Why the last play press did not start the player (no output device); empty when it
  // started or there is nothing to say.
  QString playFailure() const { return playFailure_; }
  // Back to the start, stopped: Loaded with the cue button off. False without a player.
  bool cuePressed();

  // The slider held, moved and let go. A value that changes while the slider is held is
  // no seek; one that arrives after the release moves playback there and ends the hold,
  // and a release without a change ends the hold as well.
  void sliderPressed();
  void sliderValueChanged(int value, bool mouseDown);
  void sliderReleased();

  // One tick of the player timer: what the labels and the slider show. `active` is false
  // without a file or a player; `slider` is -1 while the slider is held; `ended` when the
  // tick found playback at its end (then the state is Loaded, the cue button off).
  struct Tick {
    bool active = false;
    QString elapsed;
    QString remaining;
    int slider = -1;
    bool ended = false;
  };
  Tick tick();

  // "-" and the whole-second time still to play, from the player's position.
  QString remainingText() const;

 private:
  void load(const QString& path);

  std::unique_ptr<platform::Player> podplayer_;
  State state_ = State::Empty;
  bool cueEnabled_ = false;
  QString playFailure_;
};

// The one preview player of the page.
EpisodePlayer& Preview();
// A fresh preview player, for tests.
void ResetPreview();

}  // namespace PodcastModule
