#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/timing/AudioDuration.h"
#include "engine/timing/TrackProperties.h"
#include "engine/timing/TrackTiming.h"
#include "store/FormatSegment.h"

// Measuring a 5-minute MP3 by its last ten seconds (target 20 ms) and one trailer read of
// the track timing, in process. Then like with like: this program started as a driver
// that measures one file and exits, against ffprobe reading the same file's duration,
// both as whole processes. Last, the driver on an unfinished download (a little audio and
// a 2 GB hole), which the reader gives up within its budget.
namespace {

std::unique_ptr<QTemporaryDir> folder;
QString mp3Path;
QString trailerPath;
QString holePath;

bool ffmpeg(const QStringList& arguments) {
  QProcess process;
  process.start("ffmpeg",
                QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} + arguments);
  return process.waitForFinished(120000) && process.exitCode() == 0;
}

bool makeTone(const QString& path, double seconds) {
  return ffmpeg({"-f", "lavfi", "-i",
                 QString("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds), "-ac",
                 "2", "-b:a", "192k", path});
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

// The driver: prints the file's length in seconds on its first line, as ffprobe prints
// a duration, and its own time and peak memory on the second.
int measureOne(const QString& path) {
  QElapsedTimer timer;
  timer.start();
  const double seconds = Module1::GetDurationFromFile(path);
  const double ms = timer.nsecsElapsed() / 1e6;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%.6f\n%.1f ms, peak RSS %ld MB\n", seconds, ms, usage.ru_maxrss / 1024);
  return 0;
}

struct Run {
  double ms = -1;
  QString output;
};

Run timedRun(const QString& program, const QStringList& arguments) {
  QProcess process;
  QElapsedTimer timer;
  timer.start();
  process.start(program, arguments);
  if (!process.waitForFinished(300000) || process.exitCode() != 0) return {};
  return {timer.nsecsElapsed() / 1e6, QString::fromUtf8(process.readAllStandardOutput())};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

// Our driver and ffprobe on the same file, interleaved, as whole processes.
void compareWithFfprobe() {
  const QString self = QCoreApplication::applicationFilePath();
  const QStringList ffprobe = {"-v",  "error",   "-show_entries", "format=duration",
                               "-of", "csv=p=0", mp3Path};
  std::vector<double> ours, peer;
  QString ourText, ourInside, peerText;
  for (int i = 0; i < 15; ++i) {
    const Run a = timedRun(self, {"--duration", mp3Path});
    const Run b = timedRun("ffprobe", ffprobe);
    if (a.ms < 0 || b.ms < 0) {
      std::printf("whole processes: a run failed\n");
      return;
    }
    ours.push_back(a.ms);
    peer.push_back(b.ms);
    ourText = a.output.section('\n', 0, 0);
    ourInside = a.output.section('\n', 1, 1);
    peerText = b.output.trimmed();
  }
  std::printf(
      "whole processes, 5-minute MP3, median of 15 interleaved runs: our driver %.1f ms "
      "(%s s; measuring inside it: %s), ffprobe %.1f ms (%s s), ffprobe/ours %.2f\n",
      median(ours), qPrintable(ourText), qPrintable(ourInside), median(peer), qPrintable(peerText),
      median(peer) / median(ours));
}

void unfinishedDownload() {
  if (!makeTone(holePath, 0.3) || !QFile::resize(holePath, qint64(2) << 30)) {
    std::printf("unfinished download: could not make the file\n");
    return;
  }
  const Run run = timedRun(QCoreApplication::applicationFilePath(), {"--duration", holePath});
  std::printf("unfinished download (0.3 s of audio, 2 GB hole), whole process %.1f ms: %s s, %s\n",
              run.ms, qPrintable(run.output.section('\n', 0, 0)),
              qPrintable(run.output.section('\n', 1, 1)));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  folder = std::make_unique<QTemporaryDir>();
  // Logs of the measured files go to a data root of the run's own.
  if (qEnvironmentVariableIsEmpty("QUILLSTONE_HOME"))
    qputenv("QUILLSTONE_HOME", QFile::encodeName(folder->path()));
  if (argc == 3 && QByteArray(argv[1]) == "--duration")
    return measureOne(QString::fromLocal8Bit(argv[2]));

  mp3Path = folder->filePath("five-minutes.mp3");
  trailerPath = folder->filePath("prepared.mp3");
  holePath = folder->filePath("unfinished.mp3");
  if (!makeTone(mp3Path, 300)) {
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

  compareWithFfprobe();
  unfinishedDownload();
  return 0;
}
