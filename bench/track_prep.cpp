// Track preparation as a station runs it, on audio made by ffmpeg (noise and a tone
// under a slow envelope, a louder swell inside each window, a faded ending, a silent tail;
// sox reads it as the peer):
//  - the analysis of one file (the last 30 s and the first 10 s read, both searches, the
//    tag gain), median of 20, phase by phase: 5-minute MP3s (VBR and CBR) and WAV, and a
//    60-minute MP3 against the 5-minute one;
//  - the peer: sox's "Pk lev dB" of the same two windows beside our peak levels, and both
//    as whole processes (this program as a driver against two sox processes);
//  - a run over 1,000 45-second MP3s against the sum of their analyses alone;
//  - a snapshot of the generated library of 50,000 WAV files with trailers, and its
//    restore, with the split measured apart (trailer reads, inserts; rows, audio checks,
//    trailer writes);
//  - gathering the library's wanted playlists of 5,000 tracks on both library roads.
// Free space is checked first. The generated library and the analysis files are kept
// between runs (in the folder given, by default in the temporary folder); every other file
// is removed at the end.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "LibraryGenerator.h"
#include "engine/timing/TrackProperties.h"
#include "platform/AudioFile.h"
#include "store/Module1.h"
#include "store/Utilities.h"
#include "trackprep/BackupDisplay.h"
#include "trackprep/LevelAnalysis.h"
#include "trackprep/PageSettings.h"
#include "trackprep/PlaylistSource.h"
#include "trackprep/Restore.h"
#include "trackprep/Selection.h"
#include "trackprep/Snapshots.h"
#include "trackprep/TagGain.h"
#include "trackprep/TrackPrepDisplay.h"
#include "trackprep/TrackPrepRun.h"

namespace {

constexpr int kLibraryTracks = 50000;
// What a run needs at most: the library (about 170 MB), the analysis files (about 200 MB)
// and room to spare.
constexpr qint64 kFreeSpaceNeeded = qint64(2) << 30;

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

double median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Wall and CPU time of one call, in ms.
struct Timed {
  double ms = 0, cpu = 0;
};
Timed timed(const std::function<void()>& work) {
  QElapsedTimer timer;
  const double cpuBefore = cpuMs();
  timer.start();
  work();
  return {double(timer.nsecsElapsed()) / 1e6, cpuMs() - cpuBefore};
}

bool run(const QString& program, const QStringList& arguments, QByteArray* err = nullptr) {
  QProcess process;
  process.start(program, arguments);
  const bool ended = process.waitForFinished(600000) &&
                     process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  if (err) *err = process.readAllStandardError();
  return ended;
}

// `seconds` of stereo 44.1 kHz audio: a tone and noise under a slow envelope, a swell
// 5 s in and 20 s before the end (inside the two windows, away from their edges), a fade
// over 10 s ending 3 s before the end, then silence; encoded by the options given.
bool makeTrack(const QString& path, int seconds, const QStringList& encoding, int tone = 440) {
  if (QFileInfo::exists(path)) return true;
  const QString d = QString::number(seconds);
  const QString envelope =
      QStringLiteral(
          "(0.18+0.06*sin(2*PI*0.3*t)+0.5*exp(-4*(t-5)^2)+0.5*exp(-4*(t-(%1-20))^2))"
          "*if(lt(t,%1-13),1,if(lt(t,%1-3),(%1-3-t)/10,0))")
          .arg(d);
  const QString left =
      envelope + QStringLiteral("*(0.6*sin(2*PI*%1*t)+0.4*(2*random(0)-1))").arg(tone);
  const QString right =
      envelope + QStringLiteral("*(0.6*sin(2*PI*%1*t)+0.4*(2*random(1)-1))").arg(tone * 3 / 4);
  const QString partial = path + ".part." + QFileInfo(path).suffix();
  return run("ffmpeg",
             QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi",
                         "-i",
                         QStringLiteral("aevalsrc='%1|%2':s=44100:d=%3").arg(left, right, d)} +
                 encoding + QStringList{partial}) &&
         QFile::rename(partial, path);
}

// One analysis as the run does it, phase by phase, and the two windows' peak levels
// (taken outside the timed phases).
struct Analysis {
  Timed tailRead, gain, tailScan, headRead, headScan;
  double tailPeak = 0, headPeak = 0;
  bool ok = false;
  double totalMs() const { return tailRead.ms + gain.ms + tailScan.ms + headRead.ms + headScan.ms; }
};

