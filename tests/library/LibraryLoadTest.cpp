#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QUrl>
#include <algorithm>

#include "LibraryFixture.h"
#include "library/LibraryLoad.h"
#include "library/SchedulingDatabase.h"
#include "platform/MusicApp.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "support/FileSizeLimit.h"

namespace {

const QString kBreak = "•Break (silence)";
const QStringList kScript{"Rock & Roll",      "Mixed", "mixed", "Empty", "Last",
                          "No Such Playlist", kBreak};

QStringList idsOf(const FormatSegment& program, const QString& name) {
  for (const PlaylistCont& c : program.PlaylistContents)
    if (c.name == name) return c.ids;
  return {"<no container>"};
}

QStringList containerNames(const FormatSegment& program) {
  QStringList names;
  for (const PlaylistCont& c : program.PlaylistContents) names.append(c.name);
  return names;
}

// A music application that answers from a table, for orders the library file does not
// give.
class TableMusicApp : public platform::MusicApp {
 public:
  explicit TableMusicApp(QMap<QString, QString> answers) : answers_(std::move(answers)) {}
  platform::TrackOrderAnswer playlistTrackOrder(const QString& name,
                                                platform::MusicAppKind) override {
    asked.append(name);
    if (name == "fails") return {false, {}, "no answer", false};
    return {true, answers_.value(name), {}, false};
  }
  QStringList asked;

 private:
  QMap<QString, QString> answers_;
};

class LibraryLoad : public LibraryStation {
 protected:
  void SetUp() override {
    LibraryStation::SetUp();
    audio = home() + "/Music/Audio";
    writeLibrary(sampleLibrary(audio).text());
  }
  QString audio;
};

}  // namespace

TEST_F(LibraryLoad, xmlRoadLoadsTheSampleLibraryWithTheMusicAppOrder) {
  auto program = programWith(kScript);
  ASSERT_TRUE(attempt(*program, false));

  EXPECT_EQ(containerNames(*program),
            QStringList({kBreak, "Rock & Roll", "Mixed", "mixed", "Empty", "Last"}));
  EXPECT_EQ(program->playlistsinScriptNUM, 6);
  EXPECT_EQ(idsOf(*program, kBreak), QStringList{"9999999"});
  // The stream and the PDF leave; the track listed twice stays twice.
  EXPECT_EQ(idsOf(*program, "Rock & Roll"), QStringList({pid(101), pid(102), pid(101)}));
  // The DRM track listed twice leaves no identifier behind; the track without a
  // persistent ID is in the order under its Track ID.
  EXPECT_EQ(idsOf(*program, "Mixed"), QStringList({pid(102), pid(106), "107", pid(108)}));
  EXPECT_EQ(idsOf(*program, "mixed"), QStringList{pid(101)});
  EXPECT_EQ(idsOf(*program, "Last"), QStringList({pid(101), pid(108)}));
  EXPECT_EQ(program->PlaylistContents[1].rawcount, 5);

  const auto table = rows();
  ASSERT_EQ(table.size(), 6u);
  const auto& first = table[0];
  EXPECT_EQ(first["id"], pid(101));
  EXPECT_EQ(first["title"], "Rock & Roll Song");
  EXPECT_EQ(first["artist"], "Artist & Co");
  EXPECT_EQ(first["composer"], "Composer One");
  EXPECT_EQ(first["album"], "Album <1>");
  EXPECT_EQ(first["comment"], "c <3");
  EXPECT_EQ(first["genre"], "Rock");
  EXPECT_EQ(first["year"], "1999");
  EXPECT_EQ(first["tracknumber"], "10007");
  EXPECT_EQ(first["duration"], "180000.0");
  EXPECT_EQ(first["tone"], "0.0");
  EXPECT_EQ(first["persistentid"], pid(101));
  EXPECT_EQ(first["filepath"], "file://" + audio + "/one%20song.mp3");
  EXPECT_EQ(first["playlists"], "|+|Rock & Roll|+|mixed|+|Last|+|");
  EXPECT_EQ(table[1]["id"], pid(102));
  EXPECT_EQ(table[1]["tracknumber"], "10000");
  EXPECT_EQ(table[1]["duration"], "0.0");
  EXPECT_EQ(table[1]["playlists"], "|+|Rock & Roll|+|Mixed|+|");
  // A track whose file is gone is loaded; track selection checks the file.
  EXPECT_EQ(table[2]["title"], "Gone Song");
  EXPECT_EQ(table[3]["id"], "107");
  EXPECT_EQ(table[3]["persistentid"], "");
  EXPECT_EQ(table[4]["title"], "Less <than>");
  EXPECT_EQ(table[4]["playlists"], "|+|Mixed|+|Last|+|");
  const auto& silence = table[5];
  EXPECT_EQ(silence["id"], "9999999");
  EXPECT_EQ(silence["artist"], "Quillstone");
  EXPECT_EQ(silence["title"], "Break");
  EXPECT_EQ(silence["album"], "");
  EXPECT_EQ(silence["duration"], "5.0");
  EXPECT_EQ(silence["tracknumber"], "<null>");
  EXPECT_EQ(silence["playlists"], "<null>");
  EXPECT_TRUE(silence["filepath"].endsWith("/Resources/silence.aif"));

  EXPECT_TRUE(logged("<time>Getting playlist data from iTunes..."));
  EXPECT_TRUE(logged("<time>Getting track data from iTunes XML"));
  EXPECT_TRUE(
      logged("Duplicate playlist found: Rock & Roll. The actual playlist used below might "
             "not be the one you intended. Make sure you only have unique playlists and "
             "playlist folders in iTunes."));
  EXPECT_TRUE(
      errorLogged("Duplicate playlist found: Rock & Roll. Make sure you only have unique "
                  "playlists and playlist folders in iTunes."));
  EXPECT_TRUE(logged("Talking to iTunes got no tracks for playlist Empty, trying XML"));
  EXPECT_TRUE(logged("Playable track(s): 5 of 5 total for playlist Rock & Roll"));
  EXPECT_TRUE(logged("Playable track(s): 0 of 0 total for playlist Empty"));
  EXPECT_TRUE(logged("<time>6 track entries found in XML for 6 playlist(s)"));
  EXPECT_TRUE(program->retrying.isEmpty());
}

