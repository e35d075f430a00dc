// Times the builds of a one-hour program as a station runs them, with the default settings
// (audio measuring and track properties on): a generated library of 50,000 tracks (ten
// playlists of 5,000 named by the script) whose every track is a real MP3 of 3 to 8 MB with
// a 256-byte track-properties trailer (hard links of four files made once with ffmpeg),
// Quillstone DJ's "Queue Point", a "Program Playlist" of 500 items, a "Recent Artists
// List", a week of play logs (28,000 entries) and a flight in every half hour; the DJ
// command names this benchmark, so each build finds its DJ running as a station does. The
// program "Bench Hourly" has 15 lines (picks and fills over the ten playlists, a date line,
// a spot line; a, u and h; separations of 60, 120 and 30 minutes) and 24 start times, the
// even slots, and is read from its program file as the application reads it. Prints:
// (0) the first build of this fresh process, apart (it loads what later builds reuse);
// (a) the phases after the library load of one build, median of 7 (target 0.2 s);
// (b) 24 hourly builds in one process, slots 0, 2 ... 46, median of 3 rounds (target 3 s);
// (c) the application itself (offscreen, on a private session bus started here) asked for
//     the same 24 builds with `--send Bpgm "Bench Hourly|N"`, one after another: first
//     send to last reply (target 5 s), and how many sends were refused Busy.
#include <unistd.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "LibraryGenerator.h"
#include "engine/builder/BuildPhases.h"
#include "engine/builder/Builder.h"
#include "engine/timing/TrackTiming.h"
#include "library/LibraryLoad.h"
#include "library/SchedulingDatabase.h"
#include "log/Logging.h"
#include "platform/Calendar.h"
#include "settings/PreferenceValues.h"
#include "settings/Preferences.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/ProgramFile.h"
#include "store/ProgramSet.h"
#include "store/SystemServices.h"
#include "store/Utilities.h"
#include "traffic/FlightStore.h"

