/*
 * Runs ReplacePlaylists over a table of stored scripts, each with a text to find and its
 * replacement. The playlist and fallback fields are compared as wholes and without regard to case,
 * and the result carries the new script, the number of fields matched and whether the text differs
 * from before.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "store/PlaylistReplace.h"

namespace {

// A stored script line: thirteen fields, each ended by TAB; field 6 the playlist, 7 the
// fallback, 3 the script, 12 and 13 the studio timer and the stream profile.
QString line(const QString& playlist, const QString& fallback, const QString& script = "Run") {
  // The closing TAB comes on top of the twelve that join adds, so that the last field is ended
  // like the others.
  const QStringList fields = {"pick", "1",    script, "", "",        playlist,  fallback,
                              "0",    "Gold", "",     "", "Timer 2", "Stream A"};
  return fields.join('\t') + '\t';
}

TEST(ReplacePlaylists, replacesWholeFieldsIgnoringCaseAndKeepsEverythingElse) {
  struct Case {
    const char* name;
    QString script, find, replace;
    QString expected;
    int count;
  };
  // Padding in numbers: a line of six fields has five TABs, and filled up to nine fields it has
  // eight. An empty search text matches the empty fallback that padding supplies.
  const Case cases[] = {
      {"any case, replacement as typed", line("Gold", "Jazz"), "gold", "New Gold",
       line("New Gold", "Jazz"), 1},
      {"part of a field is no match", line("Gold Hits", "Jazz"), "Gold", "X",
       line("Gold Hits", "Jazz"), 0},
      {"both fields count twice", line("Gold", "GOLD"), "gold", "Jazz", line("Jazz", "Jazz"), 2},
      {"an empty replacement empties", line("Gold", "Jazz"), "Jazz", "", line("Gold", ""), 1},
      {"the script field is not compared", line("Jazz", "Jazz", "Gold"), "Gold", "X",
       line("Jazz", "Jazz", "Gold"), 0},
      {"equal texts count, text unchanged", line("Gold", "Jazz"), "Gold", "Gold",
       line("Gold", "Jazz"), 1},
      {"other lines kept", line("Gold", "") + '\r' + line("Jazz", "Rock"), "rock", "Pop",
       line("Gold", "") + '\r' + line("Jazz", "Pop"), 1},
      {"a short line is padded to nine fields", "pick\t1\t\t\t\tGold", "Gold", "Jazz",
       "pick\t1\t\t\t\tJazz\t\t\t", 1},
      {"a missing fallback field is empty", "pick\t1\t\t\t\tGold", "", "Jazz",
       "pick\t1\t\t\t\tGold\tJazz\t\t", 1},
      {"TAB, CR and LF in the replacement are blanks", line("Gold", "Jazz"), "Gold",
       "Gold\tHits\r\nNow", line("Gold Hits  Now", "Jazz"), 1},
  };
  for (const Case& c : cases) {
    const store::PlaylistReplacement r = store::ReplacePlaylists(c.script, c.find, c.replace);
    EXPECT_EQ(r.script, c.expected) << c.name;
    EXPECT_EQ(r.count, c.count) << c.name;
    // This follows from the text and not from the count: "Gold" replaced by "Gold" counts 1 but
    // changes nothing.
    EXPECT_EQ(r.changed, c.expected != c.script) << c.name;
    // A CR separates script lines, so one let in from the replacement would split a line in two.
    EXPECT_EQ(r.script.count('\r'), c.script.count('\r')) << c.name;
  }
}

}  // namespace
