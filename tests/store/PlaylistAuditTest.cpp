/*
 * Runs two implementations of the playlist audit on the same scripts, first against a table of
 * expected answers and then against each other on random input. Each is built from the library's
 * playlist names. programMark gives the names a script uses that the library lacks, each followed
 * by a TAB, and lineMarks takes the script with such a mark and judges the cells of each line. The
 * two are expected to agree except where a library name itself holds a TAB.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "store/FormatSegment.h"
#include "store/PlaylistAudit.h"
#include "support/QtPrinters.h"

using store::JoinedTextPlaylistSearch;
using store::PlaylistAudit;
using store::PlaylistAuditLine;

namespace {

// The two names with a bullet stand in the list like the others, so scripts that use them get no
// mark.
const QStringList kLibrary = {"Rock", "Jazz", "Classic Hits", "\u2022Break (silence)",
                              "\u2022Rotated Playlist"};

// A script line with the command in field 1, the playlist in field 6 and the fallback in 7.
QString line(const QString& command, const QString& playlist, const QString& fallback = {}) {
  // Five TABs put the playlist at index 5 when counting from 0. Without a fallback the line still
  // ends in a TAB, and that empty cell is not reported as missing.
  return command + "\t\t\t\t\t" + playlist + "\t" + fallback;
}

std::shared_ptr<FormatSegment> program(const QString& script) {
  auto p = std::make_shared<FormatSegment>();
  p->Script = script;
  return p;
}

}  // namespace

TEST(PlaylistAudit, marksTheMissingNamesOfAuditedLines) {
  // The mark keeps the script's order and spelling and does not merge repeats: "Gone" on one line
  // and "gone" on the next give both.
  const struct {
    const char* what;
    QString script;
    QString mark;
  } cases[] = {
      {"present", line("play", "Rock", "Jazz"), ""},
      {"case ignored", line("play", "rOCK", "JAZZ"), ""},
      {"command case ignored", line("PLAY", "Gone"), "Gone\t"},
      {"trailing blank is another name", line("play", "Rock "), "Rock \t"},
      {"name ending in a present name", line("play", "Classic Rock", "Rock"), "Classic Rock\t"},
      {"part of a present name", line("play", "Classic"), "Classic\t"},
      {"pseudo-playlists", line("play", "\u2022Break (silence)", "\u2022Rotated Playlist"), ""},
      {"pick", line("pick 3", "Gone"), "Gone\t"},
      {"fill", line("filltoid", "Gone"), "Gone\t"},
      {"date", line("date", "Gone"), "Gone\t"},
      {"date+2", line("date+2", "Gone"), "Gone\t"},
      {"date-1", line("date-1", "Gone"), "Gone\t"},
      {"month", line("Month", "Gone"), "Gone\t"},
      {"month is the whole field", line("months", "Gone"), ""},
      {"short command", line("pla", "Gone"), ""},
      {"load", line("load", "Gone", "Gone"), ""},
      {"twin", line("twin", "Gone"), ""},
      {"podcast", line("podcast", "Gone"), ""},
      {"empty command", line("", "Gone"), ""},
      {"playlist before fallback", line("play", "B", "A"), "B\tA\t"},
      {"only the fallback missing", line("play", "Rock", "Lost"), "Lost\t"},
      {"twice missing", line("play", "Gone") + "\r" + line("fill", "gone"), "Gone\tgone\t"},
      {"script order", line("play", "X") + "\r" + line("load", "Y") + "\r" + line("date", "Z"),
       "X\tZ\t"},
      {"one field", "play", ""},
      {"six fields", "play\t\t\t\t\tGone", "Gone\t"},
      {"empty script", "", ""},
      {"empty lines", "\r\r" + line("play", "Gone") + "\r", "Gone\t"},
  };
  // One object answers for all the scripts, so a case would also fail if an earlier script had
  // left something behind.
  const PlaylistAudit audit(kLibrary);
  const JoinedTextPlaylistSearch reference(kLibrary);
  for (const auto& c : cases) {
    EXPECT_EQ(audit.programMark(c.script), c.mark) << c.what;
    EXPECT_EQ(reference.programMark(c.script), c.mark) << c.what;
  }
}

TEST(PlaylistAudit, marksOrphanCellsOfAuditedLinesOnly) {
  const QString script =
      QStringList{line("play", "Rock", "Lost"), line("load", "Gone", "Gone"),
                  line("play", "Classic Rock", "Rock"), line("month", "LOST", ""), "play"}
          .join('\r');
  const PlaylistAudit audit(kLibrary);
  const QString mark = audit.programMark(script);
  // The load line adds nothing, though both its names are absent. "LOST" is added although "Lost"
  // is already there, because repeats are kept as they are spelled.
  EXPECT_EQ(mark, "Lost\tClassic Rock\tLOST\t");
  // The three flags are: line audited, playlist missing, fallback missing. The last script line
  // has only a command, so it is audited but its absent cells are not counted as missing.
  const std::vector<PlaylistAuditLine> expected = {{true, false, true},
                                                   {false, false, false},
                                                   {true, true, false},
                                                   {true, true, false},
                                                   {true, false, false}};
  // lineMarks is called without an object: it needs only the script and the mark, not the library.
  EXPECT_EQ(PlaylistAudit::lineMarks(script, mark), expected);
  EXPECT_EQ(JoinedTextPlaylistSearch::lineMarks(script, mark), expected);
  // Cells are judged by the mark given, whole names only: "Rock" is not in "Classic Rock".
  EXPECT_EQ(PlaylistAudit::lineMarks(line("play", "Rock", "Classic rock"), u"Classic Rock\t"),
            (std::vector<PlaylistAuditLine>{{true, false, true}}));
}

TEST(PlaylistAudit, anEmptyLibraryListChangesNothing) {
  const std::vector<std::shared_ptr<FormatSegment>> programs = {program(line("play", "Gone"))};
  // No answer at all differs from a list of empty marks, which would say that nothing is missing.
  // With no library names "Gone" is not reported.
  EXPECT_FALSE(PlaylistAudit({}).programMarks(programs).has_value());
  EXPECT_FALSE(JoinedTextPlaylistSearch({}).programMarks(programs).has_value());
  const auto marks =
      PlaylistAudit({"Rock"}).programMarks({program(line("play", "Gone")), nullptr, program("")});
  ASSERT_TRUE(marks.has_value());
  // A null program and an empty script still get an entry, so marks and programs keep the same
  // indexes.
  EXPECT_EQ(*marks, (std::vector<QString>{"Gone\t", "", ""}));
}

// The joined text cannot tell a name holding a TAB from its two halves; the set can.
TEST(PlaylistAudit, aLibraryNameWithATabHidesNoOtherName) {
  // The library holds one name, "A TAB B". Neither "A" nor "B" equals it as a whole, so the set
  // reports both, while the joined text contains each half between separators and reports neither.
  const QString script = line("play", "A", "B");
  EXPECT_EQ(PlaylistAudit({"A\tB"}).programMark(script), "A\tB\t");
  EXPECT_EQ(JoinedTextPlaylistSearch({"A\tB"}).programMark(script), "");
}

TEST(PlaylistAudit, answersAsTheJoinedTextSearchOnRandomScripts) {
  // The seed is fixed and the standard defines this generator's sequence, so a failing round can
  // be repeated.
  std::mt19937 random(20261217);
  // The list must not be empty, since its size is the divisor.
  const auto pick = [&](const QStringList& from) { return from[int(random() % from.size())]; };
  // Letters with case pairs beyond ASCII (final sigma, Kelvin sign, long s, sharp s), so
  // that names often differ only in case or in a trailing blank.
  const QStringList letters = {"a",      "A",      "b",      " ",      "\u00e9", "\u00c9",
                               "\u03c3", "\u03c2", "\u03a3", "\u212a", "k",      "\u017f",
                               "s",      "S",      "\u00df", "-"};
  // One to three letters from a list of sixteen make names so short that library and scripts often
  // share them, which gives both hits and misses.
  const auto name = [&] {
    QString n;
    for (int i = int(1 + random() % 3); i > 0; --i) n += pick(letters);
    return n;
  };
  // Audited commands are mixed with others and with near misses such as "months" and "pla".
  const QStringList commands = {"play",  "Play 2", "PICK", "fill", "date+2", "date-1", "month",
                                "MONTH", "months", "load", "pla",  "time",   "",       "dat"};
  for (int round = 0; round < 200; ++round) {
    QStringList library;
    // From 0 to 39 names. Zero is wanted too, as it reaches the case without an answer.
    for (int i = int(random() % 40); i > 0; --i) library << name();
    std::vector<std::shared_ptr<FormatSegment>> programs;
    for (int p = 0; p < 10; ++p) {
      QStringList lines;
      for (int l = int(random() % 8); l > 0; --l) {
        QStringList fields{pick(commands)};
        // A line gets 0 to 8 fields after its command, so some lines end before the playlist and
        // some before the fallback.
        for (int f = int(random() % 9); f > 0; --f)
          fields << (random() % 4 == 0 ? QString() : name());
        lines << fields.join('\t');
      }
      programs.push_back(program(lines.join('\r')));
    }
    const auto marks = PlaylistAudit(library).programMarks(programs);
    const auto expected = JoinedTextPlaylistSearch(library).programMarks(programs);
    ASSERT_EQ(marks.has_value(), expected.has_value());
    // Both gave no answer for an empty library, so there are no marks to read.
    if (!marks) continue;
    ASSERT_EQ(*marks, *expected) << library;
    for (std::size_t p = 0; p < programs.size(); ++p) {
      const QString& script = programs[p]->Script;
      // Both get the same mark, so a difference here lies in judging the cells and not in finding
      // the names.
      ASSERT_EQ(PlaylistAudit::lineMarks(script, (*marks)[p]),
                JoinedTextPlaylistSearch::lineMarks(script, (*marks)[p]))
          << script << library;
    }
  }
}
