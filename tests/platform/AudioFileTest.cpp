#include <dlfcn.h>
#include <gtest/gtest.h>
#include <libavformat/version_major.h>
#include <unistd.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/AudioFile.h"
#include "support/AudioFixtures.h"
#include "support/QtPrinters.h"

using platform::AudioFile;

namespace {

class AudioFileTest : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return dir_.filePath(name); }
  // The audio of the named file, opened for reading as callers open it.
  std::unique_ptr<AudioFile> open(const QString& name, QString* error = nullptr) const {
    auto source = std::make_unique<QFile>(path(name));
    source->open(QIODevice::ReadOnly);
    return AudioFile::open(std::move(source), error);
  }
  QTemporaryDir dir_;
};

// Reads `frames` frames at `at` and checks each sample against the counting pattern.
void expectCountingFrames(AudioFile& file, qint64 at, qint64 frames, qint64 expected) {
  ASSERT_TRUE(file.seek(at));
  std::vector<float> samples(frames * file.channels());
  const AudioFile::ReadResult result = file.read(samples);
  ASSERT_EQ(result.frames, expected) << "at " << at;
  for (qint64 i = 0; i < result.frames; ++i)
    for (int c = 0; c < file.channels(); ++c)
      ASSERT_FLOAT_EQ(samples[i * file.channels() + c],
                      testaudio::countingSample(at + i, c) / 32768.0f)
          << "frame " << at + i << " channel " << c;
  EXPECT_EQ(file.position(), at + expected);
}

}  // namespace

TEST_F(AudioFileTest, reportsLengthRateAndChannelsOfPcmFiles) {
  struct Case {
    const char* name;
    qint64 frames;
    int rate;
    int channels;
  } cases[] = {{"a.wav", 22050, 48000, 2}, {"b.aiff", 12345, 44100, 1}, {"c.wav", 1, 8000, 1}};
  for (const Case& c : cases) {
    ASSERT_TRUE(testaudio::makeTone(path(c.name), c.frames, c.rate, c.channels));
    QString error;
    const auto file = open(c.name, &error);
    ASSERT_TRUE(file) << c.name << ": " << error;
    EXPECT_EQ(file->length(), c.frames) << c.name;
    EXPECT_EQ(file->sampleRate(), c.rate) << c.name;
    EXPECT_EQ(file->channels(), c.channels) << c.name;
    EXPECT_EQ(file->bitRate(), qint64(c.rate) * c.channels * 16) << c.name;
    EXPECT_EQ(file->count(c.frames + 1000).frames, c.frames) << c.name;
  }
}

TEST_F(AudioFileTest, seeksToTheExactFrameInWavAndAiff) {
  const qint64 frames = 100000;
  ASSERT_TRUE(testaudio::makeCountingWav(path("count.wav"), frames, 2));
  ASSERT_TRUE(testaudio::run("sox", {path("count.wav"), path("count.aiff")}));
  for (const QString name : {"count.wav", "count.aiff"}) {
    SCOPED_TRACE(name.toStdString());
    const auto file = open(name);
    ASSERT_TRUE(file);
    // Forwards, backwards, across packet edges and over the end.
    for (const qint64 at : {qint64(0), qint64(1), qint64(4095), qint64(70001), qint64(4096),
                            qint64(50000), qint64(0), frames - 7})
      expectCountingFrames(*file, at, 20, std::min<qint64>(20, frames - at));
    expectCountingFrames(*file, frames, 20, 0);
  }
}

TEST_F(AudioFileTest, readsGoOnWhereTheLastReadEnded) {
  ASSERT_TRUE(testaudio::makeCountingWav(path("count.wav"), 30000, 1));
  const auto file = open("count.wav");
  ASSERT_TRUE(file);
  // A seek that no read followed is replaced by the next one.
  ASSERT_TRUE(file->seek(9000));
  ASSERT_TRUE(file->seek(0));
  std::vector<float> head(3);
  ASSERT_EQ(file->read(head).frames, 3);
  EXPECT_FLOAT_EQ(head[2], testaudio::countingSample(2, 0) / 32768.0f);

  ASSERT_TRUE(file->seek(777));
  std::vector<float> first(5000), second(5000);
  ASSERT_EQ(file->read(first).frames, 5000);
  ASSERT_EQ(file->count(1234).frames, 1234);
  ASSERT_EQ(file->read(second).frames, 5000);
  EXPECT_FLOAT_EQ(first[4999], testaudio::countingSample(777 + 4999, 0) / 32768.0f);
  EXPECT_FLOAT_EQ(second[0], testaudio::countingSample(777 + 5000 + 1234, 0) / 32768.0f);
}

