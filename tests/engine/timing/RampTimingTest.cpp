#include <gtest/gtest.h>

#include "engine/timing/TimedTracks.h"
#include "settings/PreferenceValues.h"

namespace {

// A pick line places a voice-over; the next placed track starts under it, so the smaller
// of that track's ramp and the voice's counted length comes off the running length.
class VoiceOverRamp : public TimedTracks {};

}  // namespace

TEST_F(VoiceOverRamp, theSmallerOfTheRampAndTheVoiceComesOffTheRunningLength) {
  struct Case {
    const char* name;
    TrackProperties voiceTrailer;
    double voice;  // its counted length: 5 s of audio less its trims (and overlap)
    std::optional<TrackProperties> trackTrailer;
    bool tagged;   // the track's trailer stands before an ID3v1 tag
    double track;  // the track's counted length: 20 s less its trims and overlap
    double taken;  // what the voice takes off
  } cases[] = {
      {"ramp longer than the voice", trailer("0", "0", "0", "0"), 5.0,
       trailer("120", "0", "0", "0"), false, 20.0, 5.0},
      {"ramp shorter than the trimmed voice", trailer("0", "10", "5", "0"), 3.5,
       trailer("25", "0", "0", "0"), false, 20.0, 2.5},
      // The voice's own trailer asks for the program's overlap, even though a voice-over
      // is timed without the default overlap.
      {"voice with the program's overlap", trailer("0", "0", "0", "-10"), 3.5,
       trailer("120", "0", "0", "0"), true, 20.0, 3.5},
      {"trimmed track with a ramp", trailer("0", "0", "0", "0"), 5.0,
       trailer("30", "10", "20", "5"), false, 16.5, 3.0},
      // Without a trailer there is no ramp, and the default overlap counts.
      {"track without a trailer", trailer("0", "0", "0", "0"), 5.0, std::nullopt, false, 18.5, 0.0},
  };
  for (const bool measuring : {false, true}) {
    int n = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (measuring ? ", measured" : ", library lengths"));
      const QString id = QString::number(measuring) + "-" + QString::number(++n);
      // The library's lengths are the audio's when the files are not measured, and
      // deliberately wrong when they are.
      realTrack("vo" + id, "Voices" + id + "-vo", 5, measuring ? 50 : 5, c.voiceTrailer);
      realTrack("t" + id, "Music" + id, 20, measuring ? 200 : 20, c.trackTrailer, c.tagged);
      Module1::OpenAudioFilesToGetTimes = measuring;
      program->totaltime = 0;
      program->outprogram.clear();

      line("Voices" + id + "-vo");
      runLine("pick", 0, true);
      ASSERT_EQ(itemField(3), QStringList({"True"}));
      EXPECT_NEAR(program->voSubtract, c.voice, 0.001);
      EXPECT_NEAR(program->totaltime, c.voice, 0.001);

      line("Music" + id);
      runLine("pick", 0, true);
      ASSERT_EQ(itemField(2).size(), 2);
      EXPECT_EQ(itemField(2)[1], locationOf("t" + id));
      EXPECT_NEAR(program->totaltime, c.voice + c.track - c.taken, 0.001);
      EXPECT_EQ(program->voSubtract, 0);
    }
  }
  EXPECT_FALSE(logged("Unable to open media"));
}

TEST_F(VoiceOverRamp, aVoicePlacedByAFillLineLeavesTheNextRampAlone) {
  realTrack("vo", "Voices-vo", 5, 5, trailer("0", "0", "0", "0"));
  realTrack("t", "Music", 20, 20, trailer("120", "0", "0", "0"));
  line("Voices-vo");
  runLine("fill", 0, true);
  EXPECT_EQ(itemField(3), QStringList({"False"}));
  EXPECT_EQ(program->voSubtract, 0);
  line("Music");
  runLine("pick", 0, true);
  EXPECT_DOUBLE_EQ(program->totaltime, 25.0);
}
