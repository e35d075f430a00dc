#include <fcntl.h>
#include <sys/stat.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

#include "engine/EngineStation.h"
#include "engine/timing/AudioDuration.h"
#include "platform/AudioFile.h"
#include "support/AudioFixtures.h"

namespace {

// Audio made once for the whole suite: the long files take a moment to make.
class AudioDuration : public EngineStation {
 protected:
  static void SetUpTestSuite() { audio_ = std::make_unique<QTemporaryDir>(); }
  static void TearDownTestSuite() { audio_.reset(); }

  static QString audioPath(const QString& name) { return audio_->filePath(name); }
  static QString tone(const QString& name, qint64 frames, int rate = 44100) {
    const QString path = audioPath(name);
    if (!QFile::exists(path)) {
      EXPECT_TRUE(testaudio::makeTone(path, frames, rate)) << name;
    }
    return path;
  }
  // A copy of a 16-bit mono AIFF tone cut so that `kept` frames remain of its sound.
  static QString cutAiff(const QString& name, qint64 frames, qint64 kept) {
    const QString whole = tone("whole-" + QString::number(frames) + ".aiff", frames);
    const QString path = audioPath(name);
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(whole, path));
    EXPECT_TRUE(testaudio::cutFile(path, testaudio::aiffSoundStart(path) + kept * 2));
    return path;
  }

  static std::unique_ptr<QTemporaryDir> audio_;
};

std::unique_ptr<QTemporaryDir> AudioDuration::audio_;

}  // namespace