TEST_F(LibraryLoad, xmlRoadWithAChosenFileTakesTrackIdsFromTheXml) {
  Module1::iTunesXMLLocation = defaultLibraryPath();
  auto program = programWith({"Mixed", "Last"});
  auto app = std::make_unique<TableMusicApp>(QMap<QString, QString>{});
  auto* asked = &app->asked;
  platform::MusicApp::setInstance(std::move(app));
  ASSERT_TRUE(attempt(*program, false));
  EXPECT_TRUE(asked->isEmpty());
  EXPECT_TRUE(logged("<time>Getting playlist data from XML..."));
  EXPECT_EQ(idsOf(*program, "Mixed"), QStringList({"102", "106", "107", "108"}));
  EXPECT_EQ(idsOf(*program, "Last"), QStringList({"101", "108"}));
  const auto table = rows();
  ASSERT_EQ(table.size(), 6u);
  // Without a persistent ID the track is matched by its Track ID alone.
  EXPECT_EQ(table[3]["id"], "107");
  EXPECT_EQ(table[3]["persistentid"], "");
  EXPECT_EQ(table[4]["playlists"], "|+|Mixed|+|Last|+|");
}

TEST_F(LibraryLoad, aTrackInAnAppOrderedAndAnXmlOrderedPlaylistIsWantedUnderOneId) {
  platform::MusicApp::setInstance(std::make_unique<TableMusicApp>(
      QMap<QString, QString>{{"Rock & Roll", pid(101) + ", " + pid(102)}, {"Last", ""}}));
  auto program = programWith({"Rock & Roll", "Last"});
  ASSERT_TRUE(attempt(*program, false));
  EXPECT_TRUE(logged("Talking to iTunes got no tracks for playlist Last, trying XML"));
  EXPECT_EQ(idsOf(*program, "Last"), QStringList({pid(101), pid(108)}));
  const auto table = rows();
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[0]["id"], pid(101));
  EXPECT_EQ(table[0]["playlists"], "|+|Rock & Roll|+|Last|+|");
  EXPECT_EQ(table[2]["id"], pid(108));
}