namespace {

constexpr int kTracks = 50000;
constexpr int kPhaseRuns = 7;
constexpr int kDayRounds = 3;
const QString kProgram = QStringLiteral("Bench Hourly");

// The audio every track is a hard link of: seconds and bit rate (3.6 to 7.2 MB each).
struct BaseAudio {
  int seconds;
  int kbps;
};
constexpr BaseAudio kBases[] = {{150, 192}, {210, 192}, {250, 192}, {300, 192}};
constexpr int kBaseCount = int(std::size(kBases));

QString line(const QString& command, const QString& minimum, const QString& maximum,
             const QString& attributes, const QString& playlist) {
  return QStringList{command, "", minimum, maximum, attributes, playlist, "",
                     "",      "", "",      "",      "",         ""}
             .join('\t') +
         '\t';
}

bool write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The generated library names N.wav; this station's tracks are MP3s of the same names.
QByteArray audioName(const QString& audio, int track) {
  QByteArray name = bench::GeneratedAudioName(audio, track);
  name.chop(4);
  return name + ".mp3";
}

QString location(const QString& audio, int track) {
  return QString::fromUtf8(
      QUrl::fromLocalFile(QFile::decodeName(audioName(audio, track))).toEncoded());
}

// The four base MP3s (made once with ffmpeg, a trailer after the audio) and a hard link
// of one of them for every track. Returns the bases' lengths in milliseconds and sizes.
bool makeAudio(const QString& audio, std::vector<std::pair<qint64, qint64>>* bases) {
  QDir().mkpath(audio + "/base");
  QByteArray trailer = "KVTP=25|5|12|0|-10|0|0|0|0|";
  trailer += QByteArray(256 - trailer.size(), '\0');
  for (int b = 0; b < kBaseCount; ++b) {
    const QString path = audio + QString("/base/%1.mp3").arg(b);
    if (!QFileInfo::exists(path)) {
      const QString raw = path + ".part.mp3";
      QProcess ffmpeg;
      ffmpeg.start(
          "ffmpeg",
          {"-v", "error", "-y", "-f", "lavfi", "-i",
           QString("sine=frequency=%1:duration=%2").arg(220 + 110 * b).arg(kBases[b].seconds),
           "-ac", "2", "-ar", "44100", "-b:a", QString("%1k").arg(kBases[b].kbps), raw});
      if (!ffmpeg.waitForFinished(300000) || ffmpeg.exitCode() != 0) return false;
      QFile in(raw);
      if (!in.open(QIODevice::ReadOnly)) return false;
      const QByteArray bytes = in.readAll() + trailer;
      in.close();
      if (!write(path, bytes)) return false;
      QFile::remove(raw);
    }
    bases->emplace_back(qint64(kBases[b].seconds) * 1000, QFileInfo(path).size());
  }
  for (int i = 0; i < kTracks; ++i) {
    const QByteArray name = audioName(audio, i);
    if (QFileInfo::exists(QFile::decodeName(name))) continue;
    const QByteArray base = QFile::encodeName(audio + QString("/base/%1.mp3").arg(i % kBaseCount));
    if (::link(base.constData(), name.constData()) != 0) return false;
  }
  return true;
}

// The generated library with each track's location, kind, size and length those of its MP3.
bool writeLibrary(const QString& path, const QString& audio,
                  const std::vector<std::pair<qint64, qint64>>& bases) {
  // A library kept from an older layout of this benchmark names placeholder WAVs, which
  // a build with measuring on cannot open: it is made again.
  if (QFile kept(path); kept.open(QIODevice::ReadOnly)) {
    if (!kept.read(1 << 16).contains(".wav</string>")) return true;
    kept.close();
    QFile::remove(path);
  }
  const QString generated = path + ".generated";
  if (!bench::WriteGeneratedLibrary(generated, kTracks, audio)) return false;
  QFile in(generated);
  if (!in.open(QIODevice::ReadOnly)) return false;
  QByteArray out;
  out.reserve(in.size() + kTracks * 8);
  int track = -1;
  bool tracks = true;
  const auto value = [](const QByteArray& key, const char* kind, const QByteArray& v) {
    return "\t\t\t<key>" + key + "</key><" + kind + ">" + v + "</" + kind + ">\n";
  };
  while (!in.atEnd()) {
    QByteArray text = in.readLine();
    if (tracks) {
      if (text.contains("<key>Playlists</key>")) {
        tracks = false;
      } else if (text.contains("<key>Track ID</key>")) {
        ++track;
      } else if (track >= 0 && text.contains("<key>Kind</key>")) {
        text = value("Kind", "string", "MPEG audio file");
      } else if (track >= 0 && text.contains("<key>Size</key>")) {
        text =
            value("Size", "integer", QByteArray::number(bases[size_t(track % kBaseCount)].second));
      } else if (track >= 0 && text.contains("<key>Total Time</key>")) {
        text = value("Total Time", "integer",
                     QByteArray::number(bases[size_t(track % kBaseCount)].first));
      } else if (track >= 0 && text.contains("<key>Bit Rate</key>")) {
        text = value("Bit Rate", "integer", QByteArray::number(kBases[track % kBaseCount].kbps));
      } else if (track >= 0 && text.contains("<key>Location</key>")) {
        text.replace(".wav</string>", ".mp3</string>");
      }
    }
    out += text;
  }
  in.close();
  QFile::remove(generated);
  return write(path, out);
}

// The preferences: the defaults but the DJ command, which names this benchmark, so a
// build's look for a running DJ finds one; no build of a missed program at start-up.
QByteArray preferencesText() {
  return "CheckForUnscheduled=False\nDJCommand=" +
         QCoreApplication::applicationFilePath().toUtf8() + "\n";
}

// The station's files below root; the audio files are kept in `audio` between runs.
bool makeStation(const QString& root, const QString& audio) {
  const QString music = root + "/Music/Quillstone";
  const QString preferences = root + "/Preferences/Quillstone";
  QDir().mkpath(root + "/Music/iTunes");
  QDir().mkpath(music + "/Schedule");
  std::vector<std::pair<qint64, qint64>> bases;
  if (!makeAudio(audio, &bases) ||
      !writeLibrary(root + "/Music/iTunes/iTunes Music Library.xml", audio, bases))
    return false;
  bool ok = write(preferences + "/Quillstone Scheduler Preferences", preferencesText());

  // The DJ's queue ends now.
  ok = ok && write(preferences + "/Queue Point",
                   "1\t2\t" + location(audio, 1).toUtf8() + "\t4\t5\t6\t7\t8\t" +
                       QByteArray::number(qint64(platform::LocalSeconds::now())) + "\r");
  QByteArray queue;
  for (int i = 0; i < 500; ++i)
    queue += "1\t" + location(audio, (i * 97) % kTracks).toUtf8() +
             "\tFalse\t-1\t\t\t\tArtist\tAlbum\tTitle\t\t\t\tEarlier Show 5:00 AM\r";
  ok = ok && write(music + "/Program Playlist", queue);
  QByteArray recent;
  for (int i = 0; i < 100; ++i)
    recent += "Artist " + QByteArray::number((i * 31) % 3000) + " & Band " +
              QByteArray::number((i * 31) % 3000) + "\tTrack Title Number " +
              QByteArray::number(i * 401) + "\tComposer " + QByteArray::number(i % 800) +
              "\tAlbum " + QByteArray::number(i * 7) + " (Deluxe Edition)\r";
  ok = ok && write(music + "/Recent Artists List", recent);
  // Seven days of play logs of 4,000 entries each, spread over the day.
  for (int day = 1; day <= 7; ++day) {
    const QDate date = QDate::currentDate().addDays(-day);
    QByteArray text;
    for (int i = 0; i < 4000; ++i)
      text += (platform::sqlDateText(date) + " " +
               QString::number(i * 24 / 4000).rightJustified(2, u'0') + ":10:00\tx\tx\tx\tx\t" +
               QFile::decodeName(audioName(audio, (day * 4000 + i * 13) % kTracks)) + "\r")
                  .toUtf8();
    ok = ok &&
         write(root + "/Logs/Quillstone/Play Logs/" + platform::sqlDateText(date) + ".log", text);
  }

  // A flight booked in every half hour of the week.
  QStringList keys;
  for (int day = 0; day < 7; ++day)
    for (int slot = 0; slot < 48; ++slot)
      keys << QString("%1%2").arg(day).arg(slot, 2, 10, QChar('0'));
  const QDate today = QDate::currentDate();
  ok = ok && write(music + "/Traffic/Acme/1000.5",
                   ("Serial=1000.5\nStart=" + today.addDays(-10).toString(Qt::ISODate) +
                    "\nstarttimeIndex=0\nStop=" + today.addDays(30).toString(Qt::ISODate) +
                    "\nstoptimeIndex=0\nFlightTimes=" + keys.join(':') +
                    "\nAudioFile=" + location(audio, 2) +
                    "\nCategory=0\nInfo=\nfolderRotation=0\nMultiplePerSegment=1\n")
                       .toUtf8());
  return ok;
}

// The program, written to its file as the editor saves it.
bool writeProgram() {
  const QStringList p = bench::GeneratedWantedPlaylists();
  FormatSegment program;
  program.name = kProgram;
  QStringList starts, days;
  for (int slot = 0; slot < 48; slot += 2) {
    starts << QString::number(slot);
    days << "SMTWTFS";
  }
  program.starttime = starts.join('/');
  program.daysoftheweek = days.join('/');
  program.Lengthmins = 60;
  program.artistsepmin = 60;
  program.TitleSepMin = 120;
  program.AlbumSepMin = 30;
  program.Script = QStringList{line("pick", "", "", "a", p[0]),
                               line("fill", "8:00", "10:00", "au", p[0]),
                               line("pick", "", "", "auh", p[1]),
                               line("fill", "16:00", "19:00", "auh", p[2]),
                               line("spot", "", "", "2", "0-Default"),
                               line("date", "", "", "a", p[3]),
                               line("fill", "26:00", "29:00", "au", p[4]),
                               line("pick", "", "", "ah", p[5]),
                               line("fill", "34:00", "37:00", "auh", p[6]),
                               line("pick", "", "", "a", p[7]),
                               line("fill", "44:00", "47:00", "au", p[8]),
                               line("pick", "", "", "auh", p[9]),
                               line("fill", "52:00", "56:00", "auh", p[0]),
                               line("pick", "", "", "a", p[1]),
                               line("fill", "TOTH", "TOTH", "au", p[2])}
                       .join('\r');
  return program.SaveSettings(1);
}

double seconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e9; }

