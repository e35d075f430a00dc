/*
 * Exercises the logger from message to output: tags are expanded against the clock and script
 * line, then the line goes to the file of its day and to the on-screen log, while errors go to a
 * file of their own. Further tests put a FIFO, a full disk or a moved file in the way and check
 * that lines still show and that complaints are not repeated. The last tests use OnScreenLog
 * alone, whose length is counted in pieces between CRs. Logger tests share the fixture's now,
 * which the logger reads through its clock.
 */
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <algorithm>
#include <vector>

#include "log/LogStation.h"
#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "platform/Calendar.h"
#include "store/Module1.h"
#include "support/Fifo.h"
#include "support/FileSizeLimit.h"

namespace {

// Pads to the width of the prefix column; a longer text is returned uncut.
QString twelve(const QString& text) { return text.leftJustified(12, u' '); }

}  // namespace

class LoggingTest : public LogStation {};

TEST_F(LoggingTest, expandsOnlyTheFirstTagKindFound) {
  const QString longTime = platform::longTimeText(QTime(9, 5, 7));
  // The expectations below write the padding out as two spaces, which is right only while this
  // time has 10 characters.
  ASSERT_EQ(longTime.size(), 10);  // "9:05:07 AM"
  struct Case {
    QString message;
    int line;
    QString expected;
  };
  const Case cases[] = {
      {"<time>Sending to DJ", 0, longTime + "  Sending to DJ"},
      {"<line>Picked a track", 7, "Line 7      Picked a track"},
      {"<line>x", 1234567, "Line 1234567x"},
      {"Errors.log too big, deleting", 0, "            Errors.log too big, deleting"},
      {"(no indent)", 0, "(no indent)"},
      {"", 0, QString(12, u' ')},
      {"<time>a <line> b", 3, longTime + "  a <line> b"},
      {"<time>a<time>", 0, twelve(longTime) + "a" + twelve(longTime)},
      {"<line><time>", 2, twelve(longTime).prepend("<line>")},
      {"ends with CR\r", 0, "            ends with CR\r"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Logging::ExpandTags(c.message, c.line, now), c.expected) << c.message;

  // A long time of 12 characters or more is not cut and gets no padding.
  const QDateTime noon(QDate(2026, 3, 9), QTime(12, 5, 7));
  // "12:05:07 PM" has 11 characters, so one space fills the column.
  EXPECT_EQ(Logging::ExpandTags("<time>x", 0, noon), platform::longTimeText(noon.time()) + " x");
}

TEST_F(LoggingTest, timeEndShowsSecondsSinceTimeBegin) {
  // <timebegin> is the kind found here, so the <time> after it stays as text. The call also keeps
  // the moment, which the <timeend> below is measured from; the order of the two calls matters.
  const QString begun = Logging::ExpandTags("Build of X <timebegin> <time>", 0, now);
  EXPECT_EQ(begun, "Build of X " + platform::abbreviatedDateText(now.date()) + " at " +
                       platform::longTimeText(now.time()) + " <time>");
  // The same result with the date spelled out, so that a change in the date helper cannot go
  // unnoticed by altering both sides.
  EXPECT_EQ(begun, "Build of X Mar 9, 2026 at " + platform::longTimeText(now.time()) + " <time>");
  const QDateTime later = now.addSecs(2);
  // The difference between the two clock values, 2 seconds, shows in the text and is left in
  // logtimecache too.
  EXPECT_EQ(Logging::ExpandTags("Done <timeend>", 0, later),
            "Done " + platform::longTimeText(later.time()) + " (2 seconds)");
  EXPECT_EQ(Module1::logtimecache, 2);
}

TEST_F(LoggingTest, writesTheDailyFileFirstAndThenTheOnScreenLog) {
  QStringList appended;
  QObject receiver;  // ends the connection with the test
  QObject::connect(&Logging::OnScreen(), &OnScreenLog::lineAppended, &receiver,
                   [&](const QString& line) { appended.append(line); });
  // LogIt takes the number for <line> from this global, not from an argument.
  Module1::CurrentScriptLine = 7;
  Logging::LogIt("<line>Picked");
  Logging::LogIt("footer\r");
  const QString path = logsFolder() + "/Scheduler/2026/2026-03-09.log";
  EXPECT_EQ(Logging::DailyLogPath(now.date()), path);
  // The file ends each line with LF, the screen with CR. A CR already in the message is kept, so
  // the footer ends in CR LF here and in two CRs on screen.
  EXPECT_EQ(readFile(path), QByteArray("Line 7      Picked\n            footer\r\n"));
  EXPECT_EQ(Logging::OnScreen().text(), "Line 7      Picked\r            footer\r\r");
  ASSERT_EQ(appended.count(), 2);
  EXPECT_EQ(appended[0], "Line 7      Picked\r");
}

TEST_F(LoggingTest, linesGoToTheFileOfTheirOwnDayAndYear) {
  now = QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59));
  Logging::LogIt("(last of the year)");
  // Only the clock moves on; no roll is called, so the path has to be worked out again for each
  // line.
  now = QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0));
  Logging::LogIt("(first of the year)");
  Logging::LogIt("(second)");
  EXPECT_EQ(readFile(logsFolder() + "/Scheduler/2025/2025-12-31.log"),
            QByteArray("(last of the year)\n"));
  EXPECT_EQ(readFile(logsFolder() + "/Scheduler/2026/2026-01-01.log"),
            QByteArray("(first of the year)\n(second)\n"));
}

