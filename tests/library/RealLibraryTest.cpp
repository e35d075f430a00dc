#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

#include "LibraryFixture.h"
#include "library/LibraryLoad.h"
#include "library/SchedulingDatabase.h"
#include "platform/MusicLibrary.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

// Libraries as stations have them: odd bytes in comments, older location forms, tracks
// without a persistent ID, items whose track is gone; and the two location settings.

namespace {

using Rows = std::vector<QMap<QString, QString>>;

QString fileUrl(const QString& path) {
  return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
}

class RealLibrary : public LibraryStation {
 protected:
  void SetUp() override {
    LibraryStation::SetUp();
    audio = home() + "/Music/Audio";
    QDir().mkpath(audio);
  }

  QString audioFile(const QString& name) {
    writeFile(audio + "/" + name, "audio");
    return fileUrl(audio + "/" + name);
  }

  // A small library in the exported layout. Comments hold a raw vertical tab, "&#11;"
  // and a byte that is not UTF-8; track 203 has no persistent ID; track 204's location
  // names the host; the playlist lists track 299, which has no entry.
  QByteArray oddLibrary() {
    LibraryXml xml;
    auto add = [&](int id, const QString& title, const QString& location) -> XmlTrack& {
      XmlTrack t;
      t.trackId = id, t.persistentId = pid(id), t.name = title, t.artist = "Artist " + title;
      t.album = "Album", t.genre = "Pop", t.year = 2001, t.trackNumber = id % 10;
      t.totalTime = 100000 + id, t.location = location;
      xml.tracks.push_back(t);
      return xml.tracks.back();
    };
    add(201, "Tab", audioFile("tab.mp3")).comments = "before\vafter";
    add(202, "Reference", audioFile("ref.mp3")).comments = "x&#11;y";
    add(203, "No PID", audioFile("nopid.mp3")).persistentId.clear();
    add(204, "Host", audioFile("host.mp3")).location =
        "file://localhost" + QUrl::fromLocalFile(audio + "/host.mp3").path(QUrl::FullyEncoded);
    add(205, "Bad Byte", audioFile("bad.mp3")).comments = "BADBYTE";
    // The first two playlists as the Music app lists them: the library and its music.
    xml.playlists = {{"Library", {201, 202, 203, 204, 205}, true, false},
                     {"Music", {201, 202, 204, 205}, false, true, true, 4},
                     {"Odd", {201, 299, 202, 203, 204, 205}},
                     {"Second", {205, 201}}};
    QByteArray text = xml.text();
    // The fixture writes UTF-8 text; the stray byte goes in afterwards.
    text.replace("BADBYTE",
                 "bad\xff"
                 "byte");
    // The fixture encodes "&"; the reference is written as a library holds it.
    text.replace("x&#38;#11;y", "x&#11;y");
    return text;
  }

  Rows load(bool frameworkRoad, bool pathSet, const QStringList& playlists = {"Odd", "Second"}) {
    Module1::iTunesXMLLocation = pathSet ? defaultLibraryPath() : QString();
    auto program = programWith(playlists);
    EXPECT_TRUE(attempt(*program, frameworkRoad)) << schedulerLog.join('\n').toStdString();
    Rows result = rows();
    Module1::CloseDatabase();
    Module1::DeleteDatabases();
    lastProgram = program;
    return result;
  }

  QString audio;
  std::shared_ptr<FormatSegment> lastProgram;
};

// The rows without the "id" column, which holds Track IDs with the path set and
// persistent IDs otherwise; each id is checked to be the one its setting gives.
Rows withoutIds(Rows rows, bool persistentIds) {
  for (auto& row : rows) {
    const QString id = row.take("id");
    if (id == "9999999") continue;
    if (persistentIds && !row["persistentid"].isEmpty())
      EXPECT_EQ(id, row["persistentid"]);
    else
      EXPECT_TRUE(!id.isEmpty() && id != row["persistentid"]) << id.toStdString();
  }
  return rows;
}

}  // namespace