double median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One build through the builder's entry point, as the command line starts it.
engine::BuildOutcome build(int slot) {
  Module1::programnumber = 0;
  Module1::FormatSet[0]->currentStarttime = slot;
  Module1::FormatSet[0]->ManualBuild = true;
  Module1::BeginScheduling();
  engine::RecordBuildEnd();
  return engine::LastBuildOutcome();
}

// The phases of one build, called in ScheduleMe's order.
struct PhaseTimes {
  double prepare = 0, load = 0, spots = 0, lines = 0, complete = 0;
  double afterLoad() const { return spots + lines + complete; }
};

PhaseTimes buildByPhases(int slot) {
  using namespace engine::builder;
  FormatSegment& program = *Module1::FormatSet[0];
  program.currentStarttime = slot;
  program.ManualBuild = true;
  Module1::Scheduling = true;
  BuildRun run(program);
  PhaseTimes times;
  const std::pair<void (*)(BuildRun&), double*> phases[] = {{Prepare, &times.prepare},
                                                            {LoadLibrary, &times.load},
                                                            {SpotPrePass, &times.spots},
                                                            {RunInterpreter, &times.lines},
                                                            {Complete, &times.complete}};
  for (const auto& [phase, time] : phases) {
    QElapsedTimer timer;
    timer.start();
    phase(run);
    *time = seconds(timer);
    if (run.ended()) break;
  }
  Module1::stopScheduling = true;
  engine::RecordBuildEnd();
  return times;
}

