/*
 * Checks how many lines a flight log holds, where that log lies on disk, and what is logged when
 * its name or folder cannot be used. The counting runs on a byte array, on a device and on a
 * counter fed piece by piece, and these must agree on what a line end is.
 */
#include <QBuffer>
#include <QDir>

#include "traffic/FlightLogs.h"
#include "traffic/TrafficStation.h"

namespace {

using FlightLogs = TrafficStation;

struct LineCase {
  const char* name;
  QByteArray text;
  qint64 lines;
};

TEST_F(FlightLogs, countsEveryKindOfLineEndOnceAndAnOpenLastLine) {
  const LineCase cases[] = {
      {"empty", "", 0},
      {"LF", "a\nb\nc\n", 3},
      {"CR", "a\rb\rc\r", 3},
      {"CR LF", "a\r\nb\r\nc\r\n", 3},
      {"mixed", "a\nb\r\nc\r", 3},
      {"open last line", "a\nb\nc", 3},
      {"only an open line", "x", 1},
      {"empty lines count", "\n\n", 2},
      {"LF CR is two ends", "a\n\rb", 3},
      {"CR CR LF", "a\r\r\n", 2},
  };
  for (const LineCase& c : cases)
    EXPECT_EQ(TrafficModule::CountRunLines(c.text), c.lines) << c.name;
}

TEST_F(FlightLogs, aDeviceIsCountedInBlocksWithACrLfAcrossTheirBorderOnce) {
  // The CR ends the first 64 KiB block and its LF begins the second.
  QByteArray text(64 * 1024 - 1, 'x');
  text += "\r\n";
  text += QByteArray(64 * 1024, 'y');
  text += "\r";
  for (int i = 0; i < 1000; ++i) text += "2026-12-15 07:30:12\tspot\n";
  QBuffer device(&text);
  ASSERT_TRUE(device.open(QIODevice::ReadOnly));
  // The x line with its CR LF, the y line with its CR and 1000 LF lines make 1002. A pair counted
  // twice at the border would give 1003.
  EXPECT_EQ(TrafficModule::CountRunLines(device), std::optional<qint64>(1002));
  EXPECT_EQ(TrafficModule::CountRunLines(text), 1002);

  // Fed one byte at a time, the counter gives the same.
  TrafficModule::RunLineCounter counter;
  // Lines end after a, after b and at the empty line before c, and the open c is the fourth. The
  // counter has to remember a CR from one add to the next to see CR LF as one end.
  for (const char byte : QByteArray("a\r\nb\r\r\nc")) counter.add(QByteArrayView(&byte, 1));
  EXPECT_EQ(counter.lines(), 4);
}

TEST_F(FlightLogs, aLogLiesInTheTrafficLogFolderNamedByItsSerial) {
  const QString serial = QStringLiteral("3,880,051,200.123");
  EXPECT_EQ(TrafficModule::FlightLogPath(serial), logsFolder() + "/Traffic/" + serial + ".log");
  // Asking for the path above made no folder; that is left to EnsureFlightLogFolder.
  EXPECT_FALSE(QDir(logsFolder() + "/Traffic").exists());
  EXPECT_TRUE(TrafficModule::EnsureFlightLogFolder());
  EXPECT_TRUE(QDir(logsFolder() + "/Traffic").exists());
  EXPECT_TRUE(errorLines.isEmpty());
}

TEST_F(FlightLogs, aSerialThatIsNoFileNameHasNoLogAndIsLoggedOnce) {
  for (const QString& serial :
       {QStringLiteral("../../escape"), QStringLiteral(".."), QStringLiteral("a\tb"), QString()}) {
    EXPECT_TRUE(TrafficModule::FlightLogPath(serial).isEmpty()) << serial;
    EXPECT_TRUE(TrafficModule::FlightLogPath(serial).isEmpty()) << serial;
  }
  EXPECT_EQ(errorsWith({"../../escape", "no log"}).size(), 1);
  // Four serials asked for twice give four lines, so a refusal is remembered by serial.
  EXPECT_EQ(errorLines.size(), 4);
}

TEST_F(FlightLogs, aFileInTheFolderPlaceIsLoggedOnce) {
  ASSERT_TRUE(QDir().mkpath(logsFolder()));
  ASSERT_TRUE(writeFile(logsFolder() + "/Traffic", "not a folder"));
  EXPECT_FALSE(TrafficModule::EnsureFlightLogFolder());
  EXPECT_FALSE(TrafficModule::EnsureFlightLogFolder());
  EXPECT_EQ(errorsWith({"flight log folder"}).size(), 1);
}

}  // namespace
