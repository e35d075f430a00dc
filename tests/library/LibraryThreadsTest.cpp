#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <cstdio>

#include "LibraryFixture.h"
#include "library/LibraryLocation.h"
#include "library/LibraryThreads.h"
#include "library/MenuLists.h"
#include "library/PlaylistList.h"
#include "store/Module1.h"

namespace {

class LibraryThreads : public LibraryStation {};

// A library large enough that reading it keeps a thread busy for a while.
QByteArray largeLibrary(const QString& audioFolder) {
  LibraryXml xml = sampleLibrary(audioFolder);
  const XmlTrack model = xml.tracks.front();
  for (int id = 1000; id < 2500; ++id) {
    XmlTrack track = model;
    track.trackId = id;
    track.persistentId = pid(id);
    xml.tracks.push_back(track);
    xml.playlists.back().trackIds.append(id);
  }
  return xml.text();
}

}  // namespace

TEST_F(LibraryThreads, theOpenedLibraryReachesTheGlobalOnTheMainThread) {
  writeLibrary(sampleLibrary(home() + "/Music/Audio").text());
  ThreadsMod::GetITL1 = std::make_unique<GetITL>();
  GetITL& thread = *ThreadsMod::GetITL1;
  Module1::iTunesLibraryO = std::make_shared<platform::MusicLibrary>(
      std::vector<platform::MediaItem>{}, std::vector<platform::LibraryPlaylist>{});
  thread.begin(defaultLibraryPath());
  EXPECT_FALSE(Module1::iTunesLibraryO);
  ASSERT_TRUE(thread.wait(60000));
  // The run itself never writes the global; the finished signal hands its result over.
  EXPECT_FALSE(Module1::iTunesLibraryO);
  QCoreApplication::processEvents();
  ASSERT_TRUE(Module1::iTunesLibraryO);
  EXPECT_EQ(Module1::iTunesLibraryO->allPlaylists().size(), 10u);

  // The reader's own call takes the result at once, without waiting for the signal.
  const auto library = Library::OpenMusicLibrary();
  ASSERT_TRUE(library);
  EXPECT_EQ(library, Module1::iTunesLibraryO);
  // A library that cannot be opened leaves the global empty and logs why.
  writeLibrary("no library");
  EXPECT_FALSE(Library::OpenMusicLibrary());
  EXPECT_FALSE(Module1::iTunesLibraryO);
  EXPECT_FALSE(errorLog.isEmpty());
}

TEST_F(LibraryThreads, stoppingEndsARefreshWithoutPublishing) {
  writeLibrary(largeLibrary(home() + "/Music/Audio"));
  Module1::UseMusicAPI = true;
  Module1::GetPlayLists(false);
  ASSERT_TRUE(ThreadsMod::GetPLThreadA);
  Library::StopThreads();
  EXPECT_FALSE(ThreadsMod::GetPLThreadA);
  QCoreApplication::processEvents();
  EXPECT_FALSE(Module1::PlaylistsReady);
  // A new request makes a new thread.
  Module1::GetPlayLists(false);
  ASSERT_TRUE(ThreadsMod::GetPLThreadA);
  QDeadlineTimer deadline(60000);
  while (!Module1::PlaylistsReady && !deadline.hasExpired()) {
    QCoreApplication::processEvents();
    QThread::msleep(2);
  }
  EXPECT_TRUE(Module1::PlaylistsReady);
}

// Run as a process of its own by the next test: starts the library threads on the
// station that QUILLSTONE_HOME names and returns while they run, as a command-line mode
// that loads the library would.
TEST(LibraryExitProbe, returnsWhileTheLibraryThreadsRun) {
  if (qEnvironmentVariableIsEmpty("QS_LIBRARY_EXIT_PROBE")) GTEST_SKIP() << "run by the next test";
  Module1::UseMusicAPI = true;
  Module1::GetPlayLists(false);
  ThreadsMod::GetITL1 = std::make_unique<GetITL>();
  ThreadsMod::GetITL1->begin(Library::FindLibraryFile({}));
  const bool running = ThreadsMod::GetPLThreadA->isRunning() && ThreadsMod::GetITL1->isRunning();
  std::printf("threads running at return: %s\n", running ? "yes" : "no");
  std::fflush(stdout);
}

TEST_F(LibraryThreads, aProcessThatReturnsWhileTheThreadsRunExitsCleanly) {
  writeLibrary(largeLibrary(home() + "/Music/Audio"));
  QProcess probe;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QS_LIBRARY_EXIT_PROBE", "1");
  env.insert("QUILLSTONE_HOME", home());
  probe.setProcessEnvironment(env);
  probe.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=LibraryExitProbe.returnsWhileTheLibraryThreadsRun"});
  ASSERT_TRUE(probe.waitForFinished(120000));
  const QString out = probe.readAllStandardOutput(), err = probe.readAllStandardError();
  EXPECT_TRUE(out.contains("threads running at return: yes")) << out.toStdString();
  EXPECT_FALSE(err.contains("QThread: Destroyed while thread is still running"))
      << err.toStdString();
  EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(probe.exitCode(), 0) << err.toStdString();
}