TEST_F(AudioFileTest, countsOnlyTheFramesThatArriveFromACutFile) {
  // The header still says 200,000 frames; only 150,000 are in the file.
  ASSERT_TRUE(testaudio::makeTone(path("cut.aiff"), 200000));
  const qint64 soundStart = testaudio::aiffSoundStart(path("cut.aiff"));
  ASSERT_GT(soundStart, 0);
  ASSERT_TRUE(testaudio::cutFile(path("cut.aiff"), soundStart + 150000 * 2));
  const auto file = open("cut.aiff");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->length(), 200000);
  ASSERT_TRUE(file->seek(100000));
  EXPECT_EQ(file->count(100000).frames, 50000);
  ASSERT_TRUE(file->seek(0));
  EXPECT_EQ(file->count(200000).frames, 150000);
}

TEST_F(AudioFileTest, seeksInsideEncodedFilesWithoutDecodingFromTheStart) {
  for (const QString name : {"tone.mp3", "tone.m4a"}) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(testaudio::makeEncoded(path(name), 20));
    const auto file = open(name);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->sampleRate(), 44100);
    EXPECT_EQ(file->channels(), 2);
    EXPECT_GT(file->bitRate(), 0);
    EXPECT_NEAR(double(file->length()), 20 * 44100.0, 0.05 * 44100);
    const qint64 whole = file->count(file->length() + 44100).frames;
    EXPECT_NEAR(double(whole), 20 * 44100.0, 0.05 * 44100);
    ASSERT_TRUE(file->seek(15 * 44100));
    EXPECT_NEAR(double(file->count(10 * 44100).frames), 5 * 44100.0, 0.05 * 44100);
    // Decoded samples of the sine tone stay within full scale.
    ASSERT_TRUE(file->seek(44100));
    std::vector<float> samples(2 * 4096);
    ASSERT_EQ(file->read(samples).frames, 4096);
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.05f);
    EXPECT_LE(peak, 1.01f);
  }
}

// A decoder that starts at a seek point has no earlier frames to build on (an MP3's bit
// reservoir): the samples at the frame sought for come out at the level the file holds.
TEST_F(AudioFileTest, samplesRightAfterASeekIntoEncodedAudioHaveTheirLevel) {
  ASSERT_TRUE(
      testaudio::run("sox", {"-D", "-n", "-r", "44100", "-c", "2", "-b", "16", path("tone.wav"),
                             "synth", "60", "sine", "440", "vol", "-21dB"}));
  const QStringList encodings[] = {{"-q:a", "2"}, {"-b:a", "128k"}};
  const char* names[] = {"vbr.mp3", "cbr.mp3"};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(names[k]);
    ASSERT_TRUE(testaudio::run("ffmpeg", QStringList{"-nostdin", "-loglevel", "error", "-y", "-i",
                                                     path("tone.wav"), "-c:a", "libmp3lame"} +
                                             encodings[k] + QStringList{path(names[k])}));
    const auto file = open(names[k]);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->seek(file->length() - 30 * 44100));
    // Each 50 ms piece of the first 200 ms peaks at the tone's level.
    for (int piece = 0; piece < 4; ++piece) {
      std::vector<float> samples(2 * 2205);
      ASSERT_EQ(file->read(samples).frames, 2205);
      float peak = 0;
      for (float s : samples) peak = std::max(peak, std::abs(s));
      EXPECT_NEAR(20 * std::log10(std::max(peak, 1e-9f)), -21.0, 0.5) << "piece " << piece;
    }
  }
}

