/*
 * Checks how one playlist item becomes a line of 14 tab-separated fields ended by CR, and how a
 * field is read back by its number, counted from 1. The tests fill an ItemLine and then take one
 * of two ways out: appendTo adds the line to the list in FormatSegment::outprogram, while text
 * returns the line alone. The fixture's program supplies the preference set and the name and start
 * time used in fields 6 and 14.
 */
#include "engine/EngineStation.h"
#include "engine/output/ItemLine.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

namespace {

class ItemLineTest : public EngineStation {
 protected:
  void SetUp() override {
    EngineStation::SetUp();
    Module1::BuildTimeArrays();
    program.name = "Morning Drive";
    program.preferenceset = "Breakfast";
    // Slots count half hours from midnight, so 12 stands for 6:00 AM in field 14.
    program.currentStarttime = 12;
  }

  ItemLine track() const {
    ItemLine line;
    line.location = "file:///music/a%20b.mp3";
    line.voiceOver = "False";
    line.interruptTime = 45000;
    line.marks = "ID1";
    line.appleScript = "file:///scripts/run.sh";
    line.artist = "Artist";
    line.album = "Album";
    line.title = "Title";
    line.persistentID = "ABCDEF0123456789";
    line.studioTimer = "T,18,0,0";
    line.streamProfile = "• Stop •";
    line.programAndStart = ItemLine::programAndStartOf(program);
    return line;
  }

  FormatSegment program;
};

}  // namespace

TEST_F(ItemLineTest, writesFourteenFieldsEndedByCr) {
  track().appendTo(program);
  EXPECT_EQ(program.outprogram,
            "1\tfile:///music/a%20b.mp3\tFalse\t45000\tID1\tBreakfast\tfile:///scripts/run.sh\t"
            "Artist\tAlbum\tTitle\tABCDEF0123456789\tT,18,0,0\t• Stop •\tMorning Drive 6:00 "
            "AM\r");
}

// The list is empty at the first appendTo and already holds a line at the second, which therefore
// leaves field 6 empty.
TEST_F(ItemLineTest, onlyTheLineThatOpensTheListCarriesThePreferenceSet) {
  ItemLine first = track();
  first.appendTo(program);
  ItemLine second;
  second.location = "file:///voice/intro.mp3";
  second.voiceOver = "true";
  second.programAndStart = ItemLine::programAndStartOf(program);
  second.appendTo(program);

  const QStringList lines = program.outprogram.split('\r', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(ItemLine::field(lines[0], 6), "Breakfast");
  EXPECT_EQ(ItemLine::field(lines[1], 6), "");
  EXPECT_EQ(ItemLine::field(lines[1], 4), "-1");
  EXPECT_EQ(ItemLine::field(lines[1], 5), "");
  EXPECT_EQ(ItemLine::field(lines[1], 14), ItemLine::field(lines[0], 14));
  // Unset fields still keep their tabs, so field numbers don't shift.
  EXPECT_EQ(lines[1].count('\t'), 13);
}

TEST_F(ItemLineTest, outsideTextCannotAddAFieldOrALine) {
  ItemLine line = track();
  line.artist = "A\tB";
  line.album = "two\r\nlines";
  line.title = "one\rtwo\nthree";
  line.streamProfile = "tab\there";
  line.appleScript = "x\ny";
  const QString text = line.text();
  EXPECT_EQ(text.count('\t'), 13);
  EXPECT_EQ(text.count('\r'), 1);
  EXPECT_TRUE(text.endsWith('\r'));
  EXPECT_FALSE(text.contains('\n'));
  EXPECT_EQ(ItemLine::field(text, 7), "x y");
  EXPECT_EQ(ItemLine::field(text, 8), "A<tab>B");
  // A CR LF pair turns into one space, not two.
  EXPECT_EQ(ItemLine::field(text, 9), "two lines");
  EXPECT_EQ(ItemLine::field(text, 10), "one two three");
  EXPECT_EQ(ItemLine::field(text, 13), "tab<tab>here");
}

TEST_F(ItemLineTest, interruptTimesPastMidnightAreWrittenInFull) {
  program.currentStarttime = 47;
  ItemLine line = track();
  // 84600 + 2400 = 87000, ten minutes past midnight; it is not wrapped to 600.
  line.interruptTime = 47 * 1800 + 40 * 60;
  line.programAndStart = ItemLine::programAndStartOf(program);
  EXPECT_EQ(ItemLine::field(line.text(), 4), "87000");
  EXPECT_EQ(ItemLine::field(line.text(), 14), "Morning Drive 11:30 PM");
}

TEST(ItemLineField, readsFieldsByTabsAndEmptyBeyondTheEnd) {
  EXPECT_EQ(ItemLine::field("a\tb\tc\r", 3), "c");
  EXPECT_EQ(ItemLine::field("a\tb", 5), "");
  EXPECT_EQ(ItemLine::field("", 2), "");
  const QString fourteen = "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\tname 6:00 AM\textra";
  // Field 14 runs to the end of the line, so a further tab stays in its text.
  EXPECT_EQ(ItemLine::field(fourteen, 14), "name 6:00 AM\textra");
}
