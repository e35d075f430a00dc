/*
 * Writes a small music library as XML, imports playlists from it by two roads, ImportXML and
 * ImportMusic, and checks what reaches the library table and the list. The fixture's tracks_ is
 * the source: writeLibrary turns it into the file the next import reads, so a test edits tracks_
 * first, then writes, then imports. table() reads the result back over its own connection, while
 * listed() gives the rows that a search has moved into the list, which needs waitForSearch()
 * first. The last tests count table reads to pin down when a search may reuse the rows it holds.
 */
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include "log/Logging.h"
#include "platform/Dialogs.h"
#include "platform/FileLabels.h"
#include "platform/Folders.h"
#include "store/Module1.h"
#include "support/QtPrinters.h"
#include "support/TestStation.h"
#include "voicework/Plibsearch.h"
#include "voicework/VoiceFiles.h"
#include "voicework/Voicework.h"
#include "voicework/VoiceworkDisplay.h"
#include "voicework/VoiceworkImport.h"

namespace {

// One library entry, held as raw text because writeLibrary pastes the fields into the XML
// unescaped, so markup characters must be given as entities. SetUp fills it by position, which
// makes the member order matter. An empty artist, albumArtist or year leaves that key out of the
// file.
struct Track {
  int id;
  QString artist, name, album, genre, kind = "MPEG audio file", location;
  QString albumArtist, year = "2001", persid, totalTime = "200000", trackNumber = "3";
};

// Collects alerts instead of showing them, so a test can demand that an import stayed silent.
class Alerts : public platform::Dialogs {
 public:
  void alert(const QString& message, const QString& explanation, int) override {
    shown << message + " | " + explanation;
  }
  bool automationQuestion(const QString&, const QString&, int) override { return false; }
  QStringList shown;
};

class PlaylistImport : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    platform::Folders::forgetKept();
    Voicework::Initialize();
    // The timer that moves search results into the list does nothing while this is false, and
    // waitForSearch would then run to its deadline.
    Module1::alreadyrunning = true;
    Module1::UseMusicAPI = false;
    platform::registerDialogs(&alerts_);
    audio_ = home() + "/Audio";
    QDir().mkpath(audio_);
    // Of the files the tracks point to, only missing.mp3 is not written, so any other track that
    // is dropped is dropped for a reason other than an absent file.
    for (const char* name : {"acdc.mp3", "rockpop.mp3", "fallback.mp3", "book.mp3", "stream.mp3",
                             "caps.mp3", "a b.mp3", "x.flac", "x.aac", "x.m4a", "x.aiff",
                             "trims.mp3", "early.mp3", "twice.mp3", "noid.mp3", "lt.mp3"})
      writeFile(audio_ + "/" + name, QByteArray(600, 'a'));
    // 15 tenths of start trim and 25 of end trim; a ramp at the start point.
    appendBlock(audio_ + "/trims.mp3", "123|15|25|0|0|0||||");
    appendBlock(audio_ + "/early.mp3", "15|15|0|0|0|0||||");
    platform::FileLabels::setLabel(audio_ + "/acdc.mp3", 4);
    // Ids 13 and 14 share one file, id 6 has a raw space in its location where url() would give
    // %20, and the name of id 16 decodes to text with a closing string tag in it.
    tracks_ = {
        {1, "AC/DC", "Back In Black", "Back/Black", "Rock/Pop", "MPEG audio file", url("acdc.mp3"),
         "", "1980", "0012345678901234"},
        {2, "", "Only Album Artist", "A", "Pop", "MPEG audio file", url("fallback.mp3"), "Various",
         "", "00000000000001E5"},
        {3, "B", "Story", "", "", "Audiobook", url("book.mp3")},
        {4, "B", "Radio", "", "", "Internet audio stream", url("stream.mp3")},
        {5, "B", "Loud", "", "", "BOOK file", url("caps.mp3")},
        {6, "B", "Blank", "", "", "MPEG audio file", url("a b.mp3").replace("%20", " ")},
        {7, "B", "Flac", "", "", "FLAC", url("x.flac")},
        {8, "B", "Aac", "", "", "AAC", url("x.aac")},
        {9, "B", "M4a", "", "", "AAC audio file", url("x.m4a")},
        {10, "B", "Aiff", "", "", "AIFF audio file", url("x.aiff")},
        {11, "C", "Trims", "", "", "MPEG audio file", url("trims.mp3"), "", "", "", "180000"},
        {12, "C", "Early", "", "", "MPEG audio file", url("early.mp3")},
        {13, "C", "First", "", "", "MPEG audio file", url("twice.mp3")},
        {14, "C", "Second", "", "", "MPEG audio file", url("twice.mp3")},
        {15, "C", "NoId", "", "", "MPEG audio file", url("noid.mp3"), "", "", "-"},
        {16, "C", "&#60;/string&#62;x", "", "", "MPEG audio file", url("lt.mp3")},
        {17, "C", "Missing", "", "", "MPEG audio file", url("missing.mp3")},
    };
  }
  void TearDown() override {
    // The registered pointer leads to a member of this fixture, so it is taken back before the
    // fixture goes.
    platform::registerDialogs(nullptr);
    Voicework::SetDisplay(nullptr);
    TestStation::TearDown();
  }
  QString url(const QString& name) const {
    return QString::fromUtf8(QUrl::fromLocalFile(audio_ + "/" + name).toEncoded());
  }
  // Appends a 256-byte trailer: the 5-byte tag, the fields, then NULs, so the fields may take at
  // most 251 bytes. A failed open ends only this helper, not the test that called it.
  static void appendBlock(const QString& path, const QByteArray& fields) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    QByteArray block = "KVTP=" + fields;
    block.append(QByteArray(256 - block.size(), '\0'));
    file.write(block);
  }
  // Playlists are written in the given order, names that differ only in case included. All of
  // tracks_ goes under Tracks whether or not a playlist lists it, so a whole-library import has
  // its tracks even when the only playlist is empty. Without withPlaylistsKey the array is still
  // there, only its key is left out.
  void writeLibrary(const std::vector<std::pair<QString, std::vector<int>>>& playlists,
                    bool withPlaylistsKey = true) {
    QString text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "\t<key>Tracks</key>\n\t<dict>\n";
    for (const Track& t : tracks_) {
      text +=
          QString("\t\t<key>%1</key>\n\t\t<dict>\n\t\t\t<key>Track ID</key><integer>%1</integer>\n")
              .arg(t.id);
      text += "\t\t\t<key>Name</key><string>" + t.name + "</string>\n";
      if (!t.artist.isEmpty()) text += "\t\t\t<key>Artist</key><string>" + t.artist + "</string>\n";
      if (!t.albumArtist.isEmpty())
        text += "\t\t\t<key>Album Artist</key><string>" + t.albumArtist + "</string>\n";
      text += "\t\t\t<key>Album</key><string>" + t.album + "</string>\n";
      text += "\t\t\t<key>Genre</key><string>" + t.genre + "</string>\n";
      text += "\t\t\t<key>Kind</key><string>" + t.kind + "</string>\n";
      text += "\t\t\t<key>Total Time</key><integer>" + t.totalTime + "</integer>\n";
      text += "\t\t\t<key>Track Number</key><integer>" + t.trackNumber + "</integer>\n";
      if (!t.year.isEmpty()) text += "\t\t\t<key>Year</key><integer>" + t.year + "</integer>\n";
      // An empty persid gets a generated one, 16 characters long: id 7 becomes ABCD000000000007. A
      // persid of "-" leaves the key out altogether.
      const QString persid =
          t.persid.isEmpty() ? QString("ABCD%1").arg(t.id, 12, 10, QChar('0')) : t.persid;
      if (persid != "-") text += "\t\t\t<key>Persistent ID</key><string>" + persid + "</string>\n";
      text += "\t\t\t<key>Location</key><string>" + t.location + "</string>\n\t\t</dict>\n";
    }
    text += "\t</dict>\n";
    if (withPlaylistsKey) text += "\t<key>Playlists</key>\n";
    text += "\t<array>\n";
    for (const auto& [name, items] : playlists) {
      text += "\t\t<dict>\n\t\t\t<key>Name</key><string>" + name +
              "</string>\n\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n";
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
    // Imports read this file from now on, so a later change to tracks_ counts only after another
    // call.
    Module1::iTunesXMLLocation = path;
  }
  // The table's rows by title: each column's value as text and its type.
  static QMap<QString, QStringList> table() {
    // The title becomes the key, so the values start at filepath: 1 is the artist, 3 the year, 4
    // its type, 6 the ramp, 7 the length, 10 the persid. Rows with equal titles would collapse
    // into one. NULL and empty text both read as "", and only the typeof columns tell them apart.
    QMap<QString, QStringList> rows;
    SQLite::Database db(QFile::encodeName(Voicework::DatabasePath()).toStdString(),
                        SQLite::OPEN_READONLY);
    SQLite::Statement query(
        db,
        "SELECT title, filepath, artist, album, year, typeof(year), genre, "
        "ramp, length, color, tracknumber, persid, typeof(persid) FROM library");
    while (query.executeStep()) {
      QStringList values;
      for (int i = 1; i < query.getColumnCount(); ++i)
        values << QString::fromUtf8(query.getColumn(i).getText());
      rows.insert(QString::fromUtf8(query.getColumn(0).getText()), values);
    }
    return rows;
  }
  // The list's rows as the page shows them: every cell and tag, and the row colour.
  static QStringList listed() {
    QStringList rows;
    const Voicework::ListRows& shown = Voicework::Rows();
    for (int r = 0; r < shown.count(); ++r) {
      const Voicework::ListRow& row = shown.row(r);
      QStringList values = row.cells();
      for (int c = 0; c < Voicework::kListColumns; ++c) values << shown.tag(r, c);
      values << QString::number(row.color, 16);
      rows << values.join(u'|');
    }
    return rows;
  }
  // The end of the search is not enough, since its rows wait in LibCell until the timer, served by
  // this event loop, has moved them. After 30 seconds it returns without a failure of its own and
  // leaves that to the caller's checks.
  static void waitForSearch() {
    QDeadlineTimer deadline(30000);
    while ((Voicework::SearchRunning() || !SearchMod::LibCell.isEmpty()) && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
  }

  Alerts alerts_;
  QString audio_;
  std::vector<Track> tracks_;
};

}  // namespace

