#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "platform/Player.h"
#include "support/AudioFixtures.h"
#include "support/FreshProcess.h"
#include "support/PulseServer.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"

using platform::Player;

namespace {

class PlayerTest : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return dir_.filePath(name); }
  QTemporaryDir dir_;
};

// Serves events until `done` holds or `ms` have passed.
template <typename Done>
bool serveUntil(Done done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return done();
}

}  // namespace

TEST_F(PlayerTest, knowsTheExactDurationRightAfterOpening) {
  struct Case {
    const char* name;
    qint64 frames;
    int rate;
  } cases[] = {{"a.wav", 66150, 44100}, {"b.aiff", 12345, 8000}, {"c.wav", 480000, 48000}};
  for (const Case& c : cases) {
    ASSERT_TRUE(testaudio::makeTone(path(c.name), c.frames, c.rate));
    const auto player = Player::create();
    EXPECT_EQ(player->open(path(c.name)), QString()) << c.name;
    EXPECT_DOUBLE_EQ(player->duration(), double(c.frames) / c.rate) << c.name;
    EXPECT_EQ(player->position(), 0.0) << c.name;
    EXPECT_FALSE(player->isPlaying()) << c.name;
    EXPECT_FALSE(player->reachedEnd()) << c.name;
  }
}

TEST_F(PlayerTest, aFileWithoutAudioIsAnErrorAndNeverPlays) {
  QFile text(path("notes.mp3"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write(QByteArray(20000, 'x'));
  text.close();
  for (const QString& name : {QStringLiteral("missing.wav"), QStringLiteral("notes.mp3")}) {
    const auto player = Player::create();
    EXPECT_FALSE(player->open(path(name)).isEmpty()) << name;
    EXPECT_EQ(player->duration(), 0.0) << name;
    EXPECT_FALSE(player->play()) << name;
    EXPECT_FALSE(player->isPlaying()) << name;
  }
}

TEST_F(PlayerTest, aSecondOpenReplacesTheFirstFile) {
  ASSERT_TRUE(testaudio::makeTone(path("long.wav"), 88200));
  ASSERT_TRUE(testaudio::makeTone(path("short.wav"), 4410));
  const auto player = Player::create();
  ASSERT_EQ(player->open(path("long.wav")), QString());
  EXPECT_FALSE(player->open(path("missing.wav")).isEmpty());
  EXPECT_EQ(player->duration(), 0.0);
  EXPECT_FALSE(player->play());
  ASSERT_EQ(player->open(path("short.wav")), QString());
  EXPECT_DOUBLE_EQ(player->duration(), 0.1);
}

// Played into a null sink of a sound server of the test's own, in a fresh process (Qt
// reaches the sound server once per process): at its end the player stops at the start.
TEST_F(PlayerTest, playbackThatRunsOutEndsStoppedAtTheStart) {
  if (!InFreshProcess()) {
    const PulseServer pulse({"module-null-sink sink_name=silence"});
    ASSERT_TRUE(pulse.started()) << "pulseaudio did not start; see " << pulse.log().toStdString();
    const ScopedEnv server("PULSE_SERVER", pulse.address());
    ExpectPassesInFreshProcess("PlayerTest.playbackThatRunsOutEndsStoppedAtTheStart");
    return;
  }
  ASSERT_TRUE(testaudio::makeTone(path("tone.wav"), 13230));  // 0.3 s
  const auto player = Player::create();
  ASSERT_EQ(player->open(path("tone.wav")), QString());
  ASSERT_TRUE(player->play()) << player->playFailure().toStdString();
  EXPECT_TRUE(player->isPlaying());
  EXPECT_FALSE(player->reachedEnd());
  ASSERT_TRUE(serveUntil([&] { return !player->isPlaying(); }, 30000));
  EXPECT_TRUE(player->reachedEnd());
  EXPECT_EQ(player->position(), 0.0);
  player->stop();
  EXPECT_FALSE(player->reachedEnd());
  EXPECT_EQ(player->position(), 0.0);
  // Played again, it starts from the beginning and runs out once more.
  ASSERT_TRUE(player->play()) << player->playFailure().toStdString();
  EXPECT_TRUE(player->isPlaying());
  ASSERT_TRUE(serveUntil([&] { return !player->isPlaying(); }, 30000));
  EXPECT_TRUE(player->reachedEnd());
  EXPECT_EQ(player->position(), 0.0);
}

// A position asked for right after opening, before the backend has loaded the file, is
// where playback stands once it has; the volume is linear and full again after an open.
TEST_F(PlayerTest, aPositionAskedBeforeLoadingHoldsAndTheVolumeIsLinear) {
  ASSERT_TRUE(testaudio::makeTone(path("tone.wav"), 88200));  // 2 s
  const auto player = Player::create();
  ASSERT_EQ(player->open(path("tone.wav")), QString());
  player->setPosition(1.25);
  EXPECT_DOUBLE_EQ(player->position(), 1.25);
  serveUntil([] { return false; }, 500);
  EXPECT_NEAR(player->position(), 1.25, 0.01);
  player->setVolume(0.4);
  EXPECT_NEAR(player->volume(), 0.4, 1e-6);
  player->setVolume(2);
  EXPECT_NEAR(player->volume(), 1.0, 1e-6);
  player->setVolume(0.1);
  ASSERT_EQ(player->open(path("tone.wav")), QString());
  EXPECT_NEAR(player->volume(), 1.0, 1e-6);
  EXPECT_EQ(player->position(), 0.0);
}

// Compressed files open with their length as their audio states it.
TEST_F(PlayerTest, opensMp3AndM4aFiles) {
  ASSERT_TRUE(testaudio::makeTone(path("tone.wav"), 88200));  // 2 s
  QProcess sox;
  sox.start("sox", {path("tone.wav"), path("tone.mp3")});
  ASSERT_TRUE(sox.waitForFinished(60000) && sox.exitCode() == 0);
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-loglevel", "error", "-y", "-i", path("tone.wav"), "-c:a", "aac",
                          path("tone.m4a")});
  ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
  for (const char* name : {"tone.mp3", "tone.m4a"}) {
    const auto player = Player::create();
    EXPECT_EQ(player->open(path(name)), QString()) << name;
    EXPECT_NEAR(player->duration(), 2.0, 0.1) << name;
  }
}
