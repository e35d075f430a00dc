/*
 * Checks what platform::MusicLibrary::open makes of library files: the fields of the tracks, the
 * playlists' items, and the refusal of broken input. The tests build a LibraryXml or raw bytes,
 * write them below the station's home and open the result. Expected values come from the sample,
 * from a table of texts, or from a first read that later reads must equal. One more test covers
 * the text form of persistent IDs.
 */
#include "LibraryFixture.h"
#include "library/LibraryThreads.h"
#include "platform/MusicLibrary.h"

namespace {

class MusicLibraryReader : public LibraryStation {
 protected:
  // Each call overwrites the same library.xml, so a library from an earlier call must already hold
  // what the test still needs from it. The write is checked with EXPECT because gtest's ASSERT
  // cannot be used in a function that returns a value.
  std::shared_ptr<const platform::MusicLibrary> read(const LibraryXml& xml,
                                                     QString* error = nullptr) {
    const QString path = home() + "/library.xml";
    EXPECT_TRUE(writeFile(path, xml.text()));
    return platform::MusicLibrary::open(path, error);
  }
};

}  // namespace

TEST_F(MusicLibraryReader, readsWhatITunesAndMusicWriteInAnyLayout) {
  const LibraryXml sample = sampleLibrary(home() + "/Music/Audio");
  const auto reference = read(sample);
  ASSERT_TRUE(reference);
  const std::vector<platform::MediaItem> referenceTracks = reference->tracks();
  ASSERT_EQ(referenceTracks.size(), 7u);  // the entry without a persistent ID is left out
  const platform::MediaItem& first = referenceTracks[0];
  EXPECT_EQ(first.title, "Rock & Roll Song");
  EXPECT_EQ(first.album, "Album <1>");
  EXPECT_EQ(Library::PersistentIdText(first.persistentID), pid(101));
  EXPECT_EQ(first.locationType, 1);
  EXPECT_EQ(first.year, 1999);
  EXPECT_EQ(first.totalTime, 180000);
  EXPECT_EQ(first.trackNumber, 7);
  EXPECT_TRUE(referenceTracks[4].isDRMProtected);
  EXPECT_EQ(referenceTracks[2].locationType, 2);  // the stream
  ASSERT_EQ(reference->allPlaylists().size(), 10u);
  EXPECT_TRUE(reference->allPlaylists()[0].master);
  EXPECT_FALSE(reference->allPlaylists()[0].visible);
  EXPECT_EQ(reference->allPlaylists()[1].distinguishedKind, 4);
  // Items are positions in tracks(), not track IDs. They keep the playlist's order and its
  // repeats: track 0 is listed twice here.
  EXPECT_EQ(reference->allPlaylists()[2].items, std::vector<int>({0, 1, 0, 2, 3}));

  struct Layout {
    const char* what;
    QString indent, lineEnd;
    bool reversed;
  };
  // The reference was read in the sample's own layout. These three vary the indent, the line ends
  // and the order of the keys, while the content stays the same, so every field must come out
  // equal.
  for (const Layout& layout :
       {Layout{"blanks", "  ", "\n", false}, Layout{"CRLF", "\t", "\r\n", false},
        Layout{"keys in another order", "\t", "\n", true}}) {
    SCOPED_TRACE(layout.what);
    LibraryXml xml = sample;
    xml.indent = layout.indent, xml.lineEnd = layout.lineEnd, xml.keysReversed = layout.reversed;
    const auto library = read(xml);
    ASSERT_TRUE(library);
    const std::vector<platform::MediaItem> tracks = library->tracks();
    ASSERT_EQ(tracks.size(), referenceTracks.size());
    for (size_t i = 0; i < tracks.size(); ++i) {
      const auto& a = tracks[i];
      const auto& b = referenceTracks[i];
      // The tuples compare all these fields at once, so a failure tells which track differs by
      // neither field nor index.
      EXPECT_EQ(std::tie(a.persistentID, a.title, a.artist, a.composer, a.album, a.genre, a.kind,
                         a.comments, a.location, a.locationType, a.year, a.totalTime, a.trackNumber,
                         a.isDRMProtected),
                std::tie(b.persistentID, b.title, b.artist, b.composer, b.album, b.genre, b.kind,
                         b.comments, b.location, b.locationType, b.year, b.totalTime, b.trackNumber,
                         b.isDRMProtected));
    }
    for (size_t p = 0; p < library->allPlaylists().size(); ++p)
      EXPECT_EQ(library->allPlaylists()[p].items, reference->allPlaylists()[p].items);
  }
}

