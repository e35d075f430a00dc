#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>

#include "app/DataFolders.h"
#include "platform/Calendar.h"
#include "store/Module1.h"
#include "store/WeekDates.h"
#include "support/TestStation.h"

// `qs-drive --week`, the week view's grid and HTML table without a window, and the table
// as a real browser shows it.
namespace {

struct Finished {
  int exitCode = -1;
  QStringList lines;  // standard output
  QString errors;
};

Finished runProcess(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  Finished run;
  if (!process.waitForFinished(180000)) {
    process.kill();
    process.waitForFinished();
    run.errors = program + " did not end in 3 minutes";
    return run;
  }
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  run.errors = QString::fromUtf8(process.readAllStandardError());
  return run;
}

Finished week(const QStringList& arguments) {
  return runProcess(QStringLiteral(QS_DRIVE), QStringList{"--week"} + arguments);
}

class WeekDrive : public TestStation {
 protected:
  QString webFolder() const { return musicFolder() + "/Web"; }
  QString tablePath() const { return webFolder() + "/WeekSchedule.html"; }

  // A station of one program, "Breakfast", on weekdays from 6:00 for an hour.
  void writeBreakfast(const QString& fileName = "Breakfast") const {
    ProgramFileFields fields;
    fields.startSlots = "12";
    fields.masks = "_MTWTF_";
    ASSERT_TRUE(writeProgramFile(1, fileName, fields));
  }
};

TEST_F(WeekDrive, printsTheDemoWeekWithItsConflictsAndWritesItsTable) {
  ASSERT_EQ(makeDemoStation(), "");
  ASSERT_FALSE(QFileInfo::exists(webFolder()));

  const Finished run = week({"2026-11-01"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ASSERT_GE(run.lines.size(), 49);
  EXPECT_EQ(run.lines[0], "Week Beginning Sun, Nov 1, 2026");
  for (int slot = 0; slot < 48; ++slot) {
    const QStringList cells = run.lines[slot + 1].split('\t');
    ASSERT_EQ(cells.size(), 8) << run.lines[slot + 1];
    EXPECT_EQ(cells[0], platform::shortTimeText(QTime(slot / 2, slot % 2 * 30)));
    // "Around the Clock" comes first and fills every cell but those of 7 PM to 8 PM.
    const bool free = slot == 38 || slot == 39;
    for (int day = 1; day <= 7; ++day)
      EXPECT_EQ(cells[day], free ? "" : "Around the Clock") << run.lines[slot + 1];
  }
  EXPECT_EQ(run.lines[13].section('\t', 0, 0), "6:00 AM");

  // Every collision is named both ways: the newcomer first, then "Around the Clock".
  const QStringList conflicts = run.lines.mid(49);
  ASSERT_FALSE(conflicts.isEmpty());
  ASSERT_EQ(conflicts.size() % 2, 0);
  QSet<QString> meeting;
  for (qsizetype i = 0; i < conflicts.size(); i += 2) {
    const QStringList newcomer = conflicts[i].split('\t');
    const QStringList holder = conflicts[i + 1].split('\t');
    ASSERT_EQ(newcomer.size(), 4) << conflicts[i];
    EXPECT_EQ(newcomer[0], "conflict");
    EXPECT_EQ(holder, QStringList({"conflict", "Around the Clock", newcomer[2], newcomer[3]}));
    meeting.insert(newcomer[1]);
  }
  EXPECT_EQ(meeting, QSet<QString>({"Morning Drive", "Weekend Gold", "Night Mix/Overnight",
                                    "Evening Voices"}));
  for (const char* line :
       {"conflict\tMorning Drive\t6:00 AM\tMonday", "conflict\tMorning Drive\t7:30 AM\tFriday",
        "conflict\tWeekend Gold\t10:00 AM\tSaturday", "conflict\tEvening Voices\t6:00 PM\tSunday"})
    EXPECT_TRUE(conflicts.contains(line)) << line;
  EXPECT_FALSE(conflicts.contains("conflict\tMorning Drive\t6:00 AM\tSunday"));

  // The table, with the folders it needed.
  const QByteArray table = readFile(tablePath());
  EXPECT_TRUE(table.startsWith("<link rel=\"stylesheet\" type=\"text/css\" href=\"kvsc.css\"/>"));
  EXPECT_TRUE(table.contains("<td class=\"kvsc-header\">Sun, Nov 1, 2026</td>"));
  EXPECT_TRUE(table.endsWith("\r</table>\n"));

  // A program of the user's own in the free hour airs there every day and meets nothing;
  // its name stands in its first half hour.
  ProgramFileFields fields;
  fields.startSlots = "38";
  ASSERT_TRUE(writeProgramFile(6, "My Show", fields));
  const Finished mine = week({"2026-11-01"});
  ASSERT_EQ(mine.exitCode, 0) << mine.errors;
  ASSERT_GE(mine.lines.size(), 49);
  EXPECT_EQ(mine.lines[39].section('\t', 1), QStringList(7, "My Show").join('\t'));
  EXPECT_EQ(mine.lines[40].section('\t', 1), QStringList(7, " ").join('\t'));
  EXPECT_EQ(mine.lines.mid(49), conflicts);
}

TEST_F(WeekDrive, takesTodayByDefaultAndRefusesWhatItCannotDo) {
  writeBreakfast();
  const Finished today = week({});
  ASSERT_EQ(today.exitCode, 0) << today.errors;
  const QDate now = QDate::currentDate();
  const Finished again = week({});  // in case the day changed between the runs
  ASSERT_FALSE(today.lines.isEmpty());
  Module1::BuildTimeArrays();
  const QString label =
      WeekDates::TextsOf(WeekDates::Current(platform::LocalSeconds::from(now))).label;
  EXPECT_TRUE(today.lines[0] == label || again.lines.value(0) == label) << today.lines[0];

  for (const char* bad : {"2026-02-30", "11/01/2026", "2026-1-1", "soon"}) {
    SCOPED_TRACE(bad);
    QDir(webFolder()).removeRecursively();
    const Finished run = week({bad});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.lines.isEmpty()) << run.lines;
    EXPECT_FALSE(QFileInfo::exists(webFolder()));
  }
  EXPECT_EQ(runProcess(QStringLiteral(QS_DRIVE), {"--week", "2026-11-01", "2026-11-08"}).exitCode,
            2);

  // A file where the Web folder belongs: the week is still shown, the exit says it.
  QDir(webFolder()).removeRecursively();
  ASSERT_TRUE(writeFile(webFolder(), "not a folder"));
  const Finished blocked = week({"2026-11-01"});
  EXPECT_EQ(blocked.exitCode, 1);
  ASSERT_GE(blocked.lines.size(), 49);
  EXPECT_EQ(blocked.lines[13],
            "6:00 AM\t\tBreakfast\tBreakfast\tBreakfast\tBreakfast\tBreakfast\t");
  EXPECT_TRUE(blocked.errors.contains("WeekSchedule.html")) << blocked.errors;
  EXPECT_EQ(readFile(webFolder()), "not a folder");
}

// The table in Chromium (Debian's package), with the style sheet the shell writes beside it.
class WeekInBrowser : public WeekDrive {
 protected:
  void SetUp() override {
    WeekDrive::SetUp();
    if (!QFileInfo(kChromium).isExecutable()) GTEST_SKIP() << kChromium << " is not installed";
  }

  // Chromium headless, as root too, with a profile of its own in the test's folder.
  Finished chromium(const QStringList& arguments) const {
    return runProcess(kChromium, QStringList{"--headless", "--no-sandbox", "--disable-gpu",
                                             "--disable-dev-shm-usage", "--no-first-run",
                                             "--user-data-dir=" + home() + "/chromium"} +
                                     arguments + QStringList{"file://" + tablePath()});
  }

  // The week table and the shell's style sheet, as the window leaves them.
  void writeWeekWithStyleSheet() const {
    const Finished run = week({"2026-11-01"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_TRUE(app::InitializeQuillstoneFolders());
    ASSERT_TRUE(QFileInfo::exists(webFolder() + "/kvsc.css"));
  }

  const QString kChromium = QStringLiteral("/usr/bin/chromium");
};

TEST_F(WeekInBrowser, theDemoWeekIsDrawnAsATable) {
  ASSERT_EQ(makeDemoStation(), "");
  writeWeekWithStyleSheet();
  const QString screens = QStringLiteral(QS_SCREENS);
  ASSERT_TRUE(QDir().mkpath(screens));
  const QString png = screens + "/week-table-demo.png";
  QFile::remove(png);
  const Finished run = chromium({"--window-size=1280,1000", "--screenshot=" + png});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const QImage image(png);
  ASSERT_FALSE(image.isNull()) << run.errors;
  EXPECT_EQ(image.size(), QSize(1280, 1000));
  QSet<QRgb> colours;
  for (int y = 0; y < image.height() && colours.size() < 3; y += 7)
    for (int x = 0; x < image.width(); x += 7) colours.insert(image.pixel(x, y));
  EXPECT_GE(colours.size(), 3);
}

TEST_F(WeekInBrowser, aProgramNamedAsAScriptIsOnlyText) {
  // The name the file stands for holds a "/", which file names write as ":".
  writeBreakfast("<script>document.title='x'<:script>");
  writeWeekWithStyleSheet();
  ASSERT_TRUE(readFile(tablePath()).contains("&lt;script&gt;document.title='x'&lt;/script&gt;"));

  const Finished run = chromium({"--dump-dom"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const QString dom = run.lines.join('\n');
  ASSERT_TRUE(dom.contains("class=\"kvsc-table\"")) << dom;
  // The script never ran (it would have made a title) and is no element of the page.
  EXPECT_FALSE(dom.contains("<title")) << dom;
  EXPECT_FALSE(dom.contains("<script")) << dom;
  EXPECT_EQ(dom.count("&lt;script&gt;document.title='x'&lt;/script&gt;"), 5);
}

}  // namespace
