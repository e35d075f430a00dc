#include "library/LibraryThreads.h"

#include "library/LibraryLocation.h"
#include "platform/DoEvents.h"
#include "store/LogHook.h"

namespace Module1 {
std::shared_ptr<const platform::MusicLibrary> iTunesLibraryO;
}

namespace ThreadsMod {
std::unique_ptr<GetITL> GetITL1;
std::unique_ptr<GetPLItemsThread> GetPLItemsThreadA;
}  // namespace ThreadsMod

void GetITL::run() {
  Module1::iTunesLibraryO.reset();
  error.clear();
  Module1::iTunesLibraryO = platform::MusicLibrary::open(libraryFile, &error);
}

void GetPLItemsThread::run() {
  if (!library || !itlp) return;
  itms = library->items(*itlp);
}

namespace Library {

std::shared_ptr<const platform::MusicLibrary> OpenMusicLibrary() {
  if (!ThreadsMod::GetITL1) ThreadsMod::GetITL1 = std::make_unique<GetITL>();
  GetITL& thread = *ThreadsMod::GetITL1;
  if (!thread.isRunning()) {
    thread.libraryFile = Module1::GetiTunesLibFile();
    thread.start(QThread::LowPriority);
  }
  while (!thread.wait(50)) platform::DoEvents();
  // A failed open reaches the error log as an uncaught error of the thread would.
  if (!Module1::iTunesLibraryO && !thread.error.isEmpty()) LogHook::LogError(thread.error);
  return Module1::iTunesLibraryO;
}

std::optional<std::vector<platform::MediaItem>> FetchPlaylistItems(
    const std::shared_ptr<const platform::MusicLibrary>& library,
    const platform::LibraryPlaylist& playlist) {
  if (!ThreadsMod::GetPLItemsThreadA)
    ThreadsMod::GetPLItemsThreadA = std::make_unique<GetPLItemsThread>();
  GetPLItemsThread& thread = *ThreadsMod::GetPLItemsThreadA;
  while (!thread.wait(5)) platform::DoEvents();
  thread.library = library;
  thread.itlp = &playlist;
  thread.start(QThread::LowPriority);
  while (!thread.wait(5)) platform::DoEvents();
  std::optional<std::vector<platform::MediaItem>> items = std::move(thread.itms);
  thread.library.reset();
  thread.itlp = nullptr;
  thread.itms.reset();
  return items;
}

QString PersistentIdText(quint64 persistentID) {
  return QString::number(persistentID, 16).toUpper().rightJustified(16, u'0');
}

}  // namespace Library
