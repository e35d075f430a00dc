/*
 * Drives the episode player through selecting a file, play, pause, cue, reset, timer ticks and
 * slider moves, with test players in place of real sound. A selection must load before play does
 * anything; from then on the state moves between Loaded, Playing and Paused, and reset leads back
 * to Empty. The tests set durations and refusals on the shared deck, move the current test player
 * by hand, and then read what the episode player reports.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "podcasts/EpisodePlayer.h"
#include "support/QtPrinters.h"
#include "support/TestPlayer.h"

using PodcastModule::EpisodePlayer;
using State = EpisodePlayer::State;
using Selection = EpisodePlayer::Selection;

namespace {

// Gives each test a temporary folder, the test players and one episode player. The module state is
// reset on both sides of a test, so neither an earlier test nor this one leaks a loaded file or a
// held slider.
class EpisodePlayerTest : public ::testing::Test {
 protected:
  // The loaded file and the slider's hold are module state.
  void SetUp() override { PodcastModule::ResetPreview(); }
  void TearDown() override { PodcastModule::ResetPreview(); }
  // A file of `bytes` bytes in the test's folder; its path.
  QString file(const QString& name, qint64 bytes) {
    // The QFile closes when this function returns, so the caller sees the full size on disk.
    QFile f(dir_.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, '\0'));
    return f.fileName();
  }
  // A loaded and playing player of `name`.
  void playing(const QString& name) {
    // 20000 bytes is above the 16384 limit for a broken download. A failed ASSERT leaves only this
    // helper; the calling test runs on.
    ASSERT_EQ(player_.select(file(name, 20000)), Selection::Loaded);
    ASSERT_TRUE(player_.playPressed());
    ASSERT_EQ(player_.state(), State::Playing);
  }

  QTemporaryDir dir_;
  // Declared before player_, so it is built first and destroyed last, and the player never
  // outlives the test players it works with.
  TestPlayers players_;
  EpisodePlayer player_;
};

}  // namespace

TEST_F(EpisodePlayerTest, loadsOnlyAnExistingFileLongerThanABrokenDownload) {
  // The limit is strict: 16384 bytes still resets, 16385 loads. The files are written while this
  // table is built, before the first select.
  struct Case {
    QString path;
    Selection result;
  } cases[] = {
      {QString(), Selection::Reset},
      {dir_.filePath("missing.mp3"), Selection::Reset},
      {file("short.mp3", 16384), Selection::Reset},
      {file("empty.mp3", 0), Selection::Reset},
      {file("whole.mp3", 16385), Selection::Loaded},
  };
  for (const Case& c : cases) {
    // Starts each case from Empty, so a Reset result cannot be mistaken for what the previous case
    // left.
    player_.reset();
    EXPECT_EQ(player_.select(c.path), c.result) << c.path;
    const bool loaded = c.result == Selection::Loaded;
    EXPECT_EQ(player_.state(), loaded ? State::Loaded : State::Empty) << c.path;
    EXPECT_EQ(player_.selectedTrack(), loaded ? c.path : QString()) << c.path;
    if (loaded) EXPECT_EQ(players_.current()->path(), c.path);
  }
}

TEST_F(EpisodePlayerTest, theSameFileKeepsPlayingAndAnotherReplacesIt) {
  playing("Ep.mp3");
  TestPlayer* first = players_.current();
  first->setPosition(42);
  // Selecting the loaded path again must not rebuild the player, or the episode would stop and
  // lose its position.
  EXPECT_EQ(player_.select(dir_.filePath("Ep.mp3")), Selection::SameFile);
  EXPECT_EQ(players_.current(), first);
  EXPECT_TRUE(first->isPlaying());
  EXPECT_EQ(player_.state(), State::Playing);

  // Durations are keyed by bare file name and set before the select that loads the file. 2837.5 s
  // shows as 47:17, as 47 * 60 + 17 = 2837 and the half second is cut.
  players_.deck.durations["two.mp3"] = 2837.5;
  EXPECT_EQ(player_.select(file("two.mp3", 20000)), Selection::Loaded);
  ASSERT_EQ(players_.deck.alive.size(), 1u);
  EXPECT_NE(players_.current(), first);
  EXPECT_EQ(player_.state(), State::Loaded);
  EXPECT_TRUE(player_.cueEnabled());  // as the playing episode left it
  EXPECT_EQ(player_.remainingText(), QStringLiteral("-0:47:17"));
}

TEST_F(EpisodePlayerTest, playPauseAndCueMoveBetweenTheStates) {
  ASSERT_EQ(player_.select(file("a.mp3", 20000)), Selection::Loaded);
  EXPECT_FALSE(player_.cueEnabled());
  EXPECT_TRUE(player_.playPressed());
  EXPECT_EQ(player_.state(), State::Playing);
  EXPECT_TRUE(player_.cueEnabled());
  players_.current()->setPosition(30);
  // The same button pauses: the position stays at 30. Cue, by contrast, goes back to 0 and to
  // Loaded, and disables itself.
  EXPECT_TRUE(player_.playPressed());
  EXPECT_EQ(player_.state(), State::Paused);
  EXPECT_FALSE(players_.current()->isPlaying());
  EXPECT_EQ(players_.current()->position(), 30);
  EXPECT_TRUE(player_.cuePressed());
  EXPECT_EQ(player_.state(), State::Loaded);
  EXPECT_FALSE(player_.cueEnabled());
  EXPECT_EQ(players_.current()->position(), 0);

  // A player that refuses to start must leave the state at Loaded, not Playing.
  players_.deck.refusePlay = true;
  EXPECT_FALSE(player_.playPressed());
  EXPECT_EQ(player_.state(), State::Loaded);
  player_.reset();
  EXPECT_FALSE(player_.playPressed());
  EXPECT_FALSE(player_.cuePressed());
}

TEST_F(EpisodePlayerTest, resetStopsAndDropsOnlyAPlayingPlayer) {
  playing("a.mp3");
  player_.reset();
  EXPECT_EQ(player_.player(), nullptr);
  EXPECT_TRUE(players_.deck.alive.empty());
  EXPECT_EQ(player_.state(), State::Empty);
  EXPECT_FALSE(player_.cueEnabled());
  EXPECT_TRUE(player_.selectedTrack().isEmpty());

  // A paused player object survives the reset although the state is Empty, so a non-null player()
  // does not mean that a file is loaded.
  playing("b.mp3");
  ASSERT_TRUE(player_.playPressed());  // paused
  player_.reset();
  EXPECT_NE(player_.player(), nullptr);
  EXPECT_EQ(player_.state(), State::Empty);
}

TEST_F(EpisodePlayerTest, aTickShowsThePositionAndNoticesTheEnd) {
  players_.deck.durations["ep.mp3"] = 2837.5;
  playing("ep.mp3");
  // Elapsed cuts 307.9 to 307 s, 5:07. Remaining subtracts first and cuts afterwards: 2837.5 -
  // 307.9 = 2529.6, shown as 42:09; cutting both first would give 42:10. The slider has 500 steps:
  // 307.9 / 2837.5 * 500 = 54.25, so 54.
  players_.current()->setPosition(307.9);
  EpisodePlayer::Tick tick = player_.tick();
  EXPECT_TRUE(tick.active);
  EXPECT_EQ(tick.elapsed, QStringLiteral("0:05:07"));
  EXPECT_EQ(tick.remaining, QStringLiteral("-0:42:09"));
  EXPECT_EQ(tick.slider, 54);
  EXPECT_FALSE(tick.ended);

  // The tick itself moves the state on: the end is reported with the display already back at the
  // start, cue disabled and the file still loaded.
  players_.current()->runToEnd();
  tick = player_.tick();
  EXPECT_TRUE(tick.ended);
  EXPECT_EQ(tick.elapsed, QStringLiteral("0:00:00"));
  EXPECT_EQ(tick.remaining, QStringLiteral("-0:47:17"));
  EXPECT_EQ(tick.slider, 0);
  EXPECT_EQ(player_.state(), State::Loaded);
  EXPECT_FALSE(player_.cueEnabled());
  // Play starts it again from the start.
  EXPECT_TRUE(player_.playPressed());
  EXPECT_EQ(player_.state(), State::Playing);

  // A paused player at 0 is no end.
  players_.current()->setPosition(0);
  ASSERT_TRUE(player_.playPressed());
  EXPECT_FALSE(player_.tick().ended);
  EXPECT_EQ(player_.state(), State::Paused);

  player_.reset();
  EXPECT_FALSE(player_.tick().active);
}

TEST_F(EpisodePlayerTest, aPlayerWithoutDurationKeepsTheSliderAtTheStart) {
  // A zero duration gives no ratio to place the slider by, so the tick must answer 0 rather than
  // divide.
  players_.deck.durations["odd.mp3"] = 0;
  playing("odd.mp3");
  EXPECT_EQ(player_.tick().slider, 0);
}

TEST_F(EpisodePlayerTest, theSliderSeeksOnlyWhenReleased) {
  players_.deck.durations["ep.mp3"] = 3000;
  playing("ep.mp3");
  players_.current()->setPosition(10);
  // While the slider is held, a change with the button down does not seek, and ticks answer -1 for
  // the slider so that the timer does not pull it from the user's hand. The elapsed time goes on
  // being reported.
  player_.sliderPressed();
  player_.sliderValueChanged(100, true);
  EXPECT_EQ(players_.current()->position(), 10);
  EpisodePlayer::Tick held = player_.tick();
  EXPECT_EQ(held.slider, -1);
  EXPECT_EQ(held.elapsed, QStringLiteral("0:00:10"));
  // The change that arrives with the button up does the seek and ends the hold. After that, a
  // change without a press is ignored.
  player_.sliderValueChanged(100, false);
  EXPECT_DOUBLE_EQ(players_.current()->position(), 600);  // 6 s a step
  EXPECT_FALSE(player_.sliderBlock());
  EXPECT_TRUE(players_.current()->isPlaying());
  // The timer's own value changes are no seeks.
  player_.sliderValueChanged(7, false);
  EXPECT_DOUBLE_EQ(players_.current()->position(), 600);

  // A press let go without a change ends the hold too.
  player_.sliderPressed();
  player_.sliderReleased();
  EXPECT_FALSE(player_.sliderBlock());
  // The position is still 600 s, and 600 / 3000 * 500 = 100.
  EXPECT_EQ(player_.tick().slider, 100);
}