TEST_F(LibraryLoad, theSilenceBreakKeepsItsIdBesideAppOrderedPlaylists) {
  // A track whose Track ID reads like the silence break's id is not the break.
  LibraryXml xml = sampleLibrary(audio);
  XmlTrack nines = xml.tracks.front();
  nines.trackId = 9999999, nines.persistentId = "00000000009999AA", nines.name = "Nines";
  xml.tracks.push_back(nines);
  writeLibrary(xml.text());
  auto program = programWith({kBreak, "Last"});
  ASSERT_TRUE(attempt(*program, false));
  EXPECT_EQ(idsOf(*program, kBreak), QStringList{"9999999"});
  const auto table = rows();
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0]["playlists"], "|+|Last|+|");
  EXPECT_EQ(table[2]["title"], "Break");
}

TEST_F(LibraryLoad, bothRoadsGiveTheSameCache) {
  auto xml = programWith(kScript);
  ASSERT_TRUE(attempt(*xml, false));
  const auto xmlRows = rows();
  Module1::CloseDatabase();
  Module1::DeleteDatabases();

  auto framework = programWith(kScript);
  ASSERT_TRUE(attempt(*framework, true));
  const auto frameworkRows = rows();
  EXPECT_TRUE(logged("<time>Getting playlist data from Music app..."));

  // The framework road passes over the empty playlist; the other containers agree, but
  // for the track without a persistent ID, which is no media item on that road.
  ASSERT_EQ(framework->PlaylistContents.size() + 1, xml->PlaylistContents.size());
  for (const PlaylistCont& c : framework->PlaylistContents) {
    QStringList xmlIds = idsOf(*xml, c.name);
    xmlIds.removeAll("107");
    EXPECT_EQ(c.ids, xmlIds) << c.name;
  }
  // The framework road writes a row per playlist visit; its last row of each track is
  // the XML road's row (the year of a track without one reads "0" there).
  QMap<QString, QMap<QString, QString>> lastRowOf;
  for (const auto& row : frameworkRows) lastRowOf[row["id"]] = row;
  EXPECT_EQ(frameworkRows.size(), 10u);
  ASSERT_EQ(lastRowOf.size() + 1, qsizetype(xmlRows.size()));
  for (auto row : xmlRows) {
    if (row["id"] == "107") continue;
    if (row["id"] != "9999999" && row["year"].isEmpty()) row["year"] = "0";
    EXPECT_EQ(lastRowOf[row["id"]], row) << row["id"].toStdString();
  }
  EXPECT_TRUE(logged("<time>10 track entries found for 5 playlist(s)"));
}

// On the framework road the library's first two playlists stand for the silence break and
// the rotated playlist: the break is taken when the first one has items, and neither is
// ever taken under its own name.
TEST_F(LibraryLoad, frameworkRoadGivesTheFirstTwoPlaylistsTheTurnsOfTheBreakAndTheRotation) {
  auto program = programWith({"Library", "Music"});
  EXPECT_TRUE(program->GetMusicLibrary());
  EXPECT_EQ(containerNames(*program), QStringList());
  EXPECT_TRUE(logged("No usable playlists found in script"));

  // The break follows the items of the first playlist, wherever the script names it.
  LibraryXml xml = sampleLibrary(audio);
  schedulerLog.clear();
  program = programWith({"Last", kBreak});
  ASSERT_TRUE(attempt(*program, true));
  EXPECT_EQ(containerNames(*program), QStringList({kBreak, "Last"}));
  xml.playlists[0].trackIds.clear();
  xml.playlists[0].hasItems = false;
  writeLibrary(xml.text());
  program = programWith({"Last", kBreak});
  ASSERT_TRUE(attempt(*program, true));
  EXPECT_EQ(containerNames(*program), QStringList({"Last"}));
}

TEST_F(LibraryLoad, frameworkRoadTakesALaterPlaylistOfTheNameTheFirstTwoCarry) {
  platform::MusicApp::setInstance(std::make_unique<TableMusicApp>(QMap<QString, QString>{}));
  LibraryXml xml = sampleLibrary(audio);
  // "Rock & Roll" first, "Mixed" second, then "Rock & Roll" (track 108) and "mixed" (101).
  xml.playlists.erase(xml.playlists.begin(), xml.playlists.begin() + 2);
  writeLibrary(xml.text());
  auto program = programWith({"Rock & Roll", "Mixed"});
  ASSERT_TRUE(attempt(*program, true));
  EXPECT_EQ(containerNames(*program), QStringList({"Rock & Roll", "mixed"}));
  EXPECT_EQ(idsOf(*program, "Rock & Roll"), QStringList({pid(108)}));
  EXPECT_EQ(idsOf(*program, "mixed"), QStringList({pid(101)}));
  for (const QString& line : schedulerLog) EXPECT_FALSE(line.startsWith("Duplicate")) << line;
}

