/*
 * Exercises the upkeep of the log files: the roll that trims or deletes two long-lived logs, the
 * move of daily files into year folders, and the on-screen text saved for the next run. A test
 * writes files into the station's folders, calls Logging or Module1, then reads back the files and
 * the screen text. The clock is the fixture's now, so a test that needs another day sets it before
 * the call. Screen and saved text end lines with CR, the trimmed logs with LF.
 */
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "log/LogMaintenance.h"
#include "log/LogStation.h"
#include "log/OnScreenLog.h"
#include "platform/Calendar.h"
#include "store/Module1.h"
#include "support/Fifo.h"
#include "support/FileSizeLimit.h"

namespace {

// first..last as LF-separated pieces, no LF after the last.
QByteArray pieces(int first, int last) {
  QByteArray text;
  for (int i = first; i <= last; ++i) {
    text += QByteArray::number(i);
    if (i < last) text += '\n';
  }
  return text;
}

// The screen text ends with CR, so a plain split would give an empty last piece; skipping empty
// parts makes the size the number of lines.
QStringList screenLines() { return Logging::OnScreen().text().split('\r', Qt::SkipEmptyParts); }

}  // namespace

// The tests both write and read through these paths, so the names must stay those that Logging
// itself uses.
class LogMaintenance : public LogStation {
 protected:
  QString errorsLog() const { return logsFolder() + "/Errors.log"; }
  QString silenceLog() const { return logsFolder() + "/Silence Sensor.log"; }
  QString scheduler() const { return logsFolder() + "/Scheduler"; }
};

TEST_F(LogMaintenance, rollLogWithNoFilesLogsOnlyBannerAndMaintenanceLine) {
  now = QDateTime(QDate(2026, 3, 10), QTime(0, 0, 0));
  Logging::RollLog();
  const QStringList lines = screenLines();
  // Two lines and no more: a missing log is passed over without a notice. The assert also guards
  // the indexing below.
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], "----------- Quillstone Scheduler 1.2.3 (45) new log file Mar 10, 2026 at " +
                          platform::longTimeText(QTime(0, 0)) + " -----------");
  EXPECT_TRUE(lines[1].endsWith("Daily maintenance: Trimming Errors.log, Silence Sensor.log"));
  EXPECT_TRUE(QFileInfo::exists(logsFolder() + "/Scheduler/2026/2026-03-10.log"));
  EXPECT_FALSE(QFileInfo::exists(errorsLog()));
}

TEST_F(LogMaintenance, trimsByPiecesFrom5100AndKeepsTheLast4999) {
  struct Case {
    int pieces;
    QByteArray expected;
  };
  // The threshold counts pieces, not LFs. 5100 pieces lose the first 101 (5100 - 4999), 6000 lose
  // 1001. A trimmed file gets a closing LF while an untouched one keeps its bytes, hence no LF in
  // the first expectation.
  const Case cases[] = {
      {5099, pieces(1, 5099)},
      {5100, pieces(102, 5100) + '\n'},
      {6000, pieces(1002, 6000) + '\n'},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(writeFile(silenceLog(), pieces(1, c.pieces)));
    Logging::RollLog();
    EXPECT_EQ(readFile(silenceLog()), c.expected) << c.pieces;
  }
  // A file that ends with LF: its last piece is empty, so 4998 lines and an empty one stay.
  QByteArray lines;
  // 5099 LFs split into 5100 pieces, so this file is trimmed although it holds no more numbers
  // than the first case. Pieces 102 to 5099 and the empty one stay, and the closing LF after the
  // empty one doubles the ending.
  for (int i = 1; i <= 5099; ++i) lines += QByteArray::number(i) + '\n';
  ASSERT_TRUE(writeFile(errorsLog(), lines));
  Logging::RollLog();
  const QByteArray kept = readFile(errorsLog());
  EXPECT_TRUE(kept.startsWith("102\n"));
  EXPECT_TRUE(kept.endsWith("5099\n\n"));
  EXPECT_EQ(kept.count('\n'), 4999);
}