TEST_F(RealLibrary, oddLibraryGivesOneCacheOnBothRoadsUnderBothSettings) {
  writeLibrary(oddLibrary());

  const Rows xmlSet = load(false, true);
  EXPECT_TRUE(logged("Playable track(s): 5 of 6 total for playlist Odd"));
  schedulerLog.clear();
  const Rows xmlDefault = load(false, false);
  EXPECT_TRUE(logged("<time>Getting playlist data from iTunes..."));
  EXPECT_TRUE(logged("Playable track(s): 5 of 5 total for playlist Odd"));
  ASSERT_EQ(xmlSet.size(), 6u);
  EXPECT_EQ(withoutIds(xmlDefault, true), withoutIds(xmlSet, false));

  // The row values as the library gives them: the raw tab and the undecoded reference
  // stay, the stray byte reads as U+FFFD, the location keeps its host.
  EXPECT_EQ(xmlDefault[0]["comment"], "before\vafter");
  EXPECT_EQ(xmlDefault[1]["comment"], "x&#11;y");
  EXPECT_EQ(xmlDefault[2]["title"], "No PID");
  EXPECT_EQ(xmlDefault[2]["id"], "203");
  EXPECT_TRUE(xmlDefault[3]["filepath"].startsWith("file://localhost/"));
  EXPECT_EQ(xmlDefault[4]["comment"], QString("bad\uFFFDbyte"));
  EXPECT_EQ(xmlDefault[4]["playlists"], "|+|Odd|+|Second|+|");

  // The framework road reads the same library under either setting, and gives the XML
  // road's values, but for what XML forbids in a value (U+FFFD) and the track without
  // a persistent ID, which is no media item there.
  const Rows frameworkSet = load(true, true);
  const Rows frameworkDefault = load(true, false);
  EXPECT_EQ(frameworkDefault, frameworkSet);
  QMap<QString, QMap<QString, QString>> lastRowOf;
  for (const auto& row : frameworkDefault) lastRowOf[row["id"]] = row;
  ASSERT_EQ(lastRowOf.size() + 1, qsizetype(xmlDefault.size()));
  for (auto row : xmlDefault) {
    if (row["id"] == "203") continue;
    if (row["id"] == pid(201)) row["comment"] = QString("before\uFFFDafter");
    if (row["id"] == pid(202)) row["comment"] = QString("x\uFFFDy");
    EXPECT_EQ(lastRowOf[row["id"]], row) << row["id"].toStdString();
  }
}

TEST_F(RealLibrary, libraryPathReplacementTakesBothLocationForms) {
  writeLibrary(oddLibrary());
  Module1::LibraryPathSearch = "file://" + audio;
  Module1::LibraryPathReplace = "file:///Volumes/Music";
  const Rows table = load(false, true);
  ASSERT_EQ(table.size(), 6u);
  for (size_t r = 0; r + 1 < table.size(); ++r)
    EXPECT_TRUE(table[r]["filepath"].startsWith("file:///Volumes/Music/"))
        << table[r]["filepath"].toStdString();
  EXPECT_EQ(table[3]["filepath"], "file:///Volumes/Music/host.mp3");
}

TEST_F(RealLibrary, frameworkReaderTakesPaddingAndLogsWhyItRefuses) {
  const QByteArray library = oddLibrary();
  for (const QByteArray& tail : {QByteArray(4096, '\0'), QByteArray("\n\x01junk <<<")}) {
    writeLibrary(library + tail);
    QString error;
    const auto read = platform::MusicLibrary::open(defaultLibraryPath(), &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->tracks().size(), 4u);
  }

  writeLibrary(library.left(library.indexOf("<key>Playlists</key>") + 30));
  auto program = programWith({"Odd"});
  EXPECT_FALSE(attempt(*program, true));
  EXPECT_EQ(program->retrying, "NoXML");
  const auto reason = [](const QStringList& log) {
    for (const QString& line : log)
      if (line.startsWith("Reason: ") && line.contains("could not be read") &&
          line.contains(QRegularExpression("line \\d+, column \\d+")))
        return true;
    return false;
  };
  EXPECT_TRUE(reason(schedulerLog)) << schedulerLog.join('\n').toStdString();
  EXPECT_TRUE(reason(errorLog)) << errorLog.join('\n').toStdString();
}