TEST_F(LibraryLoad, frameworkRoadFallsBackToTheLibraryOrder) {
  platform::MusicApp::setInstance(std::make_unique<TableMusicApp>(QMap<QString, QString>{}));
  auto program = programWith({"Mixed"});
  ASSERT_TRUE(attempt(*program, true));
  const QString line =
      "Talking to Music app got no tracks for playlist Mixed, using default playlist order";
  EXPECT_TRUE(logged(line));
  EXPECT_TRUE(errorLogged(line));
  EXPECT_EQ(idsOf(*program, "Mixed"), QStringList({pid(102), pid(106), pid(108)}));
  EXPECT_EQ(program->PlaylistContents[0].rawcount, 5);
  EXPECT_TRUE(logged("Playable track(s): 3 of 5 total for playlist Mixed"));
}

TEST_F(LibraryLoad, unusablePlaylistGivesTheRoadsOwnMark) {
  LibraryXml xml = sampleLibrary(audio);
  xml.playlists.push_back({"Unplayable", {103, 104, 105}});
  writeLibrary(xml.text());
  for (bool framework : {false, true}) {
    SCOPED_TRACE(framework);
    auto program = programWith({"Unplayable"});
    EXPECT_FALSE(attempt(*program, framework));
    // The XML road counts the identifiers before the track pass drops them.
    EXPECT_EQ(program->retrying, framework ? "noXML" : "noXMLTracks");
    EXPECT_FALSE(databaseExists());
  }
  EXPECT_TRUE(
      logged("<time>Found playlist data but unable to get matching track data from XML. "
             "Will use XML for playlist data on retry"));
  EXPECT_TRUE(logged("Unable to get tracks for playlist Unplayable"));
  EXPECT_TRUE(logged("<time>No tracks found in playlists"));
  EXPECT_TRUE(errorLogged("No tracks found In playlists"));
}

// Items whose track entries are missing leave the playable count, but their identifiers
// gave no row: the attempt asks its retry to take the XML's own Track IDs.
TEST_F(LibraryLoad, itemsWithoutTrackEntriesSendTheRetryToTheXml) {
  LibraryXml xml = sampleLibrary(audio);
  xml.playlists.push_back({"Dangling", {901, 902}});
  writeLibrary(xml.text());
  const QString noRows =
      "Found playlist data but unable to get matching track data from XML. Will use XML for "
      "playlist data on retry";
  for (const QStringList& playlists : {QStringList{"Dangling"}, QStringList{kBreak, "Dangling"}}) {
    SCOPED_TRACE(playlists.join(", ").toStdString());
    schedulerLog.clear();
    errorLog.clear();
    auto program = programWith(playlists);
    EXPECT_FALSE(attempt(*program, false));
    EXPECT_EQ(program->retrying, "noXMLTracks");
    EXPECT_TRUE(logged("Playable track(s): 0 of 2 total for playlist Dangling"));
    EXPECT_TRUE(logged("<time>" + noRows)) << schedulerLog.join('\n').toStdString();
    EXPECT_TRUE(errorLogged(noRows));
    EXPECT_FALSE(logged("<time>No tracks found in playlists"));
    // The retry, as the builder makes it.
    program->PlaylistContents.clear();
    schedulerLog.clear();
    EXPECT_FALSE(attempt(*program, false));
    EXPECT_TRUE(logged("<time>Getting playlist data from XML..."));
    EXPECT_FALSE(logged("<time>Getting playlist data from iTunes..."));
    EXPECT_EQ(program->retrying, "noXMLTracks");
  }
}

