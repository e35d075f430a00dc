/*
 * Runs the preview of a track and a voice file, singly or mixed. The press handlers start, stop
 * and place the two players, and Tick, called repeatedly, does the rest: it updates the labels,
 * steps the fades, starts the second player of a mix at its moment and ends the mix. The handlers
 * and Tick share the fade counters and trigger flags, and mixDown tells whether a mix is running.
 * In an intro mix the voice leads into the track; otherwise the track leads into the voice.
 */
#include "voicework/MixPreview.h"

#include "log/Logging.h"
#include "platform/Player.h"
#include "voicework/Plibsearch.h"
#include "voicework/Voicework.h"
#include "voicework/VoiceworkDisplay.h"

namespace Voicework {

namespace {

// These names are also the play buttons' state: a press starts the player when the picture is
// kPlay and pauses it otherwise.
const QString kPlay = QStringLiteral("playbtn");
const QString kPause = QStringLiteral("pausebtn");
const QString kPlayDisabled = QStringLiteral("playdisbtn");

void enable(PreviewButton& button, const char* picture) {
  button = {true, QString::fromLatin1(picture)};
}
void disable(PreviewButton& button, const char* picture) {
  button = {false, QString::fromLatin1(picture)};
}

// `start` and `stop` are tenths of a second, while the players count in seconds: a start of 35 is
// 3.5 s.
double startPoint() { return start / 10.0; }
// The stop point of the track player's file.
double stopPoint(const platform::Player& player) { return player.duration() - stop / 10.0; }

}  // namespace

// Use this rather than tplayer alone wherever the volume matters: it notices a replaced player and
// resets the remembered volume. Null when there is no track player.
platform::Player* MixPreview::track() {
  platform::Player* player = tplayer.get();
  // A new track player starts at full volume.
  if (player != volumeOf_) {
    volumeOf_ = player;
    trackVolume_ = 1.0;
  }
  return player;
}

double MixPreview::trackVolume() const { return trackVolume_; }

void MixPreview::setTrackVolume(double volume) {
  if (!track()) return;
  // The fades compare this remembered value with 1.0 and 0 exactly, so every volume change has to
  // pass through here.
  trackVolume_ = volume;
  tplayer->setVolume(volume);
}

int MixPreview::kindRow() const { return Display().IntroOutroRow(); }

// A player that will not start says why on the page, and a mix that needs it ends: it
// would otherwise try again at every tick.
bool MixPreview::start(platform::Player& player) {
  if (player.play()) {
    controls_.notice.clear();
    return true;
  }
  controls_.notice = player.playFailure();
  controls_.mixDown = false;
  if (!controls_.notice.isEmpty())
    Logging::LogIt(QStringLiteral("The Intros & Outros preview cannot play: ") + controls_.notice);
  return false;
}

bool MixPreview::playTrack() {
  // The button changes only after the player has started, so a failed start leaves it as it was.
  if (!track() || !start(*tplayer)) return false;
  controls_.play.picture = kPause;
  enable(controls_.cue, "cuebtn");
  return true;
}

bool MixPreview::playVoice() {
  if (!vplayer || !start(*vplayer)) return false;
  controls_.vplay.picture = kPause;
  enable(controls_.vcue, "cuebtn");
  return true;
}

// Puts the selected row's own length and ramp back, because Tick overwrites both labels with
// countdowns during play.
void MixPreview::showRowTimes() {
  const int row = Display().SelectedRow();
  if (row < 0 || row >= Rows().count()) return;
  controls_.timeLabel = Rows().row(row).cell(1);
  controls_.rampLabel = Rows().row(row).cell(0);
}

void MixPreview::PlayPressed() {
  if (controls_.play.picture == kPlay) {
    if (!track()) return;
    // An earlier mix or fade-out may have left the track quiet or silent.
    setTrackVolume(1.0);
    if (!start(*tplayer)) return;
    controls_.play.picture = kPause;
    enable(controls_.cue, "cuebtn");
    enable(controls_.rw, "back5btn");
    enable(controls_.ff, "forward5btn");
    return;
  }
  if (track()) tplayer->pause();
  controls_.play.picture = kPlay;
}

void MixPreview::CuePressed() {
  if (!track()) return;
  tplayer->stop();
  // A fade left counting would go on changing the volume at the next play.
  fadeup = fadedown = 0;
  tplayer->setPosition(startPoint());
  controls_.play.picture = kPlay;
  disable(controls_.rw, "back5disbtn");
  disable(controls_.ff, "forward5disbtn");
  disable(controls_.cue, "cuedisbtn");
  showRowTimes();
  controls_.mixDown = false;
}

void MixPreview::FFPressed() {
  if (!track() || !tplayer->isPlaying()) return;
  const double next = tplayer->position() + 5;
  // Skips only if at least 5 s would remain: with the stop point at 200 s, a press at 190 s lands
  // on 195 s, and one at 191 s does nothing.
  if (next > stopPoint(*tplayer) - 5) return;
  tplayer->setPosition(next);
}

void MixPreview::RWPressed() {
  if (!track() || !tplayer->isPlaying()) return;
  tplayer->setPosition(std::max(0.0, tplayer->position() - 5));
  // Back before a fade-out: the fade ends and the track is heard again; it arms anew at
  // its point.
  if (fadedown > 0) {
    fadedown = 0;
    setTrackVolume(1.0);
  }
}

void MixPreview::VPlayPressed() {
  if (controls_.vplay.picture == kPlay) {
    if (!vplayer) return;
    playVoice();
    return;
  }
  if (vplayer) vplayer->pause();
  controls_.vplay.picture = kPlay;
}

void MixPreview::VCuePressed() {
  if (!vplayer) return;
  vplayer->stop();
  vplayer->setPosition(0);
  controls_.vplay.picture = kPlay;
  disable(controls_.vcue, "cuedisbtn");
  controls_.mixDown = false;
}

bool MixPreview::SpaceBar() {
  if (controls_.mixEnabled) {
    // MixPreviewPressed reads mixDown as the state already wanted, so it is flipped first.
    controls_.mixDown = !controls_.mixDown;
    MixPreviewPressed();
    return true;
  }
  if (controls_.play.enabled) {
    PlayPressed();
    return true;
  }
  return false;
}

void MixPreview::MixPreviewPressed() {
  if (!track() || !vplayer) return;
  // Both flags must be down before a mix begins, or Tick would take its second player as already
  // started.
  introtriggered = outroTriggered = false;
  tplayer->stop();
  fadeup = fadedown = 0;
  vplayer->stop();
  disable(controls_.rw, "back5disbtn");
  disable(controls_.ff, "forward5disbtn");
  if (controls_.mixDown && kindRow() == 0) {
    tplayer->setPosition(startPoint());
    // With a ramp of 12 s and a voice of 8 s both start now, the track at 0.3. With a ramp of 8 s
    // and a voice of 20 s the voice starts alone, and Tick adds the track when less than 8 s of
    // voice are left.
    if (ramp > vplayer->duration()) {
      setTrackVolume(0.3);
      playTrack();
    }
    playVoice();
  } else if (controls_.mixDown) {
    // An outro mix starts 5 s ahead of the overlap: for a 200 s track with `stop` 20 and `overlap`
    // 8 that is 185 s, and Tick starts the voice after about 190.2 s.
    setTrackVolume(1.0);
    // A track shorter than the run-up starts at its beginning.
    tplayer->setPosition(std::max(0.0, tplayer->duration() - overlap - stop / 10.0 - 5));
    playTrack();
  } else {
    tplayer->setPosition(startPoint());
    controls_.play.picture = kPlay;
    disable(controls_.cue, "cuedisbtn");
    showRowTimes();
    vplayer->setPosition(0);
    controls_.vplay.picture = kPlay;
    disable(controls_.vcue, "cuedisbtn");
  }
}

// The track is handled first, then the voice. The fades step only while the track plays, and a
// fade set in one call takes its first step in the next.
void MixPreview::Tick() {
  const bool intros = kindRow() == 0;
  if (platform::Player* player = track()) {
    if (player->isPlaying()) {
      const double position = player->position();
      const double remaining = stopPoint(*player) - position;
      controls_.timeLabel = secsToMins(remaining);
      // The ramp counts from the start point, not from the beginning of the file.
      const double toRamp = ramp - (position - startPoint());
      controls_.rampLabel = toRamp < 0 ? QStringLiteral("0.0") : secsToMinsTT(toRamp);
      // From 7 the counter gives 0.4, 0.5 and so on up to exactly 1.0, which ends the fade.
      if (fadeup >= 1 && trackVolume_ != 1.0) {
        --fadeup;
        setTrackVolume(1.0 - fadeup * 0.1);
      }
      // With `fade` 20 the counter is set to 40 and the volume falls to 39/40, 38/40 and on to 0.
      // The test for a volume above 0 keeps the track silent when the line below sets the counter
      // again.
      if (fadedown >= 1 && trackVolume_ > 0) {
        --fadedown;
        setTrackVolume(fadedown / (2.0 * fade));
      }
      if (vplayer && controls_.mixDown && !intros && !vplayer->isPlaying() && !outroTriggered) {
        const double left = stopPoint(*player) - position;
        // The second test starts the voice just before the stop point when the overlap is too
        // short for the first. The flag goes up only if the voice really started.
        if ((left < overlap - 0.2 || left < 0.2) && playVoice()) outroTriggered = true;
      }
      if (remaining < fade / 10.0 && fadedown == 0) fadedown = 2 * fade;
      // Records that the track has been heard in this mix; the end of Tick uses it to tell a
      // finished track from one not yet started.
      if (controls_.mixDown && !introtriggered) introtriggered = true;
      if (remaining < 0) {
        player->stop();
        fadeup = 0;
        player->setPosition(startPoint());
        fadedown = 0;
        controls_.play.picture = kPlay;
        disable(controls_.cue, "cuedisbtn");
        disable(controls_.rw, "back5disbtn");
        disable(controls_.ff, "forward5disbtn");
        showRowTimes();
        // If the voice is still playing, the mix stays on and the end of Tick closes it.
        if (controls_.mixDown && outroTriggered && !(vplayer && vplayer->isPlaying()))
          controls_.mixDown = false;
      }
    } else {
      disable(controls_.rw, "back5disbtn");
      disable(controls_.ff, "forward5disbtn");
      if (player->position() == 0) disable(controls_.cue, "cuedisbtn");
      if (controls_.play.enabled) {
        controls_.play.picture = kPlay;
      } else {
        // A disabled button releases the player, but only once it has stopped playing.
        controls_.play.picture = kPlayDisabled;
        tplayer.reset();
        // Makes track() forget the old pointer, so that a new player at the same address still
        // counts as new.
        track();
      }
    }
  }
  if (!vplayer) return;
  if (vplayer->isPlaying()) {
    const double voiceLeft = vplayer->duration() - vplayer->position();
    controls_.voiceTimeLabel = secsToMinsTT(voiceLeft);
    if (track() && intros && controls_.mixDown) {
      if (!tplayer->isPlaying()) {
        // Brings the track in when the voice left is shorter than the ramp, so that both run out
        // at about the same time.
        if (ramp > voiceLeft) {
          setTrackVolume(0.3);
          playTrack();
        }
      } else if (voiceLeft < 0.25 && trackVolume_ != 1.0 && fadeup == 0) {
        // Set once, while the counter is 0; setting it at each tick would hold the volume at its
        // first step.
        fadeup = 7;
      }
    }
    return;
  }
  if (vplayer->position() == 0) disable(controls_.vcue, "cuedisbtn");
  if (controls_.vplay.enabled) {
    controls_.vplay.picture = kPlay;
  } else {
    // The player goes, but the mix's end below still runs: the button and the outro
    // flag must not stay set.
    controls_.vplay.picture = kPlayDisabled;
    vplayer.reset();
  }
  if (track() && intros && controls_.mixDown && !tplayer->isPlaying()) {
    // A track that has played and stopped ends the mix. One that never started, as with a ramp of
    // 0, now follows the voice at full volume.
    if (introtriggered) {
      controls_.mixDown = false;
    } else {
      setTrackVolume(1.0);
      playTrack();
    }
  }
  // An outro mix ends when both players are silent; without the flag it would end before the voice
  // had its turn.
  if (controls_.mixDown && !intros && !(track() && tplayer->isPlaying()) && outroTriggered) {
    controls_.mixDown = false;
    outroTriggered = false;
  }
}

MixPreview& Preview() {
  static MixPreview preview;
  return preview;
}

}  // namespace Voicework
