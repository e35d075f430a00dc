// Times the build's library load as a station runs it: a whole process (the driver in
// drivers/) loading ten playlists of a generated library (a master "Library" playlist of
// every track, as real exports have, and 200 others) whose every location is a real audio
// file with a track-properties trailer, waiting for the playlist list refresh that the
// load starts as --build does; on the library XML road (a) with iTunesXMLLocation set and
// (b) with it empty and the file in the default place, and (c) on the music library
// framework's road (SystemVersion 10.15 and later); against `xmllint --stream --noout` and
// /usr/bin/python3's plistlib reading the same file as whole processes, interleaved,
// medians of five rounds; at 10,000, 50,000, 100,000 and 150,000 tracks. Prints the wall
// and CPU time of each process kind, each ratio beside its target, the peak resident
// memory, the longest the window's event loop went without a turn and where the load's
// time goes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <tuple>
#include <vector>

#include "BenchTiming.h"
#include "LibraryGenerator.h"

extern char** environ;

namespace {

struct Run {
  double ms = -1;
  double cpuMs = 0;  // user + system time of the process and its threads
  double peakMB = 0;
  QByteArray output;
};

// A whole process: wall time from start to exit, its CPU time and its peak resident memory.
Run runProcess(const QStringList& arguments) {
  std::vector<QByteArray> bytes;
  for (const QString& argument : arguments) bytes.push_back(argument.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& b : bytes) argv.push_back(b.data());
  argv.push_back(nullptr);
  const QString outPath = QDir::tempPath() + "/qs-library-load-output";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const QByteArray out = QFile::encodeName(outPath);
  posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  Run run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return run;
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  QFile output(outPath);
  if (output.open(QIODevice::ReadOnly)) run.output = output.readAll();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (%d)\n", qPrintable(arguments.first()), status);
    return run;
  }
  run.ms = ms;
  auto milliseconds = [](const timeval& t) { return double(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
  run.cpuMs = milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
  run.peakMB = double(usage.ru_maxrss) / 1024.0;
  return run;
}

// A field of the driver's line "total 12.3 inserts 4.5 ...".
double field(const QByteArray& output, const char* name) {
  const QList<QByteArray> words = output.simplified().split(' ');
  for (qsizetype i = 0; i + 1 < words.size(); ++i)
    if (words[i] == name) return words[i + 1].toDouble();
  return 0;
}

struct Figures {
  std::vector<double> ms, cpu, peak, total, inserts, insertWait, index, wait, read, gap, open,
      fetch;
  void add(const Run& run) {
    ms.push_back(run.ms);
    cpu.push_back(run.cpuMs);
    peak.push_back(run.peakMB);
    total.push_back(field(run.output, "total"));
    inserts.push_back(field(run.output, "inserts"));
    insertWait.push_back(field(run.output, "insertWait"));
    index.push_back(field(run.output, "index"));
    wait.push_back(field(run.output, "trailerWait"));
    read.push_back(field(run.output, "trailerRead"));
    gap.push_back(field(run.output, "loopGap"));
    open.push_back(field(run.output, "libraryOpen"));
    fetch.push_back(field(run.output, "itemsFetch"));
  }
};

bool benchSize(const QString& driver, const QString& base, int tracks, int runs) {
  // The folder names the layout, so that a library written before the master playlist
  // and the files' own sizes were added is not taken.
  const QString root = base + "/station-" + QString::number(tracks) + "-v2";
  const QString audio = base + "/audio";
  const QString path = root + "/Music/iTunes/iTunes Music Library.xml";
  QDir().mkpath(root + "/Music/iTunes");
  if (!bench::GenerateLibrary(path, tracks, audio, true)) return false;
  const double fileMB = double(QFileInfo(path).size()) / 1e6;
  std::printf("-- %d tracks, library XML %.1f MB, %d rounds (interleaved, medians)\n", tracks,
              fileMB, runs);

  QStringList withPath{driver, "xml", root, path}, withoutPath{driver, "xml", root, "-"},
      framework{driver, "framework", root, path};
  withPath += bench::GeneratedWantedPlaylists();
  withoutPath += bench::GeneratedWantedPlaylists();
  framework += bench::GeneratedWantedPlaylists();
  QStringList xmllint{"xmllint", "--stream", "--noout", path};
  // The system's own interpreter, not whatever "python3" the PATH finds first.
  QStringList plistlib{"/usr/bin/python3", "-c",
                       "import plistlib,sys; plistlib.load(open(sys.argv[1],'rb'))", path};
  // One untimed round warms the file cache and the audio files' pages.
  for (QStringList* command : {&withPath, &withoutPath, &framework, &xmllint})
    if (runProcess(*command).ms < 0) return false;

  Figures a, b, c, lint, python;
  std::vector<std::pair<QStringList*, Figures*>> order{{&withPath, &a},
                                                       {&withoutPath, &b},
                                                       {&framework, &c},
                                                       {&xmllint, &lint},
                                                       {&plistlib, &python}};
  for (int run = 0; run < runs; ++run) {
    for (const auto& [command, figures] : order) {
      const Run result = runProcess(*command);
      if (result.ms < 0) return false;
      figures->add(result);
    }
    // Each process takes each place in turn, so that none always follows the same one.
    std::rotate(order.begin(), order.begin() + 1, order.end());
  }
  const double ma = bench::median(a.ms), mb = bench::median(b.ms), ml = bench::median(lint.ms),
               mp = bench::median(python.ms);
  const double ca = bench::median(a.cpu), cb = bench::median(b.cpu), cl = bench::median(lint.cpu),
               cp = bench::median(python.cpu);
  auto line = [&](const char* name, const Figures& f) {
    std::printf("%-36s wall %8.1f ms   CPU %8.1f ms   peak %6.1f MB = %.2fx the file\n", name,
                bench::median(f.ms), bench::median(f.cpu), bench::median(f.peak),
                bench::median(f.peak) / fileMB);
  };
  line("(a) load, iTunesXMLLocation set:", a);
  line("(b) load, default location:", b);
  line("(c) load, framework road:", c);
  line("xmllint --stream --noout:", lint);
  line("/usr/bin/python3 plistlib.load:", python);
  std::printf("    wall (b)/(a) = %.2f (target within 10%%: %s)\n", mb / ma,
              bench::verdict(mb, 1.1 * ma));
  for (auto [name, wall, cpu] : {std::tuple{"(a)", ma, ca}, std::tuple{"(b)", mb, cb}}) {
    std::printf(
        "    %s wall: %.1fx faster than xmllint (target >= 5x: %s), %.1fx faster than "
        "plistlib (target >= 30x: %s)\n",
        name, ml / wall, bench::verdict(wall, ml / 5), mp / wall, bench::verdict(wall, mp / 30));
    std::printf("    %s CPU: %.2fx xmllint's (target <= 0.4x: %s), %.3fx plistlib's\n", name,
                cpu / cl, bench::verdict(cpu, 0.4 * cl), cpu / cp);
  }
  // The framework road against the XML road on the same file, as the build runs each.
  const double mc = bench::median(c.ms), peakA = bench::median(a.peak),
               peakC = bench::median(c.peak);
  std::printf(
      "    (c)/(a) wall = %.2f (target <= 1.5: %s), peak memory = %.2f (target <= 1.5: %s)\n",
      mc / ma, bench::verdict(mc, 1.5 * ma), peakC / peakA, bench::verdict(peakC, 1.5 * peakA));
  std::printf(
      "    (c) opening the library (on its thread) %.1f ms and reading the wanted playlists' "
      "items (on the thread pool) %.1f ms of the load's %.1f ms\n",
      bench::median(c.open), bench::median(c.fetch), bench::median(c.total));
  // A station builds again and again on one library file: the next build's load in the
  // same process, on each road (the XML road keeps its scan, the framework road its library).
  std::vector<double> againA, againC, gapA, gapC;
  for (int run = 0; run < runs; ++run)
    for (auto [road, loads, gaps] : {std::tuple{"xml-again", &againA, &gapA},
                                     std::tuple{"framework-again", &againC, &gapC}}) {
      QStringList command = road == std::string_view("xml-again") ? withPath : framework;
      command[1] = road;
      const Run result = runProcess(command);
      if (result.ms < 0) return false;
      loads->push_back(field(result.output, "again"));
      gaps->push_back(field(result.output, "againGap"));
    }
  const double nextA = bench::median(againA), nextC = bench::median(againC);
  std::printf(
      "    the next build's load in the same process, file unchanged: (a) %.1f ms, (c) %.1f ms "
      "= %.2fx (target <= 1.5: %s); longest event-loop gap (a) %.1f ms, (c) %.1f ms\n",
      nextA, nextC, nextC / nextA, bench::verdict(nextC, 1.5 * nextA), bench::median(gapA),
      bench::median(gapC));
  for (auto [name, f] : {std::pair{"(a)", &a}, std::pair{"(b)", &b}, std::pair{"(c)", &c}}) {
    const double total = bench::median(f->total), insertWait = bench::median(f->insertWait),
                 index = bench::median(f->index), wait = bench::median(f->wait);
    std::printf(
        "    %s in the process: load %.1f ms = scan %.1f + waiting for trailers %.1f + waiting "
        "for inserts %.1f + index %.1f; inserts on their thread %.1f ms, trailers read on the "
        "pool %.1f ms; start-up, the playlist list refresh and exit %.1f ms\n",
        name, total, total - insertWait - index - wait, wait, insertWait, index,
        bench::median(f->inserts), bench::median(f->read), bench::median(f->ms) - total);
    // The load runs on the window's thread and lets the event loop turn as it goes.
    std::printf("    %s longest the event loop went without a turn during the load: %.1f ms\n",
                name, bench::median(f->gap));
  }
  return true;
}

// The playlist list refresh behind the playlist menus, alone as the window starts it, on a
// library of 1,000 tracks and 100,000 nameless playlists, on both roads.
bool benchMenus(const QString& driver, const QString& base, int runs) {
  constexpr int kTracks = 1000, kPlaylists = 100000;
  const QString root = base + "/station-nameless-" + QString::number(kPlaylists);
  const QString path = root + "/Music/iTunes/iTunes Music Library.xml";
  QDir().mkpath(root + "/Music/iTunes");
  if (!bench::GenerateNamelessPlaylistsLibrary(path, kTracks, kPlaylists, base + "/audio"))
    return false;
  std::printf(
      "-- the playlist menus' refresh, %d nameless playlists, library XML %.1f MB, %d "
      "rounds (interleaved, medians)\n",
      kPlaylists, double(QFileInfo(path).size()) / 1e6, runs);
  QStringList xml{driver, "menus-xml", root, path},
      framework{driver, "menus-framework", root, path};
  std::vector<double> xmlMs, frameworkMs, xmlGap, frameworkGap;
  for (int run = 0; run <= runs; ++run) {
    const Run a = runProcess(run % 2 ? xml : framework);
    const Run b = runProcess(run % 2 ? framework : xml);
    if (a.ms < 0 || b.ms < 0) return false;
    // The first round warms the file cache.
    if (run == 0) continue;
    const Run& x = run % 2 ? a : b;
    const Run& f = run % 2 ? b : a;
    xmlMs.push_back(field(x.output, "refresh"));
    frameworkMs.push_back(field(f.output, "refresh"));
    xmlGap.push_back(field(x.output, "loopGap"));
    frameworkGap.push_back(field(f.output, "loopGap"));
  }
  const double fw = bench::median(frameworkMs);
  std::printf("    XML road: refresh %.1f ms, longest event-loop gap %.1f ms\n",
              bench::median(xmlMs), bench::median(xmlGap));
  std::printf(
      "    framework road: refresh %.1f ms (target <= 300 ms: %s), longest event-loop "
      "gap %.1f ms\n",
      fw, bench::verdict(fw, 300), bench::median(frameworkGap));
  return true;
}

}  // namespace

// library_load [folder [tracks...]]: the data (audio files, libraries) is kept in the
// folder, by default in the temporary folder, so that later runs start at once; the track
// counts given replace the four sizes, and "menus" among them times the menus alone.
int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments().mid(1);
  const QString base =
      arguments.isEmpty() ? QDir::tempPath() + "/qs-bench-library-load" : arguments.first();
  const QString driver = QCoreApplication::applicationDirPath() + "/drivers/library_load_driver";
  if (!QFileInfo(driver).isExecutable()) {
    std::fprintf(stderr, "missing %s\n", qPrintable(driver));
    return 1;
  }
  QStringList sizes = arguments.mid(1);
  if (sizes.isEmpty()) sizes = {"10000", "50000", "100000", "150000", "menus"};
  for (const QString& size : sizes) {
    const bool ran =
        size == u"menus" ? benchMenus(driver, base, 5) : benchSize(driver, base, size.toInt(), 5);
    if (!ran) return 1;
  }
  return 0;
}
