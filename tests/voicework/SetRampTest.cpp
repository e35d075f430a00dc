/*
 * Sets a track's ramp and checks the three places it ends up in: the trailer at the end of the
 * audio file, the ramp column of the library table, and the row in the list. SetRampOf takes a
 * file and a position in seconds, while SetRampAtPlayer takes both from the current selection and
 * its player. The trailer holds the ramp as tenths from the beginning of the file, whereas the
 * table and the list count it from the start trim.
 */
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUrl>

#include "engine/timing/TrackProperties.h"
#include "platform/Folders.h"
#include "support/QtPrinters.h"
#include "support/TestPlayer.h"
#include "support/TestStation.h"
#include "voicework/Plibsearch.h"
#include "voicework/VoiceFiles.h"
#include "voicework/Voicework.h"
#include "voicework/VoiceworkDisplay.h"

namespace {

class SetRamp : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    platform::Folders::forgetKept();
    Voicework::SetDisplay(&display);
    // The apostrophe and the space are deliberate: the table is searched by the encoded URL, so
    // SetRampOf has to arrive at exactly the same text.
    track = home() + "/it's a track.mp3";
    // The ramp of 400 tenths less the start of 25 gives 37.5 seconds, the value the table row
    // begins with.
    QByteArray block = "KVTP=400|25|30|12|7|3|note|B|p|";
    block.append(QByteArray(256 - block.size(), '\0'));
    ASSERT_TRUE(writeFile(track, QByteArray(1000, 'a') + block));
    url = QString::fromUtf8(QUrl::fromLocalFile(track).toEncoded());
    // The database row of the track, as an import leaves it.
    QDir().mkpath(preferencesFolder());
    SQLite::Database db(QFile::encodeName(Voicework::DatabasePath()).toStdString(),
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("create table library(filepath TEXT UNIQUE, ramp REAL)");
    SQLite::Statement insert(db, "INSERT INTO library VALUES (?, 37.5)");
    insert.bind(1, url.toStdString());
    insert.exec();
  }
  void TearDown() override {
    Voicework::SetDisplay(nullptr);
    TestStation::TearDown();
  }
  // Returns -1 when no row matches, a value that none of the tests expects.
  double storedRamp() const {
    SQLite::Database db(QFile::encodeName(Voicework::DatabasePath()).toStdString());
    SQLite::Statement query(db, "SELECT ramp FROM library WHERE filepath = ?");
    query.bind(1, url.toStdString());
    return query.executeStep() ? query.getColumn(0).getDouble() : -1;
  }
  QByteArray block() const { return SaveRestoreResources::FindTrailer(track).text; }
  // The track selected as the page does it: its row, its values, its player.
  void select() {
    Voicework::ListRow row;
    row.setCell(8, url);
    Voicework::Rows().replace({row});
    display.selectedRow = 0;
    Voicework::selectedTrack = track;
    Voicework::ReadTrackProperties(track);
    Voicework::tplayer = platform::Player::create();
    Voicework::tplayer->open(track);
    Voicework::tplayerFile = track;
  }

  TestPlayers players;
  Voicework::PlainVoiceworkDisplay display;
  QString track, url;
};

}  // namespace

// At 83.46 the trailer gets 835 tenths, rounded, and the table (835 - 25) / 10 = 81.0. At 1.0 the
// ramp lies before the start: the table keeps -1.5 while the text shows 0.0. The other fields must
// come through unchanged.
TEST_F(SetRamp, writesTheRampAloneAndTheDatabaseRow) {
  const struct {
    double position;
    const char* text;
    const char* field;
    double stored;
  } cases[] = {{83.46, "1:21.0", "835", 81.0}, {1.0, "0.0", "10", -1.5}, {2.5, "0.0", "25", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(Voicework::SetRampOf(track, c.position), c.text) << c.position;
    EXPECT_EQ(block().left(block().indexOf('\0')), QByteArray(c.field) + "|25|30|12|7|3|note|B|p|");
    EXPECT_DOUBLE_EQ(storedRamp(), c.stored);
  }
  // A file without a block gets one of zeros with the ramp.
  const QString bare = home() + "/bare.mp3";
  ASSERT_TRUE(writeFile(bare, QByteArray(600, 'a')));
  EXPECT_EQ(Voicework::SetRampOf(bare, 12.34), "12.3");
  EXPECT_TRUE(SaveRestoreResources::FindTrailer(bare).text.startsWith("123|0|0|0|0|0||||"));
  // A file that does not exist gives an empty text.
  EXPECT_EQ(Voicework::SetRampOf(home() + "/gone.mp3", 3), "");
}

TEST_F(SetRamp, actsOnlyOnTheSelectedTrackWithItsOwnPlayer) {
  select();
  Voicework::tplayer->setPosition(50);
  // The values of another track (an import's last, say) never reach this file.
  Voicework::stop = 999;
  Voicework::endnote = "other";
  // Position 50 is written as 500 tenths; less the 2.5 seconds of start trim, 47.5 is shown and
  // stored.
  EXPECT_EQ(Voicework::SetRampAtPlayer(), "47.5");
  EXPECT_EQ(Voicework::Rows().row(0).cell(0), "47.5");
  EXPECT_EQ(block().left(block().indexOf('\0')), "500|25|30|12|7|3|note|B|p|");
  EXPECT_DOUBLE_EQ(storedRamp(), 47.5);

  // From here each case breaks one condition that select() sets up, and select() restores the
  // rest. A refusal returns an empty text, and the trailer must end as it was.
  const QByteArray before = block();
  Voicework::tplayerFile = home() + "/unplayable.aif";  // the player is another file's
  EXPECT_EQ(Voicework::SetRampAtPlayer(), "");
  select();
  Voicework::tplayer.reset();  // no player
  EXPECT_EQ(Voicework::SetRampAtPlayer(), "");
  select();
  display.selectedRow = -1;  // no row
  EXPECT_EQ(Voicework::SetRampAtPlayer(), "");
  select();
  Voicework::selectedTrack = home() + "/other.mp3";  // not the row's file
  EXPECT_EQ(Voicework::SetRampAtPlayer(), "");
  EXPECT_EQ(block(), before);
}
