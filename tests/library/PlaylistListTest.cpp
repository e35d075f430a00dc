#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include "LibraryFixture.h"
#include "library/PlaylistList.h"
#include "store/Module1.h"

namespace {

class PlaylistList : public LibraryStation {
 protected:
  void SetUp() override {
    LibraryStation::SetUp();
    writeLibrary(sampleLibrary(home() + "/Music/Audio").text());
  }
  // Runs a refresh and serves the event loop until it has published.
  bool refresh() {
    Module1::GetPlayLists(false);
    QDeadlineTimer deadline(10000);
    while (!Module1::PlaylistsReady && !deadline.hasExpired()) {
      QCoreApplication::processEvents();
      QThread::msleep(2);
    }
    return Module1::PlaylistsReady;
  }
  QString programs() const { return musicFolder() + "/Programs/"; }
};

}  // namespace

TEST_F(PlaylistList, xmlRoadListsPlaylistsWithCountsAfterThePseudoPlaylists) {
  ASSERT_TRUE(refresh());
  EXPECT_EQ(Module1::ITPlaylists, QStringList({"•Break (silence)", "•Rotated Playlist", "Empty [0]",
                                               "Genius [1]", "Hidden [1]", "Last [2]", "mixed [1]",
                                               "Mixed [6]", "Rock & Roll [1]", "Rock & Roll [5]"}));
  EXPECT_EQ(Module1::ExistingPlaylists,
            QStringList({"•Break (silence)", "•Rotated Playlist", "Empty", "Genius", "Hidden",
                         "Last", "mixed", "Mixed", "Rock & Roll", "Rock & Roll"}));
  EXPECT_GT(Module1::iTunesXMLModificationDate, 0);

  // An unchanged file leaves the playlist lists alone; the program lists are rebuilt.
  Module1::ITPlaylists = QStringList{"kept"};
  Module1::PlaylistsReady = false;
  ASSERT_TRUE(writeFile(programs() + "Hour.txt", "Duration:3600:0\rrest"));
  ASSERT_TRUE(refresh());
  EXPECT_EQ(Module1::ITPlaylists, QStringList{"kept"});
  EXPECT_EQ(Module1::ITPrograms, QStringList({"", "Hour.txt"}));
}

TEST_F(PlaylistList, frameworkRoadMergesNamesAndLeavesOutSpecialPlaylists) {
  Module1::UseMusicAPI = true;
  Module1::OnlyShowPlaylistWithRegExMatch = "^[^E]";
  ASSERT_TRUE(refresh());
  EXPECT_EQ(Module1::ITPlaylists, QStringList({"•Break (silence)", "•Rotated Playlist", "Last [2]",
                                               "mixed [1]", "Rock & Roll [1]"}));
  EXPECT_EQ(Module1::ExistingPlaylists,
            QStringList({"•Break (silence)", "•Rotated Playlist", "Last", "Mixed", "Rock & Roll"}));
}

TEST_F(PlaylistList, programFilesNeedTheirDurationLine) {
  ASSERT_TRUE(writeFile(programs() + "b hour.kvprg", "Duration:3600:0\rline"));
  ASSERT_TRUE(writeFile(programs() + "A Short.TXT", "duration:95.7:1800\n"));
  ASSERT_TRUE(writeFile(programs() + "c bundle.kvppb/program.kvprg", "Duration::0\r"));
  ASSERT_TRUE(QDir().mkpath(programs() + "d empty.kvppb"));
  ASSERT_TRUE(writeFile(programs() + "e notes.txt", "Notes\r"));
  ASSERT_TRUE(writeFile(programs() + "f other.m3u", "Duration:10:0\r"));
  ASSERT_TRUE(refresh());
  EXPECT_EQ(Module1::ITPrograms,
            QStringList({"", "A Short.TXT", "b hour.kvprg", "c bundle.kvppb"}));
  EXPECT_EQ(Module1::ITProgramTimes, QList<int>({0, 95, 3600, 0}));
}

TEST_F(PlaylistList, theMarkAloneNeedsNoRun) {
  Module1::GetPlayLists(true);
  EXPECT_TRUE(Module1::PlaylistsReady);
  ASSERT_TRUE(ThreadsMod::GetPLThreadA);
  EXPECT_FALSE(ThreadsMod::GetPLThreadA->isRunning());
  EXPECT_TRUE(Module1::ITPlaylists.isEmpty());
}

TEST_F(PlaylistList, noLibraryFileLeavesThePlaylistsEmpty) {
  QFile::remove(defaultLibraryPath());
  ASSERT_TRUE(refresh());
  EXPECT_TRUE(Module1::ITPlaylists.isEmpty());
  EXPECT_EQ(Module1::ITPrograms, QStringList{""});
}
