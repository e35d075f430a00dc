#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>

#include "LibraryFixture.h"
#include "library/LibraryLoad.h"
#include "library/LibraryThreads.h"
#include "library/MenuLists.h"
#include "library/PlaylistList.h"
#include "library/SchedulingDatabase.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

namespace {

class PlaylistList : public LibraryStation {
 protected:
  void SetUp() override {
    LibraryStation::SetUp();
    writeLibrary(sampleLibrary(home() + "/Music/Audio").text());
  }
  // Serves the event loop until the refresh under way has ended (and published).
  static bool waitForRefresh() {
    QDeadlineTimer deadline(30000);
    while (ThreadsMod::GetPLThreadA->busy() && !deadline.hasExpired()) {
      QCoreApplication::processEvents();
      QThread::msleep(2);
    }
    return !ThreadsMod::GetPLThreadA->busy();
  }
  // Runs a refresh until it has published.
  static bool refresh() {
    Module1::GetPlayLists(false);
    return waitForRefresh() && Module1::PlaylistsReady;
  }
  QString programs() const { return musicFolder() + "/Programs/"; }
  // Renames the playlist "Last" to "Lost": the file keeps its size and place, and only its
  // times tell the change (set a minute ahead, past any clock's resolution).
  bool renameLastToLost() {
    LibraryXml xml = sampleLibrary(home() + "/Music/Audio");
    for (XmlPlaylist& playlist : xml.playlists)
      if (playlist.name == "Last") playlist.name = "Lost";
    writeLibrary(xml.text());
    QFile file(defaultLibraryPath());
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                            QFileDevice::FileModificationTime);
  }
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

// The playlists of a hand-written library, with nameless entries before "Gold": each
// search stays inside its own entry, so "Gold" is listed once with its own count.
TEST_F(PlaylistList, xmlRoadSearchesOnlyInsideEachPlaylistEntry) {
  auto entry = [](const QByteArray& keys, int items) {
    QByteArray text = "\t\t<dict>\n" + keys + "\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n";
    for (int i = 0; i < items; ++i)
      text +=
          "\t\t\t\t<dict>\n\t\t\t\t\t<key>Track ID</key><integer>1</integer>\n\t\t\t\t</dict>\n";
    return text + "\t\t\t</array>\n\t\t</dict>\n";
  };
  QByteArray text = "<plist version=\"1.0\">\n<dict>\n\t<key>Playlists</key>\n\t<array>\n";
  for (int i = 0; i < 3; ++i)
    text += entry("\t\t\t<key>Playlist ID</key><integer>7</integer>\n", 4);
  text += entry("\t\t\t<key>Name</key><string>Gold</string>\n", 2);
  text += entry("\t\t\t<key>Playlist ID</key><integer>8</integer>\n", 0);
  text += entry("\t\t\t<key>Name</key><string>Jazz &#38; Blues</string>\n", 1);
  text += "\t</array>\n</dict>\n</plist>\n";
  writeLibrary(text);
  ASSERT_TRUE(refresh());
  EXPECT_EQ(Module1::ITPlaylists,
            QStringList({"•Break (silence)", "•Rotated Playlist", "Gold [2]", "Jazz & Blues [1]"}));
}

TEST_F(PlaylistList, frameworkRoadMergesNamesThatDifferOnlyInLetterCase) {
  LibraryXml xml = sampleLibrary(home() + "/Music/Audio");
  xml.playlists = {{"Été", {101}},  {"ÉTÉ", {101, 102}}, {"été", {}, false, true, false},
                   {"Gold", {101}}, {"Jazz", {102}},     {"GOLD", {101, 102, 108}}};
  for (int i = 0; i < 2000; ++i) xml.playlists.push_back({i % 2 ? "gold" : "jazz", {}});
  writeLibrary(xml.text());
  Module1::UseMusicAPI = true;
  ASSERT_TRUE(refresh());
  EXPECT_EQ(Module1::ITPlaylists, QStringList({"•Break (silence)", "•Rotated Playlist", "GOLD [3]",
                                               "Jazz [1]", "ÉTÉ [2]"}));
  EXPECT_EQ(Module1::ExistingPlaylists,
            QStringList({"•Break (silence)", "•Rotated Playlist", "Gold", "Jazz", "Été"}));
}

// The file is read, never mapped: cut short while the thread reads it, the refresh
// ends with what it read instead of a crash.
TEST_F(PlaylistList, aLibraryCutShortWhileItIsReadDoesNotCrash) {
  LibraryXml xml = sampleLibrary(home() + "/Music/Audio");
  xml.playlists.clear();
  for (int i = 0; i < 15000; ++i)
    xml.playlists.push_back({QString("Playlist %1").arg(i), {101, 102, 108}});
  const QByteArray text = xml.text();
  for (int cut : {2, 10}) {
    SCOPED_TRACE(cut);
    writeLibrary(text);
    Module1::iTunesXMLModificationDate = 0;
    Module1::PlaylistsReady = false;
    Module1::GetPlayLists(false);
    QThread::msleep(cut);
    ASSERT_TRUE(QFile::resize(defaultLibraryPath(), 100));
    ASSERT_TRUE(waitForRefresh());
    EXPECT_LE(Module1::ITPlaylists.size(), 15002);
  }
}

// The refresh that a build's load starts shares the load's read of the playlists; it lists
// what a refresh of its own lists, and a file changed since is read again.
TEST_F(PlaylistList, theRefreshThatALoadStartsListsWhatARefreshAloneLists) {
  ASSERT_TRUE(refresh());
  const QStringList alone = Module1::ITPlaylists, aloneNames = Module1::ExistingPlaylists;
  for (bool changed : {false, true}) {
    SCOPED_TRACE(changed);
    if (changed) ASSERT_TRUE(renameLastToLost());
    Library::ResetState();
    Module1::iTunesXMLModificationDate = 0;
    Module1::PlaylistsReady = false;
    auto program = programWith({"Mixed", "Lost"});
    ASSERT_TRUE(attempt(*program, false));
    ASSERT_TRUE(ThreadsMod::GetPLThreadA);
    ASSERT_TRUE(waitForRefresh());
    ASSERT_TRUE(Module1::PlaylistsReady);
    QStringList texts = alone, names = aloneNames;
    if (changed) {
      texts.replace(texts.indexOf("Last [2]"), "Lost [2]");
      names.replace(names.indexOf("Last"), "Lost");
    }
    EXPECT_EQ(Module1::ITPlaylists, texts);
    EXPECT_EQ(Module1::ExistingPlaylists, names);
    const bool lostLoaded =
        std::any_of(program->PlaylistContents.begin(), program->PlaylistContents.end(),
                    [](const PlaylistCont& c) { return c.name == "Lost"; });
    EXPECT_EQ(lostLoaded, changed);
    Module1::CloseDatabase();
    Module1::DeleteDatabases();
  }
}

// On the framework road the load and the refresh it starts read one open of the library;
// a refresh after the file changed reads the file as it is now, though the load's library
// is still held.
TEST_F(PlaylistList, frameworkRefreshAfterALoadSeesTheFileAsItIsNow) {
  Module1::UseMusicAPI = true;
  auto program = programWith({"Mixed", "Last"});
  ASSERT_TRUE(attempt(*program, true));
  ASSERT_TRUE(ThreadsMod::GetPLThreadA);
  ASSERT_TRUE(waitForRefresh());
  EXPECT_TRUE(Module1::ITPlaylists.contains("Last [2]"))
      << Module1::ITPlaylists.join('|').toStdString();
  ASSERT_TRUE(Module1::iTunesLibraryO);
  Module1::CloseDatabase();
  Module1::DeleteDatabases();

  ASSERT_TRUE(renameLastToLost());
  Module1::PlaylistsReady = false;
  ASSERT_TRUE(refresh());
  EXPECT_TRUE(Module1::ITPlaylists.contains("Lost [2]"))
      << Module1::ITPlaylists.join('|').toStdString();
  EXPECT_FALSE(Module1::ITPlaylists.contains("Last [2]"));
}
