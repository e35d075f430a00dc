// The silence sensor's detection on one hour of audio in virtual time: 48 kHz stereo held
// in memory (ten-minute 1 kHz tones at -20 dB with 40-second silences between them), fed
// in 10 ms chunks through the level function, one reading and tick per 75 ms of samples,
// a display that only counts, no scripts. The target: at least 500 times real time. The
// peer: `sox FILE -n stats` on ten minutes of the same signal as a sox-made WAV, both
// speeds and both RMS levels printed.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>

#include "platform/AudioInput.h"
#include "silence/SilenceDisplay.h"
#include "silence/SilenceProfileClass.h"
#include "silence/SilenceSense.h"

namespace {

constexpr int kRate = 48000;
constexpr int kChunkFrames = kRate / 100;
constexpr int kToneSeconds = 600;
constexpr int kQuietSeconds = 40;
constexpr int kHourSeconds = 3600;

// One second of the tone and one of silence, interleaved stereo; the hour is made of them.
struct Signal {
  std::vector<float> tone = std::vector<float>(size_t(kRate) * 2);
  std::vector<float> quiet = std::vector<float>(size_t(kRate) * 2, 0.0f);
  Signal() {
    for (int i = 0; i < kRate; ++i)
      tone[2 * i] = tone[2 * i + 1] = float(0.1 * std::sin(2 * M_PI * 1000.0 * i / kRate));
  }
  // Whether second s of the hour is quiet: 600 s of tone, then 40 s of silence, again.
  static bool quietAt(qint64 second) {
    return second % (kToneSeconds + kQuietSeconds) >= kToneSeconds;
  }
};

// The hour from memory, 10 ms at a time.
class MemoryInput final : public platform::AudioInput {
 public:
  explicit MemoryInput(const Signal& signal) : signal_(signal) { levels_.reset(2); }
  QList<platform::AudioInputDevice> devices() override { return {{"memory", "Memory"}}; }
  bool start(const QByteArray&) override { return running_ = true; }
  void stop() override { running_ = false; }
  bool running() const override { return running_; }
  void setPlaythroughVolume(double) override {}
  QString failure() const override { return {}; }
  platform::AudioReading reading() override { return levels_.take(); }
  void advanceChunk() {
    const qint64 second = frame_ / kRate;
    const std::vector<float>& source = Signal::quietAt(second) ? signal_.quiet : signal_.tone;
    const size_t at = size_t(frame_ % kRate) * 2;
    levels_.add(std::span<const float>(source.data() + at, size_t(kChunkFrames) * 2));
    frame_ += kChunkFrames;
  }

 private:
  const Signal& signal_;
  platform::ChannelLevels levels_;
  qint64 frame_ = 0;
  bool running_ = false;
};

class CountingDisplay final : public SilenceDisplay {
 public:
  int calls = 0;
  void ShowButton(bool) override { ++calls; }
  int MeterValue() const override { return meter_; }
  void SetMeterValue(int v) override { meter_ = v, ++calls; }
  bool MeterEnabled() const override { return true; }
  void SetMeterEnabled(bool) override { ++calls; }
  void SetLevelText(const QString&) override { ++calls; }
  QString QuietText() const override { return quiet_; }
  void SetQuietText(const QString& t) override { quiet_ = t, ++calls; }
  void RepaintBar() override { ++calls; }
  void ShowAlarm(const QString&) override { ++calls; }
  void ShowRestore(const QString&) override { ++calls; }
  void SetDeviceRows(const QList<platform::AudioInputDevice>&) override {}
  int DeviceRow() const override { return 0; }
  void SelectDeviceRow(int) override {}
  void ShowProfiles() override {}
  void RepaintList() override {}
  void SelectProfileRow(int) override {}

