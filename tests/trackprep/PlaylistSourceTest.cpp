/*
 * Checks how a playlist's name is turned into the list of audio files to prepare, and that a run
 * works through that list. The fixture writes a small library XML whose tracks each test one
 * filter rule, and points Module1::iTunesXMLLocation at it. Module1::UseMusicAPI then picks one of
 * two roads through the same library, which differ in order, duplicates and protected tracks. An
 * empty list means that nothing was found, while no list at all means that the run has ended and
 * the page is idle.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QUrl>

#include "store/Module1.h"
#include "support/AudioFixtures.h"
#include "support/TestStation.h"
#include "trackprep/PageSettings.h"
#include "trackprep/PlaylistSource.h"
#include "trackprep/TrackPrepDisplay.h"
#include "trackprep/TrackPrepRun.h"

using ProcessOverlaps::GetPlaylistFiles;

namespace {

// One track of the hand-made library.
struct Track {
  int id;
  QString kind;      // none when empty
  QString location;  // as written into the file
  bool isProtected = false;
};

// The recording display is installed as a plain pointer to a member, so TearDown has to take it
// out again while the fixture still exists.
class PlaylistSourceTest : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    ProcessOverlaps::SetTrackPrepDisplay(&display);
    audio = home() + "/Music Files";
    QDir().mkpath(audio);
    for (const char* name : {"one.wav", "two.wav", "three.wav", "cafe.wav", "rock&roll.wav"})
      ASSERT_TRUE(testaudio::makeTone(audio + "/" + name, 8000, 8000));
    // These files exist, so when they are left out the cause is their kind or file name, not a
    // missing file. Their text content also shows that listing does not open them: locked.m4a is
    // still listed by the XML road.
    for (const char* name :
         {"guide.mp3", "story.mp3", "tool.mp3", "cast.mp3", "notes.txt", "locked.m4a"})
      ASSERT_TRUE(writeFile(audio + "/" + name, "not looked at"));
    // The order here is the library order. Track 11 has no kind at all and is still accepted, so
    // the kind filter rejects known words and does not ask for an audio kind.
    const std::vector<Track> tracks = {
        {1, "WAV audio file", url("one.wav")},
        {2, "Internet audio stream", "http://radio.example/stream.mp3"},
        {3, "PDF document", url("guide.mp3")},
        {4, "Audiobook", url("story.mp3")},
        {5, "iPhone app", url("tool.mp3")},
        {6, "MPEG audio URL", url("cast.mp3")},
        // Case matters in the kind filter: "Stream" is not "stream".
        {7, "Stream Recorder WAV", url("two.wav")},
        // Outside printable ASCII: no clean location.
        {8, "WAV audio file",
         QUrl::fromLocalFile(audio + "/cafe.wav")
             .toString()
             .replace("cafe.wav", QString::fromUtf8("caf\xC3\xA9.wav"))},
        {9, "WAV audio file", url("missing.wav")},
        {10, "Text", url("notes.txt")},
        {11, "", url("three.wav")},
        {12, "Protected AAC audio file", url("locked.m4a"), true},
        // A location with a character reference, decoded before it is looked at.
        {13, "WAV audio file", url("rock&roll.wav").replace("&", "&#38;")},
    };
    // Playlist order differs from library order, and track 1 is in twice.
    writeLibrary(tracks, {{"Rock &#38; Roll", {11, 1, 7, 1, 2, 3, 4, 5, 6, 8, 9, 10, 12}},
                          {"R&#38;B", {13}},
                          {"Jazz", {7}}});
  }
  void TearDown() override {
    ProcessOverlaps::SetTrackPrepDisplay(nullptr);
    TestStation::TearDown();
  }

  // Encoding turns the space of "Music Files" into %20 but leaves "&" as it is, which is why track
  // 13 needs its own replacement to be valid XML.
  QString url(const QString& name) const {
    return QString::fromUtf8(QUrl::fromLocalFile(audio + "/" + name).toEncoded());
  }

  // Names, kinds and locations go into the XML as given, so the caller has to write "&" as a
  // character reference.
  void writeLibrary(const std::vector<Track>& tracks,
                    const std::vector<std::pair<QString, std::vector<int>>>& playlists) {
    QString text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "\t<key>Tracks</key>\n\t<dict>\n";
    for (const Track& t : tracks) {
      // The first arg fills both places of %1; the second pads the number to 12 digits, so track 7
      // gets ABCD000000000007.
      text += QString(
                  "\t\t<key>%1</key>\n\t\t<dict>\n\t\t\t<key>Track ID</key><integer>%1</integer>\n"
                  "\t\t\t<key>Persistent ID</key><string>ABCD%2</string>\n")
                  .arg(t.id)
                  .arg(t.id, 12, 10, QChar('0'));
      if (!t.kind.isEmpty()) text += "\t\t\t<key>Kind</key><string>" + t.kind + "</string>\n";
      if (t.isProtected) text += "\t\t\t<key>Protected</key><true/>\n";
      // The location is joined with + and not passed through arg, because a later arg would take
      // the %20 in it for a place marker.
      text += "\t\t\t<key>Location</key><string>" + t.location + "</string>\n\t\t</dict>\n";
    }
    text += "\t</dict>\n\t<key>Playlists</key>\n\t<array>\n";
    int playlistId = 500;
    for (const auto& [name, items] : playlists) {
      // The playlist name is filled in before the number, so a name must not contain a marker such
      // as %2. Numbers count up from 500 in the order given.
      text += QString(
                  "\t\t<dict>\n\t\t\t<key>Name</key><string>%1</string>\n"
                  "\t\t\t<key>Playlist ID</key><integer>%2</integer>\n"
                  "\t\t\t<key>Playlist Persistent ID</key><string>FEED%2</string>\n"
                  "\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n")
                  .arg(name)
                  .arg(playlistId++);
      for (int id : items)
        text += QString(
                    "\t\t\t\t<dict>\n\t\t\t\t\t<key>Track ID</key><integer>%1</integer>\n"
                    "\t\t\t\t</dict>\n")
                    .arg(id);
      text += "\t\t\t</array>\n\t\t</dict>\n";
    }
    text += "\t</array>\n</dict>\n</plist>\n";
    const QString path = home() + "/Library.xml";
    ASSERT_TRUE(writeFile(path, text.toUtf8()));
    Module1::iTunesXMLLocation = path;
  }

  ProcessOverlaps::RecordingTrackPrepDisplay display;
  QString audio;
};

// The XML road gives library order with each track once; the framework road playlist
// order with duplicates and without protected tracks. Both leave out streams, documents,
// books, applications, web links, unclean, missing and non-audio locations.
TEST_F(PlaylistSourceTest, bothRoadsGiveThePlaylistsAudioFilesInTheirOwnOrder) {
  Module1::UseMusicAPI = false;
  // Of the twelve different tracks in the playlist, 1, 7, 11 and 12 pass, in library order. The
  // name matches in other letter case and after its "&#38;" is decoded.
  EXPECT_EQ(GetPlaylistFiles("rock & roll"),
            (QStringList{url("one.wav"), url("two.wav"), url("three.wav"), url("locked.m4a")}));
  Module1::UseMusicAPI = true;
  // The items start 11, 1, 7, 1, and that order and the repeat are kept; protected track 12 is
  // dropped.
  EXPECT_EQ(GetPlaylistFiles("ROCK & ROLL"),
            (QStringList{url("three.wav"), url("one.wav"), url("two.wav"), url("one.wav")}));
  EXPECT_TRUE(display.calls.isEmpty()) << "the page stays running for the file loop";

  // The last playlist's block ends at the end of the array.
  for (bool framework : {false, true}) {
    Module1::UseMusicAPI = framework;
    EXPECT_EQ(GetPlaylistFiles("Jazz"), QStringList{url("two.wav")});
    EXPECT_EQ(GetPlaylistFiles("r&b"), QStringList{url("rock&roll.wav")});
    // An unknown playlist gives an empty list, not the nullopt that ends a run.
    EXPECT_EQ(GetPlaylistFiles("Blues"), QStringList());
  }
}

// The library's own row and an empty name end the run idle; a missing or cut library
// gives no files.
TEST_F(PlaylistSourceTest, theLibraryRowEndsTheRunAndABrokenLibraryGivesNoFiles) {
  for (const QString& name : {QString("Library"), QString("library"), QString()}) {
    // Clearing the calls first makes sure that ShowIdle comes from this name and not from the one
    // before.
    display.calls.clear();
    EXPECT_EQ(GetPlaylistFiles(name), std::nullopt);
    EXPECT_TRUE(display.calls.contains("ShowIdle"));
  }
  const QByteArray whole = readFile(Module1::iTunesXMLLocation);
  // Cuts the file just before its playlists, so the tracks can still be read but no playlist can
  // be found.
  ASSERT_TRUE(writeFile(Module1::iTunesXMLLocation, whole.left(whole.indexOf("<key>Playlists"))));
  for (bool framework : {false, true}) {
    Module1::UseMusicAPI = framework;
    EXPECT_EQ(GetPlaylistFiles("Jazz"), QStringList());
  }
  QFile::remove(Module1::iTunesXMLLocation);
  Module1::UseMusicAPI = false;
  EXPECT_EQ(GetPlaylistFiles("Jazz"), QStringList());
}

// A value, where there is one, is taken unchanged, even with "&&" in it. Otherwise the name is
// made from the row's text: the last bracketed count goes, so "Live [1999] [12]" keeps its year,
// and "&&" becomes "&".
TEST(PlaylistNameOfRow, theRowsValueElseItsTextWithoutTheCount) {
  struct Case {
    const char* text;
    const char* value;
    const char* name;
  };
  const Case cases[] = {
      {"Rock [1,112]", "", "Rock"},
      {"Live [1999] [12]", "", "Live [1999]"},
      {"Rock && Roll [2]", "", "Rock & Roll"},
      {"Plain", "", "Plain"},
      {"R&B && Soul [4]", "R&B && Soul", "R&B && Soul"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProcessOverlaps::PlaylistNameOfRow(c.text, c.value), c.name) << c.text;
}

// A run over a playlist row: one row per file, each with its file's POSIX path.
TEST_F(PlaylistSourceTest, aRunOverAPlaylistRowPreparesItsFiles) {
  Module1::UseMusicAPI = false;
  // The run takes its playlist from the page settings, so these must be set before it starts.
  ProcessOverlaps::Page().TrackPrepPlaylistMenu = 1;
  ProcessOverlaps::Page().playlist = "Jazz";
  ProcessOverlaps::ProcessiTunesSelection(ProcessOverlaps::kModeProcess, QString(), true);
  QDeadlineTimer deadline(30000);
  // The jobs finish through the event loop, so the test has to keep it turning. The deadline of 30
  // seconds stops a stuck job from hanging the whole test program.
  while (trackprep::JobsPending() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_EQ(display.rows.size(), 1);
  EXPECT_EQ(display.rows[0][1], "Changed properties");
  // The row shows a plain path with a real space, although the playlist gave a URL with %20.
  EXPECT_EQ(display.rows[0][7], audio + "/two.wav");
}

}  // namespace