TEST_F(RealLibrary, aLibraryInAnotherLayoutIsNamedAsSuch) {
  // Keys and values on lines of their own, as a plist writer of another kind puts them.
  QByteArray text = oddLibrary();
  text.replace("</key><", "</key>\n\t\t\t<");
  writeLibrary(text);
  Module1::iTunesXMLLocation = defaultLibraryPath();
  auto program = programWith({"Odd"});
  EXPECT_FALSE(attempt(*program, false));
  // The load's own line, and the reason with its remedy on the line after it.
  const qsizetype at = schedulerLog.indexOf("No usable playlists found in script");
  ASSERT_GE(at, 0) << schedulerLog.join('\n').toStdString();
  ASSERT_LT(at + 1, schedulerLog.size());
  EXPECT_TRUE(schedulerLog[at + 1].contains("is not in the layout") &&
              schedulerLog[at + 1].contains("Set SystemVersion=10.15 in the preferences file"))
      << schedulerLog.join('\n').toStdString();
  // The other road reads it.
  EXPECT_TRUE(attempt(*program, true));
}

TEST_F(RealLibrary, trackPropertiesAreReadOffTheMainThreadAndAppliedInTrackOrder) {
  writeLibrary(oddLibrary());
  std::mutex mutex;
  std::set<QThread*> readers;
  QStringList applied;
  Library::setInOutReductionHook([&](const QString& url, bool) -> Library::InOutReduction {
    {
      std::lock_guard lock(mutex);
      readers.insert(QThread::currentThread());
    }
    const int reduction = url.contains("bad.mp3") ? 3000 : 1000;
    return [&, url, reduction](FormatSegment& program, qint64) {
      EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
      applied.append(url.section('/', -1));
      program.start = reduction;
      return reduction;
    };
  });
  for (bool framework : {false, true}) {
    SCOPED_TRACE(framework);
    applied.clear();
    const Rows table = load(framework, true);
    ASSERT_GE(table.size(), 5u);
    QStringList order;
    for (const auto& row : table)
      if (row["id"] != "9999999") order.append(row["filepath"].section('/', -1));
    EXPECT_EQ(applied, order);
    for (const auto& row : table) {
      if (row["id"] == "9999999") continue;
      const int length = 100000 + row["persistentid"].right(3).toInt();
      const int reduction = row["filepath"].endsWith("bad.mp3") ? 3000 : 1000;
      if (!row["persistentid"].isEmpty()) {
        EXPECT_EQ(row["duration"], QString::number(length - reduction) + ".0");
      }
    }
    // The program holds what the last track's properties left.
    EXPECT_EQ(lastProgram->start, order.last() == "bad.mp3" ? 3000 : 1000);
  }
  EXPECT_FALSE(readers.contains(QCoreApplication::instance()->thread()));
}

TEST_F(RealLibrary, manyUnusableTracksLeaveTheirPlaylistsAtOnce) {
  // Unusable tracks leave the playlist once the items are read; the usable ones stay in
  // their order.
  LibraryXml xml;
  QList<int> ids;
  for (int id = 1; id <= 2002; ++id) {
    XmlTrack t;
    t.trackId = id, t.persistentId = pid(id), t.name = "T" + QString::number(id);
    t.location = id <= 2 ? audioFile(QString::number(id) + ".mp3") : "http://radio/" + t.name;
    t.kind = id <= 2 ? "MPEG audio file" : "Internet audio stream";
    xml.tracks.push_back(t);
    ids.append(id);
  }
  xml.playlists = {
      {"Library", {}, true, false}, {"Music", {1, 2}, false, true, true, 4}, {"Big", ids}};
  writeLibrary(xml.text());
  for (bool framework : {false, true}) {
    SCOPED_TRACE(framework);
    const Rows table = load(framework, false, {"Big"});
    EXPECT_EQ(table.size(), 3u);
    ASSERT_EQ(lastProgram->PlaylistContents.size(), 1u);
    EXPECT_EQ(lastProgram->PlaylistContents[0].ids, QStringList({pid(1), pid(2)}));
  }
}

