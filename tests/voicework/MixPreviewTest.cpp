#include <gtest/gtest.h>

#include "support/MixTimeline.h"
#include "support/QtPrinters.h"
#include "support/TestStation.h"
#include "voicework/MixPreview.h"
#include "voicework/Voicework.h"
#include "voicework/VoiceworkDisplay.h"

namespace {

struct Track {
  double ramp = 0;
  int start = 0, stop = 0, fade = 0;
  double overlap = 0;
  double trackLength = 100, voiceLength = 3;
};

class MixPreviewTest : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    Voicework::SetDisplay(&display);
    writeFile(home() + "/track.mp3", "");
    writeFile(home() + "/voice.aif", "");
  }
  void TearDown() override {
    Voicework::SetDisplay(nullptr);
    TestStation::TearDown();
  }
  // Both players loaded as a selection leaves them, the buttons that loading enables.
  void load(const Track& t, int kind) {
    players.deck.durations = {{"track.mp3", t.trackLength}, {"voice.aif", t.voiceLength}};
    Voicework::ramp = t.ramp;
    Voicework::start = t.start;
    Voicework::stop = t.stop;
    Voicework::fade = t.fade;
    Voicework::overlap = t.overlap;
    Voicework::tplayer = platform::Player::create();
    ASSERT_EQ(Voicework::tplayer->open(home() + "/track.mp3"), "");
    Voicework::tplayer->setPosition(t.start / 10.0);
    Voicework::vplayer = platform::Player::create();
    ASSERT_EQ(Voicework::vplayer->open(home() + "/voice.aif"), "");
    display.introOutroRow = kind;
    Voicework::PreviewControls& controls = Voicework::Preview().controls();
    controls.play = {true, "playbtn"};
    controls.vplay = {true, "playbtn"};
    controls.mixEnabled = true;
  }
  QStringList mix(double seconds = 200) {
    MixTimeline timeline(players);
    timeline.note();
    Voicework::Preview().controls().mixDown = true;
    Voicework::Preview().MixPreviewPressed();
    return timeline.run(seconds);
  }

  TestPlayers players;
  Voicework::PlainVoiceworkDisplay display;
};

}  // namespace

TEST_F(MixPreviewTest, theFourTimelines) {
  const struct {
    const char* name;
    Track track;
    int kind;
    QStringList lines;
  } cases[] = {
      {"intro, ramp longer than the voice",
       {10, 0, 20, 0, 0},
       0,
       {"0.00 track play", "0.00 track volume 0.30", "0.00 voice play", "2.85 track volume 0.40",
        "2.90 track volume 0.50", "2.95 track volume 0.60", "3.00 track volume 0.70",
        "3.05 track volume 0.80", "3.05 voice stop", "3.10 track volume 0.90",
        "3.15 track volume 1.00", "98.05 track stop", "98.05 mix off"}},
      {"intro, ramp within the voice",
       {2, 0, 20, 0, 0},
       0,
       {"0.00 voice play", "1.00 track play", "1.00 track volume 0.30", "2.85 track volume 0.40",
        "2.90 track volume 0.50", "2.95 track volume 0.60", "3.00 track volume 0.70",
        "3.05 track volume 0.80", "3.05 voice stop", "3.10 track volume 0.90",
        "3.15 track volume 1.00", "99.05 track stop", "99.05 mix off"}},
      {"intro, no ramp",
       {0, 0, 20, 0, 0},
       0,
       {"0.00 voice play", "3.05 track play", "3.05 voice stop", "101.10 track stop",
        "101.10 mix off"}},
      {"outro, overlap 3: the voice 2.8 s before the stop point",
       {0, 0, 20, 0, 3, 100, 1},
       1,
       {"0.00 track play", "5.25 voice play", "6.25 voice stop", "8.05 track stop",
        "8.05 mix off"}},
      {"outro, overlap 0.3: the voice in the last 0.2 s",
       {0, 0, 20, 0, 0.3, 100, 1},
       1,
       {"0.00 track play", "5.15 voice play", "5.35 track stop", "6.15 voice stop",
        "6.15 mix off"}},
      {"outro on a short track starts at its beginning",
       {0, 0, 0, 0, 1, 3, 1},
       1,
       {"0.00 track play", "2.20 voice play", "3.05 track stop", "3.20 voice stop",
        "3.20 mix off"}},
  };
  for (const auto& c : cases) {
    load(c.track, c.kind);
    EXPECT_EQ(mix(), c.lines) << c.name;
  }
}