TEST_F(LoggingTest, unwritableLogFolderStillShowsLinesAndNeverFails) {
  // A file where the logs folder should be makes every folder below it impossible.
  ASSERT_TRUE(writeFile(logsFolder(), "not a folder"));
  Logging::LogIt("<time>Still shown");
  Logging::LogError("lost quietly");
  // The text must end with this line, so the LogError that failed after it has put nothing on the
  // screen.
  EXPECT_TRUE(Logging::OnScreen().text().endsWith("Still shown\r"));
  EXPECT_EQ(readFile(logsFolder()), QByteArray("not a folder"));
}

TEST_F(LoggingTest, aFifoInPlaceOfALogIsSkippedAndReportedOnceOnStandardError) {
  const QString daily = Logging::DailyLogPath(now.date());
  ASSERT_TRUE(QDir().mkpath(QFileInfo(daily).path()));
  // Each FIFO has a reader, so that a plain open would not wait but write into it.
  std::vector<int> readers;
  for (const QString& path : {Logging::ErrorLogPath(), daily}) {
    ASSERT_TRUE(makeFifo(path));
    // O_NONBLOCK lets the reading end open at once although no writer exists yet.
    readers.push_back(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK));
    ASSERT_GE(readers.back(), 0);
  }
  testing::internal::CaptureStderr();
  Logging::LogError("first");
  Logging::LogError("second");
  Logging::LogIt("(one)");
  Logging::LogIt("(two)");
  const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
  // Four calls give two messages, one for each path, in the order in which the paths were first
  // met.
  EXPECT_EQ(said, "The log " + Logging::ErrorLogPath() +
                      " cannot be written and is skipped: not a regular file\n"
                      "The log " +
                      daily + " cannot be written and is skipped: not a regular file\n");
  EXPECT_EQ(Logging::OnScreen().text(), "(one)\r(two)\r");
  for (int reader : readers) {
    char byte = 0;
    // 0 means no writer is connected and -1 that nothing is waiting; a result of 1 would be a byte
    // that a log call wrote into the pipe.
    EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing reached the FIFO";
    ::close(reader);
  }

  // Files in their places again take the next lines.
  ASSERT_TRUE(QFile::remove(Logging::ErrorLogPath()) && QFile::remove(daily));
  Logging::LogError("third");
  Logging::LogIt("(three)");
  EXPECT_TRUE(readFile(Logging::ErrorLogPath()).endsWith(" : third\n"));
  EXPECT_EQ(readFile(daily), "(three)\n");
}

// A disk that fills up is said once on standard error and in the window, naming the
// Logs folder; the lines go on showing.
TEST_F(LoggingTest, aFullDiskUnderTheLogsIsSaidOnceNamingTheFolder) {
  // Lines longer than the notice, as standard error is captured to a file under the limit.
  Logging::LogIt("(before)" + QString(1000, u'.'));
  // Both files must exist before the limit is set, and the shorter one decides how much room the
  // captured notice has.
  Logging::LogError("before" + QString(1000, u'.'));
  const QByteArray daily = readFile(Logging::DailyLogPath(now.date()));
  const QByteArray errors = readFile(Logging::ErrorLogPath());
  testing::internal::CaptureStderr();
  {
    // At the smaller size, one file is exactly at the limit and the other at or past it, so an
    // append to either fails.
    const FileSizeLimit full(rlim_t(std::min(daily.size(), errors.size())));
    Logging::LogIt("(lost one)");
    Logging::LogError("lost one");
    Logging::LogIt("(lost two)");
    Logging::LogError("lost two");
  }
  const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
  const QString notice = "The logs in " + Logging::LogsFolder() + " cannot be written";
  // One notice covers both logs and all four lost lines, unlike the FIFO case, where each path is
  // named separately.
  EXPECT_EQ(said.count(notice), 1) << said.toStdString();
  const QString shown = Logging::OnScreen().text();
  EXPECT_EQ(shown.count(notice), 1) << shown.toStdString();
  EXPECT_TRUE(shown.contains("(lost two)"));
  // The failed appends must leave no part of a line behind.
  EXPECT_EQ(readFile(Logging::ErrorLogPath()), errors);
  EXPECT_EQ(readFile(Logging::DailyLogPath(now.date())), daily);
}

