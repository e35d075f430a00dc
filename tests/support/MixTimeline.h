#pragma once

#include <QString>
#include <QStringList>
#include <cmath>

#include "platform/Player.h"
#include "support/TestPlayer.h"
#include "voicework/MixPreview.h"
#include "voicework/Voicework.h"

// Runs the preview mix on test players tick by tick (50 ms of the deck's clock each) and
// writes one line per change: the time in seconds with two decimals, then "track play",
// "track stop", "track volume 0.40", "voice play", "voice stop" or "mix off".
class MixTimeline {
 public:
  explicit MixTimeline(TestPlayers& players) : players_(players) {}

  // Ticks until the mix is off or `maxSeconds` have passed; the lines of the changes.
  QStringList run(double maxSeconds) {
    Voicework::MixPreview& preview = Voicework::Preview();
    note();
    for (int tick = 0; tick * 0.05 <= maxSeconds; ++tick) {
      now_ = tick * 0.05;
      preview.Tick();
      note();
      if (!preview.controls().mixDown) break;
      players_.deck.advance(0.05);
    }
    return lines_;
  }
  // Records what changed since the last look (the first look only notes the state).
  void note() {
    const Voicework::MixPreview& preview = Voicework::Preview();
    const bool track = Voicework::tplayer && Voicework::tplayer->isPlaying();
    const bool voice = Voicework::vplayer && Voicework::vplayer->isPlaying();
    const double volume = std::round(preview.trackVolume() * 100) / 100;
    const bool mix = preview.controls().mixDown;
    const QString at = QString::number(now_, 'f', 2) + u' ';
    if (!first_) {
      if (track != track_) lines_ << at + (track ? "track play" : "track stop");
      if (volume != volume_) lines_ << at + "track volume " + QString::number(volume, 'f', 2);
      if (voice != voice_) lines_ << at + (voice ? "voice play" : "voice stop");
      if (mix != mix_ && !mix) lines_ << at + "mix off";
    }
    first_ = false;
    track_ = track;
    voice_ = voice;
    volume_ = volume;
    mix_ = mix;
  }
  double now() const { return now_; }

 private:
  TestPlayers& players_;
  QStringList lines_;
  double now_ = 0;
  bool first_ = true, track_ = false, voice_ = false, mix_ = false;
  double volume_ = 1.0;
};
