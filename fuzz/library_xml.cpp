// The library-XML road of the build's load: the input is the library XML file.
#include <QStringList>

#include "FuzzSupport.h"
#include "library/LibraryThreads.h"
#include "library/SchedulingDatabase.h"
#include "platform/Folders.h"
#include "store/FormatSegment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  static const QString path =
      platform::Folders::special(platform::SpecialFolder::Music) + "/iTunes/fuzz library.xml";
  // Playlists of the seeds: the demo station's and the tests' sample library.
  static const QStringList playlists{"Gold",  "Current Hits", "Station IDs",          "Rock & Roll",
                                     "Mixed", "Last",         "\u2022Break (silence)"};
  if (!fuzz::writeInput(path, data, size)) return 0;
  FormatSegment program;
  program.name = "Fuzz";
  // One of the two ways the load takes the playlists' order, picked by the input: from
  // the music application, or from the file itself after a failed attempt.
  fuzz::loadLibrary(program, path, playlists, size % 2 ? "noXMLTracks" : "");
  Module1::CloseDatabase();
  Module1::DeleteDatabases();
  // The load starts the playlist list thread; it must not outlive the run.
  Library::StopThreads();
  return 0;
}