TEST_F(LibraryStation, demoStationLoadsTheSameCacheWithoutTheLibraryPath) {
  const QString demoError = makeDemoStation();
  ASSERT_TRUE(demoError.isEmpty()) << demoError.toStdString();
  const QStringList playlists{"Current Hits", "Gold", "Station IDs"};
  auto loadAll = [&] {
    auto program = programWith(playlists);
    EXPECT_TRUE(attempt(*program, false)) << schedulerLog.join('\n').toStdString();
    EXPECT_EQ(program->PlaylistContents.size(), 3u);
    Rows result = rows();
    Module1::CloseDatabase();
    Module1::DeleteDatabases();
    return result;
  };

  Module1::iTunesXMLLocation = defaultLibraryPath();
  const Rows withPath = loadAll();
  ASSERT_EQ(withPath.size(), 85u);

  // A vertical tab in one track's comment, and the path setting gone.
  QByteArray text = readFile(defaultLibraryPath());
  const int at = text.indexOf("<key>Genre</key>");
  ASSERT_GT(at, 0);
  text.insert(at, "<key>Comments</key><string>line\vbreak</string>\n\t\t\t");
  writeLibrary(text);
  Module1::iTunesXMLLocation.clear();
  schedulerLog.clear();
  const Rows withoutPath = loadAll();
  EXPECT_TRUE(logged("<time>Getting playlist data from iTunes..."));
  ASSERT_EQ(withoutPath.size(), withPath.size());
  Rows expected = withoutIds(withPath, false);
  expected[0]["comment"] = "line\vbreak";
  EXPECT_EQ(withoutIds(withoutPath, true), expected);
}

TEST_F(RealLibrary, aLibraryLargerThanTheReadingWindowLoadsWhole) {
  // Some 7 MB of tracks, read a few MiB at a time, and one entry larger than that.
  LibraryXml xml;
  QList<int> ids;
  const QString comment(1500, 'c');
  for (int id = 1; id <= 4000; ++id) {
    XmlTrack t;
    t.trackId = id, t.persistentId = pid(id), t.name = "T" + QString::number(id);
    t.comments = id == 2500 ? QString(5 << 20, 'x') : comment + QString::number(id);
    t.totalTime = 1000 + id, t.location = fileUrl(audio + "/" + t.name + ".mp3");
    xml.tracks.push_back(t);
    ids.prepend(id);
  }
  xml.playlists = {{"Library", {}, true, false}, {"All", ids}};
  writeLibrary(xml.text());
  const Rows withPath = load(false, true, {"All"});
  const Rows withoutPath = load(false, false, {"All"});
  ASSERT_EQ(withPath.size(), 4001u);
  for (int id = 1; id <= 4000; ++id) {
    const auto& row = withoutPath[size_t(id - 1)];
    ASSERT_EQ(row["id"], pid(id));
    EXPECT_EQ(row["title"], "T" + QString::number(id));
    EXPECT_EQ(row["duration"], QString::number(1000 + id) + ".0");
    if (id != 2500) {
      EXPECT_EQ(row["comment"], comment + QString::number(id));
    }
  }
  EXPECT_EQ(withoutPath[2499]["comment"].size(), 5 << 20);
  EXPECT_EQ(withoutIds(withoutPath, true), withoutIds(withPath, false));
  // The playlist keeps its own order, last track first.
  EXPECT_EQ(lastProgram->PlaylistContents[0].ids.first(), pid(4000));
}

