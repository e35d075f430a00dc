#pragma once

#include <QString>

namespace platform {
class Player;
}

namespace Voicework {

// One picture button of the preview players: enabled, and the name of its picture
// ("playbtn", "pausebtn", "playdisbtn", "cuebtn", "cuedisbtn", "back5btn", "back5disbtn",
// "forward5btn", "forward5disbtn").
struct PreviewButton {
  bool enabled = false;
  QString picture;
  bool operator==(const PreviewButton&) const = default;
};

// What the preview controls of the Intros & Outros page show.
struct PreviewControls {
  PreviewButton cue{false, QStringLiteral("cuedisbtn")};
  PreviewButton play{false, QStringLiteral("playdisbtn")};
  PreviewButton rw{false, QStringLiteral("back5disbtn")};
  PreviewButton ff{false, QStringLiteral("forward5disbtn")};
  PreviewButton vcue{false, QStringLiteral("cuedisbtn")};
  PreviewButton vplay{false, QStringLiteral("playdisbtn")};
  bool mixEnabled = false;
  bool mixDown = false;
  QString rampLabel = QStringLiteral("0.0");
  QString timeLabel = QStringLiteral("0:00.0");
  QString voiceTimeLabel = QStringLiteral("0.0");
  // Why a player did not start (no output device); empty once one starts.
  QString notice;
  bool operator==(const PreviewControls&) const = default;
};

// The two preview players (Voicework::tplayer and vplayer) and the preview mix of a voice
// file over its track: the buttons, the space bar and the 50 ms tick, on the track's
// values (ramp, start, stop, fade, overlap) and the kind menu's row (0 intros, 1
// outros). The page shows controls() after every call and sets the enabled states that
// loading a track or a voice file gives (Play; VPlay and the mix button).
class MixPreview {
 public:
  PreviewControls& controls() { return controls_; }
  const PreviewControls& controls() const { return controls_; }

  void PlayPressed();
  void CuePressed();
  void RWPressed();
  void FFPressed();
  void VPlayPressed();
  void VCuePressed();
  // The mix button pressed, after the press has set its new state (controls().mixDown).
  void MixPreviewPressed();
  // A key on the list: the space bar works the mix or the track player; true when used.
  bool SpaceBar();
  // One tick of the players' timer.
  void Tick();

  // The track volume last set (1 for a new track player).
  double trackVolume() const;

 private:
  void setTrackVolume(double volume);
  bool playTrack();
  bool playVoice();
  bool start(platform::Player& player);
  void showRowTimes();
  int kindRow() const;
  platform::Player* track();

  PreviewControls controls_;
  double trackVolume_ = 1.0;
  const platform::Player* volumeOf_ = nullptr;
};

// The page's one preview.
MixPreview& Preview();

}  // namespace Voicework