 private:
  int meter_ = 0;
  QString quiet_;
};

struct SoxStats {
  double seconds = 0;
  double rmsDb = 0;
  bool ok = false;
};

SoxStats soxStats(const QString& file) {
  SoxStats stats;
  QProcess sox;
  QElapsedTimer timer;
  timer.start();
  sox.start("sox", {file, "-n", "stats"});
  if (!sox.waitForFinished(600000) || sox.exitCode() != 0) return stats;
  stats.seconds = double(timer.nsecsElapsed()) / 1e9;
  const QString out = QString::fromUtf8(sox.readAllStandardError());
  const QRegularExpression rms(QStringLiteral("RMS lev dB\\s+(-?[0-9.]+)"));
  const auto match = rms.match(out);
  stats.ok = match.hasMatch();
  stats.rmsDb = match.captured(1).toDouble();
  return stats;
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  qputenv("QUILLSTONE_HOME", home.path().toUtf8());
  QCoreApplication app(argc, argv);
  const Signal signal;

  // The hour through the sensor.
  auto owned = std::make_unique<MemoryInput>(signal);
  MemoryInput* input = owned.get();
  qint64 virtualMs = 0;
  SilenceSense::SetTickSource([&virtualMs] { return virtualMs * 60 / 1000; });
  SilenceSense::SetAudioInput(std::move(owned));
  CountingDisplay display;
  SilenceSense::SetDisplay(&display);
  int alarms = 0, restores = 0;
  SilenceSense::SetLogObserver([&](const QString& line) {
    alarms += line.contains(QStringLiteral("!!! Audio low"));
    restores += line.contains(QStringLiteral("!!! Audio restored"));
  });
  SilenceSense::Init();
  auto profile = std::make_shared<SilenceProfileClass>();
  profile->Name = QStringLiteral("Bench");
  profile->InputName = QStringLiteral("Memory");
  profile->InputDevice = "memory";
  SilenceSense::Profiles.push_back(profile);
  SilenceSense::SelectedSilenceProfile = profile;
  SilenceSense::SilenceButton = true;
  SilenceSense::Start(profile, QStringLiteral("bench"));

  QElapsedTimer timer;
  timer.start();
  const qint64 chunks = qint64(kHourSeconds) * 100;
  qint64 sinceTick = 0;
  for (qint64 c = 0; c < chunks; ++c) {
    input->advanceChunk();
    virtualMs += 10;
    sinceTick += 10;
    if (sinceTick >= 75) {
      sinceTick -= 75;
      SilenceSense::updateAudioLevels();
    }
  }
  const double ours = double(timer.nsecsElapsed()) / 1e9;
  SilenceSense::Stop(QString());
  const int cycles = kHourSeconds / (kToneSeconds + kQuietSeconds);

  // Ten minutes of the signal, our level and sox's, over the same samples.
  const QString wav = home.filePath("ten-minutes.wav");
  QProcess make;
  make.start("sox", {"-n",
                     "-r",
                     "48000",
                     "-c",
                     "2",
                     "-b",
                     "16",
                     wav,
                     "synth",
                     QString::number(kToneSeconds - kQuietSeconds),
                     "sine",
                     "1000",
                     "vol",
                     "-20dB",
                     ":",
                     "synth",
                     QString::number(kQuietSeconds),
                     "sine",
                     "1000",
                     "vol",
                     "0"});
  make.waitForFinished(600000);
  platform::ChannelLevels whole;
  whole.reset(2);
  for (int s = 0; s < kToneSeconds; ++s)
    whole.add(s < kToneSeconds - kQuietSeconds ? signal.tone : signal.quiet);
  const double ourRms = whole.take().channelDb[0];
  const SoxStats sox = soxStats(wav);

  const double realTime = kHourSeconds / ours;
  std::printf(
      "silence_detection: one hour in %.3f s = %.0fx real time (target >= 500x, <= 7.2 s): %s\n",
      ours, realTime, realTime >= 500 ? "met" : "MISSED");
  std::printf("  alarms %d, restores %d (the pattern's: %d and %d): %s\n", alarms, restores, cycles,
              cycles, alarms == cycles && restores == cycles ? "as expected" : "WRONG");
  std::printf("  display calls %d\n", display.calls);
  if (!sox.ok) {
    std::printf("  sox stats did not run\n");
    return 1;
  }
  const double soxRealTime = kToneSeconds / sox.seconds;
  std::printf("  sox stats: ten minutes in %.3f s = %.0fx real time; ours/sox %.1f\n", sox.seconds,
              soxRealTime, realTime / soxRealTime);
  std::printf("  RMS of the ten minutes: ours %.2f dB, sox %.2f dB (within 0.1 dB: %s)\n", ourRms,
              sox.rmsDb, std::abs(ourRms - sox.rmsDb) <= 0.1 ? "yes" : "NO");
  return 0;
}