// Each text of a track keeps its own characters, whatever its neighbours hold (several
// bytes per character, nothing, references), read as a playlist's items or as the library.
TEST_F(MusicLibraryReader, eachTextOfATrackKeepsItsOwnCharacters) {
  LibraryXml xml;
  const struct {
    QString title, artist, composer, album, genre, kind, comments, location;
  } cases[] = {
      {"Caf\u00e9 \u2615", "", "\U0001F3B5 Komponist", "", "Gen\u00f6", "MPEG audio file", "",
       "file:///M%C3%BCsic/a.mp3"},
      {"", "Art & <Co>", "", "\u00c5lbum", "", "", "line one\nline two", ""},
      {"T", "A", "C", "Al", "G", "K", "\u4e2d\u6587 comment", "http://radio.example/s"},
  };
  int id = 201;
  for (const auto& c : cases) {
    XmlTrack t;
    // The comma sequences the two assignments: the first track gets ID 201 and pid(201), and only
    // then does id become 202.
    t.trackId = id, t.persistentId = pid(id++);
    t.name = c.title, t.artist = c.artist, t.composer = c.composer, t.album = c.album;
    t.genre = c.genre, t.kind = c.kind, t.comments = c.comments, t.location = c.location;
    xml.tracks.push_back(t);
  }
  // The order differs from that of the tracks, so items that merely followed the file's order
  // would fail below.
  xml.playlists.push_back(XmlPlaylist{"All", {203, 201, 202}});
  const auto library = read(xml);
  ASSERT_TRUE(library);
  const std::vector<platform::MediaItem> tracks = library->tracks();
  ASSERT_EQ(tracks.size(), std::size(cases));
  ASSERT_EQ(library->allPlaylists().size(), 1u);
  const std::vector<platform::MediaItem> items = *library->items(library->allPlaylists()[0]);
  ASSERT_EQ(items.size(), 3u);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const auto& c = cases[i];
    const platform::MediaItem& item = tracks[i];
    EXPECT_EQ(QStringList({item.title, item.artist, item.composer, item.album, item.genre,
                           item.kind, item.comments, item.location}),
              QStringList({c.title, c.artist, c.composer, c.album, c.genre, c.kind, c.comments,
                           c.location}));
    // The playlist is 203, 201, 202, so track i stands at place (i + 1) % 3: track 0 (ID 201) at
    // place 1, and track 2 (ID 203) at place 0.
    const platform::MediaItem& listed = items[(i + 1) % 3];
    EXPECT_EQ(QStringList({listed.title, listed.artist, listed.composer, listed.album, listed.genre,
                           listed.kind, listed.comments, listed.location}),
              QStringList({item.title, item.artist, item.composer, item.album, item.genre,
                           item.kind, item.comments, item.location}));
    EXPECT_EQ(listed.persistentID, item.persistentID);
    // The argument is the track's position in tracks(), the same number that a playlist's items
    // hold.
    EXPECT_EQ(library->persistentID(int(i)), item.persistentID);
  }
  // The location text decides the type: a file URL gives 1, no location gives 0 and an http
  // address gives 2.
  EXPECT_EQ(tracks[0].locationType, 1);
  EXPECT_EQ(tracks[1].locationType, 0);
  EXPECT_EQ(tracks[2].locationType, 2);
}