// An MP3 of varying bit rate is searched frame by frame from its start: for a long one
// more bytes than a search for audio may spend without finding any.
TEST_F(AudioFileTest, seeksNearTheEndOfALongMp3OfVaryingBitRate) {
  ASSERT_TRUE(testaudio::run(
      "ffmpeg", {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                 "anoisesrc=sample_rate=44100:duration=600:seed=1", "-f", "lavfi", "-i",
                 "anoisesrc=sample_rate=44100:duration=600:seed=2", "-filter_complex",
                 "amerge=inputs=2", "-c:a", "libmp3lame", "-q:a", "0", path("long.mp3")}));
  ASSERT_GT(QFileInfo(path("long.mp3")).size(), AudioFile::kBytesWithoutAudio);
  const auto file = open("long.mp3");
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->seek(file->length() - 30 * 44100));
  const AudioFile::ReadResult window = file->count(30 * 44100);
  EXPECT_NEAR(double(window.frames), 30 * 44100.0, 0.05 * 44100) << window.error;
}

// An MP3 is entered at a frame found from its frame headers rather than by decoding from
// the start: the samples after a seek are those that decoding from the start gives there,
// to the bit, wherever the frame lies and however the file was made.
TEST_F(AudioFileTest, seeksInMp3FilesDeliverTheSamplesThatDecodingFromTheStartGives) {
  ASSERT_TRUE(
      testaudio::run("sox", {"-D", "-n", "-r", "44100", "-c", "2", "-b", "16", path("noise.wav"),
                             "synth", "60", "pinknoise", "sine", "330", "vol", "0.4"}));
  const auto ffmpeg = [this](const char* name, const QStringList& encoding) {
    return testaudio::run("ffmpeg", QStringList{"-nostdin", "-loglevel", "error", "-y", "-i",
                                                path("noise.wav"), "-c:a", "libmp3lame"} +
                                        encoding + QStringList{path(name)});
  };
  ASSERT_TRUE(ffmpeg("vbr.mp3", {"-q:a", "2"}));
  ASSERT_TRUE(ffmpeg("cbr.mp3", {"-b:a", "128k"}));
  ASSERT_TRUE(ffmpeg("mono-22k.mp3", {"-ac", "1", "-ar", "22050", "-b:a", "32k"}));
  // LAME's own tag, as sox writes it.
  ASSERT_TRUE(testaudio::run("sox", {path("noise.wav"), "-C", "-2", path("lame.mp3")}));
  // A track-properties trailer and an ID3v1 tag after the audio, as track prep leaves a file.
  ASSERT_TRUE(QFile::copy(path("vbr.mp3"), path("trailer.mp3")));
  {
    QFile file(path("trailer.mp3"));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(QByteArray("KVTP=180:-3:50:36:20").leftJustified(256, ' '));
    file.write(QByteArray("TAG").leftJustified(128, '\0'));
  }
  // A frame count changed after encoding: entered by decoding, as before.
  ASSERT_TRUE(QFile::copy(path("vbr.mp3"), path("recounted.mp3")));
  ASSERT_TRUE(testaudio::patchMp3FrameCount(path("recounted.mp3"), 60 * 44100 / 1152 - 40));

  for (const char* name :
       {"vbr.mp3", "cbr.mp3", "mono-22k.mp3", "lame.mp3", "trailer.mp3", "recounted.mp3"}) {
    SCOPED_TRACE(name);
    std::vector<float> whole;
    {
      const auto file = open(name);
      ASSERT_TRUE(file);
      std::vector<float> piece(size_t(file->channels()) * 44100);
      for (qint64 got; (got = file->read(piece).frames) > 0;)
        whole.insert(whole.end(), piece.begin(), piece.begin() + got * file->channels());
    }
    const auto file = open(name);
    ASSERT_TRUE(file);
    const int channels = file->channels();
    const qint64 rate = file->sampleRate(), frames = qint64(whole.size()) / channels;
    ASSERT_GT(frames, 50 * rate);
    // The tail window first, as an analysis asks for it right after opening; then points
    // further on and back, near the end of the audio (or of the length the file claims)
    // and near the start.
    const qint64 end = std::min(frames, file->length());
    for (const qint64 at : {file->length() - 30 * rate, end - rate / 2, 20 * rate + 577,
                            end - 2 * rate + 1, rate / 3, 45 * rate}) {
      SCOPED_TRACE(at);
      ASSERT_TRUE(file->seek(at));
      std::vector<float> samples(size_t(channels) * 8192);
      const qint64 got = file->read(samples).frames;
      ASSERT_GE(got, std::min<qint64>(8192, end - at));
      for (qint64 i = 0; i < got * channels; ++i)
        ASSERT_EQ(samples[size_t(i)], whole[size_t(at * channels + i)]) << "sample " << i;
    }
  }
}