// A file whose track properties cannot be read fails the load on either road, and the
// reason names the file and why, as the hook gave it.
TEST_F(RealLibrary, aTrackWhosePropertiesCannotBeReadIsNamedWithTheReason) {
  writeLibrary(oddLibrary());
  Library::setInOutReductionHook([](const QString& url, bool) -> Library::InOutReduction {
    if (url.contains("bad.mp3")) throw std::runtime_error("the file ends inside its header");
    return [](FormatSegment&, qint64) { return 0; };
  });
  for (bool framework : {false, true}) {
    SCOPED_TRACE(framework);
    schedulerLog.clear();
    auto program = programWith({"Odd"});
    EXPECT_FALSE(attempt(*program, framework));
    EXPECT_EQ(program->retrying, "NoXML");
    const QStringList reasons = schedulerLog.filter(QRegularExpression("^Reason: "));
    ASSERT_EQ(reasons.size(), 1) << schedulerLog.join('\n').toStdString();
    EXPECT_TRUE(reasons[0].contains("bad.mp3") &&
                reasons[0].contains("could not be read: the file ends inside its header"))
        << reasons[0].toStdString();
    EXPECT_FALSE(databaseExists());
  }
}

namespace {

// Every property of every track and playlist the library reader gives.
QStringList everythingRead(const platform::MusicLibrary& library) {
  QStringList out;
  for (const platform::MediaItem& t : library.tracks())
    out << QStringList{QString::number(t.persistentID, 16),
                       t.title,
                       t.artist,
                       t.composer,
                       t.album,
                       t.genre,
                       t.kind,
                       t.comments,
                       t.location,
                       QString::number(t.locationType),
                       QString::number(t.isDRMProtected),
                       QString::number(t.year),
                       QString::number(t.totalTime),
                       QString::number(t.trackNumber),
                       QString::number(t.size)}
               .join('|');
  for (const platform::LibraryPlaylist& p : library.allPlaylists()) {
    QStringList items;
    for (int item : p.items) items << QString::number(item);
    out << QStringList{p.name, QString::number(p.distinguishedKind), QString::number(p.master),
                       QString::number(p.visible), items.join(',')}
               .join('|');
  }
  return out;
}

}  // namespace

// The reader takes most libraries in a plain form and reads anything else in full; both
// give the same library. A comment in the top dictionary, which changes nothing, sends the
// library to the full read.
TEST_F(RealLibrary, aLibraryReadsTheSameWhateverFormItsXmlTakes) {
  QByteArray odd = oddLibrary();
  // Values the plain form must read as XML does: references, line ends, empty elements,
  // kinds of value the library does not use, nested values passed over.
  odd.replace("<key>Name</key><string>Tab</string>",
              "<key>Name</key><string>&lt;T&gt; &amp; &quot;a&apos; &#x41;&#66;\r\nx\ry</string>"
              "<key>Grouping</key><array><dict><key>k</key><string>&amp;</string></dict>"
              "<data>AAEC</data><real>1.5</real><dict/><array/></array>"
              "<key>Composer</key><string/>");
  odd.replace("<key>Year</key><integer>2001</integer>",
              "<key>Year</key >\n  <integer>2001</integer\t>");
  LibraryXml sample = sampleLibrary(audio);
  sample.indent = "  ", sample.lineEnd = "\r\n", sample.keysReversed = true;
  for (const auto& [what, text] : {std::pair{"odd", odd}, std::pair{"sample", sample.text()}}) {
    SCOPED_TRACE(what);
    QByteArray full = text;
    const qsizetype top = full.indexOf("<dict>");
    ASSERT_GE(top, 0);
    full.insert(top + 6, "<!-- read in full -->");
    QString error;
    // Each library is read before its file is written again.
    writeLibrary(text);
    const auto plainRead = platform::MusicLibrary::open(defaultLibraryPath(), &error);
    ASSERT_TRUE(plainRead) << error.toStdString();
    const QStringList plain = everythingRead(*plainRead);
    EXPECT_GE(plainRead->tracks().size(), 4u);
    writeLibrary(full);
    const auto fullRead = platform::MusicLibrary::open(defaultLibraryPath(), &error);
    ASSERT_TRUE(fullRead) << error.toStdString();
    EXPECT_EQ(plain, everythingRead(*fullRead));
  }
  // The first track's name as XML reads it.
  writeLibrary(odd);
  const auto read = platform::MusicLibrary::open(defaultLibraryPath(), nullptr);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->tracks().at(0).title, "<T> & \"a' AB\nx\ny");
  EXPECT_EQ(read->tracks().at(0).year, 2001);
}

