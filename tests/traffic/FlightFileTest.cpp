/*
 * Checks the text form of a flight, from FileText and SaveSettings to the file and back through
 * ReadFlightFileText. In the text a moment is split in two: Start or Stop holds the day and the
 * half-hour index beside it the time, and the reader joins them again. The account is not in the
 * text, since it names the folder the file is in. Reading is lenient with most odd values, which
 * become a default, sometimes with a note, but a bad start date fails the whole file. RecordStart
 * and RecordStop set the same pairs from the editor's captions.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "traffic/TrafficFlight.h"
#include "traffic/TrafficStation.h"

namespace {

using FlightFile = TrafficStation;

// A failed read is recorded as a failure and gives a default flight, so the caller's checks can go
// on without touching an empty optional.
TrafficFlight readText(const QByteArray& text) {
  TrafficModule::FlightFileRead read = TrafficModule::ReadFlightFileText(text);
  EXPECT_TRUE(read.flight.has_value()) << read.error;
  return read.flight.value_or(TrafficFlight());
}

TEST_F(FlightFile, writesEveryFieldInOrderAndReadsItBack) {
  TrafficFlight flight;
  flight.Serial = QStringLiteral("3,786,048,000.4521337");
  flight.AccountName = QStringLiteral("Acme");
  // The index and the start must agree for the flight to come back unchanged: 13 half hours are
  // 06:30.
  flight.starttimeIndex = 13;
  flight.Start = at(2025, 3, 3, 6, 30);
  flight.stoptimeIndex = 0;
  flight.Stop = at(2025, 4, 1);
  flight.FlightTimes = {"012", "013", "512"};
  flight.AudioFile = QStringLiteral("/spots/Acme Spring.mp3");
  flight.category = 7;
  flight.FlightInfo = QStringLiteral("Line one\rtwo = 2\rthree");
  flight.folderRotation = 3;
  flight.MultiplePerSegment = 1;

  // The whole text is compared, so a change in a key, the order or a line end shows up. Carriage
  // returns in the notes are written as <cr> to keep them on one line, and the audio path becomes
  // a file URL with its space as %20.
  EXPECT_EQ(flight.FileText(),
            "Serial=3,786,048,000.4521337\n"
            "Start=2025-03-03\n"
            "starttimeIndex=13\n"
            "Stop=2025-04-01\n"
            "stoptimeIndex=0\n"
            "FlightTimes=012:013:512\n"
            "AudioFile=file:///spots/Acme%20Spring.mp3\n"
            "Category=7\n"
            "Info=Line one<cr>two = 2<cr>three\n"
            "folderRotation=3\n"
            "MultiplePerSegment=1\n");

  ASSERT_TRUE(flight.SaveSettings());
  // The serial is the whole file name, commas included and with no extension.
  EXPECT_EQ(flight.FilePath(), musicFolder() + "/Traffic/Acme/3,786,048,000.4521337");
  const TrafficFlight back = readText(readFile(flight.FilePath()));
  EXPECT_EQ(back.Serial, flight.Serial);
  EXPECT_EQ(back.Start, flight.Start);
  EXPECT_EQ(back.starttimeIndex, 13);
  EXPECT_EQ(back.Stop, flight.Stop);
  EXPECT_EQ(back.FlightTimes, flight.FlightTimes);
  EXPECT_EQ(back.AudioFile, flight.AudioFile);
  EXPECT_EQ(back.category, 7);
  EXPECT_EQ(back.FlightInfo, flight.FlightInfo);
  EXPECT_EQ(back.folderRotation, 3);
  EXPECT_EQ(back.MultiplePerSegment, 1);
  EXPECT_EQ(back.AccountName, QString());  // the folder gives it, not the file
}

TEST_F(FlightFile, writesOnlyWhatTheFlightHas) {
  TrafficFlight flight;
  flight.Serial = QStringLiteral("1");
  flight.starttimeIndex = 5;  // kept in memory, but without a start it is not written
  // Dates, their indexes, flight times and audio are left out when there are none, while the
  // category, notes and the last two numbers are written even when empty or zero. The index 5 is
  // therefore lost on the way back.
  EXPECT_EQ(flight.FileText(),
            "Serial=1\nCategory=0\nInfo=\nfolderRotation=0\nMultiplePerSegment=0\n");
  const TrafficFlight back = readText(flight.FileText());
  EXPECT_FALSE(back.Start || back.Stop);
  EXPECT_EQ(back.starttimeIndex, 0);
  EXPECT_TRUE(back.FlightTimes.isEmpty());
  EXPECT_TRUE(back.AudioFile.isEmpty());
}

TEST_F(FlightFile, keepsOnlyTheDayAndTheHalfHourOfAStart) {
  TrafficFlight flight;
  flight.Serial = QStringLiteral("1");
  flight.Start = at(2025, 3, 3, 9, 17);  // not on the half hour, and not index 2
  flight.starttimeIndex = 2;
  // The day comes from Start and the time from the index alone: 09:17 is dropped and 2 half hours
  // give 01:00.
  EXPECT_EQ(readText(flight.FileText()).Start, at(2025, 3, 3, 1, 0));
}

TEST_F(FlightFile, notesWithLineFeedsStayOnOneLine) {
  TrafficFlight flight;
  flight.Serial = QStringLiteral("1");
  flight.FlightInfo = QStringLiteral("a\nSerial=forged\r\nb");
  const TrafficFlight back = readText(flight.FileText());
  EXPECT_EQ(back.Serial, QStringLiteral("1"));
  // A line feed, alone or after a carriage return, becomes one carriage return. Written as it is,
  // it would start a new line, and the rest of the note would be read as a Serial key.
  EXPECT_EQ(back.FlightInfo, QStringLiteral("a\rSerial=forged\rb"));
}

TEST_F(FlightFile, readsOldAndHandMadeFiles) {
  struct Case {
    const char* name;
    QByteArray text;
    std::optional<double> start, stop;
    qint64 starttimeIndex, category, folderRotation;
    QString info;
  };
  // In the first case the index stands before its date, so the two can be joined only once both
  // are read. An index without a date is kept but gives no moment. A line is split at its first
  // equals sign, which keeps "a=b=c" whole, and "7x" reads as 7, an empty number as 0.
  const Case cases[] = {
      {"keys in another order, other letter case, CR line ends",
       "STARTTIMEINDEX=13\rcategory=4\rstart=2025-03-03\rSerial=9\rfolderRotation=3\r",
       at(2025, 3, 3, 6, 30), std::nullopt, 13, 4, 3, ""},
      {"missing Start and Stop, half-hour indexes alone", "Serial=9\r\nstarttimeIndex=4\r\n",
       std::nullopt, std::nullopt, 4, 0, 0, ""},
      {"a stop only", "Serial=9\nStop=2025-12-31\nstoptimeIndex=47\n", std::nullopt,
       at(2025, 12, 31, 23, 30), 0, 0, 0, ""},
      {"notes with <cr> and =", "Serial=9\nInfo=Call 555<cr>a=b=c<cr>\n", std::nullopt,
       std::nullopt, 0, 0, 0, "Call 555\ra=b=c\r"},
      {"numbers with text after them, empty values, unknown keys and blank lines",
       "Serial=9\n\nCategory=7x\nFolderRotation=\nColour=red\nnoequals\n", std::nullopt,
       std::nullopt, 0, 7, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TrafficFlight flight = readText(c.text);
    EXPECT_EQ(flight.Serial, QStringLiteral("9"));
    EXPECT_EQ(flight.Start, c.start);
    EXPECT_EQ(flight.Stop, c.stop);
    EXPECT_EQ(flight.starttimeIndex, c.starttimeIndex);
    EXPECT_EQ(flight.category, c.category);
    EXPECT_EQ(flight.folderRotation, c.folderRotation);
    EXPECT_EQ(flight.FlightInfo, c.info);
  }
}

TEST_F(FlightFile, aHalfHourIndexOutsideTheDayReadsAsZeroWithANote) {
  struct Case {
    const char* value;
    qint64 index;
    bool noted;
  };
  // The valid range is 0 to 47, after any fraction is cut, so 47.9 passes as 47. A number outside
  // it becomes 0 with a note. Text that does not begin with a digit or sign, even " 5" with its
  // leading space, reads as 0 without one.
  for (const Case& c :
       {Case{"47", 47, false}, Case{"47.9", 47, false}, Case{"48", 0, true}, Case{"-1", 0, true},
        Case{"99999999999999", 0, true}, Case{"none", 0, false}, Case{" 5", 0, false}}) {
    SCOPED_TRACE(c.value);
    const auto read = TrafficModule::ReadFlightFileText(
        QByteArray("Serial=9\nStart=2025-03-03\nstarttimeIndex=") + c.value +
        "\nStop=2025-03-31\nstoptimeIndex=" + c.value + "\n");
    ASSERT_TRUE(read.flight.has_value());
    EXPECT_EQ(read.flight->starttimeIndex, c.index);
    EXPECT_EQ(read.flight->stoptimeIndex, c.index);
    // An index counts half hours of 1800 seconds: 47 gives 84,600 seconds, which is 23:30. A
    // rejected index leaves the date at midnight.
    EXPECT_EQ(read.flight->Start, at(2025, 3, 3) + c.index * 1800.0);
    EXPECT_EQ(read.flight->Stop, at(2025, 3, 31) + c.index * 1800.0);
    // The same value is given for the start and the stop, so a rejected one is noted twice.
    EXPECT_EQ(read.notes.size(), c.noted ? 2 : 0) << read.notes.join(" | ").toStdString();
  }
}

TEST_F(FlightFile, aStartThatIsNoDateFailsTheFile) {
  // Unlike a bad index, a bad date has no default to fall back on; the error quotes the text so
  // that the user can find it.
  const auto read = TrafficModule::ReadFlightFileText("Serial=9\nStart=March 3rd\n");
  EXPECT_FALSE(read.flight.has_value());
  EXPECT_TRUE(read.error.contains("March 3rd"));
}

TEST_F(FlightFile, readsAudioAsFileUrlOrPlainPath) {
  // The URL's %26 is decoded to an ampersand and the slash at the end is dropped.
  EXPECT_EQ(readText("AudioFile=file:///spots/a%26b/\n").AudioFile, QStringLiteral("/spots/a&b"));
  EXPECT_EQ(readText("AudioFile=/spots/one.mp3\n").AudioFile, QStringLiteral("/spots/one.mp3"));
  EXPECT_EQ(readText("AudioFile=\n").AudioFile, QString());
}

TEST_F(FlightFile, accountNamesBecomeOneFolder) {
  TrafficFlight flight;
  flight.Serial = QStringLiteral("3,1.2");
  for (const auto& [account, folder] : std::vector<std::pair<QString, QString>>{
           {"Joe's: Pizza/Subs", "Joe's: Pizza-Subs"}, {"", "Account"}, {"..", "Account"}}) {
    flight.AccountName = account;
    // A slash in the name would make a second folder level, so it becomes a hyphen, while the
    // colon and apostrophe stay. An empty name and "..", which would lead out of the Traffic
    // folder, both become "Account".
    EXPECT_EQ(flight.FilePath(), musicFolder() + "/Traffic/" + folder + "/3,1.2");
  }
}

TEST_F(FlightFile, recordsStartAndStopFromTheEditor) {
  TrafficFlight flight;
  flight.starttimeIndex = 9;
  // The caption "None" changes nothing: the index stays at 9 and does not take the 13.
  flight.RecordStart(QStringLiteral("None"), 13);
  EXPECT_FALSE(flight.Start);
  EXPECT_EQ(flight.starttimeIndex, 9);

  flight.RecordStart(QStringLiteral("Monday, March 3, 2025"), 13);
  EXPECT_EQ(flight.Start, at(2025, 3, 3, 6, 30));
  EXPECT_EQ(flight.starttimeIndex, 13);

  flight.RecordStop(QStringLiteral("Sunday, March 9, 2025"), 6);  // a daylight-saving day
  // Index 6 means 03:00 on the clock. On this day the clock skips an hour at 02:00, so counting
  // three elapsed hours from midnight would give 04:00.
  EXPECT_EQ(flight.Stop, at(2025, 3, 9, 3, 0));
  EXPECT_EQ(flight.stoptimeIndex, 6);
}

TEST_F(FlightFile, aFlightThatCannotBeWrittenIsReportedAfterItsRetries) {
  // Shortens the pause between attempts so that the retries do not hold up the test.
  TrafficModule::FlightWriteRetryPauseMs = 1;
  TrafficFlight flight;
  flight.Serial = QStringLiteral("1.001");
  flight.AccountName = QStringLiteral("Acme");
  // A folder where the file should be cannot be replaced by the file.
  ASSERT_TRUE(QDir().mkpath(flight.FilePath() + "/inside"));
  EXPECT_FALSE(flight.SaveSettings());
  // The failed save must also leave what stood at the path in place.
  EXPECT_TRUE(QFileInfo(flight.FilePath()).isDir());
}

}  // namespace
