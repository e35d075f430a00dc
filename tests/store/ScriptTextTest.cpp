/*
 * Tests the conversion between stored script text and list rows, and the parsing of pasted text. A
 * stored line has 13 fields, each followed by TAB: nine shown cells, two that are dropped, the
 * studio timer and the stream profile. toRows() applies the rules for spot and upnext lines while
 * reading, and fromRows() writes the rows back, so a trip through both gives a line its normal
 * form. ScriptPaste::parse() accepts more kinds of line end and applies no rule by command.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "store/ScriptText.h"

namespace {

// There are 21 categories, so 20 is the highest valid number. Only the ones the tests refer to
// have names; the others stay empty.
QStringList categories() {
  QStringList names(21, QString());
  names[0] = "Default";
  names[3] = "News";
  names[7] = "Promos";
  names[20] = "Last";
  return names;
}

// A line of fields, each followed by TAB.
QString line(const QStringList& fields) { return fields.join('\t') + '\t'; }

// The text as it would be stored after being loaded into the list and written back once.
QString written(const QString& script) {
  return ScriptText::fromRows(ScriptText::toRows(script, categories()));
}

// Lines the line editor writes read back into their cells and tags and write back to the
// same text.
TEST(ScriptText, editorLinesGoRoundUnchanged) {
  const QStringList lines = {
      line({"pick", "", "03:00", "05:30", "frt", "Rock", "Oldies", "a off", "Cue.sh", "", "",
            "1,12:00", ""}),
      line({"fill", "", "TOTH", "", "m", "Pop", "", "None", "", "", "", "", "• Stop •"}),
      line({"spot", "", "", "", "2", "3-News", "", "", "", "", "", "", ""}),
      line({"play", "01:00", "", "", "", "Jazz", "", "", "", "", "", "", ""}),
      line({"upnext", "", "", "", "t", "", "", "", "", "", "", "2,00:30", "Main"}),
  };
  const QString script = lines.join('\r');
  const std::vector<ScriptRow> rows = ScriptText::toRows(script, categories());
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].cells[5], "Rock");
  EXPECT_EQ(rows[0].cells[8], "Cue.sh");
  EXPECT_EQ(rows[0].studioTimer, "1,12:00");
  EXPECT_EQ(rows[1].streamProfile, "• Stop •");
  EXPECT_EQ(rows[2].cells[5], "3-News");
  EXPECT_EQ(rows[4].studioTimer, "2,00:30");
  EXPECT_EQ(rows[4].streamProfile, "Main");
  EXPECT_EQ(ScriptText::fromRows(rows), script);
  // Twelve TABs between the 13 fields and one after the last.
  for (const QString& l : lines) EXPECT_EQ(l.count('\t'), 13);
}

TEST(ScriptText, storedLinesAsTheListShowsAndWritesThem) {
  // column5 is the playlist or category cell after reading; written is the whole line after
  // writing it back.
  const struct {
    const char* what;
    QString stored, column5, written;
  } cases[] = {
      {"empty script", "", "", ""},
      {"nine fields, no tags", "pick\t\t\t\ta\tRock\t\t\t\t", "Rock",
       line({"pick", "", "", "", "a", "Rock", "", "", "", "", "", "", ""})},
      {"fields 10 and 11 are dropped",
       line({"pick", "", "", "", "", "Rock", "", "", "", "ten", "eleven", "", ""}), "Rock",
       line({"pick", "", "", "", "", "Rock", "", "", "", "", "", "", ""})},
      {"a spot keeps its category by number, under its present name",
       line({"spot", "", "", "", "1", "3-Traffic", "", "", "", "", "", "", ""}), "3-News",
       line({"spot", "", "", "", "1", "3-News", "", "", "", "", "", "", ""})},
      {"leading zero", line({"SPOT", "", "", "", "1", "07-X", "", "", "", "", "", "", ""}),
       "7-Promos", line({"SPOT", "", "", "", "1", "7-Promos", "", "", "", "", "", "", ""})},
      {"empty category", line({"spot", "", "", "", "1", "", "", "", "", "", "", "", ""}),
       "0-Default", line({"spot", "", "", "", "1", "0-Default", "", "", "", "", "", "", ""})},
      {"no number", line({"spot", "", "", "", "1", "abc", "", "", "", "", "", "", ""}), "0-Default",
       line({"spot", "", "", "", "1", "0-Default", "", "", "", "", "", "", ""})},
      {"a fraction is cut", line({"spot", "", "", "", "1", "20.9-X", "", "", "", "", "", "", ""}),
       "20-Last", line({"spot", "", "", "", "1", "20-Last", "", "", "", "", "", "", ""})},
      {"a category the station does not have stays as it stands",
       line({"spot", "", "", "", "1", "99-X", "", "", "", "", "", "", ""}), "99-X",
       line({"spot", "", "", "", "1", "99-X", "", "", "", "", "", "", ""})},
      {"a number too long for any category",
       line({"spot", "", "", "", "1", "99999999999999999999-X", "", "", "", "", "", "", ""}),
       "99999999999999999999-X",
       line({"spot", "", "", "", "1", "99999999999999999999-X", "", "", "", "", "", "", ""})},
      {"upnext drops fields 6 to 9, keeps its tags",
       line({"UpNext", "", "", "", "t", "Rock", "Pop", "None", "Cue", "", "", "1,01:00", "M"}), "",
       line({"UpNext", "", "", "", "t", "", "", "", "", "", "", "1,01:00", "M"})},
  };
  // For a spot only the number before the name counts: "3-Traffic" is looked up as 3 and becomes
  // "3-News", "07-X" becomes "7-Promos", and "20.9-X" is cut to 20. No number at all means 0,
  // while a number beyond the list keeps its text unchanged. The command is matched in any case
  // but keeps its spelling, as "SPOT" and "UpNext" show.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<ScriptRow> rows = ScriptText::toRows(c.stored, categories());
    if (!c.stored.isEmpty()) {
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(rows[0].cells[5], c.column5);
      // Column 9 stays empty even where the stored line had "ten" in that place.
      EXPECT_TRUE(rows[0].cells[9].isEmpty());
    } else {
      // An empty script has no rows, rather than one empty row.
      EXPECT_TRUE(rows.empty());
    }
    EXPECT_EQ(ScriptText::fromRows(rows), c.written);
  }
}

TEST(ScriptText, linesAreJoinedByCrWithNoneAfterTheLast) {
  const QString two = line({"pick", "", "", "", "", "A", "", "", "", "", "", "", ""}) + '\r' +
                      line({"fill", "", "", "", "", "B", "", "", "", "", "", "", ""});
  EXPECT_EQ(written(two), two);
  // A text that ends in CR has an empty last row, stored as a line of 13 empty fields.
  const std::vector<ScriptRow> rows = ScriptText::toRows(two + '\r', categories());
  // CR separates lines here and does not end them, so one at the end opens a third row. Dropping
  // that row would change the text on the way back.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2], ScriptRow{});
  EXPECT_EQ(ScriptText::fromRows(rows), two + '\r' + QString(13, '\t'));
  // A category beyond the list's end is marked missing, and only then.
  EXPECT_FALSE(
      ScriptText::toRows(line({"spot", "", "", "", "1", "20-X"}), categories())[0].missingCategory);
  // The valid numbers run from 0 to 20, so 21 is the first one missing. The line also stops after
  // six fields, which toRows() accepts.
  EXPECT_TRUE(
      ScriptText::toRows(line({"spot", "", "", "", "1", "21-X"}), categories())[0].missingCategory);
}

// The cells 0 to 8 of pasted rows, TAB-joined, and their two tags.
QStringList pasted(const QString& text) {
  QStringList out;
  for (const ScriptRow& row : ScriptPaste::parse(text)) {
    QStringList cells;
    for (int c = 0; c <= 8; ++c) cells << row.cells[c];
    // Checked here because column 9 does not appear in the strings this function returns.
    EXPECT_TRUE(row.cells[9].isEmpty());
    out << cells.join('|') + " [" + row.studioTimer + "][" + row.streamProfile + "]";
  }
  return out;
}

TEST(ScriptPaste, linesEndAtAnyLineEndAndFieldsFillTheirColumns) {
  // Both lines would be altered by toRows(): "3-Traffic" would be renamed and the upnext line
  // would lose A, B, None and S. Pasting must keep them as they are.
  const QString stored =
      line({"spot", "", "", "", "2", "3-Traffic", "", "", "", "x", "y", "", ""}) + '\r' +
      line({"upnext", "", "", "", "tm", "A", "B", "None", "S", "", "", "1,02:00", "Main"});
  // CR and LF each end a line and empty lines are skipped, so CRLF makes no extra row, and neither
  // does a trailing CR, unlike in toRows(). A line of blanks or TABs is not empty and does count.
  // Control characters other than TAB and line ends are removed first, so the line holding only
  // \x02 becomes empty and vanishes. The literal is split after \x7f because the "c" that follows
  // would be read as another hex digit.
  const struct {
    const char* what;
    QString text;
    QStringList rows;
  } cases[] = {
      {"empty", "", {}},
      {"two fields, no line end", "pick\tRock", {"pick|Rock||||||| [][]"}},
      {"a line end at the end or the start makes no row",
       "\rpick\r\rfill\r",
       {"pick|||||||| [][]", "fill|||||||| [][]"}},
      {"LF", "pick\nfill\n", {"pick|||||||| [][]", "fill|||||||| [][]"}},
      {"CRLF", "pick\r\nfill\r\n", {"pick|||||||| [][]", "fill|||||||| [][]"}},
      {"blanks and TABs alone make rows", "  \n\t\t", {"  |||||||| [][]", "|||||||| [][]"}},
      {"controls are dropped",
       QString("pi") + QChar(0) +
           "ck\x01\tRo\x7f"
           "ck\n\x02",
       {"pick|Rock||||||| [][]"}},
      // Stored lines: no per-command rule, fields 10 and 11 dropped, the tags kept.
      {"stored lines",
       stored,
       {"spot||||2|3-Traffic||| [][]", "upnext||||tm|A|B|None|S [1,02:00][Main]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pasted(c.text), c.rows);
  }
}

}  // namespace
