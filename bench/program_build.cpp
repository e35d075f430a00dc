// Times one build of a one-hour program as a station runs it: a generated library of
// 50,000 tracks (ten playlists of 5,000 named by the script), Quillstone DJ's "Queue
// Point", a "Program Playlist" of 500 items, a "Recent Artists List" and a week of play
// logs (28,000 entries), RemoteDJ on, measuring and track properties off; the program has
// 15 lines (picks and fills over the ten playlists, a date line, a spot line; a, u and h;
// separations of 60, 120 and 30 minutes). Prints, best of 3:
// (a) the phases after the library load (target 0.2 s);
// (b) a whole build against the library load alone (target 1.5x);
// (c) 24 hourly builds in one process, slots 0, 2 ... 46 (target 5 s), with each build's
//     items and length.
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "LibraryGenerator.h"
#include "engine/builder/BuildPhases.h"
#include "engine/builder/Builder.h"
#include "engine/timing/TrackTiming.h"
#include "library/LibraryLoad.h"
#include "library/SchedulingDatabase.h"
#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "platform/Calendar.h"
#include "settings/Preferences.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/ProgramSet.h"
#include "store/SystemServices.h"
#include "store/Utilities.h"
#include "traffic/FlightStore.h"

namespace {

constexpr int kTracks = 50000;
constexpr int kRuns = 3;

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

QString location(const QString& audio, int track) {
  return QString::fromUtf8(
      QUrl::fromLocalFile(QFile::decodeName(bench::GeneratedAudioName(audio, track))).toEncoded());
}

// The station's files below root; the audio files are kept in `audio` between runs.
bool makeStation(const QString& root, const QString& audio) {
  const QString music = root + "/Music/Quillstone";
  const QString preferences = root + "/Preferences/Quillstone";
  QDir().mkpath(root + "/Music/iTunes");
  if (!bench::GenerateLibrary(root + "/Music/iTunes/iTunes Music Library.xml", kTracks, audio,
                              true))
    return false;

  // The DJ's queue ends now.
  bool ok = write(preferences + "/Queue Point",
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
      text +=
          (platform::sqlDateText(date) + " " +
           QString::number(i * 24 / 4000).rightJustified(2, u'0') + ":10:00\tx\tx\tx\tx\t" +
           QFile::decodeName(bench::GeneratedAudioName(audio, (day * 4000 + i * 13) % kTracks)) +
           "\r")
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

std::shared_ptr<FormatSegment> makeProgram() {
  const QStringList p = bench::GeneratedWantedPlaylists();
  auto program = std::make_shared<FormatSegment>();
  program->name = "Bench Hour";
  program->starttime = "12";
  program->daysoftheweek = "SMTWTFS";
  program->Lengthmins = 60;
  program->artistsepmin = 60;
  program->TitleSepMin = 120;
  program->AlbumSepMin = 30;
  program->Script = QStringList{line("pick", "", "", "a", p[0]),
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
  return program;
}

double seconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e9; }

// One build through the builder's entry point, as the command line starts it.
engine::BuildOutcome build(int slot) {
  Module1::programnumber = 0;
  Module1::FormatSet[0]->currentStarttime = slot;
  Module1::FormatSet[0]->ManualBuild = true;
  Module1::BeginScheduling();
  engine::RecordBuildEnd();
  return engine::LastBuildOutcome();
}

// The phases of one build, called in ScheduleMe's order; the time of the load and of
// the phases after it.
struct PhaseTimes {
  double prepare = 0, load = 0, spots = 0, lines = 0, complete = 0;
  double afterLoad() const { return spots + lines + complete; }
};
// The time from each script line's summary to the next log line that opens another
// line (or the end of the phase), to show where the script lines' time goes.
struct LineClock {
  QElapsedTimer clock;
  std::vector<std::pair<QString, double>> starts;
  void lineLogged(const QString& text) {
    if (text.startsWith(QStringLiteral("Line ")) && !text.contains(u'*'))
      starts.emplace_back(text.simplified().left(60), double(clock.nsecsElapsed()) / 1e9);
  }
  void print(double end) const {
    for (size_t i = 0; i < starts.size(); ++i) {
      const double next = i + 1 < starts.size() ? starts[i + 1].second : end;
      std::printf("      %6.3f s  %s\n", next - starts[i].second, qPrintable(starts[i].first));
    }
  }
};

PhaseTimes buildByPhases(int slot, LineClock* lines = nullptr) {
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
  QMetaObject::Connection watch;
  if (lines) {
    lines->clock.start();
    lines->starts.clear();
    watch = QObject::connect(&Logging::OnScreen(), &OnScreenLog::lineAppended,
                             [lines](const QString& text) { lines->lineLogged(text); });
  }
  for (const auto& [phase, time] : phases) {
    QElapsedTimer timer;
    timer.start();
    phase(run);
    *time = seconds(timer);
    if (lines && phase == RunInterpreter) lines->print(double(lines->clock.nsecsElapsed()) / 1e9);
    if (run.ended()) break;
  }
  QObject::disconnect(watch);
  Module1::stopScheduling = true;
  engine::RecordBuildEnd();
  return times;
}

// The library load alone, as the build's load phase runs it.
double loadAlone() {
  FormatSegment program;
  program.Script = Module1::FormatSet[0]->Script;
  QElapsedTimer timer;
  timer.start();
  const bool ok = program.GetXMLLibrary() && program.CheckDatabaseIntegrity();
  const double time = seconds(timer);
  Module1::CloseDatabase();
  Module1::DeleteDatabases();
  return ok ? time : -1;
}

double best(const std::vector<double>& values) {
  return values.empty() ? -1 : *std::min_element(values.begin(), values.end());
}

}  // namespace

// program_build [folder]: the station is kept in the folder (by default in the temporary
// folder), so that later runs start at once.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString base =
      argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + "/qs-bench-program-build";
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const QString root = base + "/station";
  if (!makeStation(root, base + "/audio")) {
    std::fprintf(stderr, "could not make the station in %s\n", qPrintable(base));
    return 1;
  }
  qputenv("QUILLSTONE_HOME", root.toUtf8());

  // The start-up of a build, then the settings of the benchmark.
  Logging::SetVersion("bench", 1);
  Logging::Install();
  int errors = 0;
  LogHook::Install([](const QString&) {}, [&errors](const QString&) { ++errors; });
  Module1::KVDJName = "Quillstone DJ";
  Module1::BuildTimeArrays();
  Module1::ReadPreferences();
  Module1::ReadTrafficFiles();
  Module1::RescanScripts();
  engine::registerLibraryHooks();
  Module1::RemoteDJ = true;
  Module1::OpenAudioFilesToGetTimes = false;
  Module1::GetTrackProperties = false;
  Module1::FormatSet = {makeProgram()};

  // One untimed build warms the file cache.
  const engine::BuildOutcome warm = build(12);
  if (warm.filesWritten.isEmpty()) {
    std::fprintf(stderr, "the warm-up build wrote nothing (%d error lines)\n", errors);
    return 1;
  }

  std::vector<double> after, prepare, load, spots, lines, complete;
  std::printf("    the script lines of one build:\n");
  LineClock lineClock;
  buildByPhases(12, &lineClock);
  for (int run = 0; run < kRuns; ++run) {
    const PhaseTimes t = buildByPhases(12);
    after.push_back(t.afterLoad());
    prepare.push_back(t.prepare);
    load.push_back(t.load);
    spots.push_back(t.spots);
    lines.push_back(t.lines);
    complete.push_back(t.complete);
  }
  std::printf(
      "(a) phases after the load: %.3f s (target 0.2 s) = spot pre-pass %.3f + script "
      "lines %.3f + completion %.3f; before them: preparation %.3f, load %.3f\n",
      best(after), best(spots), best(lines), best(complete), best(prepare), best(load));

  std::vector<double> whole, alone;
  for (int run = 0; run < kRuns; ++run) {
    QElapsedTimer timer;
    timer.start();
    build(12);
    whole.push_back(seconds(timer));
    alone.push_back(loadAlone());
  }
  std::printf("(b) load and build %.3f s, load alone %.3f s: %.2fx (target 1.5x)\n", best(whole),
              best(alone), best(whole) / best(alone));

  std::vector<double> days;
  std::vector<engine::BuildOutcome> outcomes;
  for (int run = 0; run < kRuns; ++run) {
    outcomes.clear();
    QElapsedTimer timer;
    timer.start();
    for (int slot = 0; slot < 48; slot += 2) outcomes.push_back(build(slot));
    days.push_back(seconds(timer));
  }
  std::printf("(c) 24 hourly builds in one process: %.2f s (target 5 s), %.3f s a build\n",
              best(days), best(days) / 24);
  for (size_t i = 0; i < outcomes.size(); ++i)
    std::printf("    slot %2zu (%s): %d items, %s%s\n", i * 2,
                qPrintable(Module1::HourArray.value(int(i * 2))), outcomes[i].itemCount,
                qPrintable(Module1::SecsToTimeWhole(outcomes[i].totaltime)),
                outcomes[i].filesWritten.isEmpty() ? ", nothing written" : "");
  if (errors) std::printf("    %d error-log lines\n", errors);
  return 0;
}