TEST_F(AudioDuration, measuresPcmFilesToTheFrame) {
  struct Case {
    const char* name;
    qint64 frames;
    int rate;
  } cases[] = {
      {"5s.wav", 220500, 44100},         // read whole from frame 0
      {"window.wav", 441000, 44100},     // exactly the window: still from frame 0
      {"window+1.aiff", 441001, 44100},  // read from frame 1
      {"3min.wav", 7938000, 44100},      // read from frame 7,497,000
      {"60s-48k.wav", 2880000, 48000},   // a window of 9.1875 seconds at this rate
      {"least.wav", 2205, 44100},        // just enough audio
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(Module1::GetDurationFromFile(tone(c.name, c.frames, c.rate)),
                     double(c.frames) / c.rate)
        << c.name;
  EXPECT_TRUE(errorLog().isEmpty()) << errorLog();
}

TEST_F(AudioDuration, measuresOnlyTheFramesThatArriveFromACutFile) {
  // The header of each file still says 7,938,000 frames.
  struct Case {
    const char* name;
    qint64 kept;
    double seconds;
  } cases[] = {
      // The tail delivers only 1,000 frames: the body is read from frame 0 instead.
      {"tail-1000.aiff", 7497000 + 1000, 7497000 / 44100.0},
      // Nothing of the tail is left.
      {"no-tail.aiff", 7000000, 7000000 / 44100.0},
      // Enough of the tail arrives to count it.
      {"tail-300000.aiff", 7497000 + 300000, 7797000 / 44100.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(Module1::GetDurationFromFile(cutAiff(c.name, 7938000, c.kept)), c.seconds)
        << c.name;

  // A cut WAV file reports only the frames it holds.
  const QString wav = audioPath("cut.wav");
  QFile::remove(wav);
  ASSERT_TRUE(QFile::copy(tone("3min.wav", 7938000), wav));
  ASSERT_TRUE(testaudio::cutFile(wav, 44 + 7498000 * 2));
  EXPECT_DOUBLE_EQ(Module1::GetDurationFromFile(wav), 7498000 / 44100.0);
  EXPECT_TRUE(errorLog().isEmpty()) << errorLog();
}

TEST_F(AudioDuration, logsFilesWithoutEnoughAudio) {
  const QString tiny = tone("tiny.wav", 2000);
  EXPECT_EQ(Module1::GetDurationFromFile(tiny), 0);
  // A long file whose header promises more than the little audio that is left.
  const QString husk = cutAiff("husk.aiff", 441001 + 1000, 1000);
  EXPECT_EQ(Module1::GetDurationFromFile(husk), 0);
  const QString log = errorLog();
  EXPECT_TRUE(log.contains("Audio has 0 length in file: " + tiny)) << log;
  EXPECT_TRUE(log.contains("Audio has 0 length in file: " + husk)) << log;
}

TEST_F(AudioDuration, refusesOtherTypesSilentlyAndLogsFilesItCannotOpen) {
  const QString flac = audioPath("tone.flac");
  ASSERT_TRUE(testaudio::makeTone(flac, 44100));
  EXPECT_EQ(Module1::GetDurationFromFile(flac), 0);
  EXPECT_EQ(Module1::GetDurationFromFile(audioPath("tone.aac")), 0);
  EXPECT_EQ(Module1::GetDurationFromFile(QString()), 0);
  EXPECT_TRUE(errorLog().isEmpty()) << errorLog();

  const QString missing = audioPath("missing.mp3");
  EXPECT_EQ(Module1::GetDurationFromFile(missing), 0);
  const QString text = audioPath("notes.wav");
  ASSERT_TRUE(writeFile(text, "not audio\n"));
  EXPECT_EQ(Module1::GetDurationFromFile(text), 0);
  const QString log = errorLog();
  EXPECT_TRUE(log.contains(
      QRegularExpression("Unable to open file: .+ " + QRegularExpression::escape(missing))))
      << log;
  EXPECT_TRUE(log.contains(
      QRegularExpression("Unable to open file: .+ " + QRegularExpression::escape(text))))
      << log;
}

TEST_F(AudioDuration, measuresEncodedFilesWithinAFrameOrTwo) {
  for (const QString name : {"tone.mp3", "tone.m4a"}) {
    const QString path = audioPath(name);
    ASSERT_TRUE(testaudio::makeEncoded(path, 30));
    EXPECT_NEAR(Module1::GetDurationFromFile(path), 30.0, 0.06) << name;
  }
  EXPECT_TRUE(errorLog().isEmpty()) << errorLog();
}

TEST_F(AudioDuration, headerThatClaimsTooFewFramesIsCountedToTheEndOfTheAudio) {
  struct Case {
    const char* name;
    double seconds;  // the audio in the file
    double claimed;  // the length its Info frame gives
  } cases[] = {
      {"claims-30s.mp3", 120, 30},  // the tail window lies inside the audio
      {"claims-5s.mp3", 20, 5},     // so short a claim that the file is read from frame 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = audioPath(c.name);
    ASSERT_TRUE(testaudio::makeEncoded(path, c.seconds));
    ASSERT_TRUE(testaudio::patchMp3FrameCount(path, quint32(c.claimed * 44100 / 1152) + 1));
    EXPECT_NEAR(Module1::GetDurationFromFile(path), c.seconds, 0.06);
    const QString log = errorLog();
    EXPECT_TRUE(log.contains(QRegularExpression(
        "Audio runs [0-9.]+ seconds past the " + QString::number(c.claimed, 'f', 0) +
        "\\.[0-9]+ seconds its header gives in file: " + QRegularExpression::escape(path))))
        << log;
  }
}

TEST_F(AudioDuration, lengthTheFileCannotHoldIsCountedFromTheFirstFrame) {
  struct Case {
    const char* name;
    quint32 frames;  // MP3 frames of 1,152 samples in its Info frame
    const char* claimed;
  } cases[] = {
      {"claims-31165h.mp3", 0xFFFFFFFF, "112195064"},  // beyond the tail window's 100 hours
      {"claims-50h.mp3", quint32(qint64(50) * 3600 * 44100 / 1152),
       "180000"},  // beyond 1.9 MB at 128 kb/s
  };
  const QString whole = audioPath("120s.mp3");
  ASSERT_TRUE(testaudio::makeEncoded(whole, 120));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = audioPath(c.name);
    ASSERT_TRUE(QFile::copy(whole, path));
    ASSERT_TRUE(testaudio::patchMp3FrameCount(path, c.frames));
    EXPECT_NEAR(Module1::GetDurationFromFile(path), 120, 0.06);
    const QString log = errorLog();
    EXPECT_TRUE(log.contains(QRegularExpression(
        "Audio ends at 120\\.[0-9]+ seconds, not at the " + QString(c.claimed) +
        "\\.[0-9]+ seconds its header gives, in file: " + QRegularExpression::escape(path))))
        << log;
  }
}

TEST_F(AudioDuration, fileOfZerosOrOfAHoleIsGivenUpWithinTheReadersBudget) {
  // A preallocated download that stopped early: a little audio, then 2 GB of hole.
  const QString download = audioPath("unfinished.mp3");
  ASSERT_TRUE(testaudio::makeEncoded(download, 0.3));
  ASSERT_TRUE(testaudio::growWithHole(download, qint64(2) << 30));
  const QString zeros = audioPath("zeros.mp3");
  ASSERT_TRUE(writeFile(zeros, {}));
  ASSERT_TRUE(testaudio::growWithHole(zeros, qint64(2) << 30));
  EXPECT_EQ(Module1::GetDurationFromFile(download), 0);
  EXPECT_TRUE(
      errorLog().contains("Unable to open file: no audio found in the first 16 MB " + download))
      << errorLog();
  // Zeros alone may already fail the format probe.
  EXPECT_EQ(Module1::GetDurationFromFile(zeros), 0);
  EXPECT_TRUE(errorLog().contains(
      QRegularExpression("Unable to open file: .+ " + QRegularExpression::escape(zeros))))
      << errorLog();
}

TEST_F(AudioDuration, audioBeforeAHoleIsMeasuredByTheAudio) {
  // The header's length is estimated from the file's size, so the tail window lies in
  // the hole; the body is counted up to where the audio stops.
  const QString path = audioPath("audio-then-hole.mp3");
  ASSERT_TRUE(testaudio::makeEncoded(path, 20));
  ASSERT_TRUE(testaudio::growWithHole(path, QFileInfo(path).size() + (qint64(256) << 20)));
  EXPECT_NEAR(Module1::GetDurationFromFile(path), 20.0, 0.06);
}

TEST_F(AudioDuration, fifoInPlaceOfAnAudioFileIsNotOpened) {
  const QString fifo = audioPath("pipe.mp3");
  double seconds = -1;
  EXPECT_TRUE(returnsBesideFifo(fifo, [&] { seconds = Module1::GetDurationFromFile(fifo); }));
  EXPECT_EQ(seconds, 0);
  EXPECT_TRUE(errorLog().contains("Unable to open file: not a regular file " + fifo)) << errorLog();
}

namespace {

// The bytes this process has read so far (its I/O account).
qint64 bytesReadSoFar() {
  QFile io("/proc/self/io");
  if (!io.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : io.readAll().split('\n'))
    if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
  return -1;
}

bool setModified(const QString& path, qint64 seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

QByteArray contentsOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST_F(AudioDuration, keepsAMeasuredLengthUntilTheFileChanges) {
  // The same number of bytes: 5 seconds at 44.1 kHz, 10 seconds at 22.05 kHz.
  const QByteArray five = contentsOf(tone("keep-5s.wav", 220500, 44100));
  const QByteArray ten = contentsOf(tone("keep-10s.wav", 220500, 22050));
  ASSERT_EQ(five.size(), ten.size());
  const QString path = audioPath("kept.wav");
  ASSERT_TRUE(writeFile(path, five));
  ASSERT_TRUE(setModified(path, 1700000000));
  EXPECT_DOUBLE_EQ(Module1::GetDurationFromFile(path), 5.0);
  // Reading the account itself counts too: a kept length adds no more than that.
  const qint64 start = bytesReadSoFar();
  const qint64 before = bytesReadSoFar();
  EXPECT_DOUBLE_EQ(Module1::GetDurationFromFile(path), 5.0);
  if (start >= 0)
    EXPECT_EQ(bytesReadSoFar() - before, before - start) << "a kept length reads nothing";

  // Rewritten in place, the same size, a new modification time.
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(ten), ten.size());
  }
  ASSERT_TRUE(setModified(path, 1700000001));
  EXPECT_DOUBLE_EQ(Module1::GetDurationFromFile(path), 10.0);

  // Replaced by a rename: the same size and modification time, another inode.
  const QString replacement = audioPath("kept.wav.new");
  ASSERT_TRUE(writeFile(replacement, five));
  ASSERT_TRUE(setModified(replacement, 1700000001));
  ASSERT_EQ(
      ::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(path).constData()), 0);
  EXPECT_DOUBLE_EQ(Module1::GetDurationFromFile(path), 5.0);
  EXPECT_TRUE(errorLog().isEmpty()) << errorLog();
}

TEST_F(AudioDuration, keptLengthLogsWhatItsMeasurementLogged) {
  const QString tiny = tone("kept-tiny.wav", 1000);
  EXPECT_EQ(Module1::GetDurationFromFile(tiny), 0);
  EXPECT_EQ(Module1::GetDurationFromFile(tiny), 0);
  EXPECT_EQ(errorLog().count("Audio has 0 length in file: " + tiny), 2) << errorLog();
}

// MP3 files measure what decoding them whole delivers, to the millisecond: whether the
// header settles the length or the file is read.
TEST_F(AudioDuration, mp3sMeasureWhatDecodingThemWholeDelivers) {
  const auto mp3 = [](const QString& path, double seconds, const QStringList& options) {
    return testaudio::run(
        "ffmpeg",
        QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    QString("sine=frequency=440:duration=%1").arg(seconds), "-ac", "2"} +
            options + QStringList{path});
  };
  struct Case {
    const char* name;
    QStringList options;
    qint64 cut;  // bytes cut from the end
  } cases[] = {
      {"m-cbr.mp3", {"-b:a", "192k"}, 0},         {"m-vbr.mp3", {"-q:a", "4"}, 0},
      {"m-no-xing.mp3", {"-write_xing", "0"}, 0}, {"m-cut.mp3", {"-b:a", "128k"}, 40000},
      {"m-cut-vbr.mp3", {"-q:a", "4"}, 3001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = audioPath(c.name);
    ASSERT_TRUE(mp3(path, 25, c.options));
    if (c.cut) ASSERT_TRUE(testaudio::cutFile(path, QFileInfo(path).size() - c.cut));
    auto source = std::make_unique<QFile>(path);
    ASSERT_TRUE(source->open(QIODevice::ReadOnly));
    const auto file = platform::AudioFile::open(std::move(source));
    ASSERT_TRUE(file);
    const double decoded = double(file->count(file->length() + 441000).frames) / 44100;
    EXPECT_NEAR(Module1::GetDurationFromFile(path), decoded, 0.001);
  }
}