namespace {

// What the reader gives for `text` read in the plain form, where each track's entry is
// read from the file when asked for, and the same text read in full.
std::pair<QStringList, QStringList> readBothWays(const QString& path, const QByteArray& text) {
  const QByteArray* plain = &text;
  QByteArray full = text;
  full.insert(full.indexOf("<dict>") + 6, "<!-- read in full -->");
  std::pair<QStringList, QStringList> read;
  for (auto [bytes, out] : {std::pair{plain, &read.first},
                            std::pair{static_cast<const QByteArray*>(&full), &read.second}}) {
    EXPECT_TRUE(TestStation::writeFile(path, *bytes));
    QString error;
    const auto library = platform::MusicLibrary::open(path, &error);
    EXPECT_TRUE(library) << error.toStdString();
    if (library) *out = everythingRead(*library);
  }
  return read;
}

}  // namespace

// The plain form reads a track's entry from where it lies in the file only when it is
// asked for: bytes that the reader mends into longer text before an entry, entries that
// cross the pieces the file is read in, and playlists before or after the tracks all read
// as the full read gives them.
TEST_F(RealLibrary, tracksReadWhenAskedForReadAsTheWholeFileGivesThem) {
  // Several pieces' worth of tracks, each with a comment of another length so that the
  // pieces' ends fall inside entries, and odd bytes before many of them.
  LibraryXml xml;
  XmlPlaylist& all = xml.playlists.emplace_back(XmlPlaylist{"All", {}});
  for (int id = 1; id <= 3000; ++id) {
    XmlTrack t;
    t.trackId = id, t.persistentId = pid(id), t.name = "Track " + QString::number(id);
    t.location = "file:///music/" + QString::number(id) + ".mp3";
    t.comments = QString(id * 7 % 1500, u'c') + (id % 3 ? "BADBYTE" : "");
    xml.tracks.push_back(t);
    all.trackIds.prepend(id);
  }
  xml.playlists.push_back(XmlPlaylist{"Some", {2999, 5, 1700}});
  QByteArray text = xml.text();
  // A byte that is no UTF-8, a control character and a reference XML forbids, each read as
  // three bytes of U+FFFD.
  text.replace("BADBYTE", "\xff\x01&#11;");
  ASSERT_GT(text.size(), 3 << 20);
  const qsizetype tracksAt = text.indexOf("	<key>Tracks</key>");
  const qsizetype playlistsAt = text.indexOf("	<key>Playlists</key>");
  const qsizetype topEnd = text.lastIndexOf("</dict>");
  QByteArray playlistsFirst = text.left(tracksAt) + text.mid(playlistsAt, topEnd - playlistsAt) +
                              text.mid(tracksAt, playlistsAt - tracksAt) + text.mid(topEnd);
  const QString path = defaultLibraryPath();
  const auto [plain, full] = readBothWays(path, text);
  ASSERT_EQ(plain.size(), 3002);
  EXPECT_EQ(plain, full);
  EXPECT_TRUE(plain[0].contains(QString(7, u'c') + QString(3, QChar(0xFFFD))))
      << plain[0].toStdString();
  EXPECT_TRUE(plain.back().startsWith("Some|0|0|1|2998,4,1699"));
  const auto [plainFirst, fullFirst] = readBothWays(path, playlistsFirst);
  EXPECT_EQ(plainFirst, plain);
  EXPECT_EQ(fullFirst, plain);
}

