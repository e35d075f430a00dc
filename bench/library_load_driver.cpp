// One build's library load as a whole process, the way a station runs it: the hooks
// registered as at start-up, track properties on, the library found by the settings.
// library_load_driver ROAD ROOT PATH|- PLAYLIST...  (ROAD is "xml" for the library XML road
// or "framework" for the music library framework's, as SystemVersion 10.15 and later take;
// ROOT becomes QUILLSTONE_HOME; "-" leaves iTunesXMLLocation empty). Prints the load's
// phase times; exits 0 when the cache is ready.
// library_load_driver menus-xml|menus-framework ROOT PATH: the playlist list refresh alone,
// as the window starts it for the playlist menus, until its lists are published. Prints
// its time; exits 0 when it listed a playlist.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>

#include "BenchTiming.h"
#include "engine/timing/TrackTiming.h"
#include "library/LibraryLoad.h"
#include "library/MenuLists.h"
#include "library/PlaylistList.h"
#include "library/SchedulingDatabase.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"

namespace {

// Waits, serving the event loop, until the playlist list refresh has published its lists.
void waitForTheRefresh() {
  const auto& thread = ThreadsMod::GetPLThreadA;
  while (thread && thread->busy()) {
    // Short waits, so that the wait itself blocks the loop no longer than the work does.
    thread->wait(QDeadlineTimer(2));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
  }
}

bool listedAPlaylist() { return Module1::PlaylistsReady && Module1::ITPlaylists.size() > 2; }

int refreshMenus(bool framework, const QString& path) {
  Module1::iTunesXMLLocation = path;
  Module1::UseMusicAPI = framework;
  QElapsedTimer timer;
  timer.start();
  const bench::LoopGap gap;
  Module1::GetPlayLists(false);
  waitForTheRefresh();
  const double ms = bench::msSince(timer), loopGap = gap.longestMs();
  const bool listed = listedAPlaylist();
  const qsizetype count = Module1::ITPlaylists.size();
  Library::ResetState();
  if (!listed) {
    std::fprintf(stderr, "the playlist list refresh listed no playlist\n");
    return 1;
  }
  std::printf("refresh %.1f listed %lld loopGap %.1f\n", ms, (long long)count, loopGap);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QByteArray road = argc > 1 ? QByteArray(argv[1]) : QByteArray();
  const bool menus = road == "menus-xml" || road == "menus-framework";
  // "-again": a second build's load follows in the same process, as a station's next
  // build does with the library file unchanged; its figures are printed.
  const bool again = road.endsWith("-again");
  if (again) road.chop(6);
  if (menus ? argc != 4 : argc < 5 || (road != "xml" && road != "framework")) {
    std::fprintf(stderr,
                 "usage: library_load_driver xml|framework[-again] ROOT PATH|- PLAYLIST...\n"
                 "       library_load_driver menus-xml|menus-framework ROOT PATH\n");
    return 2;
  }
  const bool framework = road == "framework" || road == "menus-framework";
  qputenv("QUILLSTONE_HOME", argv[2]);
  QCoreApplication app(argc, argv);
  if (menus) return refreshMenus(framework, QString::fromLocal8Bit(argv[3]));
  QStringList log;
  LogHook::Install([&](const QString& line) { log.append(line); },
                   [&](const QString& line) { log.append("error: " + line); });
  engine::registerLibraryHooks();
  const QString path = QString::fromLocal8Bit(argv[3]);
  Module1::iTunesXMLLocation = path == u"-" ? QString() : path;
  Module1::UseMusicAPI = framework;

  FormatSegment program;
  QStringList lines;
  for (int i = 4; i < argc; ++i)
    lines.append(QStringList{"fill", "", "", "", "", QString::fromLocal8Bit(argv[i]), "", "", "",
                             "", "", "", ""}
                     .join('\t'));
  program.Script = lines.join('\r');
  // Each road as the build takes it at a track line, on the window's thread; the loop
  // turns whenever the load lets events run.
  const bench::LoopGap gap;
  const bool loaded = framework ? program.GetMusicLibrary() : program.GetXMLLibrary();
  const bool ok = loaded && program.CheckDatabaseIntegrity();
  const double loopGap = gap.longestMs();
  const Library::LoadPhaseTimes t = Library::LastLoadPhaseTimes();
  Module1::CloseDatabase();
  Module1::DeleteDatabases();
  // As --build does, the playlist list refresh that the load started runs to its end and
  // is published before the process ends.
  waitForTheRefresh();
  const bool listed = listedAPlaylist();
  // The next build's load, a fresh program on the same file, as the build watcher starts it.
  double againMs = 0, againGap = 0;
  bool againOk = true;
  if (again && ok) {
    FormatSegment next;
    next.Script = program.Script;
    const bench::LoopGap nextGap;
    againOk = (framework ? next.GetMusicLibrary() : next.GetXMLLibrary()) &&
              next.CheckDatabaseIntegrity();
    againGap = nextGap.longestMs();
    againMs = Library::LastLoadPhaseTimes().total;
    Module1::CloseDatabase();
    Module1::DeleteDatabases();
    waitForTheRefresh();
  }
  Library::ResetState();
  if (!ok || !againOk) {
    std::fprintf(stderr, "load failed:\n%s\n", qPrintable(log.join('\n')));
    return 1;
  }
  if (!listed) {
    std::fprintf(stderr, "the playlist list refresh listed no playlist\n");
    return 1;
  }
  std::printf(
      "total %.1f inserts %.1f insertWait %.1f index %.1f trailerWait %.1f trailerRead %.1f "
      "trailers %d libraryOpen %.1f itemsFetch %.1f loopGap %.1f\n",
      t.total, t.inserts, t.insertWait, t.index, t.trailerWait, t.trailerRead, t.trailers,
      t.libraryOpen, t.itemsFetch, loopGap);
  if (again) std::printf("again %.1f againGap %.1f\n", againMs, againGap);
  return 0;
}