void printPhases(const char* what, const PhaseTimes& t) {
  std::printf(
      "%s: preparation %.3f s, library load %.3f, spot pre-pass %.3f, script lines %.3f, "
      "completion %.3f\n",
      what, t.prepare, t.load, t.spots, t.lines, t.complete);
}

// ---- the application over the bus

struct Run {
  int exitCode = -1;
  QByteArray out, err;
  double wall = 0;
};

Run runCommand(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
               int timeoutMs) {
  QProcess process;
  process.setProcessEnvironment(env);
  QElapsedTimer timer;
  timer.start();
  process.start(program, arguments);
  Run run;
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished();
    run.wall = seconds(timer);
    return run;
  }
  run.wall = seconds(timer);
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = process.readAllStandardOutput().trimmed();
  run.err = process.readAllStandardError().trimmed();
  return run;
}

double processCpu(qint64 pid) {
  QFile stat(QString("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray text = stat.readAll();
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return -1;
  return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// Builds begun and ended, as the scheduler's log has them.
std::pair<int, int> banners(const QString& root) {
  static const QRegularExpression ended(
      "----------- Programming Segment [^\\r\\n]* (finished at|stopped by an error at|canceled "
      "by user at) ");
  int begun = 0, done = 0;
  const QDir logs(root + "/Logs/Quillstone/Scheduler");
  for (const QFileInfo& file : logs.entryInfoList({"*.log"}, QDir::Files)) {
    QFile f(file.absoluteFilePath());
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QString text = QString::fromUtf8(f.readAll());
    begun += int(text.count("----------- Programming Segment \""));
    auto it = ended.globalMatch(text);
    while (it.hasNext()) {
      it.next();
      ++done;
    }
  }
  return {begun, done};
}

// Seconds until the next `need` seconds hold none of the clock's own builds of the program
// (20 minutes before each hour: minutes 40 and 41) nor the midnight upkeep.
int clockWait(int need) {
  const auto busy = [](const QDateTime& t) {
    const int m = t.time().minute();
    return m == 40 || m == 41 || (t.time().hour() == 23 && m >= 59) ||
           (t.time().hour() == 0 && m < 2);
  };
  const QDateTime now = QDateTime::currentDateTime();
  for (int delay = 0; delay < 3600; ++delay) {
    bool free = true;
    for (int k = 0; k <= need && free; k += 5) free = !busy(now.addSecs(delay + k));
    if (free) return delay;
  }
  return 0;
}

void busBuilds(const QString& root, const QString& binary) {
  if (!QFileInfo(binary).isExecutable()) {
    std::printf("(c) skipped: %s is not an executable (set QS_BIN)\n", qPrintable(binary));
    return;
  }
  if (const int wait = clockWait(60); wait > 0) {
    std::printf("    (waiting %d s: the application's clock build at minute 40 is kept out)\n",
                wait);
    QThread::sleep(unsigned(wait));
  }
  QTemporaryDir runtime;
  QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QUILLSTONE_HOME", root);
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  QProcess bus;
  bus.setProcessEnvironment(env);
  bus.setStandardErrorFile(QProcess::nullDevice());
  bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1",
                            "--address=unix:path=" + runtime.path() + "/bus"});
  if (!bus.waitForReadyRead(10000)) {
    std::printf("(c) skipped: the private dbus-daemon did not start\n");
    return;
  }
  env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(bus.readLine().trimmed()));
  QProcess app;
  app.setProcessEnvironment(env);
  const QString output = QFileInfo(root).absolutePath() + "/app-output.txt";
  app.setStandardOutputFile(output);
  app.setStandardErrorFile(output, QIODevice::Append);
  QElapsedTimer started;
  started.start();
  app.start(binary, {});
  app.waitForStarted();
  const auto stopAll = [&] {
    app.terminate();
    if (!app.waitForFinished(30000)) app.kill();
    app.waitForFinished();
    bus.terminate();
    bus.waitForFinished(5000);
  };
  bool answers = false;
  while (!answers && started.elapsed() < 120000 && app.state() == QProcess::Running) {
    answers = runCommand(binary, {"--send", "cssm"}, env, 30000).exitCode == 0;
    if (!answers) QThread::msleep(100);
  }
  // A build the application began by itself ends before the first send.
  while (answers && started.elapsed() < 180000) {
    const auto [begun, done] = banners(root);
    if (done >= begun) break;
    QThread::msleep(100);
  }
  if (!answers) {
    std::printf("(c) skipped: the application does not answer on its bus (%s; its output in %s)\n",
                app.state() == QProcess::Running ? "it runs" : "it ended", qPrintable(output));
    stopAll();
    return;
  }
  // The round trip of an event that builds nothing: a --send process and its answer.
  std::vector<double> trips;
  for (int k = 0; k < 7; ++k)
    trips.push_back(runCommand(binary, {"--send", "cssm"}, env, 30000).wall);
  std::printf(
      "    the application answers %.2f s after its start; a --send cssm round trip %.3f s "
      "(median of 7)\n",
      seconds(started), median(trips));
  const double cpu0 = processCpu(app.processId());
  std::vector<double> sends;
  int refused = 0, failed = 0;
  QElapsedTimer all;
  all.start();
  for (int n = 1; n <= 24; ++n) {
    QElapsedTimer asked;
    asked.start();
    bool wasRefused = false;
    for (;;) {
      const Run r = runCommand(binary, {"--send", "Bpgm", QString("%1|%2").arg(kProgram).arg(n)},
                               env, 3600000);
      if (r.exitCode == 0 && r.out == "true") {
        sends.push_back(r.wall);
        break;
      }
      // Refused because a build runs: asked again, as a station's automation would.
      if (r.err.contains("Error.Busy") && asked.elapsed() < 10000) {
        wasRefused = true;
        QThread::msleep(50);
        continue;
      }
      ++failed;
      std::printf("    send %d: exit code %d, %s %s\n", n, r.exitCode, r.out.constData(),
                  r.err.left(200).constData());
      break;
    }
    refused += wasRefused ? 1 : 0;
  }
  const double total = seconds(all);
  const double cpu = processCpu(app.processId()) - cpu0;
  std::printf(
      "(c) 24 builds in the application over the bus, first send to last reply: %.2f s "
      "(target 5 s); one send and its reply %.3f s (median); application CPU %.2f s; "
      "refused Busy: %d of 24%s\n",
      total, median(sends), cpu, refused,
      failed ? qPrintable(QString("; %1 not answered \"true\"").arg(failed)) : "");
  stopAll();
}

}  // namespace