// The cut is made at the last " [", so "Hits [2019] [55]" keeps its year, and a text without a
// bracket stays whole.
TEST(PlaylistNames, takeTheMenuTextLessItsCount) {
  const struct {
    const char* text;
    const char* name;
  } cases[] = {{"Rock [1,234]", "Rock"},
               {"Hits [2019] [55]", "Hits [2019]"},
               {"Plain", "Plain"},
               {"Odd [", "Odd"},
               {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(Voicework::PlaylistNameFromMenuText(c.text), c.name);
  // The pair is the menu text and the playlist name. The name decides when there is one, so
  // "Library Hits" is an ordinary playlist even beside the text "Library [3]"; with an empty name
  // the menu text is used. Case does not matter.
  EXPECT_TRUE(Voicework::IsWholeLibrary({"LIBRARY [12]", ""}));
  EXPECT_TRUE(Voicework::IsWholeLibrary({"Library [3]", "library"}));
  EXPECT_FALSE(Voicework::IsWholeLibrary({"Library [3]", "Library Hits"}));
}

TEST_F(PlaylistImport, theXmlRoadKeepsTheAudioFilesWithTheirKeysAndTimes) {
  std::vector<int> all;
  for (const Track& t : tracks_) all.push_back(t.id);
  writeLibrary({{"Mix", all}, {"Other", {1}}});
  ASSERT_TRUE(Voicework::ImportXML({"Mix [17]", "Mix"})) << alerts_.shown.join("\n").toStdString();
  const QMap<QString, QStringList> rows = table();
  // Seven of the 17 tracks are absent: the audiobook, the stream, the FLAC, the one of kind AAC,
  // the one with a raw space, the second on twice.mp3 and the one without a file. The kind "BOOK
  // file" stays although "Audiobook" goes.
  EXPECT_EQ(rows.keys(),
            (QStringList{"AC_DC-Back In Black", "B-Aiff", "B-Loud", "B-M4a", "C-<_string>x",
                         "C-Early", "C-First", "C-NoId", "C-Trims", "Various-Only Album Artist"}));
  // Slashes turn into underscores in the title, artist and album, while the genre keeps its own.
  // The total time of 200000 ms is stored as 200.0 seconds, and the 4 is the file label given in
  // SetUp.
  EXPECT_EQ(rows["AC_DC-Back In Black"],
            (QStringList{url("acdc.mp3"), "AC_DC", "Back_Black", "1980", "text", "Rock/Pop", "0.0",
                         "200.0", "4", "3", "0012345678901234", "text"}));
  // With no artist, this road takes the album artist instead.
  EXPECT_EQ(rows["Various-Only Album Artist"][1], "Various");
  // A track without a Year key gets an empty text here, not NULL.
  EXPECT_EQ(rows["Various-Only Album Artist"][3], "");
  EXPECT_EQ(rows["Various-Only Album Artist"][4], "text");
  // Taken as a number this id would be 1E5, that is 100000; the unchanged digits show that it
  // stays text.
  EXPECT_EQ(rows["Various-Only Album Artist"][10], "00000000000001E5");
  // The ramp counts from the start trim: (123 - 15) / 10 = 10.8 seconds.
  EXPECT_EQ(rows["C-Trims"][6], "10.8");
  // Both trims come off the total time: 180.0 - 1.5 - 2.5 = 176.0 seconds.
  EXPECT_EQ(rows["C-Trims"][7], "176.0");
  EXPECT_EQ(rows["C-Early"][6], "0.0");
  EXPECT_EQ(rows["C-First"][0], url("twice.mp3"));
  EXPECT_EQ(rows["C-NoId"][10], "");
  EXPECT_TRUE(alerts_.shown.isEmpty());
  EXPECT_EQ(Voicework::state, 4);
  EXPECT_EQ(Voicework::selectedTrack, "");
  EXPECT_EQ(Voicework::start, 0);  // the imported blocks stay out of the selected values

  // The search that follows fills the list.
  waitForSearch();
  EXPECT_EQ(Voicework::Rows().count(), 10);
  EXPECT_EQ(Voicework::Rows().row(0).cell(2), "AC_DC-Back In Black");
}

// These imports follow each other on the same table, so the falling counts of 10, 1 and 0 also
// show that an import replaces the rows of the one before.
TEST_F(PlaylistImport, wholeLibraryUnknownDuplicateAndMissingPlaylists) {
  writeLibrary({{"Dup", {1}}, {"dup", {2}}, {"Empty", {}}});
  // The playlists hold only ids 1 and 2, so ten rows can come only from the Tracks dictionary.
  ASSERT_TRUE(Voicework::ImportXML({"Library [17]", ""}));
  EXPECT_EQ(table().size(), 10);
  // DUP matches both Dup and dup when case is ignored; the first in the file wins, which leaves
  // track 1 alone.
  ASSERT_TRUE(Voicework::ImportXML({"DUP [1]", "DUP"}));
  EXPECT_EQ(table().keys(), QStringList{"AC_DC-Back In Black"});
  // An unknown playlist still counts as a successful import, one with no rows.
  ASSERT_TRUE(Voicework::ImportXML({"Nothing", ""}));
  EXPECT_TRUE(table().isEmpty());
  // Without a playlists key nothing is read, the whole library neither.
  writeLibrary({{"Dup", {1}}}, false);
  ASSERT_TRUE(Voicework::ImportXML({"Library", "Library"}));
  EXPECT_TRUE(table().isEmpty());
  // No library file: nothing written, no message.
  Module1::iTunesXMLLocation = home() + "/none.xml";
  QFile::remove(home() + "/Library.xml");
  EXPECT_FALSE(Voicework::ImportXML({"Dup", "Dup"}));
  EXPECT_TRUE(alerts_.shown.isEmpty());
  EXPECT_EQ(Voicework::state, 4);
}

TEST_F(PlaylistImport, theFrameworkRoadTakesTheItemsAsTheyAre) {
  Module1::UseMusicAPI = true;
  tracks_[1].year = "";
  writeLibrary({{"Mix", {1, 2, 5, 6, 11, 13, 14}}});
  ASSERT_TRUE(Voicework::ImportMusic({"mix [7]", "mix"}));
  const QMap<QString, QStringList> rows = table();
  // The album artist does not stand in on this road, so the title of track 2 begins with a bare
  // hyphen. Ids 6 and 14 are dropped here as well.
  EXPECT_EQ(rows.keys(), (QStringList{"-Only Album Artist", "AC_DC-Back In Black", "B-Loud",
                                      "C-First", "C-Trims"}));
  EXPECT_EQ(rows["-Only Album Artist"][1], "");
  // Here a missing year is stored as NULL, where the XML road stores an empty text.
  EXPECT_EQ(rows["-Only Album Artist"][4], "null");
  EXPECT_EQ(rows["AC_DC-Back In Black"][10], "0012345678901234");
  EXPECT_EQ(rows["C-Trims"][7], "176.0");
}

TEST_F(PlaylistImport, aChoiceDuringAnImportLeavesOnlyThatPlaylist) {
  // Many tracks, so the import serves events while it reads.
  QDir().mkpath(audio_ + "/many");
  std::vector<int> first, second;
  bool chose = false;
  QTimer chooser;
  chooser.setInterval(1);
  // During an import this fires only when the import itself serves events, so the second choice
  // runs nested inside the first PlaylistChosen call. The chose flag keeps it to one such choice.
  QObject::connect(&chooser, &QTimer::timeout, [&] {
    if (chose || !Voicework::Importing()) return;
    chose = true;
    Voicework::PlaylistChosen({"Even", "Even"});
  });
  // The library grows until its import lasts long enough to serve events, on any machine.
  for (int count = 3000; !chose && count <= 3000 << 5; count *= 2) {
    // At most six rounds, from 3000 tracks doubling to 3000 << 5 = 96000. Files of an earlier
    // round are kept, and only the new ones are written.
    tracks_.clear();
    first.clear();
    second.clear();
    for (int i = 1; i <= count; ++i) {
      const QString name = QString("many/%1.mp3").arg(i);
      if (!QFileInfo::exists(audio_ + "/" + name)) writeFile(audio_ + "/" + name, "x");
      tracks_.push_back({i, "A", QString::number(i), "", "", "MPEG audio file", url(name)});
      (i % 2 ? first : second).push_back(i);
    }
    writeLibrary({{"Odd", first}, {"Even", second}});
    chooser.start();
    Voicework::PlaylistChosen({"Odd", "Odd"});
    chooser.stop();
  }
  ASSERT_TRUE(chose) << "no import served events, up to " << tracks_.size() << " tracks";
  QDeadlineTimer deadline(60000);
  // The second import need not be over when the first call returns, so events are served until the
  // table has the expected size and no import runs.
  while ((table().size() != int(second.size()) || Voicework::Importing()) && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  const QMap<QString, QStringList> rows = table();
  ASSERT_EQ(rows.size(), int(second.size()));
  // Both playlists hold half of the tracks, so the row count cannot tell which of them won. The
  // number after "A-" in the title can.
  for (const QString& title : rows.keys()) EXPECT_EQ(title.mid(2).toInt() % 2, 0) << title;
}

TEST_F(PlaylistImport, anUnreadableDatabaseFolderEndsTheImport) {
  writeLibrary({{"Mix", {1}}});
  // The database lives in this folder, and a plain file in its place keeps it from being opened or
  // created.
  QDir(preferencesFolder()).removeRecursively();
  ASSERT_TRUE(writeFile(preferencesFolder(), "a file where the folder belongs"));
  EXPECT_FALSE(Voicework::ImportXML({"Mix", "Mix"}));
  EXPECT_EQ(Voicework::db, nullptr);
  // A failed import has to leave the same state as a finished one.
  EXPECT_EQ(Voicework::state, 4);
  EXPECT_EQ(Voicework::Rows().count(), 0);
}

TEST_F(PlaylistImport, theSearchAfterAnImportShowsTheRowsTheTableGivesBack) {
  for (const bool framework : {false, true}) {
    SCOPED_TRACE(framework ? "framework road" : "XML road");
    Module1::UseMusicAPI = framework;
    writeLibrary({{"Mix", {}}});
    // The counter runs on across imports and both rounds of the loop, so only differences from
    // this value mean anything.
    const int readsBefore = Voicework::PlibsearchA->tableReads();
    ASSERT_TRUE(framework ? Voicework::ImportMusic({"Library", "Library"})
                          : Voicework::ImportXML({"Library", "Library"}));
    waitForSearch();
    // The search after the import reads the new table once.
    EXPECT_EQ(Voicework::PlibsearchA->tableReads(), readsBefore + 1);
    const QStringList afterImport = listed();
    // The second track on one file is refused by the table.
    ASSERT_EQ(afterImport.size(), table().size());
    // A lower bound serves both roads and keeps the comparison below from passing on two empty
    // lists.
    ASSERT_GE(afterImport.size(), 9);
    // Forgetting the kept rows forces a real read, so equal lists mean that the first search
    // showed nothing the table would not give back.
    Voicework::PlibsearchA->forgetTable();
    Voicework::PerformLibSearch();
    waitForSearch();
    EXPECT_EQ(Voicework::PlibsearchA->tableReads(), readsBefore + 2);
    EXPECT_EQ(listed(), afterImport);
  }

  // A NUL in a text: the table gives back what precedes it, and so does the search.
  Module1::UseMusicAPI = false;
  writeFile(audio_ + "/nul.mp3", QByteArray(600, 'a'));
  tracks_.push_back(
      {18, "D", QString("Before") + QChar(0) + "After", "", "", "MPEG audio file", url("nul.mp3")});
  writeLibrary({{"Mix", {}}});
  ASSERT_TRUE(Voicework::ImportXML({"Library", "Library"}));
  waitForSearch();
  const QStringList afterImport = listed();
  ASSERT_EQ(afterImport.size(), 11);
  EXPECT_TRUE(afterImport.filter("|D-Before|").size() == 1) << afterImport.join("\n").toStdString();
  Voicework::PlibsearchA->forgetTable();
  Voicework::PerformLibSearch();
  waitForSearch();
  EXPECT_EQ(listed(), afterImport);
}

// A ramp set on the page goes into the table, and the next search shows what reading the
// table anew shows, with a change made on another connection besides.
TEST_F(PlaylistImport, aRampSetIsShownByTheNextSearchWithTheTablesOtherChanges) {
  writeLibrary({{"Mix", {}}});
  ASSERT_TRUE(Voicework::ImportXML({"Library", "Library"}));
  waitForSearch();
  // Column 0 is the ramp and -1 puts the largest first, so a newly set high ramp moves to the top.
  const auto searchByRamp = [] {
    Voicework::SortBy(0, -1);
    waitForSearch();
    return listed();
  };
  // Run once before the count is taken, so that reads still due from the import are not charged to
  // the ramp change.
  searchByRamp();
  const int reads = Voicework::PlibsearchA->tableReads();
  // This file has no trailer and so no start trim, which is why the position comes back unchanged
  // as the ramp.
  ASSERT_EQ(Voicework::SetRampOf(audio_ + "/caps.mp3", 47.5), "47.5");
  const QStringList kept = searchByRamp();
  EXPECT_EQ(Voicework::PlibsearchA->tableReads(), reads + 1);
  ASSERT_FALSE(kept.isEmpty());
  EXPECT_TRUE(kept.first().startsWith("47.5|")) << kept.first().toStdString();
  // A sort of the same table reads nothing; one after the kept rows are forgotten reads.
  EXPECT_EQ(searchByRamp(), kept);
  EXPECT_EQ(Voicework::PlibsearchA->tableReads(), reads + 1);
  Voicework::PlibsearchA->forgetTable();
  EXPECT_EQ(searchByRamp(), kept);
  EXPECT_EQ(Voicework::PlibsearchA->tableReads(), reads + 2);

  {
    SQLite::Database other(QFile::encodeName(Voicework::DatabasePath()).toStdString(),
                           SQLite::OPEN_READWRITE);
    ASSERT_EQ(other.exec("UPDATE library SET title = 'Renamed' WHERE title LIKE '%Trims'"), 1);
  }
  ASSERT_EQ(Voicework::SetRampOf(audio_ + "/acdc.mp3", 12.5), "12.5");
  const QStringList after = searchByRamp();
  EXPECT_EQ(Voicework::PlibsearchA->tableReads(), reads + 3);
  EXPECT_EQ(after.filter("|Renamed|").size(), 1) << after.join("\n").toStdString();
  // In falling order the ramps are now 47.5, 12.5 and the 10.8 of the renamed track, which puts
  // this one second.
  EXPECT_EQ(after.value(1).section('|', 0, 0), "12.5");
}
