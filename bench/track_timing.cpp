#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "engine/timing/AudioDuration.h"
#include "engine/timing/TrackProperties.h"
#include "engine/timing/TrackTiming.h"
#include "store/FormatSegment.h"

// Measuring a 5-minute MP3 by its last ten seconds (target 20 ms), with ffmpeg decoding
// the same ten seconds as the peer figure, and one trailer read of the track timing.
namespace {

std::unique_ptr<QTemporaryDir> folder;
QString mp3Path;
QString trailerPath;

bool run(const QStringList& arguments) {
  QProcess process;
  process.start("ffmpeg", arguments);
  return process.waitForFinished(120000) && process.exitCode() == 0;
}

void BM_GetDurationFromFileMp3(benchmark::State& state) {
  double seconds = 0;
  for (auto _ : state) benchmark::DoNotOptimize(seconds = Module1::GetDurationFromFile(mp3Path));
  state.counters["seconds"] = seconds;
}
BENCHMARK(BM_GetDurationFromFileMp3)->Unit(benchmark::kMillisecond);

void BM_GetInOutReduction(benchmark::State& state) {
  FormatSegment program;
  program.overlap = 1.5;
  const QString url = engine::fileURL(trailerPath);
  for (auto _ : state) benchmark::DoNotOptimize(program.GetInOutReduction(url, true));
}
BENCHMARK(BM_GetInOutReduction)->Unit(benchmark::kMicrosecond);

// ffmpeg decoding the same last ten seconds, best of five runs, in milliseconds.
double peerMilliseconds() {
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    QElapsedTimer timer;
    timer.start();
    if (!run({"-nostdin", "-hide_banner", "-loglevel", "error", "-sseof", "-10", "-i", mp3Path,
              "-f", "null", "-"}))
      return -1;
    best = std::min(best, timer.nsecsElapsed() / 1e6);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  folder = std::make_unique<QTemporaryDir>();
  mp3Path = folder->filePath("five-minutes.mp3");
  trailerPath = folder->filePath("prepared.mp3");
  if (!run({"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=44100:duration=300", "-ac", "2", "-b:a", "192k",
            mp3Path})) {
    std::fprintf(stderr, "ffmpeg could not make the test MP3\n");
    return 1;
  }
  QFile::copy(mp3Path, trailerPath);
  TrackProperties values;
  values.start = "5";
  values.stop = "12";
  values.chain = "20";
  SaveRestoreResources::WriteProperties(trailerPath, values);

  std::printf("targets: BM_GetDurationFromFileMp3 <= 20 ms\n");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  QElapsedTimer timer;
  timer.start();
  const int runs = 20;
  for (int i = 0; i < runs; ++i) Module1::GetDurationFromFile(mp3Path);
  const double ours = timer.nsecsElapsed() / 1e6 / runs;
  const double peer = peerMilliseconds();
  if (peer > 0)
    std::printf(
        "GetDurationFromFile %.2f ms, ffmpeg -sseof -10 (process included) %.2f ms, "
        "ratio %.2f\n",
        ours, peer, peer / ours);
  return 0;
}