// An entry in another form than libraries write, or with a fault, anywhere in the file:
// the plain form opens what the full read opens and gives the same, and refuses what it
// refuses. The forms a library writes are read by comparing bytes; anything else, and any
// fault in a value nobody asked for, must still be read or refused as XML reads it.
TEST_F(RealLibrary, oddAndFaultyEntriesReadAsTheFullReadReadsThem) {
  const QByteArray odd = oddLibrary();
  const QByteArray comment = "<key>Comments</key><string>x&#11;y</string>";
  const QByteArray trackId = "<key>Track ID</key><integer>204</integer>";
  // An item of a playlist; the same text in the tracks names track 205's own entry.
  const QByteArray item = "<key>Track ID</key><integer>205</integer>";
  const struct {
    const char* what;
    QByteArray from, to;
    bool opens;
    QString libraryItems = {};  // the first playlist's items, where the case changes them
  } cases[] = {
      {"an undeclared entity", comment, "<key>Comments</key><string>a &bogus; b</string>", true},
      {"a reference without its end", comment, "<key>Comments</key><string>a &amp b</string>",
       false},
      {"]]> in a value", comment, "<key>Comments</key><string>a ]]> b</string>", false},
      {"a value closed by another tag", comment, "<key>Comments</key><string>x</integer>",
       false},
      {"text between a key and its value", comment,
       "<key>Comments</key>text<string>x</string>", true},
      {"a value without its key", comment, comment + "<string>lost</string>", false},
      {"an element libraries do not use", comment, "<key>Comments</key><blob>1</blob>", true},
      {"an attribute", comment, "<key>Comments</key><string id=\"1\">x</string>", true},
      {"a comment inside a value", comment, "<key>Comments</key><string>a<!-- c -->b</string>",
       true},
      {"a CDATA section", comment, "<key>Comments</key><string><![CDATA[a<b]]></string>", true},
      {"an empty value", comment, "<key>Comments</key><string/>", true},
      {"a nested value", comment,
       "<key>Comments</key><dict><key>Track ID</key><integer>1</integer></dict>", true},
      {"a key with a reference", trackId, "<key>Track&#32;ID</key><integer>204</integer>", true},
      {"an ID with a reference", trackId, "<key>Track ID</key><integer>2&#48;4</integer>", true},
      {"an ID with a leading zero", trackId, "<key>Track ID</key><integer>0204</integer>", true},
      {"an ID twice", trackId, trackId + "<key>Track ID</key><integer>206</integer>", true},
      {"an item naming its track twice", item, item + "<key>Track ID</key><integer>201</integer>",
       true, "0,1,2,3,0"},
      {"an item by a leading zero", item, "<key>Track ID</key><integer>0205</integer>", true,
       "0,1,2"},
      {"an item with another value", item, item + "<key>Flag</key><true/>", true, "0,1,2,3"},
      {"an item with a fault", item, item + "<key>Flag</key><string>a &amp b</string>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QByteArray text = odd;
    const qsizetype at =
        text.indexOf(c.from, c.from == item ? text.indexOf("<key>Playlists</key>") : 0);
    ASSERT_GE(at, 0);
    text.replace(at, c.from.size(), c.to);
    QByteArray full = text;
    full.insert(full.indexOf("<dict>") + 6, "<!-- read in full -->");
    writeLibrary(text);
    QString plainError, fullError;
    const auto plain = platform::MusicLibrary::open(defaultLibraryPath(), &plainError);
    const QStringList plainRead = plain ? everythingRead(*plain) : QStringList();
    writeLibrary(full);
    const auto whole = platform::MusicLibrary::open(defaultLibraryPath(), &fullError);
    ASSERT_EQ(bool(whole), c.opens) << fullError.toStdString();
    EXPECT_EQ(bool(plain), c.opens) << plainError.toStdString();
    if (whole) EXPECT_EQ(plainRead, everythingRead(*whole));
    if (!c.libraryItems.isEmpty() && plain) {
      // Track 203 has no persistent ID, so no entry: 201, 202, 204 and 205 are 0 to 3.
      ASSERT_FALSE(plainRead.isEmpty());
      EXPECT_EQ(plainRead[4], "Library|0|1|0|" + c.libraryItems);
    }
  }
}

// A library keeps reading the file it opened: a file put in its place afterwards changes
// nothing it gives, and a file written over in place makes its reads fail with the reason
// rather than give another library's tracks.
TEST_F(RealLibrary, aLibraryReadsTheFileItOpenedOrTellsThatItChanged) {
  const QString path = defaultLibraryPath();
  writeLibrary(oddLibrary());
  const auto opened = platform::MusicLibrary::open(path, nullptr);
  ASSERT_TRUE(opened);
  LibraryXml other;
  XmlTrack& t = other.tracks.emplace_back();
  t.trackId = 201, t.persistentId = pid(201), t.name = "Another";
  other.playlists.push_back({"Odd", {201}});
  ASSERT_TRUE(writeFile(path + ".new", other.text()));
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(QFile::rename(path + ".new", path));
  const auto items = opened->items(opened->allPlaylists().at(2));
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 4u);
  EXPECT_EQ(items->at(0).title, "Tab");

  writeLibrary(oddLibrary());
  const auto rewritten = platform::MusicLibrary::open(path, nullptr);
  ASSERT_TRUE(rewritten);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  const QByteArray bytes = file.readAll();
  ASSERT_TRUE(file.seek(0));
  // Another size, so that the change shows whatever the file system's clock reads.
  const QByteArray changed = QByteArray(bytes).replace("Reference", "Rewritten title");
  ASSERT_EQ(file.write(changed), changed.size());
  file.close();
  EXPECT_FALSE(rewritten->items(rewritten->allPlaylists().at(2)));
  EXPECT_TRUE(rewritten->tracks().empty());
  EXPECT_TRUE(rewritten->itemsError().contains(path)) << rewritten->itemsError().toStdString();
}

