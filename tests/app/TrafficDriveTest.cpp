/*
 * Checks the traffic commands against one another on the demo station: the list gives a flight's
 * serial and run counts, the serial names the log to append to and the report to ask for, and the
 * report must then agree with the list. Dates and future counts depend on the day of the run, so
 * they are worked out from today or from the output instead of being fixed.
 */
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include "app/DriveRun.h"
#include "support/TestStation.h"

// `qs-drive --flights`, `--preflight` and `--flight-report`: the Traffic page's list and
// reports without a window, on the demo station and its flight log.
namespace {

using TrafficDrive = TestStation;

QStringList linesOf(const QString& out) { return out.split(u'\n', Qt::SkipEmptyParts); }

TEST_F(TrafficDrive, listsTheDemoFlightsAndReportsWhatTheirLogHolds) {
  ASSERT_EQ(makeDemoStation(), "");

  const DriveRun all = drive({"--flights"});
  ASSERT_EQ(all.exitCode, 0) << all.err;
  const QStringList rows = linesOf(all.out);
  ASSERT_EQ(rows.size(), 2) << all.out;
  // Of a row's seven fields, the name (0), run counts (3), category (4) and serial (6) are used
  // further on.
  const QStringList evening = rows[0].split(u'\t');
  const QStringList bakery = rows[1].split(u'\t');
  ASSERT_EQ(evening.size(), 7) << rows[0];
  ASSERT_EQ(bakery.size(), 7) << rows[1];
  EXPECT_EQ(evening[0], "Evening Spots");
  EXPECT_EQ(evening[4], "1-Automotive");
  EXPECT_EQ(evening[5], "Evening");
  EXPECT_EQ(bakery[0], "Harbor Bakery");
  EXPECT_EQ(bakery[4], "0-Default");
  EXPECT_EQ(bakery[5], "Harbor Bakery 30.wav");
  // past/actual/future: the log's three runs, one of them ended by CR LF.
  const QStringList runs = bakery[3].split(u'/');
  ASSERT_EQ(runs.size(), 3) << bakery[3];
  EXPECT_EQ(runs[1], "3");
  EXPECT_NE(runs[2], "0");
  const QString serial = bakery[6];

  // A run that Quillstone DJ appends is counted by the next look.
  QFile log(logsFolder() + "/Traffic/" + serial + ".log");
  // Append mode keeps the three runs already logged. The CR LF ending tests that the reader copes
  // with both line endings.
  ASSERT_TRUE(log.open(QIODevice::Append));
  log.write(QDate::currentDate().toString(Qt::ISODate).toUtf8() + " 07:30:12\tspot\r\n");
  log.close();
  // Part of the name in other letter case is enough to pick the flight.
  const DriveRun harbor = drive({"--flights", "HARBOR"});
  ASSERT_EQ(harbor.exitCode, 0) << harbor.err;
  ASSERT_EQ(linesOf(harbor.out).size(), 1) << harbor.out;
  // Field 3 is past/actual/future, so section 1 of it is the actual count: 3 before, 4 now.
  EXPECT_EQ(linesOf(harbor.out)[0].section(u'\t', 3, 3).section(u'/', 1, 1), "4");

  const DriveRun report = drive({"--flight-report", serial});
  ASSERT_EQ(report.exitCode, 0) << report.err;
  const QStringList reportLines = report.out.split(u'\n');
  EXPECT_EQ(reportLines.value(0),
            "Flight report of 4 actual runs for Harbor Bakery, Category: 0-Default");
  EXPECT_FALSE(report.out.contains(u'\r'));
  // Two days before the station was made, the day before, and today: three groups.
  const QDate today = QDate::currentDate();
  // Four runs fall on three days, so a day's heading must appear exactly once even where the day
  // has two runs, as in the line checked below.
  for (int daysAgo : {2, 1, 0}) {
    const QDate day = today.addDays(-daysAgo);
    EXPECT_EQ(reportLines.count(
                  day.toString(Qt::ISODate) + " (" +
                  QLocale(QLocale::English).dayName(day.dayOfWeek(), QLocale::ShortFormat) + ")"),
              1)
        << report.out.toStdString();
  }
  EXPECT_TRUE(reportLines.contains("06:00:04, 07:00:02")) << report.out;

  const DriveRun preflight = drive({"--preflight", "harbor bakery"});
  ASSERT_EQ(preflight.exitCode, 0) << preflight.err;
  const QStringList preflightLines = preflight.out.split(u'\n');
  // Flight times are the lines that begin with a tab; their number must equal the one in the
  // heading.
  const qsizetype future = preflightLines.filter(QRegularExpression("^\t")).size();
  EXPECT_GT(future, 0);
  EXPECT_EQ(
      preflightLines.value(0),
      QString::number(future) + " future flight times for Harbor Bakery, Category: 0-Default");
  EXPECT_TRUE(preflightLines.contains("\t06:00 60m (Morning Drive)")) << preflight.out;

  const DriveRun nobody = drive({"--preflight", "nobody"});
  EXPECT_EQ(nobody.exitCode, 2);
  EXPECT_TRUE(nobody.out.isEmpty()) << nobody.out;
  EXPECT_TRUE(nobody.err.contains("nobody")) << nobody.err;
  EXPECT_EQ(drive({"--flight-report", "3,911,443,200.9"}).exitCode, 2);
}

}  // namespace