// The result matrix of the load: silence flag, containers, track entries, identifiers.
TEST_F(LibraryLoad, resultMatrix) {
  struct Case {
    QStringList playlists;
    bool result;
    QString retrying;
    QString line;
    size_t rows;
  };
  const Case cases[] = {
      {{kBreak}, true, "", "Only playlist used in script is •Break (silence)", 1},
      {{"No Such Playlist"}, false, "NoRecordSets", "No usable playlists found in script", 0},
      {{kBreak, "Empty"}, false, "noXML", "<time>No tracks found in playlists", 0},
      {{"Empty"}, false, "noXML", "<time>No tracks found in playlists", 0},
      {{kBreak, "Last"}, true, "", "<time>3 track entries found in XML for 2 playlist(s)", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.playlists.join(", ").toStdString());
    schedulerLog.clear();
    auto program = programWith(c.playlists);
    EXPECT_EQ(attempt(*program, false), c.result);
    EXPECT_EQ(program->retrying, c.retrying);
    EXPECT_TRUE(logged(c.line)) << schedulerLog.join("\n").toStdString();
    EXPECT_EQ(rows().size(), c.rows);
    // A failed load leaves no database; one that returned true leaves its rows.
    EXPECT_EQ(databaseExists(), loaded);
  }
  // The silence break alone names no playlist source.
  schedulerLog.clear();
  auto program = programWith({kBreak});
  ASSERT_TRUE(program->GetXMLLibrary());
  EXPECT_FALSE(logged("<time>Getting playlist data from iTunes..."));
  EXPECT_TRUE(logged("<time>1 track entries found in XML for 1 playlist(s)"));
}

TEST_F(LibraryLoad, retryTakesTheXmlOrderAndKeepsTheRotatedPlaylist) {
  int rotations = 0;
  Library::setStartPlaylistHook([&](FormatSegment&, bool start) {
    EXPECT_FALSE(start);
    ++rotations;
    return QString("Last");
  });
  auto app = std::make_unique<TableMusicApp>(QMap<QString, QString>{});
  auto* asked = &app->asked;
  platform::MusicApp::setInstance(std::move(app));
  for (bool framework : {false, true}) {
    SCOPED_TRACE(framework);
    rotations = 0;
    asked->clear();
    auto program = programWith({"•Rotated Playlist"});
    ASSERT_TRUE(attempt(*program, framework));
    program->retrying = "noXMLTracks";
    program->PlaylistContents.clear();
    ASSERT_TRUE(attempt(*program, framework));
    EXPECT_EQ(rotations, 1);
    EXPECT_EQ(program->rotatedPlaylist, "Last");
    EXPECT_EQ(idsOf(*program, "Last").size(), 2);
    // After "noXMLTracks" the XML road no longer asks the music application.
    EXPECT_EQ(asked->size(), framework ? 2 : 1);
  }
  EXPECT_EQ(schedulerLog.count("Rotated Playlist=Last"), 2);
  EXPECT_TRUE(logged("<time>Getting playlist data from XML..."));
}

TEST_F(LibraryLoad, cancelWritesNothingAndKeepsTheMark) {
  for (bool framework : {false, true}) {
    auto program = programWith({"Last"});
    program->retrying = "noXML";
    Module1::CancelScheduling = true;
    EXPECT_FALSE(framework ? program->GetMusicLibrary() : program->GetXMLLibrary());
    EXPECT_EQ(program->retrying, "noXML");
    EXPECT_FALSE(databaseExists());
  }
}

TEST_F(LibraryLoad, aMusicAppThatDoesNotAnswerEndsTheLoadThroughTheExceptionPath) {
  platform::MusicApp::setInstance(std::make_unique<TableMusicApp>(QMap<QString, QString>{}));
  LibraryXml xml = sampleLibrary(audio);
  xml.playlists.push_back({"fails", {101}});
  writeLibrary(xml.text());
  auto program = programWith({"fails"});
  EXPECT_FALSE(attempt(*program, false));
  EXPECT_EQ(program->retrying, "NoXML");
  EXPECT_TRUE(
      logged("<time>Exception: Failed to load iTunes xml. Failed at: rotating through "
             "playlists in script array"));
  // The reason goes beside the step mark, in both logs.
  EXPECT_TRUE(logged("Reason: no answer"));
  EXPECT_TRUE(errorLogged("Reason: no answer"));
  EXPECT_FALSE(databaseExists());
}

