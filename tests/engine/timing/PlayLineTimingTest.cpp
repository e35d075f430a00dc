#include <gtest/gtest.h>

#include "engine/timing/TimedTracks.h"
#include "settings/PreferenceValues.h"

namespace {

// A play line as the builder passes it: every track of the playlist in turn.
class PlayLineTiming : public TimedTracks {
 protected:
  void play() {
    line("Show", 44100, 44101);
    runLine("play", -3, false, "n");
  }
  // The playlist "Show": four real tracks whose trailers give four kinds of reduction.
  void show(bool measuring) {
    // Library lengths are the audio's when the files are not measured, else wrong.
    const double off = measuring ? 100 : 0;
    realTrack("t1", "Show", 20, 20 + off, trailer("20", "5", "12", "20"));  // 3.7 s off
    realTrack("t2", "Show", 5, 5 + off, std::nullopt);  // the default overlap, 1 s
    realTrack("t3", "Show", 30, 30 + off, trailer("0", "10", "0", "-10"));  // 1 s + 1 s
    realTrack("t4", "Show", 20, 20 + off, trailer("0", "0", "0", "0"), true);
    Module1::OpenAudioFilesToGetTimes = measuring;
    program->overlap = 1;
  }
  void expectTheWholeShow() {
    EXPECT_EQ(itemField(10), QStringList({"Title t1", "Title t2", "Title t3", "Title t4"}));
    EXPECT_FALSE(program->previouslinefailed);
    // 16.3 + 4 + 28 + 20 seconds; each "Added" line gives the end of its track.
    EXPECT_NEAR(program->totaltime, 68.3, 0.001);
    EXPECT_EQ(addedLines(), QStringList({"(06:00:16)", "(06:00:20)", "(06:00:48)", "(06:01:08)"}));
  }
  QStringList addedLines() const {
    QStringList lines;
    for (const QString& l : log().split('\r'))
      if (l.contains(")  Added ")) lines.append(l.left(l.indexOf(")  Added ") + 1));
    return lines;
  }
};

}  // namespace

TEST_F(PlayLineTiming, everyTrackInTurnTimedByItsTrailer) {
  show(false);
  play();
  expectTheWholeShow();
}

TEST_F(PlayLineTiming, everyTrackInTurnTimedByItsMeasuredLengthAndItsTrailer) {
  show(true);
  play();
  expectTheWholeShow();
}

TEST_F(PlayLineTiming, aPendingVoiceOverTakesTheFirstTracksRampOnly) {
  show(false);
  program->voSubtract = 1.5;
  play();
  ASSERT_EQ(items().size(), 4);
  // t1's ramp of 2 seconds is longer than the voice: the voice's 1.5 seconds come off.
  EXPECT_NEAR(program->totaltime, 68.3 - 1.5, 0.001);
  EXPECT_EQ(program->voSubtract, 0);
}

TEST_F(PlayLineTiming, anUnmeasurableTrackIsPassedOverAndTheRestPlay) {
  show(true);
  ASSERT_TRUE(writeFile(audioFolder() + "/t2.mp3", "no audio here"));
  play();
  EXPECT_EQ(itemField(10), QStringList({"Title t1", "Title t3", "Title t4"}));
  EXPECT_TRUE(logged("Unable to open media of file with path: " + locationOf("t2")));
  EXPECT_NEAR(program->totaltime, 16.3 + 28 + 20, 0.001);
}
