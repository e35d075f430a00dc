#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/timing/AudioDuration.h"
#include "engine/timing/TrackProperties.h"
#include "engine/timing/TrackTiming.h"
#include "platform/AudioFile.h"
#include "store/FormatSegment.h"

// Measuring audio lengths as a station's builds do: real-sized files (5-minute MP3s of
// about 7 MB, 30-second and 5-minute WAV and AIFF files), each measured once.
//  - The first call of a fresh process: this program started as a driver that measures
//    one file and exits, with nothing run before the call.
//  - Warm calls: a process that has measured other files already, each call on a file it
//    has not measured yet (a hard link of its own, so the kept lengths do not answer),
//    with the bytes each call reads.
//  - A repeat on a file already measured (the next build of the day).
//  - Whole processes: the driver against ffprobe on the same file, interleaved.
//  - The largest difference between the measured length and the length of decoding the
//    whole file, over files made to test the edge cases.
// Last, one trailer read of the track timing, and the driver on an unfinished download.
namespace {

std::unique_ptr<QTemporaryDir> folder;

bool ffmpeg(const QStringList& arguments) {
  QProcess process;
  process.start("ffmpeg",
                QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} + arguments);
  return process.waitForFinished(120000) && process.exitCode() == 0;
}

bool makeEncoded(const QString& path, double seconds, const QStringList& options) {
  return ffmpeg(
      QStringList{"-f", "lavfi", "-i",
                  QString("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds), "-ac",
                  "2"} +
      options + QStringList{path});
}

bool makePcm(const QString& path, double seconds) {
  QProcess sox;
  sox.start("sox", {"-D", "-r", "44100", "-c", "2", "-b", "16", "-n", path, "synth",
                    QString::number(seconds), "sine", "440", "vol", "0.5"});
  return sox.waitForFinished(120000) && sox.exitCode() == 0;
}

// The bytes this process has read so far.
qint64 bytesRead() {
  QFile io("/proc/self/io");
  if (!io.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : io.readAll().split('\n'))
    if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
  return -1;
}

double median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

// What a build does before its first measurement (start-up, preparation, the library
// load), in ms: the time FFmpeg's early load has. On the demo station a `--build` places
// its first track about 210 ms after the process starts; the application's start-up
// build comes later still.
constexpr int kBeforeFirstMeasurement = 120;

// The driver: prints the file's length in seconds on its first line, as ffprobe prints
// a duration, and the time of this first call and peak memory on the second. `preloaded`:
// FFmpeg's load is started at the process's start, as the application starts it, and the
// call comes when a build's first measurement would.
int measureOne(const QString& path, bool preloaded) {
  if (preloaded) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    platform::AudioFile::preload();
    QThread::msleep(std::max<qint64>(0, kBeforeFirstMeasurement - sinceStart.elapsed()));
  }
  QElapsedTimer timer;
  timer.start();
  const double seconds = Module1::GetDurationFromFile(path);
  const double ms = timer.nsecsElapsed() / 1e6;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%.6f\n%.3f ms, peak RSS %ld MB\n", seconds, ms, usage.ru_maxrss / 1024);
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

struct Sample {
  const char* what;
  QString path;
  double firstTarget;  // ms; < 0: printed without a target
  double warmTarget;   // ms
  qint64 bytesTarget;  // < 0: none
};

// The first call in fresh processes, median of seven: with nothing run before it, and,
// for the files read with FFmpeg, as a build makes it (FFmpeg's load started at the
// process's start, the call when a build's first measurement comes).
double firstCall(const QString& mode, const QString& path, QString* seconds) {
  const QString self = QCoreApplication::applicationFilePath();
  std::vector<double> ms;
  for (int i = 0; i < 7; ++i) {
    const Run run = timedRun(self, {mode, path});
    if (run.ms < 0) break;
    *seconds = run.output.section('\n', 0, 0);
    ms.push_back(run.output.section('\n', 1, 1).section(' ', 0, 0).toDouble());
  }
  return median(ms);
}

void firstCalls(const std::vector<Sample>& samples) {
  std::printf("\nfirst call in a fresh process (median of 7 processes):\n");
  for (const Sample& s : samples) {
    QString seconds;
    const double m = firstCall("--duration", s.path, &seconds);
    if (s.firstTarget > 0) {
      std::printf("  %-28s %8.2f ms  (%s s)   target <= %.0f ms: %s\n", s.what, m,
                  qPrintable(seconds), s.firstTarget, verdict(m >= 0 && m <= s.firstTarget));
      continue;
    }
    const double inBuild = firstCall("--duration-in-a-build", s.path, &seconds);
    // `--build` does not load FFmpeg early (its own loader uses would wait for the load):
    // its first such call pays the load.
    std::printf(
        "  %-28s %8.2f ms with FFmpeg's load in the call (--build), target <= 25 ms: %s; "
        "%.2f ms loaded early (the application; load started %d ms before): %s  (%s s)\n",
        s.what, m, verdict(m >= 0 && m <= 25), inBuild, kBeforeFirstMeasurement,
        verdict(inBuild >= 0 && inBuild <= 25), qPrintable(seconds));
  }
}

// What the early load costs a process that never needs FFmpeg (every file settled by
// its header): whole processes measuring a WAV file, with and without the early load.
void earlyLoadCost(const Sample& s) {
  const QString self = QCoreApplication::applicationFilePath();
  const auto cpuOfChildren = [] {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  };
  std::vector<double> plainCpu, earlyCpu;
  for (int i = 0; i < 9; ++i) {
    for (const bool early : {false, true}) {
      const double before = cpuOfChildren();
      if (timedRun(self, {early ? "--duration-in-a-build" : "--duration", s.path}).ms < 0) return;
      (early ? earlyCpu : plainCpu).push_back(cpuOfChildren() - before);
    }
  }
  std::printf(
      "\nFFmpeg's early load in a process that does not need it (%s, median of 9): CPU %.1f ms "
      "without, %.1f ms with (its exit waits for a load still running)\n",
      s.what, median(plainCpu), median(earlyCpu));
}

// Warm calls, each on a file this process has not measured, and a repeat on one it has.
void warmCalls(const std::vector<Sample>& samples) {
  constexpr int kFiles = 25;
  std::printf("\nwarm, each call on a file not measured before in this process (median of %d):\n",
              kFiles);
  for (const Sample& s : samples) {
    std::vector<double> ms, bytes;
    for (int i = 0; i < kFiles; ++i) {
      const QString link = s.path + ".link" + QString::number(i) + "." + QFileInfo(s.path).suffix();
      QFile::remove(link);
      if (::link(QFile::encodeName(s.path).constData(), QFile::encodeName(link).constData()) != 0)
        break;
      const qint64 before = bytesRead();
      QElapsedTimer timer;
      timer.start();
      benchmark::DoNotOptimize(Module1::GetDurationFromFile(link));
      ms.push_back(timer.nsecsElapsed() / 1e6);
      bytes.push_back(double(bytesRead() - before));
    }
    const double m = median(ms), b = median(bytes);
    const bool met = m <= s.warmTarget && (s.bytesTarget < 0 || b <= s.bytesTarget);
    std::printf("  %-28s %8.3f ms, %9.0f bytes read   target <= %.0f ms", s.what, m, b,
                s.warmTarget);
    if (s.bytesTarget >= 0) std::printf(", <= %lld KB read", s.bytesTarget / 1024);
    std::printf(": %s\n", verdict(met));
  }
  const QString kept = samples.front().path;
  std::vector<double> ms;
  for (int i = 0; i < 200; ++i) {
    QElapsedTimer timer;
    timer.start();
    benchmark::DoNotOptimize(Module1::GetDurationFromFile(kept));
    ms.push_back(timer.nsecsElapsed() / 1e6);
  }
  std::printf("  %-28s %8.4f ms (median of 200; one stat, nothing read)\n",
              "repeat on a measured file", median(ms));
}

// Our driver and ffprobe on the same file, interleaved, as whole processes.
void compareWithFfprobe(const Sample& s) {
  const QString self = QCoreApplication::applicationFilePath();
  const QStringList ffprobe = {"-v",  "quiet",   "-show_entries", "format=duration",
                               "-of", "csv=p=0", s.path};
  std::vector<double> ours, peer;
  QString ourText, peerText;
  for (int i = 0; i < 15; ++i) {
    const Run a = timedRun(self, {"--duration", s.path});
    const Run b = timedRun("ffprobe", ffprobe);
    if (a.ms < 0 || b.ms < 0) {
      std::printf("  %s: a run failed\n", s.what);
      return;
    }
    ours.push_back(a.ms);
    peer.push_back(b.ms);
    ourText = a.output.section('\n', 0, 0);
    peerText = b.output.trimmed();
  }
  const double ratio = median(peer) / median(ours);
  std::printf("  %-28s ours %6.1f ms (%s s), ffprobe %6.1f ms (%s s): %.2fx   target >= 3x: %s\n",
              s.what, median(ours), qPrintable(ourText), median(peer), qPrintable(peerText), ratio,
              verdict(ratio >= 3));
}

// The length of decoding the whole file, frame by frame.
double decodedSeconds(const QString& path) {
  auto source = std::make_unique<QFile>(path);
  if (!source->open(QIODevice::ReadOnly)) return -1;
  const auto file = platform::AudioFile::open(std::move(source));
  if (!file) return -1;
  qint64 frames = 0;
  for (;;) {
    const qint64 n = file->count(1 << 22).frames;
    frames += n;
    if (n < (1 << 22)) break;
  }
  return double(frames) / file->sampleRate();
}

// Files of the edge cases: cut, padded with zeros, damaged at the end, without a Xing
// frame, mono, 48 kHz.
void largestDifference(const std::vector<Sample>& samples) {
  std::vector<QString> files;
  for (const Sample& s : samples) files.push_back(s.path);
  const auto add = [&files](const QString& name, auto make) {
    const QString path = folder->filePath(name);
    if (make(path)) files.push_back(path);
  };
  const QString cbr = samples.front().path;
  add("cut.mp3", [&](const QString& p) {
    return QFile::copy(cbr, p) && QFile::resize(p, QFileInfo(p).size() * 2 / 3 + 77);
  });
  add("zeros-after.mp3", [&](const QString& p) {
    QFile f(p);
    return QFile::copy(cbr, p) && f.open(QIODevice::Append) &&
           f.write(QByteArray(200000, '\0')) == 200000;
  });
  add("damaged-tail.mp3", [&](const QString& p) {
    QFile f(p);
    return QFile::copy(cbr, p) && f.open(QIODevice::ReadWrite) && f.seek(f.size() - 5000) &&
           f.write(QByteArray(5000, char(0x5a))) == 5000;
  });
  add("no-xing.mp3", [](const QString& p) { return makeEncoded(p, 200, {"-write_xing", "0"}); });
  add("mono-48k.mp3", [](const QString& p) {
    return ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=185.3",
                   "-ac", "1", "-b:a", "96k", p});
  });
  add("cut.wav", [&](const QString& p) {
    return QFile::copy(samples[2].path, p) && QFile::resize(p, QFileInfo(p).size() / 2 + 3);
  });
  add("cut.aiff", [&](const QString& p) {
    return QFile::copy(samples[4].path, p) && QFile::resize(p, QFileInfo(p).size() / 2 + 1);
  });
  // MP3 files without a Xing frame, counted from their frame headers.
  const QString plain = folder->filePath("plain.mp3");
  const QString plainVbr = folder->filePath("plain-vbr.mp3");
  files.push_back(plain);
  files.push_back(plainVbr);
  add("no-xing-trailer.mp3", [&](const QString& p) {
    QFile f(p);
    return QFile::copy(plain, p) && f.open(QIODevice::Append) &&
           f.write(QByteArray("KVTP=25|5|12||20|") + QByteArray(256 - 17, '\0')) == 256;
  });
  add("no-xing-cut.mp3", [&](const QString& p) {
    return QFile::copy(plainVbr, p) && QFile::resize(p, QFileInfo(p).size() * 2 / 3 + 77);
  });
  add("no-xing-zeros-after.mp3", [&](const QString& p) {
    QFile f(p);
    return QFile::copy(plain, p) && f.open(QIODevice::Append) &&
           f.write(QByteArray(200000, '\0')) == 200000;
  });
  // Files the header or the frame headers settle must give what decoding gives; files
  // read with FFmpeg are measured as before, by their tail, and shown beside it.
  enum Kind { kHeader, kFrames, kRead };
  const char* kindText[] = {"from the header", "from the frame headers", "read with FFmpeg"};
  double largest[3] = {0, 0, 0};
  std::printf("\nmeasured against decoding the whole file:\n");
  for (const QString& path : files) {
    auto source = std::make_unique<QFile>(path);
    Kind kind = kRead;
    if (source->open(QIODevice::ReadOnly)) {
      if (platform::AudioFile::extentFromHeader(source->handle(), source->size())) {
        kind = kHeader;
      } else if (const auto file = platform::AudioFile::open(std::move(source))) {
        if (file->extentFromFrameHeaders()) kind = kFrames;
      }
    }
    const double measured = Module1::GetDurationFromFile(path);
    const double decoded = decodedSeconds(path);
    const double difference = std::abs(measured - decoded) * 1000;
    largest[kind] = std::max(largest[kind], difference);
    std::printf("  %-24s %12.6f s, decoded %12.6f s, difference %7.3f ms (%s)\n",
                qPrintable(QFileInfo(path).fileName()), measured, decoded, difference,
                kindText[kind]);
  }
  std::printf(
      "largest difference, files settled by their header: %.3f ms   target < 1 ms: %s\n"
      "largest difference, MP3 without Xing counted from frame headers: %.3f ms   "
      "target < 1 ms: %s\n"
      "largest difference, files read with FFmpeg (measured by their tail as before): "
      "%.3f ms\n",
      largest[kHeader], verdict(largest[kHeader] < 1), largest[kFrames],
      verdict(largest[kFrames] < 1), largest[kRead]);
}

