/*
 * Opens the music library and fetches playlist items on two reused worker threads while the
 * calling thread keeps serving events. OpenMusicLibrary starts or joins a run of GetITL, whose
 * result passes through opened_ into Module1::iTunesLibraryO once the run has ended.
 * FetchPlaylistItems lends its arguments to the other thread for one run. Making either thread
 * registers StopThreads, which waits for both and for the playlist list thread before it destroys
 * them.
 */
#include "library/LibraryThreads.h"

#include <QCoreApplication>

#include "library/LibraryLocation.h"
#include "library/PlaylistList.h"
#include "platform/DoEvents.h"
#include "store/LogHook.h"

namespace Module1 {
std::shared_ptr<const platform::MusicLibrary> iTunesLibraryO;
}

namespace ThreadsMod {
std::unique_ptr<GetITL> GetITL1;
std::unique_ptr<GetPLItemsThread> GetPLItemsThreadA;
}  // namespace ThreadsMod

GetITL::GetITL() {
  Library::StopThreadsAtExit();
  // The thread object lives on the main thread, so the hand-over runs there.
  connect(this, &QThread::finished, this, &GetITL::takeResult, Qt::QueuedConnection);
}

void GetITL::begin(const QString& file) {
  Module1::iTunesLibraryO.reset();
  libraryFile = file;
  error.clear();
  opened_.reset();
  resultWaiting_ = true;
  start(QThread::LowPriority);
}

void GetITL::takeResult() {
  // The queued finished signal can arrive after a direct call took the result, or after begin
  // started another run; in both cases the global must stay as it is.
  if (!resultWaiting_ || !isFinished()) return;
  resultWaiting_ = false;
  Module1::iTunesLibraryO = std::move(opened_);
}

void GetITL::run() { opened_ = Library::SharedMusicLibrary(libraryFile, &error); }

GetPLItemsThread::GetPLItemsThread() { Library::StopThreadsAtExit(); }

void GetPLItemsThread::run() {
  if (!library || !itlp) return;
  itms = library->items(*itlp);
}

namespace Library {

std::shared_ptr<const platform::MusicLibrary> OpenMusicLibrary() {
  if (!ThreadsMod::GetITL1) ThreadsMod::GetITL1 = std::make_unique<GetITL>();
  GetITL& thread = *ThreadsMod::GetITL1;
  if (!thread.isRunning()) thread.begin(Module1::GetiTunesLibFile());
  // Short waits, so that the window's events never wait long for the open.
  while (!thread.wait(5)) platform::DoEvents();
  // The wait can end before the queued finished signal is delivered, so the result is taken here.
  thread.takeResult();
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
  // Set only after the wait above, since a run still under way reads both fields.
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

void StopThreads() {
  if (ThreadsMod::GetPLThreadA) ThreadsMod::GetPLThreadA->requestInterruption();
  for (QThread* thread :
       std::initializer_list<QThread*>{ThreadsMod::GetPLThreadA.get(), ThreadsMod::GetITL1.get(),
                                       ThreadsMod::GetPLItemsThreadA.get()})
    if (thread) thread->wait();
  ThreadsMod::GetPLThreadA.reset();
  ThreadsMod::GetITL1.reset();
  ThreadsMod::GetPLItemsThreadA.reset();
}

void StopThreadsAtExit() {
  // Removed first, so that the routine stays registered once however many threads are made.
  qRemovePostRoutine(&StopThreads);
  qAddPostRoutine(&StopThreads);
}

QString PersistentIdText(quint64 persistentID) {
  // Sixteen upper-case hex digits written straight into one text: a row's identifier
  // costs one allocation, not three.
  QString text(16, Qt::Uninitialized);
  QChar* digits = text.data();
  // The lowest four bits fill the last place first, and all sixteen places are written: 0x1F gives
  // 000000000000001F.
  for (int i = 15; i >= 0; --i, persistentID >>= 4) {
    const int digit = int(persistentID & 0xF);
    digits[i] = QChar(digit < 10 ? u'0' + digit : u'A' + digit - 10);
  }
  return text;
}

}  // namespace Library