TEST_F(MusicLibraryReader, refusesFilesThatAreNoCompleteLibrary) {
  const QByteArray whole = sampleLibrary(home() + "/Music/Audio").text();
  // An empty file, text that is no XML, a library cut in half and well-formed XML of another kind
  // must each give no library and a reason. The half matters most: its beginning is valid, yet no
  // partial library may be returned.
  for (const QByteArray& content :
       {QByteArray(), QByteArray("plain text"), whole.left(whole.size() / 2),
        QByteArray("<?xml version=\"1.0\"?><html/>")}) {
    ASSERT_TRUE(writeFile(home() + "/bad.xml", content));
    QString error;
    EXPECT_FALSE(platform::MusicLibrary::open(home() + "/bad.xml", &error));
    EXPECT_FALSE(error.isEmpty());
  }
  QString error;
  EXPECT_FALSE(platform::MusicLibrary::open(home() + "/missing.xml", &error));
}

TEST(PersistentIdText, padsEveryIdToSixteenDigits) {
  // Fifteen digits get one zero and thirteen get three. The last value already has sixteen and its
  // top bit set, so it must be written as an unsigned number.
  EXPECT_EQ(Library::PersistentIdText(0xABCDEF012345678ull), "0ABCDEF012345678");
  EXPECT_EQ(Library::PersistentIdText(0xABCDEF0123456ull), "000ABCDEF0123456");
  EXPECT_EQ(Library::PersistentIdText(0xFBCDEF0123456789ull), "FBCDEF0123456789");
}

// The reader takes the file a piece at a time: a character, a reference or a run of NULs
// that a piece's end cuts in two reads as it does whole, wherever the cut falls, and NUL
// padding at the end of the file is no part of the library.
TEST_F(MusicLibraryReader, valuesCutByTheReadingPiecesReadWhole) {
  // "é", a forbidden reference, a control character, NULs inside the text, then "€".
  const QByteArray pattern =
      QByteArray("\xC3\xA9&#11;\x01ok") + QByteArray(3, '\0') + "\xE2\x82\xAC";
  // The forbidden reference, the control character and each NUL become one U+FFFD apiece, so the
  // pattern's 16 bytes read as 9 characters.
  const QString expected = QString::fromUtf8("\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBDok") +
                           QString(3, QChar(0xFFFD)) + QString::fromUtf8("\xE2\x82\xAC");
  constexpr int kRepeats = 250000;  // past several pieces of the reader
  // The title grows from 0 to 15 letters, which moves the text against the ends of the pieces, so
  // the cuts fall at different bytes of the 16-byte pattern.
  for (int shift = 0; shift < int(pattern.size()); ++shift) {
    SCOPED_TRACE(shift);
    LibraryXml xml;
    XmlTrack& track = xml.tracks.emplace_back();
    track.trackId = 1;
    track.persistentId = "00000000000000A1";
    track.name = QString(shift, u'n');
    track.location = "file:///music/a.mp3";
    // A placeholder goes through the XML writer and is swapped for the raw bytes afterwards. Given
    // to the writer as text, the reference's ampersand would be escaped and read back as plain
    // characters.
    track.comments = "@@COMMENT@@";
    xml.playlists.push_back({"Mixed", {1}});
    QByteArray text = xml.text();
    text.replace("@@COMMENT@@", pattern.repeated(kRepeats));
    text += QByteArray(5000, '\0');
    const QString path = home() + "/library.xml";
    ASSERT_TRUE(writeFile(path, text));
    QString error;
    const auto library = platform::MusicLibrary::open(path, &error);
    ASSERT_TRUE(library) << error.toStdString();
    const std::vector<platform::MediaItem> tracks = library->tracks();
    ASSERT_EQ(tracks.size(), 1u);
    const QString comments = tracks[0].comments;
    // The length, 9 * 250000 = 2250000 characters, is asserted first, so a wrong length ends the
    // test before the long texts are compared.
    ASSERT_EQ(comments.size(), expected.size() * kRepeats);
    EXPECT_EQ(comments, expected.repeated(kRepeats));
    EXPECT_EQ(library->allPlaylists().at(0).items, std::vector<int>{0});
  }
}