// program_build [folder]: the station is kept in the folder (by default in the temporary
// folder), so that later runs start at once. QS_BIN names the application for (c).
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString base =
      argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + "/qs-bench-program-build-2";
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const QString root = base + "/station";
  qputenv("QUILLSTONE_HOME", root.toUtf8());
  // Each run starts from the station's fixed files: no log, database or hand-off of the last.
  QDir(root + "/Logs/Quillstone/Scheduler").removeRecursively();
  if (!makeStation(root, base + "/audio")) {
    std::fprintf(stderr, "could not make the station in %s (ffmpeg is needed)\n", qPrintable(base));
    return 1;
  }

  // The start-up of a command-line build.
  Logging::SetVersion("bench", 1);
  Logging::Install();
  int errors = 0;
  LogHook::Install([](const QString&) {}, [&errors](const QString&) { ++errors; });
  Module1::KVDJName = "Quillstone DJ";
  Module1::BuildTimeArrays();
  Module1::ReadPreferences();
  if (!writeProgram()) {
    std::fprintf(stderr, "could not write the program file\n");
    return 1;
  }
  Module1::ReadFormatSegmentSettings();
  Module1::ReadTrafficFiles();
  Module1::RescanScripts();
  engine::registerLibraryHooks();
  if (Module1::FormatSet.empty() || !Module1::FormatSet[0] ||
      Module1::FormatSet[0]->name != kProgram) {
    std::fprintf(stderr, "the program file was not read back\n");
    return 1;
  }
  std::printf("    settings: audio measuring %s, track properties %s, DJ command %s\n",
              Module1::OpenAudioFilesToGetTimes ? "on" : "off",
              Module1::GetTrackProperties ? "on" : "off", qPrintable(Module1::DJCommand));

  // (0) The first build of the process, with the loads of its first audio measurement.
  QElapsedTimer first;
  first.start();
  const PhaseTimes fresh = buildByPhases(12);
  std::printf("(0) first build of a fresh process: %.3f s; ", seconds(first));
  printPhases("phases", fresh);

  std::vector<double> after, prepare, load, spots, lines, complete;
  for (int run = 0; run < kPhaseRuns; ++run) {
    const PhaseTimes t = buildByPhases(12);
    after.push_back(t.afterLoad());
    prepare.push_back(t.prepare);
    load.push_back(t.load);
    spots.push_back(t.spots);
    lines.push_back(t.lines);
    complete.push_back(t.complete);
  }
  std::printf(
      "(a) one build after the load: %.3f s (target 0.2 s) = spot pre-pass %.3f + script "
      "lines %.3f + completion %.3f; before them: preparation %.3f, load %.3f (medians of %d; "
      "longest %.3f)\n",
      median(after), median(spots), median(lines), median(complete), median(prepare), median(load),
      kPhaseRuns, *std::max_element(after.begin(), after.end()));

  std::vector<double> days;
  std::vector<engine::BuildOutcome> outcomes;
  for (int round = 0; round < kDayRounds; ++round) {
    outcomes.clear();
    QElapsedTimer timer;
    timer.start();
    for (int slot = 0; slot < 48; slot += 2) outcomes.push_back(build(slot));
    days.push_back(seconds(timer));
  }
  std::printf(
      "(b) 24 hourly builds in one process: %.2f s (target 3 s), %.3f s a build (median of "
      "%d rounds)\n",
      median(days), median(days) / 24, kDayRounds);
  for (size_t i = 0; i < outcomes.size(); ++i)
    std::printf("    slot %2zu (%s): %d items, %s%s\n", i * 2,
                qPrintable(Module1::HourArray.value(int(i * 2))), outcomes[i].itemCount,
                qPrintable(Module1::SecsToTimeWhole(outcomes[i].totaltime)),
                outcomes[i].filesWritten.isEmpty() ? ", nothing written" : "");
  if (errors) std::printf("    %d error-log lines\n", errors);

  const QByteArray bin = qgetenv("QS_BIN");
  busBuilds(root, bin.isEmpty() ? QStringLiteral(QS_APPLICATION) : QString::fromLocal8Bit(bin));
  return 0;
}
