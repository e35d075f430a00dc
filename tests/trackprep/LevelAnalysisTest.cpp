#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/timing/TrackProperties.h"
#include "log/Logging.h"
#include "support/AudioFixtures.h"
#include "support/TestStation.h"
#include "trackprep/LevelAnalysis.h"
#include "trackprep/ProcessOverlaps.h"

using ProcessOverlaps::AnalysisSettings;
using ProcessOverlaps::FindFrontThreshold;
using ProcessOverlaps::FindThreshold;
using ProcessOverlaps::GetWave;

namespace {

constexpr double kSilent = -std::numeric_limits<double>::infinity();

// One stretch of a made file: a 440 Hz tone at a level (kSilent: digital silence), with
// a linear fade to nothing over its last `fadeOut` seconds.
struct Stretch {
  double seconds;
  double dB;
  double fadeOut = 0;
};

class LevelAnalysisTest : public TestStation {
 protected:
  // A 16-bit file of the stretches one after the other, by sox.
  QString make(const QString& name, const std::vector<Stretch>& stretches, int rate = 44100,
               int channels = 2) {
    QStringList pieces;
    for (const Stretch& s : stretches) {
      const QString piece = home() + QString("/piece%1.wav").arg(pieces.size());
      QStringList args = {"-D",
                          "-n",
                          "-r",
                          QString::number(rate),
                          "-c",
                          QString::number(channels),
                          "-b",
                          "16",
                          piece,
                          "synth",
                          QString::number(s.seconds),
                          "sine",
                          "440",
                          "vol"};
      args << (std::isinf(s.dB) ? QString("0") : QString::number(s.dB) + "dB");
      if (s.fadeOut > 0)
        args << "fade"
             << "t"
             << "0" << QString::number(s.seconds) << QString::number(s.fadeOut);
      EXPECT_TRUE(testaudio::run("sox", args));
      pieces << piece;
    }
    const QString path = home() + "/" + name;
    EXPECT_TRUE(testaudio::run("sox", QStringList{"-D"} + pieces + QStringList{path}));
    for (const QString& piece : pieces) QFile::remove(piece);
    return path;
  }
  // An MP3 of a file by LAME, variable bit rate.
  QString encodeVbr(const QString& wav) {
    const QString mp3 = wav.left(wav.lastIndexOf('.')) + ".mp3";
    EXPECT_TRUE(testaudio::run("ffmpeg", {"-nostdin", "-loglevel", "error", "-y", "-i", wav, "-c:a",
                                          "libmp3lame", "-q:a", "2", mp3}));
    return mp3;
  }
  QString errorLog() const { return QString::fromUtf8(readFile(Logging::ErrorLogPath())); }
};

// The five values that the searches set.
struct Found {
  QByteArray chain, stop, fade, start, fadein;
  bool operator==(const Found&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Found& f) {
  return out << "chain " << f.chain.toStdString() << " stop " << f.stop.toStdString() << " fade "
             << f.fade.toStdString() << " start " << f.start.toStdString() << " fadein "
             << f.fadein.toStdString();
}

// Both analyses of a file as a run does them, with the page's initial settings.
Found analyse(const QString& path, double gain = 1) {
  TrackProperties values;
  EXPECT_TRUE(GetWave(path, -30));
  EXPECT_TRUE(FindThreshold(gain, {}, values));
  EXPECT_TRUE(GetWave(path, 10));
  EXPECT_TRUE(FindFrontThreshold(gain, {}, values));
  return {values.chain, values.stop, values.fade, values.start, values.fadein};
}

// A block of `frames` silent frames with louder stretches [from, to) at a magnitude.
std::vector<float> block(qint64 frames,
                         std::initializer_list<std::tuple<qint64, qint64, float>> loud) {
  std::vector<float> samples(size_t(frames), 0.0f);
  for (const auto& [from, to, level] : loud)
    for (qint64 i = from; i < to; ++i) samples[size_t(i)] = (i % 2 ? -level : level);
  return samples;
}

}  // namespace

TEST_F(LevelAnalysisTest, filesOfKnownShapeGiveTheirOverlapTrimsAndFades) {
  struct Case {
    const char* name;
    std::vector<Stretch> stretches;
    Found expected;
    int rate = 44100;
    int channels = 2;
  } cases[] = {
      // 4.25 s of silence, plus the 0.3 s pad, is within the largest overlap.
      {"quiet-tail.wav", {{35.75, -6}, {4.25, kSilent}}, {"45", "", "", "", ""}},
      // 11.75 s of silence: the overlap is capped and the rest cut with a fade.
      {"long-silence.wav", {{28.25, -6}, {11.75, kSilent}}, {"50", "70", "20", "", ""}},
      // A linear fade from -6 dB passes -18 dB 2.5 s before the end.
      {"faded.wav", {{30, -6}, {10, -6, 10}}, {"28", "", "", "", ""}},
      // Shorter than 30 s: read whole, the span is the file's own length.
      {"short.wav", {{12.25, -6}, {7.75, kSilent}}, {"50", "30", "20", "", ""}},
      {"short-mono.wav", {{12.25, -6}, {7.75, kSilent}}, {"50", "30", "20", "", ""}, 44100, 1},
      {"short-48k.wav", {{12.25, -6}, {7.75, kSilent}}, {"50", "30", "20", "", ""}, 48000},
      // Silence, then a quiet lead-in below the start threshold: the start half a second
      // before the threshold point, faded in.
      {"lead-in.wav", {{0.55, kSilent}, {3, -42}, {36.45, -6}}, {"3", "", "", "30", "5"}},
      // A head that rises above -48 dB but never reaches -36 dB within 10 s.
      {"never-loud.wav", {{0.55, kSilent}, {10, -42}, {29.45, -6}}, {"3", "", "", "95", "5"}},
      // A head never above -48 dB: the whole head span is cut, without a fade.
      {"quiet-head.wav", {{10.25, -54}, {29.75, -6}}, {"3", "", "", "100", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = make(c.name, c.stretches, c.rate, c.channels);
    EXPECT_EQ(analyse(path), c.expected);
    double seconds = 0;
    for (const Stretch& s : c.stretches) seconds += s.seconds;
    // The length in the file's own rate; the head span is 10 s at that rate.
    EXPECT_DOUBLE_EQ(ProcessOverlaps::duration, seconds);
    EXPECT_EQ(ProcessOverlaps::ChunkLenthInTenths, 100);
    EXPECT_EQ(ProcessOverlaps::memFloatL.size(), size_t(10 * c.rate));
    EXPECT_EQ(ProcessOverlaps::memFloatR.empty(), c.channels == 1);
    ASSERT_TRUE(GetWave(path, -30));
    EXPECT_EQ(ProcessOverlaps::ChunkLenthInTenths, int(std::min(seconds, 30.0) * 10));
  }
  EXPECT_TRUE(errorLog().isEmpty());
}

TEST_F(LevelAnalysisTest, aVbrMp3MeasuresAsTheWaveItWasMadeFrom) {
  const QString wav = make("faded.wav", {{40, -6}, {10, -6, 10}});
  const QString mp3 = encodeVbr(wav);
  TrackProperties fromWav, fromMp3;
  ASSERT_TRUE(GetWave(wav, -30));
  const std::vector<float> wavTail = ProcessOverlaps::memFloatL;
  ASSERT_TRUE(FindThreshold(1, {.maxOverlap = 10}, fromWav));
  ASSERT_TRUE(GetWave(mp3, -30));
  // The encoder's padding never arrives: the span is what did.
  const int tenths = ProcessOverlaps::ChunkLenthInTenths;
  EXPECT_EQ(tenths, int(double(ProcessOverlaps::memFloatL.size()) / 44100 * 10));
  EXPECT_GE(tenths, 295);
  ASSERT_TRUE(FindThreshold(1, {.maxOverlap = 10}, fromMp3));
  EXPECT_NEAR(fromMp3.chain.toInt(), fromWav.chain.toInt(), 1);
  EXPECT_EQ(fromWav.chain, "10");  // capped: the trim is compared too
  EXPECT_NEAR(fromMp3.stop.toInt(), fromWav.stop.toInt(), 1);

  // The first 100 ms after the seek are at the tone's level, as in the wave.
  float wavPeak = 0, mp3Peak = 0;
  for (size_t i = 0; i < 4410; ++i) {
    wavPeak = std::max(wavPeak, std::abs(wavTail[i]));
    mp3Peak = std::max(mp3Peak, std::abs(ProcessOverlaps::memFloatL[i]));
  }
  EXPECT_NEAR(20 * std::log10(mp3Peak), 20 * std::log10(wavPeak), 0.5);
  EXPECT_NEAR(ProcessOverlaps::PeakLevel(), -6, 0.2);
}

// Sample blocks laid out so that each position falls half a tenth past a whole tenth:
// 10,018 frames over 100 tenths, 100 frames a tenth.
TEST_F(LevelAnalysisTest, tailSearchOnSampleBlocks) {
  constexpr qint64 kFrames = 10018, kLast = 10000;
  ProcessOverlaps::ChunkLenthInTenths = 100;
  const auto loudUntil = [&](double tenthsFromEnd) {
    const qint64 lastLoud = kLast - qint64(tenthsFromEnd * 100) - 50;
    return block(kFrames, {{0, lastLoud + 1, 0.5f}});
  };
  struct Case {
    const char* name;
    std::vector<float> samples;
    AnalysisSettings settings;
    double gain;
    Found expected;
  } cases[] = {
      {"tail 80 over M 50", loudUntil(80), {.addSeconds = 0}, 1, {"50", "30", "20"}},
      {"tail exactly 50", loudUntil(50), {.addSeconds = 0}, 1, {"50", "", ""}},
      {"pad taken off", loudUntil(40), {.addSeconds = 5}, 1, {"35", "", ""}},
      {"pad below zero", loudUntil(2), {.addSeconds = 5}, 1, {"0", "", ""}},
      {"no quiet tail, A = -3", block(kFrames, {{0, kFrames, 0.5f}}), {}, 1, {"3", "", ""}},
      {"fade of the settings",
       loudUntil(60),
       {.addSeconds = 0, .fadeTime = 35},
       1,
       {"50", "10", "35"}},
      // 0.5 is -6 dB: a gain of 0.1 puts it 20 dB lower, below the threshold.
      {"gain lowers the level", loudUntil(20), {.addSeconds = 0}, 0.1, {"50", "50", "20"}},
      {"gain 0 never reaches",
       loudUntil(20),
       {.addSeconds = 0, .maxOverlap = 200},
       0,
       {"100", "", ""}},
      {"threshold from the settings",
       block(kFrames, {{0, kFrames, 0.05f}}),
       {.threshold = 30, .addSeconds = 0},
       1,
       {"0", "", ""}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessOverlaps::memFloatL = c.samples;
    ProcessOverlaps::memFloatR = {};
    TrackProperties values;
    values.start = "kept";
    ASSERT_TRUE(FindThreshold(c.gain, c.settings, values));
    EXPECT_EQ((Found{values.chain, values.stop, values.fade}), c.expected);
    EXPECT_EQ(values.start, "kept");
  }
  // Channel 1 counts as loud as channel 0.
  ProcessOverlaps::memFloatL = loudUntil(80);
  ProcessOverlaps::memFloatR = loudUntil(10);
  TrackProperties values;
  ASSERT_TRUE(FindThreshold(1, {.addSeconds = 0}, values));
  EXPECT_EQ((Found{values.chain, values.stop, values.fade}), (Found{"10", "", ""}));
}

TEST_F(LevelAnalysisTest, headSearchOnSampleBlocks) {
  constexpr qint64 kFrames = 10018;
  ProcessOverlaps::ChunkLenthInTenths = 100;
  // Silent up to tenth `rise` and half, quiet (-42 dB) up to tenth `p` and half, loud after.
  const auto head = [&](int rise, int p) {
    return block(kFrames, {{qint64(rise) * 100 + 51, qint64(p) * 100 + 50, 0.008f},
                           {qint64(p) * 100 + 50, kFrames, 0.5f}});
  };
  struct Case {
    const char* name;
    std::vector<float> samples;
    double gain;
    Found expected;
  } cases[] = {
      {"rise 23, p 30", head(23, 30), 1, {"", "", "", "25", "5"}},
      {"rise 27, p 30", head(27, 30), 1, {"", "", "", "27", ""}},
      {"rise 1, p 10", head(1, 10), 1, {"", "", "", "", ""}},
      {"rise 4, p 10", head(4, 10), 1, {"", "", "", "4", ""}},
      {"loud at frame 128", block(kFrames, {{0, kFrames, 0.5f}}), 1, {"", "", "", "", ""}},
      // Loud frames before frame 128 are never looked at.
      {"first frames skipped",
       block(kFrames, {{0, 128, 0.5f}, {3050, kFrames, 0.5f}}),
       1,
       {"", "", "", "30", ""}},
      {"gain 0", head(23, 30), 0, {"", "", "", "100", ""}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessOverlaps::memFloatL = c.samples;
    ProcessOverlaps::memFloatR = {};
    TrackProperties values;
    values.chain = "kept";
    values.fadein = "9";
    values.start = "9";
    ASSERT_TRUE(FindFrontThreshold(c.gain, {}, values));
    EXPECT_EQ((Found{"", "", "", values.start, values.fadein}), c.expected);
    EXPECT_EQ(values.chain, "kept");
  }
}

// The margin of 18 frames: a span of 18 frames or fewer has nothing to search, and the
// head search needs 128 frames beyond it.
TEST_F(LevelAnalysisTest, spansTooShortToSearchLeaveTheValuesAlone) {
  TrackProperties values;
  values.chain = values.start = "kept";
  const TrackProperties before = values;
  ASSERT_TRUE(testaudio::makeTone(home() + "/tiny.wav", 18));
  ASSERT_TRUE(GetWave(home() + "/tiny.wav", -30));
  EXPECT_EQ(ProcessOverlaps::memFloatL.size(), 18u);
  EXPECT_FALSE(FindThreshold(1, {}, values));
  EXPECT_FALSE(FindFrontThreshold(1, {}, values));
  ProcessOverlaps::memFloatL.assign(145, 0.5f);
  EXPECT_FALSE(FindFrontThreshold(1, {}, values));
  ProcessOverlaps::memFloatL.clear();
  EXPECT_FALSE(FindThreshold(1, {}, values));
  EXPECT_EQ(values, before);
  ProcessOverlaps::memFloatL.assign(19, 0.5f);
  EXPECT_TRUE(FindThreshold(1, {}, values));
  ProcessOverlaps::memFloatL.assign(146, 0.5f);
  EXPECT_TRUE(FindFrontThreshold(1, {}, values));
}

TEST_F(LevelAnalysisTest, filesThatGiveNoSamplesAreRefused) {
  const QString text = home() + "/text.mp3";
  ASSERT_TRUE(writeFile(text, "this is no audio at all\n"));
  ASSERT_TRUE(writeFile(home() + "/empty.wav", ""));
  ASSERT_TRUE(testaudio::makeTone(home() + "/tone.ogg", 44100));
  ASSERT_TRUE(QDir().mkpath(home() + "/folder.wav"));
  const QString missing = home() + "/missing.wav";
  for (const QString& path : {text, home() + "/empty.wav", home() + "/tone.ogg",
                              home() + "/folder.wav", missing, QString()}) {
    SCOPED_TRACE(path.toStdString());
    ProcessOverlaps::memFloatL.assign(100, 0.5f);
    EXPECT_FALSE(GetWave(path, -30));
    EXPECT_TRUE(ProcessOverlaps::memFloatL.empty());
  }
  // Each audio file that could not be opened has its line; a name of no audio type none.
  const QString log = errorLog();
  for (const QString& path : {text, home() + "/empty.wav", home() + "/folder.wav", missing})
    EXPECT_TRUE(log.contains(
        QRegularExpression("Unable to open file: [^\\r\\n]+ " + QRegularExpression::escape(path))))
        << log.toStdString();
  EXPECT_FALSE(log.contains("tone.ogg"));
}

// A file whose header promises more audio than it holds: the span is what arrived, so
// positions map onto the audio really read.
TEST_F(LevelAnalysisTest, aFileShorterThanItsHeaderSaysSpansOnlyTheFramesThatArrive) {
  const QString mp3 = encodeVbr(make("short.wav", {{35, -6}}));
  ASSERT_TRUE(testaudio::patchMp3FrameCount(mp3, 40 * 44100 / 1152));
  ASSERT_TRUE(GetWave(mp3, -30));
  EXPECT_NEAR(ProcessOverlaps::duration, 40, 0.1);
  const double arrived = double(ProcessOverlaps::memFloatL.size()) / 44100;
  EXPECT_NEAR(arrived, 25, 0.1);
  EXPECT_EQ(ProcessOverlaps::ChunkLenthInTenths, int(arrived * 10));
  // Loud to the end of what arrived: no quiet tail.
  TrackProperties values;
  ASSERT_TRUE(FindThreshold(1, {.addSeconds = 0}, values));
  EXPECT_EQ(values.chain, "0");
}