TEST_F(LibraryLoad, libraryPathReplacementAndOverlapShapeTheRow) {
  Module1::LibraryPathSearch = audio.toUpper();
  Module1::LibraryPathReplace = "/Volumes/Music";
  auto program = programWith({"Last"});
  program->overlap = 1.5;
  ASSERT_TRUE(attempt(*program, false));
  const auto table = rows();
  EXPECT_EQ(table[0]["filepath"], "file:///Volumes/Music/one%20song.mp3");
  EXPECT_EQ(table[0]["duration"], "178500.0");

  // With track properties on, a registered reduction gives the length.
  Library::setInOutReductionHook([](const QString& url, bool overlap) -> Library::InOutReduction {
    EXPECT_TRUE(overlap);
    const int reduction = url.endsWith("one%20song.mp3") ? 2500 : 0;
    return [reduction](FormatSegment&, qint64) { return reduction; };
  });
  ASSERT_TRUE(attempt(*program, true));
  EXPECT_EQ(rows()[0]["duration"], "177500.0");
  // The framework road hands the location over as the library gives it.
  EXPECT_TRUE(rows()[0]["filepath"].startsWith("file://" + audio));
}

TEST_F(LibraryLoad, aLocationThatIsNoFileUrl) {
  LibraryXml xml = sampleLibrary(audio);
  XmlTrack plain;
  plain.trackId = 109, plain.persistentId = pid(109), plain.name = "Plain Path";
  plain.location = audio + "/plain.mp3";
  xml.tracks.push_back(plain);
  xml.playlists.push_back({"Plain", {109}});
  writeLibrary(xml.text());
  // The XML road takes the location as it stands; the framework road needs a file.
  auto program = programWith({"Plain"});
  EXPECT_TRUE(attempt(*program, false));
  EXPECT_EQ(rows()[0]["filepath"], audio + "/plain.mp3");
  EXPECT_FALSE(attempt(*program, true));
  EXPECT_EQ(program->retrying, "noXML");
}

TEST_F(LibraryLoad, scriptPlaylistsAreTheSixthAndSeventhFieldsOnce) {
  FormatSegment program;
  program.Script =
      "pick\t\t\t\t\tGold\tJazz\t\r"
      "fill\t\t\t\t\tgold\t\t\r"
      "play\t\t\t\t\t\tJazz\r"
      "spot\t\t\t\t2\t0-Default\r";
  program.GetPlaylistsinScript();
  EXPECT_EQ(program.PlaylistsInScript, QStringList({"Gold", "Jazz", "0-Default"}));
  EXPECT_EQ(program.playlistsinScriptNUM, 3);
}

TEST(GetOrderedPlaylistIDs, splitsTheAnswerAndTrimsEachId) {
  const struct {
    QString answer;
    QStringList ids;
  } cases[] = {{"A1, B2", {"A1", "B2"}}, {"A1,,B2", {"A1", "", "B2"}}, {"", {}}, {" \n", {""}}};
  for (const auto& c : cases) {
    platform::MusicApp::setInstance(
        std::make_unique<TableMusicApp>(QMap<QString, QString>{{"P", c.answer}}));
    FormatSegment program;
    EXPECT_EQ(program.GetOrderedPlaylistIDs("P"), c.ids);
  }
  platform::MusicApp::setInstance(nullptr);
}

TEST_F(LibraryStation, demoStationLibraryLoadsOnBothRoads) {
  const QString demoError = makeDemoStation();
  ASSERT_TRUE(demoError.isEmpty()) << demoError.toStdString();
  for (bool framework : {false, true}) {
    auto program = programWith({"Station IDs", "Gold"});
    ASSERT_TRUE(attempt(*program, framework)) << schedulerLog.join('\n').toStdString();
    ASSERT_EQ(program->PlaylistContents.size(), 2u);
    // Containers follow the library's playlist order.
    EXPECT_EQ(program->PlaylistContents[0].name, "Gold");
    EXPECT_EQ(program->PlaylistContents[0].ids.size(), 40);
    EXPECT_EQ(program->PlaylistContents[1].ids.size(), 4);
    EXPECT_EQ(rows().size(), 45u);
  }
}

namespace {

// A library of `count` tracks, more than a few batches of rows, in one playlist "Many":
// every third track without a length (its row waits for no track properties), every
// 50th a stream (dropped), the others with a length; each with a comment of
// `commentSize` bytes.
LibraryXml manyTracks(const QString& audio, int count, int commentSize) {
  QDir().mkpath(audio);
  LibraryXml xml;
  XmlPlaylist playlist{"Many", {}};
  for (int n = 0; n < count; ++n) {
    XmlTrack t;
    t.trackId = 1000 + n;
    t.persistentId = QString("AB%1").arg(n, 14, 10, QChar('0'));
    t.name = QString("Song %1 & more").arg(n);
    t.artist = QString("Artist %1").arg(n % 7);
    t.comments = QString(commentSize, QChar('a' + n % 26));
    t.totalTime = n % 3 == 0 ? 0 : 100000 + n;
    if (n % 50 == 49) t.kind = "Internet audio stream";
    const QString path = audio + QString("/%1.mp3").arg(n);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write("audio");
    t.location = QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
    xml.tracks.push_back(t);
    playlist.trackIds.append(t.trackId);
  }
  xml.playlists.push_back(playlist);
  return xml;
}

// The number in a location ".../<n>.mp3".
int numberOf(const QString& url) { return url.section('/', -1).section('.', 0, 0).toInt(); }

}  // namespace

