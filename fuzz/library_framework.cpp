// The framework road's reader: the input is the library XML file, read whole.
#include "FuzzSupport.h"
#include "platform/Folders.h"
#include "platform/MusicLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  const QString path = platform::Folders::special(platform::SpecialFolder::Music) +
                       "/iTunes/iTunes Music Library.xml";
  // After a failed write the path could still hold an earlier run's input.
  if (!fuzz::writeInput(path, data, size)) return 0;
  QString error;
  const auto library = platform::MusicLibrary::open(path, &error);
  // A file the reader rejects is an ordinary result, so the run just ends.
  if (!library) return 0;
  for (const platform::LibraryPlaylist& playlist : library->allPlaylists()) {
    // The size is discarded; asking for it makes each item's location get read.
    for (const platform::MediaItem& item : library->items(playlist)) (void)item.location.size();
  }
  return 0;
}
