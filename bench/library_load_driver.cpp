// One build's library load as a whole process, the way a station runs it: the hooks
// registered as at start-up, track properties on, the library found by the settings.
// library_load_driver ROOT PATH|- PLAYLIST...  (ROOT becomes QUILLSTONE_HOME; "-" leaves
// iTunesXMLLocation empty). Prints the load's phase times; exits 0 when the cache is ready.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <cstdio>

#include "engine/timing/TrackTiming.h"
#include "library/LibraryLoad.h"
#include "library/MenuLists.h"
#include "library/PlaylistList.h"
#include "library/SchedulingDatabase.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: library_load_driver ROOT PATH|- PLAYLIST...\n");
    return 2;
  }
  qputenv("QUILLSTONE_HOME", argv[1]);
  QCoreApplication app(argc, argv);
  QStringList log;
  LogHook::Install([&](const QString& line) { log.append(line); },
                   [&](const QString& line) { log.append("error: " + line); });
  engine::registerLibraryHooks();
  const QString path = QString::fromLocal8Bit(argv[2]);
  Module1::iTunesXMLLocation = path == u"-" ? QString() : path;

  FormatSegment program;
  QStringList lines;
  for (int i = 3; i < argc; ++i)
    lines.append(QStringList{"fill", "", "", "", "", QString::fromLocal8Bit(argv[i]), "", "", "",
                             "", "", "", ""}
                     .join('\t'));
  program.Script = lines.join('\r');
  const bool ok = program.GetXMLLibrary() && program.CheckDatabaseIntegrity();
  const Library::LoadPhaseTimes t = Library::LastLoadPhaseTimes();
  Module1::CloseDatabase();
  Module1::DeleteDatabases();
  // As --build does, the playlist list refresh that the load started runs to its end and
  // is published before the process ends.
  const auto& thread = ThreadsMod::GetPLThreadA;
  while (thread && thread->busy()) {
    thread->wait(QDeadlineTimer(50));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  const bool listed = Module1::PlaylistsReady && Module1::ITPlaylists.size() > 2;
  Library::ResetState();
  if (!ok) {
    std::fprintf(stderr, "load failed:\n%s\n", qPrintable(log.join('\n')));
    return 1;
  }
  if (!listed) {
    std::fprintf(stderr, "the playlist list refresh listed no playlist\n");
    return 1;
  }
  std::printf(
      "total %.1f inserts %.1f insertWait %.1f index %.1f trailerWait %.1f trailerRead %.1f "
      "trailers %d\n",
      t.total, t.inserts, t.insertWait, t.index, t.trailerWait, t.trailerRead, t.trailers);
  return 0;
}