TEST_F(LoggingTest, theDailyLogFollowsTheFileAtItsPath) {
  const QString daily = Logging::DailyLogPath(now.date());
  Logging::LogIt("(one)");
  Logging::LogIt("(two)");
  // Moved away, and replaced by another file: the next lines go to the file at the path.
  ASSERT_TRUE(QFile::rename(daily, daily + ".old"));
  // Nothing is at the path now, so a new file is made. A logger that kept writing to its open file
  // would put this line into the renamed one.
  Logging::LogIt("(three)");
  ASSERT_TRUE(QFile::rename(daily, daily + ".older"));
  ASSERT_TRUE(writeFile(daily, "replaced\n"));
  Logging::LogIt("(four)");
  EXPECT_EQ(readFile(daily + ".old"), QByteArray("(one)\n(two)\n"));
  EXPECT_EQ(readFile(daily + ".older"), QByteArray("(three)\n"));
  EXPECT_EQ(readFile(daily), QByteArray("replaced\n(four)\n"));
}

TEST_F(LoggingTest, errorLineHasTheFixedFieldsAndStaysOffScreen) {
  Logging::LogError("Could not read <time> flight");
  Logging::LogError("second");
  // Until the version global is set, the system's own product name fills the field. The <time> in
  // the message stays as it is, since error text is not expanded.
  const QString prefix =
      "2026-03-09 09:05:07 Scheduler 1.2.3 (45) macOS " + QSysInfo::prettyProductName() + " : ";
  EXPECT_EQ(QString::fromUtf8(readFile(logsFolder() + "/Errors.log")),
            prefix + "Could not read <time> flight\n" + prefix + "second\n");
  EXPECT_TRUE(Logging::OnScreen().text().isEmpty());

  // Once start-up has set the version global, the line carries it.
  Module1::CurrentOSVersion = "14.2.1";
  // ErrorLine gives the line without an LF; the LF seen in the file comes with the writing.
  EXPECT_EQ(Logging::ErrorLine("x", now),
            "2026-03-09 09:05:07 Scheduler 1.2.3 (45) macOS 14.2.1 : x");
}

TEST_F(LoggingTest, installRoutesTheStoreHooksToTheLogger) {
  // The fixture's TearDown installs empty hooks again, so this routing does not reach later tests.
  Logging::Install();
  LogHook::LogIt("(from the store)");
  LogHook::LogError("store error");
  EXPECT_EQ(readFile(Logging::DailyLogPath(now.date())), QByteArray("(from the store)\n"));
  EXPECT_TRUE(readFile(Logging::ErrorLogPath()).endsWith(" : store error\n"));
}

TEST(OnScreenLogTest, cutsBackToTheLast1450PiecesAboveThe1550) {
  QString text;
  for (int i = 0; i < 1550; ++i) text += QString::number(i) + '\r';
  OnScreenLog log;
  // Taking off the last line leaves 1549 CRs and thus 1550 pieces, the empty one after the last CR
  // included.
  log.setText(text.left(text.size() - QString("1549\r").size()));  // 1549 lines
  EXPECT_EQ(log.pieceCount(), 1550);
  int replaced = 0;
  // Connected after setText, so that only what appendLine does is counted.
  QObject::connect(&log, &OnScreenLog::textReplaced, [&] { ++replaced; });
  // The length is checked before the line is added: 1550 is not above the limit, so the log may
  // grow to 1551.
  log.appendLine("1549");  // not cut: 1550 pieces
  EXPECT_EQ(replaced, 0);
  EXPECT_EQ(log.text(), text);
  EXPECT_EQ(log.pieceCount(), 1551);

  log.appendLine("new");  // 1551 pieces: cut to the last 1449 lines, then one more
  EXPECT_EQ(replaced, 1);
  const QStringList lines = log.text().split('\r');
  ASSERT_EQ(lines.size(), 1451);
  EXPECT_EQ(lines.first(), "101");
  EXPECT_EQ(lines[1448], "1549");
  EXPECT_EQ(lines[1449], "new");
  EXPECT_EQ(log.pieceCount(), 1451);
}

TEST(OnScreenLogTest, countsCarriageReturnsInsideAddedLines) {
  OnScreenLog log;
  log.appendLine("a\rb");
  // The pieces are "a", "b" and the empty one after the added CR. Counting one for each call would
  // give 2 and make the cut come late.
  EXPECT_EQ(log.pieceCount(), 3);
  EXPECT_EQ(log.text(), "a\rb\r");
}