// An outro whose voice ends after the track, its Play disabled while it plays: the tick
// that lets the voice player go still releases the mix and clears the outro.
TEST_F(MixPreviewTest, releasingTheVoicePlayerStillEndsTheMix) {
  load({0, 0, 20, 0, 0.3, 100, 1}, 1);
  Voicework::MixPreview& preview = Voicework::Preview();
  preview.controls().mixDown = true;
  preview.MixPreviewPressed();
  for (int tick = 0; tick < 200 && !Voicework::vplayer->isPlaying(); ++tick) {
    preview.Tick();
    players.deck.advance(0.05);
  }
  ASSERT_TRUE(Voicework::vplayer->isPlaying());
  preview.controls().vplay.enabled = false;
  MixTimeline rest(players);
  EXPECT_EQ(rest.run(5), (QStringList{"0.15 track stop", "0.95 voice stop", "0.95 mix off"}));
  EXPECT_EQ(Voicework::vplayer, nullptr);
  EXPECT_FALSE(Voicework::outroTriggered);
  EXPECT_EQ(preview.controls().vplay.picture, "playdisbtn");
}

TEST_F(MixPreviewTest, fadesCueRewindPausesAndTheSpaceBar) {
  // A fade of 2 s takes 40 ticks; after the first step the volume is 39/40.
  load({0, 0, 0, 20, 0, 20, 1}, 1);
  Voicework::MixPreview& preview = Voicework::Preview();
  preview.PlayPressed();
  EXPECT_EQ(preview.controls().play.picture, "pausebtn");
  EXPECT_TRUE(preview.controls().rw.enabled);
  Voicework::tplayer->setPosition(18.01);
  preview.Tick();  // armed: 2 s left
  EXPECT_EQ(Voicework::fadedown, 40);
  players.deck.advance(0.05);
  preview.Tick();
  EXPECT_DOUBLE_EQ(preview.trackVolume(), 39.0 / 40);
  // Rewind during the fade cancels it; Cue, then Play: full volume from the start point.
  preview.RWPressed();
  EXPECT_EQ(Voicework::fadedown, 0);
  EXPECT_DOUBLE_EQ(preview.trackVolume(), 1.0);
  preview.Tick();
  preview.Tick();
  EXPECT_EQ(Voicework::fadedown, 0);  // 13 s left: not yet armed again
  preview.CuePressed();
  EXPECT_DOUBLE_EQ(Voicework::tplayer->position(), 0.0);
  EXPECT_FALSE(preview.controls().cue.enabled);
  EXPECT_EQ(preview.controls().play.picture, "playbtn");

  // FF stops 5 s short of the stop point; RW may go back before the start point.
  Voicework::start = 20;
  preview.PlayPressed();
  Voicework::tplayer->setPosition(12);
  preview.FFPressed();
  EXPECT_DOUBLE_EQ(Voicework::tplayer->position(), 12.0);
  Voicework::tplayer->setPosition(3);
  preview.RWPressed();
  EXPECT_DOUBLE_EQ(Voicework::tplayer->position(), 0.0);

  // Pausing the voice of an intro mix before the track started: the next tick starts the
  // track at full volume.
  load({10, 0, 0, 0, 0, 100, 30}, 0);
  preview.controls().mixDown = true;
  preview.MixPreviewPressed();
  EXPECT_FALSE(Voicework::tplayer->isPlaying());
  preview.VPlayPressed();
  preview.Tick();
  EXPECT_TRUE(Voicework::tplayer->isPlaying());
  EXPECT_DOUBLE_EQ(preview.trackVolume(), 1.0);

  // The space bar: the mix first, then the track's Play, else nothing.
  preview.controls().mixDown = true;
  EXPECT_TRUE(preview.SpaceBar());
  EXPECT_FALSE(preview.controls().mixDown);
  preview.controls().mixEnabled = false;
  preview.controls().play = {true, "playbtn"};
  EXPECT_TRUE(preview.SpaceBar());
  EXPECT_EQ(preview.controls().play.picture, "pausebtn");
  preview.controls().play.enabled = false;
  EXPECT_FALSE(preview.SpaceBar());

  // A missing player: the press leaves the button down and plays nothing; a tick with a
  // disabled Play releases a stopped track player.
  Voicework::vplayer.reset();
  Voicework::tplayer->stop();
  preview.controls().mixEnabled = true;
  EXPECT_TRUE(preview.SpaceBar());
  EXPECT_TRUE(preview.controls().mixDown);
  EXPECT_FALSE(Voicework::tplayer->isPlaying());
  preview.Tick();
  EXPECT_EQ(Voicework::tplayer, nullptr);
  EXPECT_EQ(preview.controls().play.picture, "playdisbtn");
  preview.Tick();  // without players nothing happens
}