TEST_F(LogMaintenance, deletesAFileOverOneMillionBytesAndStillTreatsTheNext) {
  // 10,000 lines of 100 bytes: exactly 1,000,000 bytes, trimmed rather than deleted.
  const QByteArray line = QByteArray(99, 'x') + '\n';
  const QByteArray million = line.repeated(10000);
  ASSERT_EQ(million.size(), 1000000);
  ASSERT_TRUE(writeFile(errorsLog(), million));
  // One byte more than the other log is enough for deletion, as the limit itself is still allowed.
  ASSERT_TRUE(writeFile(silenceLog(), million + 'y'));
  Logging::RollLog();
  // 10,000 LFs make 10,001 pieces; the last 4999 are 4998 full lines and the empty piece, followed
  // by the LF that trimming adds.
  EXPECT_EQ(readFile(errorsLog()), line.repeated(4998) + '\n');
  EXPECT_FALSE(QFileInfo::exists(silenceLog()));
  EXPECT_EQ(screenLines().last(), "            Silence Sensor.log too big, deleting");

  // The roles are swapped, so that deleting the first log is shown not to end the pass before the
  // second.
  ASSERT_TRUE(writeFile(errorsLog(), million + 'y'));
  ASSERT_TRUE(writeFile(silenceLog(), pieces(1, 5100)));
  Logging::RollLog();
  EXPECT_FALSE(QFileInfo::exists(errorsLog()));
  EXPECT_TRUE(screenLines().last().endsWith("Errors.log too big, deleting"));
  EXPECT_EQ(readFile(silenceLog()), pieces(102, 5100) + '\n');
}

TEST_F(LogMaintenance, aFailedTrimLeavesTheFileWhole) {
  const QByteArray content = pieces(1, 6000);
  ASSERT_TRUE(writeFile(errorsLog(), content));
  {
    // 6000 pieces shrink to far more than 100 bytes, so the trimmed text cannot be written out.
    // The limit lives only in this block, which keeps it away from the checks.
    FileSizeLimit limit(100);
    Logging::RollLog();
  }
  EXPECT_EQ(readFile(errorsLog()), content);
}

TEST_F(LogMaintenance, aFifoInPlaceOfErrorsLogIsPassedOverAndTheNextLogStillTrimmed) {
  ASSERT_TRUE(QDir().mkpath(logsFolder()));
  ASSERT_TRUE(makeFifo(errorsLog()));
  ASSERT_TRUE(writeFile(silenceLog(), pieces(1, 5100)));
  // A plain open of a FIFO waits for its other end, so the roll is run by a helper that knows the
  // pipe.
  EXPECT_TRUE(runBesideFifo(errorsLog(), [] { Logging::RollLog(); }));
  EXPECT_EQ(readFile(silenceLog()), pieces(102, 5100) + '\n');
  EXPECT_FALSE(QFileInfo(errorsLog()).isFile()) << "the FIFO is left where it is";
}

TEST_F(LogMaintenance, movesDailyFilesIntoTheirYearFolders) {
  ASSERT_TRUE(writeFile(scheduler() + "/2019-05-01.log", "may"));
  ASSERT_TRUE(writeFile(scheduler() + "/2020-01-02.log", "jan"));
  ASSERT_TRUE(writeFile(scheduler() + "/2019/2019-04-30.log", "april"));
  // 1999 and 3000 lie just outside the years that move, 20x1 has a letter among its digits, and
  // notes.txt is no date.
  for (const char* stays : {"1999-12-31.log", "3000-01-01.log", "notes.txt", "20x1-01-01.log"})
    ASSERT_TRUE(writeFile(scheduler() + "/" + stays, "x"));
  Logging::OrganizeLogsByYear();

  EXPECT_EQ(readFile(scheduler() + "/2019/2019-05-01.log"), QByteArray("may"));
  EXPECT_EQ(readFile(scheduler() + "/2020/2020-01-02.log"), QByteArray("jan"));
  EXPECT_EQ(readFile(scheduler() + "/2019/2019-04-30.log"), QByteArray("april"));
  EXPECT_EQ(QDir(scheduler()).entryList(QDir::Files, QDir::Name),
            QStringList({"1999-12-31.log", "20x1-01-01.log", "3000-01-01.log", "notes.txt"}));
  EXPECT_FALSE(QFileInfo::exists(logsFolder() + "/Errors.log"));
}

TEST_F(LogMaintenance, aFileThatCannotMoveStaysAndIsReported) {
  ASSERT_TRUE(writeFile(scheduler() + "/2019-05-01.log", "loose"));
  // The same name in the year folder blocks the move; neither file may be lost or overwritten.
  ASSERT_TRUE(writeFile(scheduler() + "/2019/2019-05-01.log", "already there"));
  Logging::OrganizeLogsByYear();
  EXPECT_EQ(readFile(scheduler() + "/2019-05-01.log"), QByteArray("loose"));
  EXPECT_EQ(readFile(scheduler() + "/2019/2019-05-01.log"), QByteArray("already there"));
  EXPECT_TRUE(readFile(errorsLog()).endsWith(" : Exception at attempting to organize logs\n"));
}

