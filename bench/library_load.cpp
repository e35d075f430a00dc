// Times the build's library load as a station runs it: a whole process (the driver in
// drivers/) loading ten playlists of a generated library (a master "Library" playlist of
// every track, as real exports have, and 200 others) whose every location is a real audio
// file with a track-properties trailer, waiting for the playlist list refresh that the
// load starts as --build does; (a) with iTunesXMLLocation set and (b) with it empty and the
// file in the default place; against `xmllint --stream --noout` and /usr/bin/python3's
// plistlib reading the same file as whole processes, interleaved, medians of five rounds;
// at 10,000, 50,000 and 150,000 tracks. Prints the wall and CPU time of each process kind,
// each ratio beside its target, the peak resident memory and where the load's time goes.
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
#include <tuple>
#include <vector>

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

double median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A field of the driver's line "total 12.3 inserts 4.5 ...".
double field(const QByteArray& output, const char* name) {
  const QList<QByteArray> words = output.simplified().split(' ');
  for (qsizetype i = 0; i + 1 < words.size(); ++i)
    if (words[i] == name) return words[i + 1].toDouble();
  return 0;
}

struct Figures {
  std::vector<double> ms, cpu, peak, total, inserts, insertWait, index, wait, read;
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
  }
};

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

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

  QStringList withPath{driver, root, path}, withoutPath{driver, root, "-"};
  withPath += bench::GeneratedWantedPlaylists();
  withoutPath += bench::GeneratedWantedPlaylists();
  QStringList xmllint{"xmllint", "--stream", "--noout", path};
  // The system's own interpreter, not whatever "python3" the PATH finds first.
  QStringList plistlib{"/usr/bin/python3", "-c",
                       "import plistlib,sys; plistlib.load(open(sys.argv[1],'rb'))", path};
  // One untimed round warms the file cache and the audio files' pages.
  for (QStringList* command : {&withPath, &withoutPath, &xmllint})
    if (runProcess(*command).ms < 0) return false;

  Figures a, b, lint, python;
  std::vector<std::pair<QStringList*, Figures*>> order{
      {&withPath, &a}, {&withoutPath, &b}, {&xmllint, &lint}, {&plistlib, &python}};
  for (int run = 0; run < runs; ++run) {
    for (const auto& [command, figures] : order) {
      const Run result = runProcess(*command);
      if (result.ms < 0) return false;
      figures->add(result);
    }
    // Each process takes each place in turn, so that none always follows the same one.
    std::rotate(order.begin(), order.begin() + 1, order.end());
  }
  const double ma = median(a.ms), mb = median(b.ms), ml = median(lint.ms), mp = median(python.ms);
  const double ca = median(a.cpu), cb = median(b.cpu), cl = median(lint.cpu),
               cp = median(python.cpu);
  auto line = [&](const char* name, const Figures& f) {
    std::printf("%-36s wall %8.1f ms   CPU %8.1f ms   peak %6.1f MB = %.2fx the file\n", name,
                median(f.ms), median(f.cpu), median(f.peak), median(f.peak) / fileMB);
  };
  line("(a) load, iTunesXMLLocation set:", a);
  line("(b) load, default location:", b);
  line("xmllint --stream --noout:", lint);
  line("/usr/bin/python3 plistlib.load:", python);
  std::printf("    wall (b)/(a) = %.2f (target within 10%%: %s)\n", mb / ma,
              verdict(mb <= 1.1 * ma));
  for (auto [name, wall, cpu] : {std::tuple{"(a)", ma, ca}, std::tuple{"(b)", mb, cb}}) {
    std::printf(
        "    %s wall: %.1fx faster than xmllint (target >= 5x: %s), %.1fx faster than "
        "plistlib (target >= 30x: %s)\n",
        name, ml / wall, verdict(ml >= 5 * wall), mp / wall, verdict(mp >= 30 * wall));
    std::printf("    %s CPU: %.2fx xmllint's (target <= 0.4x: %s), %.3fx plistlib's\n", name,
                cpu / cl, verdict(cpu <= 0.4 * cl), cpu / cp);
  }
  for (auto [name, f] : {std::pair{"(a)", &a}, std::pair{"(b)", &b}}) {
    const double total = median(f->total), insertWait = median(f->insertWait),
                 index = median(f->index), wait = median(f->wait);
    std::printf(
        "    %s in the process: load %.1f ms = scan %.1f + waiting for trailers %.1f + waiting "
        "for inserts %.1f + index %.1f; inserts on their thread %.1f ms, trailers read on the "
        "pool %.1f ms; start-up, the playlist list refresh and exit %.1f ms\n",
        name, total, total - insertWait - index - wait, wait, insertWait, index, median(f->inserts),
        median(f->read), median(f->ms) - total);
  }
  return true;
}

}  // namespace

// library_load [folder]: the data (audio files, libraries) is kept in the folder, by
// default in the temporary folder, so that later runs start at once.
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
  for (auto [tracks, runs] : {std::pair{10000, 5}, std::pair{50000, 5}, std::pair{150000, 5}})
    if (!benchSize(driver, base, tracks, runs)) return 1;
  return 0;
}