TEST_F(AudioFileTest, reportsFilesItCannotOpen) {
  {
    QFile text(path("text.wav"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("this is no audio at all\n");
  }
  for (const QString name : {"missing.wav", "text.wav"}) {
    QString error;
    EXPECT_FALSE(open(name, &error)) << name;
    EXPECT_FALSE(error.isEmpty()) << name;
  }
  ASSERT_TRUE(testaudio::makeTone(path("a.wav"), 100));
  const auto file = open("a.wav");
  ASSERT_TRUE(file);
  EXPECT_FALSE(file->seek(-1));
}

TEST_F(AudioFileTest, countingStopsWhereAHoleHoldsNoMoreAudio) {
  const QString name = "audio-then-hole.mp3";
  ASSERT_TRUE(testaudio::makeEncoded(path(name), 20));
  ASSERT_TRUE(testaudio::growWithHole(path(name), QFile(path(name)).size() + (qint64(256) << 20)));
  const auto file = open(name);
  ASSERT_TRUE(file);
  const AudioFile::ReadResult result = file->count(file->length());
  EXPECT_NEAR(double(result.frames), 20 * 44100.0, 0.05 * 44100);
  EXPECT_EQ(result.error, "no audio found in the first 16 MB");
  // A seek starts a new search for audio.
  ASSERT_TRUE(file->seek(0));
  EXPECT_EQ(file->count(44100).frames, 44100);
}

// FFmpeg is loaded when the first file is opened, so a process that cannot load it
// still runs, and opening fails with the reason. Each case runs in a fresh process
// that finds a broken libavformat first on its library path.
TEST_F(AudioFileTest, opensFailPlainlyWhenFFmpegCannotBeLoaded) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ASSERT_TRUE(testaudio::makeTone(path("a.wav"), 100));
  const std::string soname = "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR);
  Dl_info libc{};
  ASSERT_NE(::dladdr(reinterpret_cast<void*>(&::getpid), &libc), 0);
  struct Case {
    const char* what;
    std::string expected;
  } cases[] = {
      {"empty", "FFmpeg is not available: .*" + soname},
      // A real library, but one without FFmpeg's functions.
      {"other", "FFmpeg is not available: " + soname + " has no function avio_alloc_context"},
  };
  for (const Case& c : cases) {
    QTemporaryDir libraries;
    const QString fake = libraries.filePath(QString::fromStdString(soname));
    if (std::string(c.what) == "empty")
      ASSERT_TRUE(QFile(fake).open(QIODevice::WriteOnly));
    else
      ASSERT_TRUE(QFile::link(QString::fromLocal8Bit(libc.dli_fname), fake));
    const QByteArray before = qgetenv("LD_LIBRARY_PATH");
    qputenv("LD_LIBRARY_PATH", QFile::encodeName(libraries.path()));
    // Opened with nothing before it, and after the load was started early: the open
    // waits for that load and gives its reason.
    for (const bool early : {false, true}) {
      EXPECT_EXIT(
          {
            if (early) AudioFile::preload();
            QString error;
            const bool opened = bool(open("a.wav", &error));
            std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
            std::exit(opened ? 1 : 0);
          },
          ::testing::ExitedWithCode(0), c.expected)
          << c.what << (early ? ", loaded early" : "");
    }
    if (before.isNull())
      qunsetenv("LD_LIBRARY_PATH");
    else
      qputenv("LD_LIBRARY_PATH", before);
  }
}

// The early load runs beside the caller: an open that comes while it loads waits for
// it, repeated starts do nothing, and a process may end while it is still loading.
TEST_F(AudioFileTest, ffmpegLoadedEarlyServesTheFirstOpen) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ASSERT_TRUE(testaudio::makeTone(path("a.wav"), 1000));
  EXPECT_EXIT(
      {
        AudioFile::preload();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "")
      << "ended while loading";
  EXPECT_EXIT(
      {
        AudioFile::preload();
        AudioFile::preload();
        QString error;
        const auto file = open("a.wav", &error);
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        std::exit(file && file->count(2000).frames == 1000 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "")
      << "opened while loading";
}

namespace {

// An MP3 of a tone made by ffmpeg with the given encoder options.
bool makeMp3(const QString& path, double seconds, int rate, int channels,
             const QStringList& options) {
  return testaudio::run("ffmpeg", QStringList{"-nostdin", "-hide_banner", "-loglevel", "error",
                                              "-y", "-f", "lavfi", "-i",
                                              QString("sine=frequency=440:sample_rate=%1:"
                                                      "duration=%2")
                                                  .arg(rate)
                                                  .arg(seconds),
                                              "-ac", QString::number(channels)} +
                                      options + QStringList{path});
}

bool append(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::Append) && file.write(bytes) == bytes.size();
}

bool overwriteAt(const QString& path, qint64 offset, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::ReadWrite) && file.seek(offset) && file.write(bytes) == bytes.size();
}

QByteArray trailer() { return QByteArray("KVTP=25|5|12||20|") + QByteArray(256 - 17, '\0'); }

}  // namespace

// The header's extent must be exactly what FFmpeg reports and decodes, for every file it
// is given for; the files it is not given for are opened and decoded instead.
TEST_F(AudioFileTest, extentFromTheHeaderIsWhatDecodingTheWholeFileGives) {
  struct Case {
    const char* name;
    std::function<bool(const QString&)> make;
    bool fromHeader;
  } cases[] = {
      {"s16.wav", [](const QString& p) { return testaudio::makeTone(p, 123457, 44100, 2); }, true},
      {"u8-mono-48k.wav",
       [](const QString& p) {
         return testaudio::run("sox", {"-D", "-r", "48000", "-c", "1", "-b", "8", "-n", p, "synth",
                                       "77777s", "sine", "440"});
       },
       true},
      {"float.wav",
       [](const QString& p) {
         return testaudio::run("sox", {"-D", "-r", "44100", "-c", "1", "-e", "floating-point", "-b",
                                       "32", "-n", p, "synth", "50001s", "sine", "440"});
       },
       true},
      // The data chunk claims more than the file holds, cut inside a frame.
      {"cut-mid-frame.wav",
       [](const QString& p) {
         return testaudio::makeTone(p, 500000, 44100, 2) &&
                testaudio::cutFile(p, 44 + 4 * 300000 + 3);
       },
       true},
      // A size of 0 reads to the end of the file, the trailer's bytes too.
      {"cut-float-with-fact.wav",
       [](const QString& p) {
         return testaudio::run("sox", {"-D", "-r", "44100", "-c", "1", "-e", "floating-point", "-b",
                                       "32", "-n", p, "synth", "50001s", "sine", "440"}) &&
                testaudio::cutFile(p, 58 + 4 * 40000 + 2);
       },
       true},
      {"data-size-0.wav",
       [](const QString& p) {
         return testaudio::makeTone(p, 100000) && overwriteAt(p, 40, QByteArray(4, '\0')) &&
                append(p, trailer());
       },
       true},
      {"trailer.wav",
       [](const QString& p) { return testaudio::makeTone(p, 100000) && append(p, trailer()); },
       true},
      {"s16.aiff", [](const QString& p) { return testaudio::makeTone(p, 99999, 44100, 2); }, true},
      {"s24-48k.aiff",
       [](const QString& p) {
         return testaudio::run("sox", {"-D", "-r", "48000", "-c", "1", "-b", "24", "-n", p, "synth",
                                       "64000s", "sine", "440"});
       },
       true},
      {"cut.aiff",
       [](const QString& p) {
         return testaudio::makeTone(p, 200000) &&
                testaudio::cutFile(p, testaudio::aiffSoundStart(p) + 2 * 150000 + 1);
       },
       true},
      {"cbr.mp3",
       [](const QString& p) {
         return makeMp3(p, 30, 44100, 2, {"-b:a", "128k"});
       },
       true},
      {"vbr.mp3",
       [](const QString& p) {
         return makeMp3(p, 30, 44100, 2, {"-q:a", "2"});
       },
       true},
      {"mono-48k.mp3",
       [](const QString& p) {
         return makeMp3(p, 21.3, 48000, 1, {"-b:a", "96k"});
       },
       true},
      {"mpeg2-22k.mp3",
       [](const QString& p) {
         return makeMp3(p, 17.1, 22050, 2, {"-b:a", "64k"});
       },
       true},
      {"vbr-mono-32k.mp3",
       [](const QString& p) {
         return makeMp3(p, 20.5, 32000, 1, {"-q:a", "7"});
       },
       true},
      {"id3v1-and-trailer.mp3",
       [](const QString& p) {
         return makeMp3(p, 12, 44100, 2, {"-b:a", "192k"}) && append(p, trailer()) &&
                append(p, QByteArray("TAG") + QByteArray(125, ' '));
       },
       true},
      // Files the header does not settle.
      {"no-xing.mp3",
       [](const QString& p) {
         return makeMp3(p, 12, 44100, 2, {"-write_xing", "0"});
       },
       false},
      {"cut.mp3",
       [](const QString& p) {
         return makeMp3(p, 12, 44100, 2, {}) && testaudio::cutFile(p, QFileInfo(p).size() - 5000);
       },
       false},
      {"zeros-after.mp3",
       [](const QString& p) {
         return makeMp3(p, 12, 44100, 2, {}) && append(p, QByteArray(9000, '\0'));
       },
       false},
      {"damaged-tail.mp3",
       [](const QString& p) {
         return makeMp3(p, 12, 44100, 2, {}) &&
                overwriteAt(p, QFileInfo(p).size() - 700, QByteArray(700, char(0x55)));
       },
       false},
      {"count-too-small.mp3",
       [](const QString& p) {
         return makeMp3(p, 12, 44100, 2, {}) && testaudio::patchMp3FrameCount(p, 200);
       },
       false},
      {"tone.m4a", [](const QString& p) { return testaudio::makeEncoded(p, 3); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.make(path(c.name)));
    QFile source(path(c.name));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const std::optional<AudioFile::Extent> extent =
        AudioFile::extentFromHeader(source.handle(), source.size());
    EXPECT_EQ(extent.has_value(), c.fromHeader);
    if (!extent) continue;
    QString error;
    const auto file = open(c.name, &error);
    ASSERT_TRUE(file) << error.toStdString();
    EXPECT_EQ(extent->length, file->length());
    EXPECT_EQ(extent->sampleRate, file->sampleRate());
    EXPECT_EQ(extent->bitRate, file->bitRate());
    EXPECT_EQ(extent->arriving, file->count(file->length() + 10 * 44100).frames);
  }
}

namespace {

// An MP3 without a Xing frame, encoded by LAME from a WAV that sox made.
bool makePlainMp3(const QString& path, double seconds, int rate, int channels,
                  const QStringList& options) {
  const QString wav = path + ".wav";
  return testaudio::run(
             "sox", {"-D", "-r", QString::number(rate), "-c", QString::number(channels), "-b", "16",
                     "-n", wav, "synth", QString::number(seconds), "sine", "440", "vol", "0.5"}) &&
         testaudio::run("ffmpeg",
                        QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i",
                                    wav, "-c:a", "libmp3lame", "-write_xing", "0"} +
                            options + QStringList{path}) &&
         QFile::remove(wav);
}

}  // namespace

// For an MP3 without a frame count, the frames its headers count must be exactly what
// decoding the whole file delivers; files whose headers do not settle it are decoded.
TEST_F(AudioFileTest, framesCountedFromMp3FrameHeadersAreWhatDecodingDelivers) {
  const auto plain = [](const QString& p) { return makePlainMp3(p, 12, 44100, 2, {}); };
  const auto lastFrameAt = [](const QString& p) {
    // The last frame starts where the last sync word of the file stands.
    QFile file(p);
    if (!file.open(QIODevice::ReadOnly)) return qint64(-1);
    const QByteArray bytes = file.readAll();
    for (qint64 at = bytes.size() - 4; at > 0; --at)
      if (uchar(bytes[at]) == 0xFF && (uchar(bytes[at + 1]) & 0xE0) == 0xE0) return at;
    return qint64(-1);
  };
  struct Case {
    const char* name;
    std::function<bool(const QString&)> make;
    bool fromHeaders;
  } cases[] = {
      {"cbr.mp3",
       [](const QString& p) {
         return makePlainMp3(p, 30, 44100, 2, {"-b:a", "192k"});
       },
       true},
      {"vbr.mp3",
       [](const QString& p) {
         return makePlainMp3(p, 30, 44100, 2, {"-q:a", "0"});
       },
       true},
      {"vbr-mono-48k.mp3",
       [](const QString& p) {
         return makePlainMp3(p, 21.3, 48000, 1, {"-q:a", "6"});
       },
       true},
      {"mpeg2-22k.mp3",
       [](const QString& p) {
         return makePlainMp3(p, 17.1, 22050, 2, {"-b:a", "64k"});
       },
       true},
      {"big-id3v2.mp3",
       [&](const QString& p) {
         return makePlainMp3(
             p, 12, 44100, 2,
             {"-metadata", "comment=" + QString(70000, u'x'), "-id3v2_version", "4"});
       },
       true},
      {"trailer.mp3", [&](const QString& p) { return plain(p) && append(p, trailer()); }, true},
      {"id3v1-and-trailer.mp3",
       [&](const QString& p) {
         return plain(p) && append(p, trailer()) &&
                append(p, QByteArray("TAG") + QByteArray(125, ' '));
       },
       true},
      {"cut-mid-frame.mp3",
       [&](const QString& p) { return plain(p) && testaudio::cutFile(p, lastFrameAt(p) + 200); },
       true},
      {"cut-after-side-info.mp3",
       [&](const QString& p) { return plain(p) && testaudio::cutFile(p, lastFrameAt(p) + 40); },
       true},
      {"zeros-after.mp3",
       [&](const QString& p) { return plain(p) && append(p, QByteArray(9000, '\0')); }, true},
      {"cut-then-zeros.mp3",
       [&](const QString& p) {
         return plain(p) && testaudio::cutFile(p, lastFrameAt(p) - 2000) &&
                append(p, QByteArray(9000, '\0'));
       },
       true},
      // Files the headers do not settle.
      {"cut-in-header.mp3",
       [&](const QString& p) { return plain(p) && testaudio::cutFile(p, lastFrameAt(p) + 2); },
       false},
      {"cut-in-side-info.mp3",
       [&](const QString& p) { return plain(p) && testaudio::cutFile(p, lastFrameAt(p) + 9); },
       false},
      {"damaged-tail.mp3",
       [&](const QString& p) {
         return plain(p) && overwriteAt(p, QFileInfo(p).size() - 700, QByteArray(700, char(0x55)));
       },
       false},
      {"junk-after.mp3",
       [&](const QString& p) { return plain(p) && append(p, QByteArray(3000, char(0xFF))); },
       false},
      {"xing.mp3", [](const QString& p) { return makeMp3(p, 12, 44100, 2, {}); }, false},
      {"tone.m4a", [](const QString& p) { return testaudio::makeEncoded(p, 3); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.make(path(c.name)));
    QString error;
    const auto file = open(c.name, &error);
    ASSERT_TRUE(file) << error.toStdString();
    const std::optional<AudioFile::Extent> extent = file->extentFromFrameHeaders();
    EXPECT_EQ(extent.has_value(), c.fromHeaders);
    if (!extent) continue;
    EXPECT_EQ(extent->length, file->length());
    EXPECT_EQ(extent->sampleRate, file->sampleRate());
    EXPECT_EQ(extent->bitRate, file->bitRate());
    const auto decoded = open(c.name);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(extent->arriving, decoded->count(decoded->length() + 100 * 44100).frames);
    // Once the file has been read, its frames are counted by reading on.
    EXPECT_FALSE(decoded->extentFromFrameHeaders().has_value());
  }
}