TEST_F(LibraryLoad, manyRowsKeepTheirOrderAndValuesThroughTheInsertThread) {
  constexpr int kTracks = 700;
  writeLibrary(manyTracks(audio, kTracks, 40).text());
  // Track properties that take a while for some files, so that rows wait for them while
  // later rows come, across batches.
  Library::setInOutReductionHook([](const QString& url, bool) -> Library::InOutReduction {
    const int n = numberOf(url);
    if (n % 97 == 0) QThread::msleep(20);
    return [n](FormatSegment&, qint64) { return n % 10; };
  });
  auto program = programWith({"Many"});
  ASSERT_TRUE(attempt(*program, false));
  const auto table = rows();
  size_t row = 0;
  for (int n = 0; n < kTracks; ++n) {
    if (n % 50 == 49) continue;
    ASSERT_LT(row, table.size());
    const auto& r = table[row++];
    EXPECT_EQ(r["id"], QString("AB%1").arg(n, 14, 10, QChar('0'))) << n;
    EXPECT_EQ(r["title"], QString("Song %1 & more").arg(n)) << n;
    EXPECT_EQ(r["artist"], QString("Artist %1").arg(n % 7)) << n;
    EXPECT_EQ(r["comment"], QString(40, QChar('a' + n % 26))) << n;
    EXPECT_EQ(numberOf(r["filepath"]), n);
    EXPECT_EQ(r["playlists"], "|+|Many|+|") << n;
    const qint64 duration = n % 3 == 0 ? 0 : 100000 + n - n % 10;
    EXPECT_EQ(r["duration"], QString::number(duration) + ".0") << n;
  }
  // Then the silence row, and nothing else.
  ASSERT_EQ(table.size(), row + 1);
  EXPECT_EQ(table.back()["id"], "9999999");
}

TEST_F(LibraryLoad, aFailingInsertFailsTheLoadAndNamesItsTrack) {
  // Rows of some 3 MB, beyond SQLite's page cache, so that rows reach the disk while the
  // load goes on; the disk is full after 256 KB.
  writeLibrary(manyTracks(audio, 300, 10000).text());
  auto program = programWith({"Many"});
  {
    FileSizeLimit full(256 * 1024);
    EXPECT_FALSE(attempt(*program, false));
  }
  // A full disk, which the builder does not try again.
  EXPECT_EQ(program->retrying, Module1::kDiskFullMark);
  const QString failedAt = "<time>Exception: Failed to load iTunes xml. Failed at: ";
  const auto mark = std::find_if(schedulerLog.begin(), schedulerLog.end(),
                                 [&](const QString& line) { return line.startsWith(failedAt); });
  ASSERT_NE(mark, schedulerLog.end()) << schedulerLog.join('\n').toStdString();
  // The step mark of a failing row is its track's location.
  EXPECT_TRUE(mark->mid(failedAt.size()).startsWith("file://" + audio)) << mark->toStdString();
  EXPECT_TRUE(std::any_of(errorLog.begin(), errorLog.end(),
                          [](const QString& line) { return line.startsWith("Reason: "); }));
  EXPECT_FALSE(databaseExists());
}

