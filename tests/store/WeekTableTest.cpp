/*
 * Checks the week table from grid to disk: programs are placed in a grid, the grid becomes HTML
 * text, and the text goes to a file in the station's Web folder. One test compares the text
 * literally, line by line; another reads it back as XML and holds it against the grid it came
 * from. The last two follow the cache string that the caller passes to the writer: it holds the
 * text last written, decides whether a write is needed, and must stay unchanged when a write
 * fails. The fixture's set-up has to run first, since it fills the time texts and captures the log
 * lines.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include "platform/Calendar.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/SafeFile.h"
#include "store/WeekStation.h"
#include "store/WeekTable.h"
#include "support/FileSizeLimit.h"
#include "support/ImmutableFlag.h"

namespace {

using platform::LocalSeconds;
using Programs = std::vector<std::shared_ptr<FormatSegment>>;

const QString kEmptyCell = QStringLiteral("<td class=\"kvsc-cell\"></td>");

// One cell as read back. An attribute that is absent reads as an empty string, so a cell without a
// style compares equal to "".
struct ParsedCell {
  QString cls, style, text;
};

// The table read back as XML, wrapped in one root element: its rows of cells, and the
// reader's error (empty when the text is well formed).
struct ParsedTable {
  QString link;
  std::vector<std::vector<ParsedCell>> rows;
  QString error;
};

// The text has two top-level elements, the link and the table, and XML allows one, hence the added
// root. Root and table are merely entered, so the next start element found is their first child.
// The walk ends at the table's end tag, or earlier at an error.
ParsedTable parse(const QString& table) {
  ParsedTable parsed;
  QXmlStreamReader xml(QStringLiteral("<root>") + table + QStringLiteral("</root>"));
  while (xml.readNextStartElement()) {
    if (xml.name() == u"root" || xml.name() == u"table") continue;
    if (xml.name() == u"link") {
      parsed.link = xml.attributes().value("href").toString();
      xml.skipCurrentElement();
    } else if (xml.name() == u"tr") {
      parsed.rows.emplace_back();
      while (xml.readNextStartElement()) {
        ParsedCell cell{xml.attributes().value("class").toString(),
                        xml.attributes().value("style").toString(),
                        {}};
        // Reading the text turns entities back into characters and raises a reader error on a
        // child element. A program name whose "<b>" was left unescaped would therefore show up in
        // the error instead of passing as text.
        cell.text = xml.readElementText();
        parsed.rows.back().push_back(cell);
      }
    } else {
      parsed.error = "unexpected element " + xml.name().toString();
      return parsed;
    }
  }
  if (xml.hasError()) parsed.error = xml.errorString();
  return parsed;
}

class WeekTableTest : public WeekStation {
 protected:
  QString tableOf(const Programs& programs) const {
    return WeekTable::Text(WeekGrid::BuildWeekGrid(june14, programs, {}),
                           WeekTable::Headings(june14), Module1::HourArray);
  }
  // The folder and file name are spelled out here instead of being asked of WeekTable, so the
  // comparison with FilePath() checks something.
  QString webFolder() const { return musicFolder() + "/Web"; }
  QString tablePath() const { return webFolder() + "/WeekSchedule.html"; }
};

TEST_F(WeekTableTest, theTextIsTheTableLineForLine) {
  const QStringList lines =
      tableOf({program("Breakfast", "16", "_M_____", 30, {153, 204, 226})}).split('\r');
  // Splitting at carriage returns gives 1 heading line, 48 half-hour rows, 1 empty line and the
  // closing tag: 51 in all.
  ASSERT_EQ(lines.size(), 51);
  EXPECT_EQ(lines[0],
            "<link rel=\"stylesheet\" type=\"text/css\" href=\"kvsc.css\"/><table "
            "class=\"kvsc-table\"><tr class=\"kvsc-header\"><td class=\"kvsc-header\">Time</td>"
            "<td class=\"kvsc-header\">Sun, Jun 14, 2026</td><td class=\"kvsc-header\">Mon, Jun "
            "15, 2026</td><td class=\"kvsc-header\">Tue, Jun 16, 2026</td><td "
            "class=\"kvsc-header\">Wed, Jun 17, 2026</td><td class=\"kvsc-header\">Thu, Jun 18, "
            "2026</td><td class=\"kvsc-header\">Fri, Jun 19, 2026</td><td "
            "class=\"kvsc-header\">Sat, Jun 20, 2026</td></tr>");
  EXPECT_EQ(lines[1],
            "<tr><td class=\"kvsc-time\">12:00 AM</td>" + kEmptyCell.repeated(7) + "</tr>");
  EXPECT_EQ(lines[17], "<tr><td class=\"kvsc-time\">8:00 AM</td>" + kEmptyCell +
                           "<td style=\"background-color: rgb(153, 204, 226);\" "
                           "class=\"kvsc-program\">Breakfast</td>" +
                           kEmptyCell.repeated(5) + "</tr>");
  EXPECT_EQ(lines[48],
            "<tr><td class=\"kvsc-time\">11:30 PM</td>" + kEmptyCell.repeated(7) + "</tr>");
  EXPECT_EQ(lines[49], "");
  EXPECT_EQ(lines[50], "</table>");
}

TEST_F(WeekTableTest, parsedBackEveryCellHoldsItsClassColourAndExactText) {
  const QString awkward = "Rock & <Roll> \"Live\" <script>x</script>";
  // Slot 46 on Monday with 120 minutes fills four half hours: 46 and 47 on Monday, then 0 and 1 on
  // Tuesday, so the program crosses midnight. The second program is black because a colour of all
  // zeros must still be written as a style.
  const Programs programs = {program(awkward, "46", "_M_____", 120, {1, 2, 3}),
                             program("Black", "10", "__T____", 60, {0, 0, 0})};
  const WeekGrid::Grid grid = WeekGrid::BuildWeekGrid(june14, programs, {});
  QStringList headings = WeekTable::Headings(june14);
  // Index 0 is the time column's heading, so index 3 is Tuesday. The markup characters check that
  // headings are escaped as well as names.
  headings[3] = "Tue & \"<b>\"";
  const ParsedTable table = parse(WeekTable::Text(grid, headings, Module1::HourArray));
  ASSERT_EQ(table.error, "");
  EXPECT_EQ(table.link, "kvsc.css");
  ASSERT_EQ(table.rows.size(), 49u);
  for (std::size_t r = 0; r < 49; ++r) {
    SCOPED_TRACE(r);
    ASSERT_EQ(table.rows[r].size(), 8u);
    if (r == 0) {
      for (std::size_t c = 0; c < 8; ++c) {
        EXPECT_EQ(table.rows[0][c].cls, "kvsc-header");
        EXPECT_EQ(table.rows[0][c].text, headings[qsizetype(c)]);
      }
      continue;
    }
    // Row 0 holds the headings, so row r shows slot r - 1; row 47, for example, is slot 46. Days
    // count from 1 and so match the column number, column 0 being the time.
    const int slot = int(r) - 1;
    EXPECT_EQ(table.rows[r][0].cls, "kvsc-time");
    EXPECT_EQ(table.rows[r][0].text, Module1::HourArray[slot]);
    for (int day = 1; day <= 7; ++day) {
      const WeekGrid::Cell& cell = grid.at(slot, day);
      const ParsedCell& read = table.rows[r][std::size_t(day)];
      // The grid decides which cells count as empty. A continuation that holds a single blank is
      // not empty and must still have the program's class and colour.
      if (cell.text.isEmpty()) {
        EXPECT_EQ(read.cls, "kvsc-cell");
        EXPECT_EQ(read.style, "");
        EXPECT_EQ(read.text, "");
        continue;
      }
      EXPECT_EQ(read.cls, "kvsc-program");
      EXPECT_EQ(read.style, QString("background-color: rgb(%1, %2, %3);")
                                .arg(cell.color.red)
                                .arg(cell.color.green)
                                .arg(cell.color.blue));
      EXPECT_EQ(read.text, cell.scheduleText);
    }
  }
  // The awkward name, its continuations and the black program, as the grid holds them.
  EXPECT_EQ(table.rows[47][2].text, awkward);
  // The name stands in the first half hour, and the second has the arrow alone. After midnight the
  // name is repeated behind the other arrow, and the half hour after that holds one blank.
  EXPECT_EQ(table.rows[48][2].text, "\u2935");
  EXPECT_EQ(table.rows[1][3].text, "\u2937 " + awkward);
  EXPECT_EQ(table.rows[2][3].text, " ");
  EXPECT_EQ(table.rows[11][3].style, "background-color: rgb(0, 0, 0);");
}

TEST_F(WeekTableTest, theFileIsWrittenOnlyWhenTheTextChangesAndItsFoldersAreMadeAgain) {
  const QString first = tableOf({program("One", "10", "_M_____", 30, {1, 2, 3})});
  QString cache;
  ASSERT_TRUE(WeekTable::Write(first, cache));
  EXPECT_EQ(WeekTable::FilePath(), tablePath());
  EXPECT_EQ(readFile(tablePath()), first.toUtf8() + "\n");  // UTF-8, no mark, one LF
  EXPECT_EQ(cache, first);

  // Unchanged: the file keeps its modification time, and is not made again when deleted.
  const QDateTime past = QDateTime::currentDateTime().addSecs(-3600);
  {
    // The time is set an hour back so that a rewrite would show even within the same second. The
    // block closes the file before the next write.
    QFile file(tablePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(past, QFileDevice::FileModificationTime));
  }
  EXPECT_TRUE(WeekTable::Write(first, cache));
  EXPECT_EQ(QFileInfo(tablePath()).lastModified().toSecsSinceEpoch(), past.toSecsSinceEpoch());
  ASSERT_TRUE(QFile::remove(tablePath()));
  // With the cache equal to the text, the call succeeds without looking at the disk, so a deleted
  // file stays deleted until the text changes.
  EXPECT_TRUE(WeekTable::Write(first, cache));
  EXPECT_FALSE(QFileInfo::exists(tablePath()));
  EXPECT_EQ(cache, first);

  // Letter case alone is a change; a deleted data folder is made again.
  const QString second = tableOf({program("ONE", "10", "_M_____", 30, {1, 2, 3})});
  ASSERT_TRUE(QDir(musicFolder()).removeRecursively());
  EXPECT_TRUE(WeekTable::Write(second, cache));
  EXPECT_EQ(readFile(tablePath()), second.toUtf8() + "\n");
  EXPECT_EQ(cache, second);
  EXPECT_TRUE(logLines.isEmpty()) << logLines;
}

// A write that fails keeps the old file and the cache, is logged once however often it is
// retried, and the next rebuild after the cause is gone writes the new text.
TEST_F(WeekTableTest, aFailedWriteKeepsTheOldFileAndIsRetriedAtEachRebuild) {
  const QString old = tableOf({program("Old", "10", "_M_____", 30, {1, 2, 3})});
  const QString fresh = tableOf({program("New", "10", "_M_____", 30, {1, 2, 3})});
  enum Cause { FullDisk, ReadOnlyFolder };  // the second may be skipped
  // The full disk comes first because a skip leaves the whole test, and that case has then already
  // run. The cache starts empty for each cause, so the old text is written again.
  for (Cause cause : {FullDisk, ReadOnlyFolder}) {
    SCOPED_TRACE(cause == ReadOnlyFolder ? "a read-only folder" : "a full disk");
    QString cache;
    ASSERT_TRUE(WeekTable::Write(old, cache));
    logLines.clear();
    // The second round shows that a successful write in between makes the next failure be logged
    // again.
    for (int round = 0; round < 2; ++round) {
      std::unique_ptr<FileSizeLimit> limit;
      if (cause == ReadOnlyFolder) {
        // Permission bits do not stop a privileged user, so the immutable flag is tried too. The
        // folder is then asked whether it really refuses files; if it does not, the flag is taken
        // off again before the skip.
        QFile::setPermissions(webFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const bool locked = setImmutable(webFolder(), true);
        if (store::whyFolderRefusesFiles(webFolder()).isEmpty()) {
          if (locked) setImmutable(webFolder(), false);
          GTEST_SKIP() << "a folder cannot be made read-only here";
        }
      } else {
        // The table text is far longer than 64 bytes, so the write breaks off partway.
        limit = std::make_unique<FileSizeLimit>(64);
      }
      EXPECT_FALSE(WeekTable::Write(fresh, cache));
      EXPECT_FALSE(WeekTable::Write(fresh, cache));  // the next rebuild tries again
      limit.reset();
      // The flag goes first, since the permissions of an immutable folder cannot be changed.
      setImmutable(webFolder(), false);
      QFile::setPermissions(
          webFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
      EXPECT_EQ(readFile(tablePath()), old.toUtf8() + "\n");
      EXPECT_EQ(cache, old);
      // No partial or temporary file may remain beside the old one.
      EXPECT_EQ(QDir(webFolder()).entryList(QDir::Files), QStringList({"WeekSchedule.html"}));
      ASSERT_EQ(logLines.size(), 1) << logLines;
      EXPECT_TRUE(logLines[0].contains(tablePath())) << logLines[0];

      // Written once the cause is gone; a later failure is logged again.
      EXPECT_TRUE(WeekTable::Write(fresh, cache));
      EXPECT_EQ(readFile(tablePath()), fresh.toUtf8() + "\n");
      EXPECT_EQ(cache, fresh);
      // Puts the old text back in both file and cache, as the next round expects to find it.
      ASSERT_TRUE(WeekTable::Write(old, cache));
      logLines.clear();
    }
  }
}

}  // namespace
