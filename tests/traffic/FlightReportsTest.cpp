/*
 * Compares the texts of the two flight reports with expected ones: the preflight report, made from
 * a flight's list of future times, and the flight report, made from the bytes of its log. Both
 * open with a count and the flight's details, then a rule of 47 dashes, then the times grouped
 * under their dates, with CR as the line end. The later tests cover log lines that bear no usable
 * date, and how the log reaches memory, where a log that cannot be read counts as no runs.
 */
#include <QDir>

#include "traffic/CategoryLabels.h"
#include "traffic/FlightLogs.h"
#include "traffic/FlightReports.h"
#include "traffic/TrafficStation.h"

namespace {

// Adds to the station a known label for category 3 and helpers to build a flight and to compare
// text.
class FlightReports : public TrafficStation {
 protected:
  void SetUp() override {
    TrafficStation::SetUp();
    // Set after the base SetUp, so that the station's own preparation cannot come later and
    // replace it. The preflight example prints it as "3-Automotive".
    Module1::SpotCategories[3] = QStringLiteral("Automotive");
  }

  // The report's text with LF line ends, as the examples are written.
  static QString lf(QString text) { return text.replace('\r', '\n'); }

  // Leaves the notes, audio file, dates and category as a new flight has them, so a test sees just
  // the header lines it asks for.
  static TrafficFlight bareFlight(const QString& account) {
    TrafficFlight flight;
    flight.AccountName = account;
    flight.Serial = QStringLiteral("3,880,051,200.001");
    return flight;
  }
};

TEST_F(FlightReports, thePreflightExampleByteForByteWithItsListSortedAfter) {
  TrafficFlight flight = bareFlight("Example Account");
  flight.category = 3;
  flight.FlightInfo = "Two spots each weekday";
  flight.AudioFile = "/spots/spot-a.mp3";
  flight.Start = at(2025, 3, 3, 6);
  flight.Stop = at(2025, 3, 31, 23, 30);
  // Given out of order on purpose. The entries begin with date and time, so sorting them as plain
  // text puts them in time order.
  flight.FutureFlightTimes = {"2025-03-04 06:00 (Tue) Morning_Show 60m",
                              "2025-03-03 17:00 (Mon) Drive_Home 120m",
                              "2025-03-03 06:00 (Mon) Morning_Show 60m"};
  const QString text = TrafficModule::PreflightReportText(flight);
  EXPECT_EQ(text,
            "3 future flight times for Example Account, Category: 3-Automotive\r"
            "Notes: Two spots each weekday\r"
            "Audio file/folder: spot-a.mp3\r"
            "Start: 2025-03-03 06:00:00 (Mon)\r"
            "Stop: 2025-03-31 23:30:00 (Mon)\r"
            "-----------------------------------------------\r"
            "\r"
            "2025-03-03 (Mon)\r"
            "\t06:00 60m (Morning Show)\r"
            "\t17:00 120m (Drive Home)\r"
            "\r"
            "2025-03-04 (Tue)\r"
            "\t06:00 60m (Morning Show)");
  // The report sorts the flight's own list, not a copy, so the caller's flight is changed by
  // asking for the text.
  EXPECT_EQ(flight.FutureFlightTimes.front(), "2025-03-03 06:00 (Mon) Morning_Show 60m");
  EXPECT_EQ(flight.FutureFlightTimes.back(), "2025-03-04 06:00 (Tue) Morning_Show 60m");
}

TEST_F(FlightReports, aBareFlightEndsWithTheRuleAndAnUnknownCategoryHasNoLabel) {
  TrafficFlight flight = bareFlight("<b>Bold");
  flight.FlightInfo = "line one\rline <i>two";
  flight.category = 21;
  EXPECT_EQ(TrafficModule::CategoryLabel(21), QString());
  EXPECT_EQ(TrafficModule::CategoryLabel(-1), QString());
  EXPECT_EQ(TrafficModule::CategoryLabel(0), QStringLiteral("Default"));
  // Markup in the name and a CR in the notes go through unchanged. A category with no label still
  // prints its number and the dash: "21-".
  EXPECT_EQ(TrafficModule::PreflightReportText(flight),
            "0 future flight times for <b>Bold, Category: 21-\r"
            "Notes: line one\rline <i>two\r" +
                QString(47, '-'));
  flight.FlightInfo.clear();
  flight.category = 0;
  EXPECT_EQ(TrafficModule::FlightReportText(flight, {}),
            "Flight report of 0 actual runs for <b>Bold, Category: 0-Default\r" + QString(47, '-'));
}

TEST_F(FlightReports, tenThousandRunsAreCountedExactlyAndUnderscoresPrintAsBlanks) {
  TrafficFlight flight = bareFlight("Many");
  // Counts down so that the list starts in reverse. The month is 1 + i / 1000, so 9999 gives 10
  // and 0 gives 01; the zero padding keeps text order equal to date order.
  for (int i = 9999; i >= 0; --i)
    flight.FutureFlightTimes << QString("2025-%1-01 %2:00 (Mon) My_odd_show 30m")
                                    .arg(1 + i / 1000, 2, 10, QChar('0'))
                                    .arg(i % 24, 2, 10, QChar('0'));
  const QString text = TrafficModule::PreflightReportText(flight);
  EXPECT_TRUE(text.startsWith("10000 future flight times for Many,"));
  EXPECT_TRUE(std::is_sorted(flight.FutureFlightTimes.begin(), flight.FutureFlightTimes.end()));
  EXPECT_EQ(text.count("(My odd show)"), 10000);
  // A date heading has one empty line before it, which makes two CRs in a row, the first pair
  // following the rule.
  EXPECT_EQ(text.count("\r\r"), 10);  // one group per month
}

TEST_F(FlightReports, theFlightReportExampleByteForByte) {
  TrafficFlight flight = bareFlight("Example Account");
  flight.Start = at(2026, 3, 1, 6);
  flight.Stop = at(2026, 3, 31);
  // No Notes or Audio line is expected, since those fields are unset. Runs of one date share a
  // line, parted by a comma and a blank.
  EXPECT_EQ(TrafficModule::FlightReportText(flight,
                                            "2026-03-02 07:30:12\tspot\n2026-03-02 16:00:05\tspot\n"
                                            "2026-03-03 07:29:58\tspot\n"),
            "Flight report of 3 actual runs for Example Account, Category: 0-Default\r"
            "Start: 2026-03-01 06:00:00 (Sun)\r"
            "Stop: 2026-03-31 00:00:00 (Tue)\r"
            "-----------------------------------------------\r"
            "\r"
            "2026-03-02 (Mon)\r"
            "07:30:12, 16:00:05\r"
            "\r"
            "2026-03-03 (Tue)\r"
            "07:29:58");
}

// One log with its expected report; the name is printed when the comparison fails.
struct LogCase {
  const char* name;
  QByteArray log;
  const char* runs;  // the header's count, then the body after the rule (LF for CR)
  const char* body;
};

TEST_F(FlightReports, theLogsLinesAsRunsByDate) {
  const char* twoDays = "\n\n2026-03-02 (Mon)\n07:30:12, 16:00:05\n\n2026-03-03 (Tue)\n07:29:58";
  // The header's number counts lines as the log has them, not runs that can be shown: the empty
  // line and the tab line in "empty and tab lines passed over" still make 3, and the two bad dates
  // still make 4. A heading is written whenever the date differs from the one before, so day 1, 2,
  // 1 gives three headings and the log's order is kept. A date with no time gets its heading and
  // an empty line.
  const LogCase cases[] = {
      {"empty", "", "0", ""},
      {"LF", "2026-03-02 07:30:12\tx\n2026-03-02 16:00:05\tx\n2026-03-03 07:29:58\tx\n", "3",
       twoDays},
      {"CR as LF", "2026-03-02 07:30:12\tx\r2026-03-02 16:00:05\tx\r2026-03-03 07:29:58\tx\r", "3",
       twoDays},
      {"CR LF once", "2026-03-02 07:30:12\tx\r\n2026-03-02 16:00:05\r\n2026-03-03 07:29:58\r\n",
       "3", twoDays},
      {"open last line", "2026-03-02 07:30:12\n2026-03-02 16:00:05\n2026-03-03 07:29:58", "3",
       twoDays},
      {"empty and tab lines passed over", "\n\tnote\n2026-03-02 07:30:12\n", "3",
       "\n\n2026-03-02 (Mon)\n07:30:12"},
      {"day 1, 2, 1", "2026-03-01 01:00:00\n2026-03-02 02:00:00\n2026-03-01 03:00:00\n", "3",
       "\n\n2026-03-01 (Sun)\n01:00:00\n\n2026-03-02 (Mon)\n02:00:00\n\n2026-03-01 "
       "(Sun)\n03:00:00"},
      {"no space", "2026-03-02\tx\n", "1", "\n\n2026-03-02 (Mon)\n"},
      {"a second blank ends the time", "2026-03-02 07:30:12 PM\n", "1",
       "\n\n2026-03-02 (Mon)\n07:30:12"},
      {"bad date passed over",
       "2026-03-02 01:00:00\nyesterday 02:00:00\n2026-13-40 x\n"
       "2026-03-02 03:00:00\n",
       "4", "\n\n2026-03-02 (Mon)\n01:00:00, 03:00:00"},
      {"invalid UTF-8", "2026-03-02 07:\xff\xfe\n", "1",
       "\n\n2026-03-02 (Mon)\n07:\xef\xbf\xbd\xef\xbf\xbd"},
  };
  const TrafficFlight flight = bareFlight("A");
  for (const LogCase& c : cases) {
    // The fixture's lf turns CR into LF here, so the expected bodies can be written with LF
    // throughout.
    const QString text = lf(TrafficModule::FlightReportText(flight, c.log));
    EXPECT_EQ(text,
              QString("Flight report of %1 actual runs for A, Category: 0-Default\n").arg(c.runs) +
                  QString(47, '-') + QString::fromUtf8(c.body))
        << c.name;
  }
  // The two bad dates of one report are logged once, with the log's path.
  const QStringList skipped = errorsWith({TrafficModule::FlightLogPath(flight.Serial), "2 lines"});
  EXPECT_EQ(skipped.size(), 1) << errorLines.join('\n').toStdString();
  // The remaining cases, with their empty lines, tab lines and invalid UTF-8, add no error line.
  EXPECT_EQ(errorLines.size(), 1);
}

TEST_F(FlightReports, aFirstStampWithoutADateIsPassedOverNotJoinedToTheRule) {
  const TrafficFlight flight = bareFlight("A");
  // The first and last stamps start with a blank, so their date part is empty. Neither is printed,
  // not even the last one, which follows a good date and could be taken for a run of that day; the
  // header still counts 3.
  const QString text = lf(TrafficModule::FlightReportText(
      flight, " 07:30:12\tx\n2026-03-02 08:00:00\tx\n 09:00:00\tx\n"));
  EXPECT_EQ(text, "Flight report of 3 actual runs for A, Category: 0-Default\n" + QString(47, '-') +
                      "\n\n2026-03-02 (Mon)\n08:00:00");
  EXPECT_EQ(errorsWith({"2 lines"}).size(), 1) << errorLines.join('\n').toStdString();
}

TEST_F(FlightReports, theLogIsReadWhenItIsARegularFileAndOtherwiseGivesNoRuns) {
  const QString serial = QStringLiteral("3,880,051,200.001");
  // No folder yet: made, and no log.
  EXPECT_TRUE(TrafficModule::ReadFlightLog(serial).isEmpty());
  EXPECT_TRUE(QDir(logsFolder() + "/Traffic").exists());
  // A flight that has not run yet has no log, which is no error.
  EXPECT_TRUE(errorLines.isEmpty());

  const QString path = TrafficModule::FlightLogPath(serial);
  ASSERT_TRUE(writeFile(path, "2026-03-02 07:30:12\tspot\n"));
  EXPECT_EQ(TrafficModule::ReadFlightLog(serial), QByteArray("2026-03-02 07:30:12\tspot\n"));

  // A folder bearing the log's name and a log that cannot be read give no runs, logged.
  ASSERT_TRUE(QFile::remove(path));
  // Makes a folder at the log's own path, so the path exists but is no regular file.
  ASSERT_TRUE(QDir().mkpath(path));
  EXPECT_TRUE(TrafficModule::ReadFlightLog(serial).isEmpty());
  ASSERT_TRUE(QDir(path).removeRecursively());
  // Through this link the log looks like a regular file and can be opened, but reading it from the
  // start fails, as address 0 is not mapped in the process. This reaches the failure of the read
  // itself, not of the open.
  ASSERT_TRUE(QFile::link("/proc/self/mem", path));
  EXPECT_TRUE(TrafficModule::ReadFlightLog(serial).isEmpty());
  // One line for the folder and one for the failed read: unlike a refused serial, the same path is
  // logged again.
  EXPECT_EQ(errorsWith({path, "not read"}).size(), 2);
}

}  // namespace
