// The library-XML road of the build's load: the input is the library XML file.
#include "FuzzSupport.h"
#include "engine/timing/TrackTiming.h"
#include "library/LibraryThreads.h"
#include "library/SchedulingDatabase.h"
#include "platform/Folders.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  static const bool hooks = (engine::registerLibraryHooks(), true);
  (void)hooks;
  const QString path =
      platform::Folders::special(platform::SpecialFolder::Music) + "/iTunes/fuzz library.xml";
  if (!fuzz::writeInput(path, data, size)) return 0;
  Module1::iTunesXMLLocation = path;
  FormatSegment program;
  program.name = "Fuzz";
  // Playlists of the seeds: the demo station's and the tests' sample library.
  QStringList lines;
  for (const char* playlist : {"Gold", "Current Hits", "Station IDs", "Rock & Roll", "Mixed",
                               "Last", "\u2022Break (silence)"})
    lines.append(
        QStringList{"pick", "", "", "", "", playlist, "", "", "", "", "", "", ""}.join('\t'));
  program.Script = lines.join('\r');
  // Both ways the load takes the playlists' order: from the music application, and from
  // the file itself after a failed attempt.
  for (const char* retrying : {"", "noXMLTracks"}) {
    program.retrying = retrying;
    program.PlaylistContents.clear();
    if (program.GetXMLLibrary()) program.CheckDatabaseIntegrity();
    Module1::CloseDatabase();
    Module1::DeleteDatabases();
  }
  // The load starts the playlist list thread; it must not outlive the run.
  Library::StopThreads();
  return 0;
}