// The framework road keeps the library it opened for the builds after it, as long as the
// file stays as it was: a file put in its place or written over in place between two
// builds is what the next build reads.
TEST_F(RealLibrary, eachBuildOnTheFrameworkRoadReadsTheLibraryFileAsItIsThen) {
  const QByteArray odd = oddLibrary();
  auto titles = [](const Rows& rows) {
    QStringList out;
    for (const auto& row : rows) out << row["title"];
    out.sort();
    return out;
  };
  writeLibrary(odd);
  const QStringList first = titles(load(true, false));
  ASSERT_TRUE(first.contains("Tab")) << first.join(',').toStdString();
  EXPECT_EQ(titles(load(true, false)), first);

  // Written beside it and renamed, as the music application saves it.
  const QString path = defaultLibraryPath();
  QByteArray renamed = odd;
  renamed.replace("<string>Tab</string>", "<string>Renamed</string>");
  ASSERT_TRUE(writeFile(path + ".new", renamed));
  ASSERT_EQ(std::rename(QFile::encodeName(path + ".new").constData(),
                        QFile::encodeName(path).constData()),
            0);
  // Each of the track's rows (it is in two playlists) has the new title.
  auto retitled = [](QStringList list, const QString& from, const QString& to) {
    list.replaceInStrings(QRegularExpression("^" + from + "$"), to);
    list.sort();
    return list;
  };
  EXPECT_EQ(titles(load(true, false)), retitled(first, "Tab", "Renamed"));

  // Written over in place, at another size.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QByteArray inPlace = odd;
  inPlace.replace("<string>Tab</string>", "<string>In place</string>");
  ASSERT_EQ(file.write(inPlace), inPlace.size());
  file.close();
  EXPECT_EQ(titles(load(true, false)), retitled(first, "Tab", "In place"));
}

// Both roads hand the track-properties read the file size the library records, so that
// neither asks the file system for it first.
TEST_F(RealLibrary, bothRoadsHandOnTheFileSizeTheLibraryRecords) {
  writeLibrary(oddLibrary());
  std::mutex mutex;
  std::map<QString, qint64> sizes;
  Library::setSizedInOutReductionHook(
      [&](const QString& url, bool, qint64 fileSize) -> Library::InOutReduction {
        std::lock_guard lock(mutex);
        sizes[url.section('/', -1)] = fileSize;
        return [](FormatSegment&, qint64) { return 0; };
      });
  for (bool framework : {false, true}) {
    SCOPED_TRACE(framework);
    sizes.clear();
    load(framework, true);
    EXPECT_GE(sizes.size(), 4u);
    for (const auto& [file, size] : sizes) EXPECT_EQ(size, 4096) << file.toStdString();
  }
}