void unfinishedDownload() {
  const QString path = folder->filePath("unfinished.mp3");
  if (!makeEncoded(path, 0.3, {}) || !QFile::resize(path, qint64(2) << 30)) {
    std::printf("unfinished download: could not make the file\n");
    return;
  }
  const Run run = timedRun(QCoreApplication::applicationFilePath(), {"--duration", path});
  std::printf("unfinished download (0.3 s of audio, 2 GB hole), whole process %.1f ms: %s s, %s\n",
              run.ms, qPrintable(run.output.section('\n', 0, 0)),
              qPrintable(run.output.section('\n', 1, 1)));
}

QString trailerPath;

void BM_GetInOutReduction(benchmark::State& state) {
  FormatSegment program;
  program.overlap = 1.5;
  const QString url = engine::fileURL(trailerPath);
  for (auto _ : state) benchmark::DoNotOptimize(program.GetInOutReduction(url, true));
}
BENCHMARK(BM_GetInOutReduction)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  folder = std::make_unique<QTemporaryDir>();
  // Logs of the measured files go to a data root of the run's own.
  if (qEnvironmentVariableIsEmpty("QUILLSTONE_HOME"))
    qputenv("QUILLSTONE_HOME", QFile::encodeName(folder->path()));
  if (argc == 3 && QByteArray(argv[1]) == "--duration")
    return measureOne(QString::fromLocal8Bit(argv[2]), false);
  if (argc == 3 && QByteArray(argv[1]) == "--duration-in-a-build")
    return measureOne(QString::fromLocal8Bit(argv[2]), true);

  const auto at = [](const char* name) { return folder->filePath(name); };
  const std::vector<Sample> samples = {
      {"5-minute MP3, CBR 192 kb/s", at("cbr.mp3"), 25, 5, 1 << 20},
      {"5-minute MP3, VBR ~190 kb/s", at("vbr.mp3"), 25, 5, 1 << 20},
      {"30-second WAV spot", at("spot.wav"), 25, 1, -1},
      {"5-minute WAV", at("track.wav"), 25, 1, -1},
      {"30-second AIFF spot", at("spot.aiff"), 25, 1, -1},
      {"5-minute AIFF", at("track.aiff"), 25, 1, -1},
  };
  const std::vector<Sample> others = {
      {"5-minute M4A (AAC)", at("track.m4a"), -1, 30, -1},
      {"5-minute MP3 without Xing, CBR", at("plain.mp3"), -1, 5, 1 << 20},
      {"5-minute MP3 without Xing, VBR", at("plain-vbr.mp3"), -1, 5, 1 << 20},
  };
  const bool made = makeEncoded(samples[0].path, 300, {"-b:a", "192k"}) &&
                    makeEncoded(samples[1].path, 300, {"-q:a", "0"}) &&
                    makePcm(samples[2].path, 30) && makePcm(samples[3].path, 300) &&
                    makePcm(samples[4].path, 30) && makePcm(samples[5].path, 300) &&
                    makeEncoded(others[0].path, 300, {}) &&
                    makeEncoded(others[1].path, 300, {"-b:a", "192k", "-write_xing", "0"}) &&
                    makeEncoded(others[2].path, 300, {"-q:a", "0", "-write_xing", "0"});
  if (!made) {
    std::fprintf(stderr, "ffmpeg or sox could not make the test audio\n");
    return 1;
  }
  std::printf("files: %s %.1f MB, %s %.1f MB\n", samples[0].what,
              QFileInfo(samples[0].path).size() / 1e6, samples[1].what,
              QFileInfo(samples[1].path).size() / 1e6);

  std::vector<Sample> all = samples;
  all.insert(all.end(), others.begin(), others.end());
  firstCalls(all);
  earlyLoadCost(samples[2]);
  warmCalls(all);
  std::printf(
      "\nwhole processes, median of 15 interleaved runs (ffprobe -v quiet -show_entries "
      "format=duration):\n");
  compareWithFfprobe(samples[0]);
  compareWithFfprobe(samples[1]);
  compareWithFfprobe(samples[3]);
  largestDifference(samples);

  trailerPath = folder->filePath("prepared.mp3");
  QFile::copy(samples[0].path, trailerPath);
  TrackProperties values;
  values.start = "5";
  values.stop = "12";
  values.chain = "20";
  SaveRestoreResources::WriteProperties(trailerPath, values);
  std::printf("\n");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  unfinishedDownload();
  return 0;
}