Analysis analyse(const QString& path) {
  Analysis a;
  TrackProperties values;
  const ProcessOverlaps::AnalysisSettings settings;
  bool tail = false, front = false;
  double gain = 1;
  a.tailRead = timed([&] { tail = ProcessOverlaps::GetWave(path, -30); });
  a.tailPeak = ProcessOverlaps::PeakLevel();
  a.gain = timed([&] { gain = MP3Info(path).gain; });
  a.tailScan =
      timed([&] { tail = tail && ProcessOverlaps::FindThreshold(gain, settings, values); });
  a.headRead = timed([&] { ProcessOverlaps::GetWave(path, 10); });
  a.headPeak = ProcessOverlaps::PeakLevel();
  a.headScan = timed([&] { front = ProcessOverlaps::FindFrontThreshold(gain, settings, values); });
  a.ok = tail && front;
  return a;
}

// The driver: one whole process analysing the file, printing both windows' peak levels
// and where the tail window starts, in seconds.
int analyseAsDriver(const QString& path) {
  const Analysis a = analyse(path);
  auto source = std::make_unique<QFile>(path);
  if (!a.ok || !source->open(QIODevice::ReadOnly)) return 1;
  const auto file = platform::AudioFile::open(std::move(source));
  if (!file) return 1;
  const double tailStart = double(file->length() - 30LL * file->sampleRate()) / file->sampleRate();
  std::printf("%.3f %.3f %.6f %.3f\n", a.tailPeak, a.headPeak, tailStart, a.totalMs());
  return 0;
}

struct PhaseFigures {
  std::vector<double> tailRead, gain, tailScan, headRead, headScan, total, cpu;
  int failed = 0;
};

PhaseFigures analyseRepeatedly(const QString& path, int runs) {
  analyse(path);  // warms the file cache and FFmpeg
  PhaseFigures f;
  for (int i = 0; i < runs; ++i) {
    const Analysis a = analyse(path);
    f.failed += !a.ok;
    f.tailRead.push_back(a.tailRead.ms);
    f.gain.push_back(a.gain.ms);
    f.tailScan.push_back(a.tailScan.ms);
    f.headRead.push_back(a.headRead.ms);
    f.headScan.push_back(a.headScan.ms);
    f.total.push_back(a.totalMs());
    f.cpu.push_back(a.tailRead.cpu + a.gain.cpu + a.tailScan.cpu + a.headRead.cpu + a.headScan.cpu);
  }
  return f;
}

struct AnalysisSample {
  const char* what;
  QString path;
  double targetMs;  // < 0: printed against another sample
};

double printAnalysis(const AnalysisSample& s) {
  const PhaseFigures f = analyseRepeatedly(s.path, 20);
  const double total = median(f.total);
  std::printf(
      "  %-30s %7.2f ms (CPU %6.2f) = tail read %6.2f + tag gain %5.2f + tail scan %5.2f "
      "+ head read %6.2f + head scan %5.2f",
      s.what, total, median(f.cpu), median(f.tailRead), median(f.gain), median(f.tailScan),
      median(f.headRead), median(f.headScan));
  if (f.failed)
    std::printf("   FAILED: %d of 20 analyses gave no result", f.failed);
  else if (s.targetMs > 0)
    std::printf("   target <= %.0f ms: %s", s.targetMs, verdict(total <= s.targetMs));
  std::printf("\n");
  return total;
}

// sox's peak level of one window, from the "Pk lev dB" line of its stats (the first
// figure: both channels together).
bool soxPeak(const QString& path, const QString& start, const QString& length, double* peak) {
  QByteArray err;
  if (!run("sox", {path, "-n", "trim", start, length, "stats"}, &err)) return false;
  for (const QByteArray& line : err.split('\n'))
    if (line.startsWith("Pk lev dB")) {
      *peak = line.mid(9).simplified().split(' ').value(0).toDouble();
      return true;
    }
  return false;
}