// A later load of an unchanged file takes the first load's scan; its table and its log
// are the first load's. A file changed since, even at the same size, is scanned again.
TEST_F(LibraryLoad, aRepeatedLoadGivesTheSameTableAndSeesAChangedFile) {
  struct Load {
    std::vector<QMap<QString, QString>> rows;
    QStringList log, errors, last;  // last: the identifiers of the playlist "Last"
  };
  auto load = [&](bool chosenFile) {
    Module1::iTunesXMLLocation = chosenFile ? defaultLibraryPath() : QString();
    const qsizetype logFrom = schedulerLog.size(), errorsFrom = errorLog.size();
    auto program = programWith(kScript);
    EXPECT_TRUE(attempt(*program, false));
    Load result{rows(), schedulerLog.mid(logFrom), errorLog.mid(errorsFrom),
                idsOf(*program, "Last")};
    Module1::CloseDatabase();
    Module1::DeleteDatabases();
    return result;
  };
  // The first load asks for no Persistent IDs; the next loads need them.
  const Load xmlOrder = load(true);
  EXPECT_EQ(xmlOrder.rows.at(0)["id"], "101");
  const Load first = load(false);
  const Load second = load(false);
  ASSERT_EQ(first.rows.size(), 6u);
  EXPECT_EQ(first.rows[0]["id"], pid(101));
  ASSERT_EQ(second.rows.size(), first.rows.size());
  for (size_t r = 0; r < first.rows.size(); ++r) EXPECT_EQ(second.rows[r], first.rows[r]) << r;
  EXPECT_EQ(second.log, first.log);
  EXPECT_EQ(second.errors, first.errors);
  EXPECT_EQ(second.last, QStringList({pid(101), pid(108)}));
  EXPECT_TRUE(first.log.contains("<time>6 track entries found in XML for 6 playlist(s)"));

  // The same bytes but for one title and the order of a playlist, with a later time.
  LibraryXml xml = sampleLibrary(audio);
  for (XmlTrack& track : xml.tracks)
    if (track.name == "Rock & Roll Song") track.name = "Rock & Roll Sung";
  for (XmlPlaylist& playlist : xml.playlists)
    if (playlist.name == "Last") std::reverse(playlist.trackIds.begin(), playlist.trackIds.end());
  const QByteArray changed = xml.text();
  ASSERT_EQ(changed.size(), sampleLibrary(audio).text().size());
  {
    QFile file(defaultLibraryPath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(changed), changed.size());
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                 QFileDevice::FileModificationTime));
  }
  const Load after = load(false);
  ASSERT_EQ(after.rows.size(), first.rows.size());
  EXPECT_EQ(after.rows[0]["title"], "Rock & Roll Sung");
  EXPECT_EQ(after.last, QStringList({pid(108), pid(101)}));
  // A fresh start reads the changed file the same way.
  Library::ResetState();
  const Load fresh = load(false);
  for (size_t r = 0; r < fresh.rows.size(); ++r) EXPECT_EQ(after.rows[r], fresh.rows[r]) << r;
  EXPECT_EQ(after.log, fresh.log);
  EXPECT_EQ(after.last, fresh.last);
}

// The wanted entries are read in runs: near ones together, far ones and an entry larger
// than the read buffer each on their own. Every row has its own entry's values.
TEST_F(LibraryLoad, wantedEntriesNearFarAndLargeKeepTheirValues) {
  constexpr int kTracks = 120;
  LibraryXml xml = manyTracks(audio, kTracks, 40);
  QList<int>& wanted = xml.playlists.front().trackIds;
  wanted.clear();
  QList<int> expected;
  for (int n = 0; n < kTracks; ++n) {
    XmlTrack& track = xml.tracks[size_t(n)];
    if (n % 10 == 3) track.comments = QString(6000, QChar('x'));  // beyond the gap
    if (n == 80) track.comments = QString(2 << 20, QChar('z'));   // beyond the buffer, unwanted
    if (n == 57) track.comments = QString(1500000, QChar('y'));   // beyond the buffer, wanted
    if (n % 3 == 1 && n != 57) continue;
    wanted.append(track.trackId);
    if (n % 50 != 49) expected.append(n);  // streams give no row
  }
  writeLibrary(xml.text());
  auto program = programWith({"Many"});
  ASSERT_TRUE(attempt(*program, false));
  const auto table = rows();
  ASSERT_EQ(table.size(), size_t(expected.size()) + 1);
  for (qsizetype r = 0; r < expected.size(); ++r) {
    const int n = expected[r];
    EXPECT_EQ(table[size_t(r)]["title"], QString("Song %1 & more").arg(n)) << n;
    EXPECT_EQ(table[size_t(r)]["comment"], xml.tracks[size_t(n)].comments) << n;
    EXPECT_EQ(numberOf(table[size_t(r)]["filepath"]), n);
  }
  EXPECT_EQ(table.back()["id"], "9999999");
}
