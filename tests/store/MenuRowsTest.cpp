/*
 * Checks how names from the library, programs, spots, scripts and stream profiles become menu
 * rows, and which row is selected when a menu is filled again. A row pairs a shown text with the
 * value it stands for; texts and values pull the two apart for comparison. chooseRow looks for the
 * earlier choice by value, under the rule given in MenuFill. The tests on StreamProfilesFile
 * separate a file that cannot be read, which gives no list, from an empty one, which still gives
 * rows.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "store/MenuRows.h"
#include "store/Module1.h"
#include "support/TestStation.h"

namespace {

QStringList texts(const MenuRowList& rows) {
  QStringList out;
  for (const MenuRow& row : rows) out.append(row.text);
  return out;
}

QStringList values(const MenuRowList& rows) {
  QStringList out;
  for (const MenuRow& row : rows) out.append(row.value);
  return out;
}

const QString kStop = QStringLiteral("\u2022 Stop \u2022");

// The whole word has to match, so loads is not load. Unknown commands and the empty text fall to
// the playlists.
TEST(MenuRows, commandsChooseTheirKindWithCaseIgnored) {
  const std::pair<const char*, MenuKind> cases[] = {
      {"podcast", MenuKind::Podcasts}, {"TIME", MenuKind::Voices},     {"intro", MenuKind::Voices},
      {"Outro", MenuKind::Voices},     {"combo", MenuKind::Voices},    {"load", MenuKind::Programs},
      {"spot", MenuKind::Spots},       {"pick", MenuKind::Playlists},  {"", MenuKind::Playlists},
      {"upnext", MenuKind::Playlists}, {"loads", MenuKind::Playlists},
  };
  for (const auto& [command, kind] : cases)
    EXPECT_EQ(MenuRows::kindForCommand(QString::fromUtf8(command)), kind) << command;
}

// Shown texts and names are parallel lists, paired by index. Playlist and voice menus get an empty
// first row even from empty lists, and podcasts get none. Programs and scripts receive theirs as
// the first entry of the list passed in.
TEST(MenuRows, rowsShowNamesAsTheyAreAndStandForTheirValues) {
  const QStringList shown = {"\u2022Break (silence)", "\u2022Rotated Playlist",
                             "Rock & Roll [1,204]", "- [3]", "Jazz & Blues [12]"};
  const QStringList names = {"\u2022Break (silence)", "\u2022Rotated Playlist", "Rock & Roll", "-",
                             "Jazz & Blues"};
  const MenuRowList playlists = MenuRows::playlistRows(shown, names);
  EXPECT_EQ(texts(playlists), QStringList{""} + shown);
  EXPECT_EQ(values(playlists), QStringList{""} + names);

  // The pages' menus leave out the pseudo-playlists and keep every "&" single.
  const MenuRowList voicework = MenuRows::libraryPlaylistRows(QString(), shown, names);
  EXPECT_EQ(texts(voicework),
            QStringList({"", "Rock & Roll [1,204]", "- [3]", "Jazz & Blues [12]"}));
  EXPECT_EQ(values(voicework), QStringList({"", "Rock & Roll", "-", "Jazz & Blues"}));
  const MenuRowList prep =
      MenuRows::libraryPlaylistRows(MenuRows::selectedTracksRow(true), shown, names);
  EXPECT_EQ(prep.first().text, "Selected tracks in the Music app");
  EXPECT_EQ(MenuRows::selectedTracksRow(false), "Selected tracks in iTunes");
  // Before the first list arrives: the first row only.
  EXPECT_EQ(texts(MenuRows::playlistRows({}, {})), QStringList{""});
  EXPECT_EQ(texts(MenuRows::libraryPlaylistRows(QString(), {}, {})), QStringList{""});

  // Lengths are in seconds, parallel to the names: 5400 is shown as 1:30:00, and 0 adds nothing.
  // The value stays the bare name.
  const MenuRowList programs =
      MenuRows::programRows({"", "Morning Drive", "Jingles"}, {0, 5400, 0});
  EXPECT_EQ(texts(programs), QStringList({"", "Morning Drive (1:30:00)", "Jingles"}));
  EXPECT_EQ(values(programs), QStringList({"", "Morning Drive", "Jingles"}));

  // The number is the position in the list, counted from 0, and alone forms the value.
  const MenuRowList spots = MenuRows::spotRows({"Default", "Promo"});
  EXPECT_EQ(texts(spots), QStringList({"0-Default", "1-Promo"}));
  EXPECT_EQ(values(spots), QStringList({"0", "1"}));

  EXPECT_EQ(texts(MenuRows::voiceRows({"Default", "Anna"})), QStringList({"", "Default", "Anna"}));
  EXPECT_EQ(texts(MenuRows::voiceRows({})), QStringList{""});
  EXPECT_EQ(texts(MenuRows::podcastRows({})), QStringList{});
  EXPECT_EQ(texts(MenuRows::scriptRows({"", "/s/a.sh", "/s/B & C.scpt"})),
            QStringList({"", "a.sh", "B & C.scpt"}));
  EXPECT_EQ(texts(MenuRows::scriptRows({""})), QStringList{""});
}

// The empty row and the stop row come first whatever the bytes hold. CR, LF and CR LF each end one
// line, so "A\r\r\nB" has an empty line in the middle. A line end at the very end starts no
// further line, yet an empty file counts as one empty line. The name is what stands before the
// first TAB.
TEST(MenuRows, streamProfilesGiveOneRowPerLineWithAnyLineEnd) {
  const std::pair<QByteArray, QStringList> cases[] = {
      {"", {""}},
      {"Main\tudp://x\tmore", {"Main"}},
      {"Main", {"Main"}},
      {"A\rB\nC\r\nD", {"A", "B", "C", "D"}},
      {"A\r\n", {"A"}},
      {"A\n\nB\n", {"A", "", "B"}},
      {"A\r\r\nB", {"A", "", "B"}},
      {"Same\nSame", {"Same", "Same"}},
      {"\tonly settings", {""}},
      {"R\xc3\xa9seau\tx", {"R\u00e9seau"}},
  };
  for (const auto& [bytes, names] : cases)
    EXPECT_EQ(texts(MenuRows::streamRows(bytes)), QStringList({"", kStop}) + names) << bytes;
}

// Rows 1 and 2 differ in case alone, which tells the rules apart: ROCK gives 2 under Last, while
// rock gives 1 under First and 2 under ScriptName, which prefers the exact spelling. A
// firstCompared of 1 keeps the empty row out of the search, and the fallback applies when nothing
// matches or keepChoice is false. ScriptName still tells a chosen empty row, 0, from no choice,
// -1.
TEST(MenuRows, aKeptValueFindsItsRowByEachRule) {
  const MenuRowList rows = {
      {"", ""}, {"Rock [3]", "Rock"}, {"rock [9]", "rock"}, {"Jazz [1]", "Jazz"}, {"- [2]", "-"}};
  struct Case {
    const char* name;
    MenuMatch match;
    int firstCompared;
    bool keepChoice;
    int fallback;
    MenuChoice before;
    int row;
  };
  const Case cases[] = {
      {"last equal row, case ignored", MenuMatch::Last, 1, true, 0, {true, "ROCK"}, 2},
      {"first equal row", MenuMatch::First, 0, true, -1, {true, "rock"}, 1},
      {"a dash is a name", MenuMatch::Last, 1, true, 0, {true, "-"}, 4},
      {"gone: the fallback row", MenuMatch::Last, 1, true, 0, {true, "Pop"}, 0},
      {"gone, no fallback", MenuMatch::Last, 1, true, -1, {true, "Pop"}, -1},
      {"not looked for", MenuMatch::Last, 1, false, 0, {true, "Jazz"}, 0},
      {"the empty row is not compared", MenuMatch::Last, 1, true, -1, {true, ""}, -1},
      {"nothing chosen compares the empty text", MenuMatch::First, 0, true, -1, {}, 0},
      {"script: exact name first", MenuMatch::ScriptName, 1, true, -1, {true, "rock"}, 2},
      {"script: case ignored", MenuMatch::ScriptName, 1, true, -1, {true, "JAZZ"}, 3},
      {"script: a chosen empty row stays", MenuMatch::ScriptName, 1, true, -1, {true, ""}, 0},
      {"script: nothing chosen stays so", MenuMatch::ScriptName, 1, true, -1, {}, -1},
  };
  for (const Case& c : cases) {
    const MenuFill fill{rows, c.match, c.firstCompared, c.keepChoice, c.fallback};
    EXPECT_EQ(MenuRows::chooseRow(fill, c.before), c.row) << c.name;
  }
}

// The search uses the value, so the length in the shown text Morning Drive (2:00:00) plays no
// part.
TEST(MenuRows, aSavedProgramKeepsItsChoiceWhenItsLengthChanges) {
  const MenuFill fill{MenuRows::programRows({"", "News", "Morning Drive"}, {0, 600, 7200}),
                      MenuMatch::Last, 1, true, 0};
  EXPECT_EQ(MenuRows::chooseRow(fill, {true, "Morning Drive"}), 2);
  EXPECT_EQ(MenuRows::chooseRow(fill, {true, "morning drive"}), 2);
}

// The extra choice takes the number after the last row, so with two rows Gone becomes 2, and kept
// reports that it stays. An offered row with the same name, case ignored, takes precedence.
TEST(MenuRows, theExtraRowStaysOnlyWhileTheRowsOfItsKindDoNotOfferIt) {
  MenuFill fill{{{"", ""}, {"Rock [3]", "Rock"}}, MenuMatch::Last, 1, true, 0};
  bool kept = false;
  // Kept after the rows, so the others keep their numbers.
  EXPECT_EQ(MenuRows::chooseRow(fill, {true, "Gone", true}, &kept), 2);
  EXPECT_TRUE(kept);
  // Offered again: its own row.
  EXPECT_EQ(MenuRows::chooseRow(fill, {true, "rock", true}, &kept), 1);
  EXPECT_FALSE(kept);
  // Rows of another kind: the extra row goes.
  fill.keepExtra = false;
  EXPECT_EQ(MenuRows::chooseRow(fill, {true, "Gone", true}, &kept), 0);
  EXPECT_FALSE(kept);
}

class StreamProfilesFile : public TestStation {
 protected:
  QString path() const { return preferencesFolder() + "/StreamProfiles"; }
};

// A missing file gives an empty optional, whereas an empty file gives the empty row, the stop row
// and one row with an empty name.
TEST_F(StreamProfilesFile, isReadFromThePreferencesDataFolder) {
  EXPECT_EQ(MenuRows::streamProfilesPath(), path());
  EXPECT_FALSE(MenuRows::readStreamRows().has_value());
  ASSERT_TRUE(writeFile(path(), "Main\tudp://1\nBackup\r\n"));
  const std::optional<MenuRowList> rows = MenuRows::readStreamRows();
  ASSERT_TRUE(rows.has_value());
  EXPECT_EQ(texts(*rows), QStringList({"", kStop, "Main", "Backup"}));
  ASSERT_TRUE(writeFile(path(), ""));
  EXPECT_EQ(texts(*MenuRows::readStreamRows()), QStringList({"", kStop, ""}));
}

TEST_F(StreamProfilesFile, aFifoOrAFolderInItsPlaceGivesNoRowsAtOnce) {
  MenuRows::streamProfilesPath();  // makes the folder
  ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
  // No writer ever opens the FIFO: a blocking open would never return.
  EXPECT_FALSE(MenuRows::readStreamRows().has_value());
  // The FIFO has to go before a folder can be made at the same path.
  ASSERT_TRUE(QFile::remove(path()));
  ASSERT_TRUE(QDir().mkpath(path()));
  EXPECT_FALSE(MenuRows::readStreamRows().has_value());
}

TEST_F(StreamProfilesFile, anUnreadableFileGivesNoRows) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  ASSERT_TRUE(writeFile(path(), "Main\n"));
  // With the write permission alone left, opening the file for reading is refused to an ordinary
  // user.
  ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::WriteOwner));
  EXPECT_FALSE(MenuRows::readStreamRows().has_value());
}

}  // namespace