void comparePeer(const AnalysisSample& s) {
  const QString self = QCoreApplication::applicationFilePath();
  std::vector<double> ours, inside, peer;
  QList<QByteArray> figures;
  double soxTail = 0, soxHead = 0;
  for (int i = 0; i < 9; ++i) {
    QProcess driver;
    QElapsedTimer timer;
    timer.start();
    driver.start(self, {"--analyse", s.path});
    if (!driver.waitForFinished(120000) || driver.exitCode() != 0) {
      std::printf("  %s: the driver failed\n", s.what);
      return;
    }
    ours.push_back(double(timer.nsecsElapsed()) / 1e6);
    figures = driver.readAllStandardOutput().simplified().split(' ');
    inside.push_back(figures.value(3).toDouble());
    timer.restart();
    if (!soxPeak(s.path, figures.value(2), "30", &soxTail) ||
        !soxPeak(s.path, "0", "10", &soxHead)) {
      std::printf("  %s: sox failed\n", s.what);
      return;
    }
    peer.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  const double tail = figures.value(0).toDouble(), head = figures.value(1).toDouble();
  const bool close = std::abs(tail - soxTail) <= 0.1 && std::abs(head - soxHead) <= 0.1;
  std::printf(
      "  %-30s tail %7.2f dB (sox %7.2f), head %7.2f dB (sox %7.2f)   within 0.1 dB: %s\n"
      "  %-30s one process of ours %6.1f ms (the analysis %.1f ms, the rest start-up and "
      "FFmpeg's load), sox's two processes %6.1f ms (median of 9)\n",
      s.what, tail, soxTail, head, soxHead, verdict(close), "", median(ours), median(inside),
      median(peer));
}

// The locations of the library XML, as its track entries hold them.
QStringList locationsOf(const QString& xmlPath) {
  QFile file(xmlPath);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray xml = file.readAll();
  static constexpr QByteArrayView kLocation = "<key>Location</key><string>";
  QStringList locations;
  for (qsizetype at = xml.indexOf(kLocation); at >= 0; at = xml.indexOf(kLocation, at)) {
    at += kLocation.size();
    locations << QString::fromUtf8(xml.mid(at, xml.indexOf("</string>", at) - at));
  }
  return locations;
}

// The generated library (made unless it is there), set as the library XML; its path, or
// empty when it could not be made.
QString generatedLibrary(const QString& base) {
  const QString folder = base + "/library-" + QString::number(kLibraryTracks);
  const QString xml = folder + "/iTunes Music Library.xml";
  QDir().mkpath(folder);
  if (!bench::GenerateLibrary(xml, kLibraryTracks, folder + "/audio", true)) return {};
  Module1::iTunesXMLLocation = xml;
  return xml;
}

void snapshotAndRestore(const QString& xml, const QString& work) {
  const QString snapshot = work + "/snapshot.db";
  SaveRestoreResources::RecordingBackupDisplay display;

  std::vector<double> snapshotMs, snapshotCpu;
  for (int i = 0; i < 4; ++i) {
    const Timed t = timed([&] {
      SaveRestoreResources::SnapshotTrackProperties(
          snapshot, SaveRestoreResources::SnapshotRoad::LibraryXml, display);
    });
    if (i == 0) continue;  // warms the cache
    snapshotMs.push_back(t.ms);
    snapshotCpu.push_back(t.cpu);
  }
  const QString closing = display.report.value(display.report.size() - 1);
  // The split, each part measured apart on the same files.
  const QStringList locations = locationsOf(xml);
  std::vector<TrackProperties> values(size_t(locations.size()));
  const Timed reads = timed([&] {
    for (qsizetype i = 0; i < locations.size(); ++i) {
      QString path;
      const SaveRestoreResources::TrailerText trailer =
          SaveRestoreResources::FindTrailerOfURL(locations[i], &path);
      values[size_t(i)] = TrackProperties::fromText(trailer.text);
    }
  });
  const Timed inserts = timed([&] {
    QFile::remove(work + "/inserts.db");
    SQLite::Database database((work + "/inserts.db").toStdString(),
                              SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    database.exec(SaveRestoreResources::kSnapshotTableStatement);
    SQLite::Statement insert(database, "INSERT INTO library VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    SQLite::Transaction transaction(database);
    for (qsizetype i = 0; i < locations.size(); ++i) {
      const TrackProperties& v = values[size_t(i)];
      int column = 0;
      insert.bind(++column, locations[i].toStdString());
      for (const QByteArray* value : {&v.ramp, &v.start, &v.stop, &v.fadein, &v.fade, &v.chain,
                                      &v.endnote, &v.badge, &v.process})
        insert.bind(++column, value->toStdString());
      insert.exec();
      insert.reset();
    }
    transaction.commit();
  });
  const double total = median(snapshotMs);
  std::printf(
      "  snapshot of %d files: %.0f ms (CPU %.0f, median of 3)   target <= 2000 ms: %s\n"
      "    closing line: %s\n"
      "    split, measured apart: trailer reads %.0f ms, inserts %.0f ms, the XML read "
      "and scan and the rest %.0f ms\n",
      kLibraryTracks, total, median(snapshotCpu), verdict(total <= 2000), qPrintable(closing),
      reads.ms, inserts.ms, total - reads.ms - inserts.ms);

  std::vector<double> restoreMs, restoreCpu;
  for (int i = 0; i < 3; ++i) {
    const Timed t = timed([&] { SaveRestoreResources::RestoreTrackProperties(snapshot, display); });
    restoreMs.push_back(t.ms);
    restoreCpu.push_back(t.cpu);
  }
  const QString restored = display.report.value(display.report.size() - 1);
  QStringList paths;
  for (const QString& location : locations)
    paths << Logging::PathFromURL(Module1::CleanURLPath(location)).value_or(QString());
  const Timed rows = timed([&] {
    SQLite::Database database(snapshot.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(database, "SELECT * FROM library WHERE filepath != ''");
    qint64 n = 0;
    while (query.executeStep()) n += query.getColumn("filepath").getString().size() > 0;
  });
  const Timed checks = timed([&] {
    for (const QString& path : paths) {
      auto source = std::make_unique<QFile>(path);
      if (source->open(QIODevice::ReadOnly)) platform::AudioFile::open(std::move(source));
    }
  });
  const Timed writes = timed([&] {
    for (qsizetype i = 0; i < paths.size(); ++i)
      SaveRestoreResources::WriteProperties(paths[i], values[size_t(i)]);
  });
  const double restoreTotal = median(restoreMs);
  std::printf(
      "  restore of %d rows: %.0f ms (CPU %.0f, median of 3)   target <= 10000 ms: %s\n"
      "    closing lines end: %s\n"
      "    split, measured apart: rows read %.0f ms, audio checks %.0f ms, trailer "
      "writes %.0f ms, the rest (forks, existence, page) %.0f ms\n",
      kLibraryTracks, restoreTotal, median(restoreCpu), verdict(restoreTotal <= 10000),
      qPrintable(restored), rows.ms, checks.ms, writes.ms,
      restoreTotal - rows.ms - checks.ms - writes.ms);
}

// A run over 1,000 stereo MP3 files of 45 s at 64 kb/s (copies of 10 made ones) as the
// selection, serial as a station runs it, against the sum of each file's analysis alone.
void thousandFileRun(const QString& audio, const QString& work) {
  constexpr int kMade = 10, kFiles = 1000;
  QStringList made;
  for (int k = 0; k < kMade; ++k) {
    const QString path = audio + QStringLiteral("/short-%1.mp3").arg(k);
    if (!makeTrack(path, 45, {"-c:a", "libmp3lame", "-b:a", "64k"}, 300 + 50 * k)) {
      std::printf("  ffmpeg could not make the 45-second files\n");
      return;
    }
    made << path;
  }
  const QString folder = work + "/run";
  QDir().mkpath(folder);
  QStringList files;
  for (int i = 0; i < kFiles; ++i) {
    const QString copy = folder + QStringLiteral("/%1.mp3").arg(i, 4, 10, QChar('0'));
    if (!QFile::copy(made[i % kMade], copy)) {
      std::printf("  could not copy the files\n");
      return;
    }
    files << copy;
  }
  // Warm: every file read once, then each analysed alone.
  for (const QString& path : files) analyse(path);
  double analysisSum = 0;
  for (const QString& path : files) analysisSum += analyse(path).totalMs();

  ProcessOverlaps::RecordingTrackPrepDisplay display;
  ProcessOverlaps::SetTrackPrepDisplay(&display);
  trackprep::HoldDroppedFiles(files);
  ProcessOverlaps::Page().TrackPrepPlaylistMenu = 0;
  const Timed run =
      timed([] { ProcessOverlaps::RunTrackPrep(ProcessOverlaps::kModeProcess, QString(), false); });
  ProcessOverlaps::SetTrackPrepDisplay(nullptr);
  int changed = 0;
  for (const QStringList& row : display.rows) changed += row.value(1) == "Changed properties";
  std::printf(
      "  %d files: run %.0f ms (CPU %.0f), %d rows, %d changed; the files' analyses alone %.0f "
      "ms: %.2fx   target <= 1.2x: %s\n"
      "  %.1f files per second; %.2f ms a file beyond its analysis (qualifying, trailer read "
      "and write, rows)\n",
      kFiles, run.ms, run.cpu, int(display.rows.size()), changed, analysisSum, run.ms / analysisSum,
      verdict(run.ms <= 1.2 * analysisSum), kFiles / (run.ms / 1000),
      (run.ms - analysisSum) / kFiles);
}

// Gathering each wanted playlist (5,000 tracks) of the generated library on both roads.
void playlistGathering() {
  for (const bool framework : {false, true}) {
    Module1::UseMusicAPI = framework;
    std::vector<double> ms;
    qsizetype entries = 0;
    for (const QString& name : bench::GeneratedWantedPlaylists()) {
      std::optional<QStringList> files;
      ms.push_back(timed([&] { files = ProcessOverlaps::GetPlaylistFiles(name); }).ms);
      entries = files ? files->size() : -1;
    }
    const double first = ms.front(), m = median(ms);
    if (framework)
      std::printf(
          "  framework road: first %.0f ms (the library opened), median %.0f ms, %lld "
          "files\n",
          first, m, qint64(entries));
    else
      std::printf(
          "  library XML road: median of %zu playlists %.0f ms, %lld files   target <= "
          "500 ms: %s\n",
          ms.size(), m, qint64(entries), verdict(m <= 500));
  }
  Module1::UseMusicAPI = false;
}

}  // namespace

// track_prep [folder]: the generated library is kept in the folder (by default in the
// temporary folder) so that later runs start at once.
int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QCoreApplication app(argc, argv);
  QTemporaryDir home;
  if (qEnvironmentVariableIsEmpty("QUILLSTONE_HOME"))
    qputenv("QUILLSTONE_HOME", QFile::encodeName(home.path()));
  if (argc == 3 && QByteArray(argv[1]) == "--analyse")
    return analyseAsDriver(QString::fromLocal8Bit(argv[2]));

  const QString base =
      argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + "/qs-bench-track-prep";
  QDir().mkpath(base);
  const QStorageInfo storage(base);
  if (storage.bytesAvailable() < kFreeSpaceNeeded) {
    std::fprintf(stderr, "%s has %.1f GB free; the benchmark needs %.1f GB\n", qPrintable(base),
                 double(storage.bytesAvailable()) / (1 << 30),
                 double(kFreeSpaceNeeded) / (1 << 30));
    return 1;
  }
  QTemporaryDir work(base + "/run-XXXXXX");
  // The analysis files are kept too: the 60-minute one takes minutes to make.
  const QString audio = base + "/analysis-v1";
  QDir().mkpath(audio);
  const auto at = [&audio](const char* name) { return audio + "/" + name; };
  const std::vector<AnalysisSample> samples = {
      {"5-minute MP3, VBR (-q:a 2)", at("vbr.mp3"), 60},
      {"5-minute MP3, CBR 192 kb/s", at("cbr.mp3"), 60},
      {"5-minute WAV", at("track.wav"), 20},
      {"60-minute MP3, VBR (-q:a 2)", at("long.mp3"), -1},
  };
  const bool made = makeTrack(samples[0].path, 300, {"-c:a", "libmp3lame", "-q:a", "2"}) &&
                    makeTrack(samples[1].path, 300, {"-c:a", "libmp3lame", "-b:a", "192k"}) &&
                    makeTrack(samples[2].path, 300, {"-c:a", "pcm_s16le"}) &&
                    makeTrack(samples[3].path, 3600, {"-c:a", "libmp3lame", "-q:a", "2"});
  if (!made) {
    std::fprintf(stderr, "ffmpeg could not make the test audio\n");
    return 1;
  }

  std::printf("analysis of one file (both windows, both searches, the tag gain), median of 20:\n");
  std::vector<double> totals;
  for (const AnalysisSample& s : samples) totals.push_back(printAnalysis(s));
  std::printf("  60-minute MP3 / 5-minute MP3: %.2fx   target <= 1.3x: %s\n", totals[3] / totals[0],
              verdict(totals[3] <= 1.3 * totals[0]));

  std::printf("\npeer: sox FILE -n trim START 30 stats, and trim 0 10, \"Pk lev dB\":\n");
  for (const AnalysisSample& s : samples) comparePeer(s);

  std::printf("\nrun over 1,000 files:\n");
  thousandFileRun(audio, work.path());

  const QString xml = generatedLibrary(base);
  if (xml.isEmpty()) {
    std::fprintf(stderr, "could not generate the library\n");
    return 1;
  }
  std::printf("\nsnapshot and restore of the generated library (XML road):\n");
  snapshotAndRestore(xml, work.path());
  std::printf("\nplaylist gathering in the generated library:\n");
  playlistGathering();
  return 0;
}