TEST_F(LogMaintenance, savedLogCarriesTheOnScreenTextToTheNextRun) {
  const QString saved = preferencesFolder() + "/Last Scheduler Log";
  EXPECT_EQ(Logging::SavedLogPath(), saved);
  Logging::ReadLog();  // none yet: stays empty
  EXPECT_TRUE(Logging::OnScreen().text().isEmpty());

  Logging::LogIt("(built)");
  Module1::SaveLog();
  EXPECT_EQ(readFile(saved), QByteArray("(built)\r"));

  Module1::IsQuitting = true;
  // With IsQuitting set, the save adds a quit line after the screen text; the save before it added
  // nothing.
  Module1::SaveLog();
  const QString quit = "----------- Quillstone Scheduler 1.2.3 (45) quit on Mar 9, 2026 at " +
                       platform::longTimeText(now.time()) + " -----------";
  EXPECT_EQ(QString::fromUtf8(readFile(saved)), "(built)\r" + quit + "\r");

  // Stands for the end of one run, so that ReadLog begins the next from the file.
  Logging::ResetState();
  Logging::ReadLog();
  EXPECT_EQ(Logging::OnScreen().text(), "(built)\r" + quit + "\r");
}

TEST_F(LogMaintenance, aFailedSaveKeepsThePreviousSavedLog) {
  const QString saved = preferencesFolder() + "/Last Scheduler Log";
  ASSERT_TRUE(writeFile(saved, "previous run\r"));
  // Set directly rather than through LogIt, so no daily file is involved: 500 characters against a
  // limit of 100 bytes.
  Logging::OnScreen().setText(QString(500, u'z'));
  {
    FileSizeLimit limit(100);
    Module1::SaveLog();
  }
  EXPECT_EQ(readFile(saved), QByteArray("previous run\r"));
}

TEST_F(LogMaintenance, aSavedLogThatCannotBeReadIsNotSavedOverThisRun) {
  const QString saved = preferencesFolder() + "/Last Scheduler Log";
  ASSERT_TRUE(QDir().mkpath(preferencesFolder()));
  ASSERT_EQ(::mkfifo(QFile::encodeName(saved).constData(), 0600), 0);
  EXPECT_FALSE(Logging::ReadLog());  // would wait for a writer if it opened the pipe
  Logging::LogIt("(built)");
  // Saved twice because the refusal must last while its error is written only once, as the counts
  // below check.
  EXPECT_FALSE(Module1::SaveLog());
  EXPECT_FALSE(Module1::SaveLog());
  // The file type is asked for instead of reading, which could wait; it shows that no save put a
  // regular file in the pipe's place.
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(saved).constData(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  const QString errors = QString::fromUtf8(readFile(errorsLog()));
  EXPECT_EQ(errors.count("The last scheduler log could not be read"), 1) << errors;
  EXPECT_EQ(errors.count("The scheduler log was not saved this run: " + saved +
                         " could not be read, so it is kept as it is"),
            1)
      << errors;

  // A log that reads again is saved again.
  ASSERT_TRUE(QFile::remove(saved));
  ASSERT_TRUE(writeFile(saved, "earlier\r"));
  EXPECT_TRUE(Logging::ReadLog());
  EXPECT_TRUE(Module1::SaveLog());
  // "(built)" is gone: a successful ReadLog replaces the screen text with the file's, and the save
  // writes that back.
  EXPECT_EQ(readFile(saved), QByteArray("earlier\r"));
}

// A trim killed before its rename leaves its work file beside the log; the next start
// removes it, and nothing else.
TEST_F(LogMaintenance, theNextStartRemovesTheWorkFileOfAKilledTrim) {
  QProcess ended;
  ended.start("true", {});
  ASSERT_TRUE(ended.waitForFinished());
  const QString logs = Logging::LogsFolder();
  ASSERT_TRUE(QDir().mkpath(logs));
  const QString work = logs + "/.qsw-" + QString::number(ended.processId()) + "-0-Errors.log";
  ASSERT_TRUE(writeFile(work, "cut sho"));
  // Another hidden file in the same folder has to survive, so the leading dot alone must not
  // decide what is removed.
  ASSERT_TRUE(writeFile(logs + "/.notes", "kept"));
  Logging::ReadLog();
  EXPECT_FALSE(QFileInfo::exists(work));
  EXPECT_EQ(readFile(logs + "/.notes"), QByteArray("kept"));
}
