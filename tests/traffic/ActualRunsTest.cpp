#include <sys/stat.h>
#include <sys/time.h>

#include <QDir>
#include <QFile>

#include "traffic/ActualRuns.h"
#include "traffic/FlightLogs.h"
#include "traffic/FlightStore.h"
#include "traffic/TrafficStation.h"

namespace {

class ActualRuns : public TrafficStation {
 protected:
  void SetUp() override {
    TrafficStation::SetUp();
    TrafficModule::RefreshAllFlights = false;
  }

  // A listed flight with two future runs a week, its log in the log folder.
  std::shared_ptr<TrafficFlight> listedFlight(const QString& serial) {
    if (Module1::FormatSet.empty()) addProgram("Morning", "12", "SMTWTFS");
    const double now = platform::LocalSeconds::now();
    auto flight = addFlight(serial, now - 86400 * 30, now + 86400 * 30, {"112"});
    list.AddRow(TrafficModule::FlightRowCells(*flight));
    return flight;
  }
  QString logOf(const QString& serial) const {
    return logsFolder() + "/Traffic/" + serial + ".log";
  }
  void writeLog(const QString& serial, const QByteArray& text) {
    ASSERT_TRUE(QDir().mkpath(logsFolder() + "/Traffic"));
    ASSERT_TRUE(writeFile(logOf(serial), text));
  }
  void appendLog(const QString& serial, const QByteArray& text) {
    QFile log(logOf(serial));
    ASSERT_TRUE(log.open(QIODevice::Append));
    ASSERT_EQ(log.write(text), text.size());
  }
  // The middle of the flight's runs cell.
  QString actualCell(const QString& serial) { return list.runsOf(serial).section('/', 1, 1); }
};

TEST_F(ActualRuns, aLookCountsEachLogIntoItsFlightAndCell) {
  const auto flight = listedFlight("s1");
  const auto unlisted = addFlight("s2", 0, 1, {});  // not listed, as a search hides it
  const auto empty = listedFlight("s3");
  listedFlight("s4");  // no log
  writeLog("s1", "2026-12-15 07:30:12\tspot\n2026-12-15 08:30:12\tspot\r\n2026-12-16 07:30:12\r");
  writeLog("s2", "a\nb");
  writeLog("s3", "");

  const TrafficModule::RunsLook look = TrafficModule::AdRan(false);
  EXPECT_EQ(look.logsRead, 3);
  EXPECT_EQ(look.flightsChanged, 2);
  EXPECT_EQ(flight->Completed, 3);
  EXPECT_EQ(actualCell("s1"), "3");
  EXPECT_EQ(unlisted->Completed, 2);
  EXPECT_EQ(empty->Completed, 0);
  EXPECT_FALSE(TrafficModule::RefreshAllFlights);

  // Nothing changed: no log is read.
  EXPECT_EQ(TrafficModule::AdRan(false).logsRead, 0);
  EXPECT_EQ(TrafficModule::AdRan(true).logsRead, 3);
}

TEST_F(ActualRuns, anAppendInPlaceIsSeenWhateverTheFolderTimeSays) {
  const auto flight = listedFlight("s1");
  writeLog("s1", "run\nrun\nhalf");
  TrafficModule::AdRan(false);
  EXPECT_EQ(flight->Completed, 3);  // the half-written line counts

  const QByteArray folder = QFile::encodeName(logsFolder() + "/Traffic");
  struct stat before {};
  ASSERT_EQ(::stat(folder.constData(), &before), 0);
  appendLog("s1", "-written\n");
  // The line ends: the same count, no evaluation.
  TrafficModule::RunsLook look = TrafficModule::AdRan(false);
  EXPECT_EQ(look.logsRead, 1);
  EXPECT_EQ(look.flightsChanged, 0);

  appendLog("s1", "run\r\n");
  const timeval times[2] = {{before.st_atim.tv_sec, 0}, {before.st_mtim.tv_sec - 3600, 0}};
  ASSERT_EQ(::utimes(folder.constData(), times), 0);
  look = TrafficModule::AdRan(false);
  EXPECT_EQ(look.logsRead, 1);
  EXPECT_EQ(flight->Completed, 4);
  EXPECT_EQ(actualCell("s1"), "4");

  // A log that shrank is counted again whole; one that is gone counts 0.
  writeLog("s1", "run\n");
  TrafficModule::AdRan(false);
  EXPECT_EQ(flight->Completed, 1);
  ASSERT_TRUE(QFile::remove(logOf("s1")));
  TrafficModule::AdRan(false);
  EXPECT_EQ(flight->Completed, 0);
  EXPECT_EQ(actualCell("s1"), "0");
}

TEST_F(ActualRuns, aLogNamedInAnotherCaseIsTheFlightsAndAMissingFolderIsMade) {
  const auto flight = listedFlight("Flight-a");
  EXPECT_EQ(TrafficModule::AdRan(false).logsRead, 0);
  EXPECT_TRUE(QDir(logsFolder() + "/Traffic").exists());
  writeLog("FLIGHT-A", "run\n");
  TrafficModule::AdRan(false);
  EXPECT_EQ(flight->Completed, 1);
}

TEST_F(ActualRuns, aBadLogKeepsItsCountAndIsLoggedOnceWhileTheOthersAreCounted) {
  const auto bad = listedFlight("bad");
  const auto unreadable = listedFlight("unreadable");
  const auto good = listedFlight("good");
  writeLog("bad", "run\nrun\n");
  writeLog("good", "run\n");
  ASSERT_TRUE(QFile::link("/proc/self/mem", logOf("unreadable")));
  TrafficModule::AdRan(false);
  EXPECT_EQ(bad->Completed, 2);

  // A folder in the log's place: never opened, its count kept.
  ASSERT_TRUE(QFile::remove(logOf("bad")));
  ASSERT_TRUE(QDir().mkpath(logOf("bad")));
  appendLog("good", "run\n");
  TrafficModule::AdRan(false);
  TrafficModule::AdRan(false);
  EXPECT_EQ(bad->Completed, 2);
  EXPECT_EQ(unreadable->Completed, 0);
  EXPECT_EQ(good->Completed, 2);
  EXPECT_EQ(errorsWith({logOf("bad"), "not counted"}).size(), 1);
  EXPECT_EQ(errorsWith({logOf("unreadable"), "not counted"}).size(), 1);

  ASSERT_TRUE(QDir(logOf("bad")).removeRecursively());
  writeLog("bad", "run\nrun\nrun\n");
  TrafficModule::AdRan(false);
  EXPECT_EQ(bad->Completed, 3);
}

// A flights list whose cell writes start another look, as an event pump inside the
// evaluation could.
class NestingList : public RecordingFlightsList {
 public:
  std::vector<TrafficModule::RunsLook> nested;
  void SetRunsCell(const QString& serial, const QString& text) override {
    RecordingFlightsList::SetRunsCell(serial, text);
    nested.push_back(TrafficModule::AdRan(true));
  }
};

TEST_F(ActualRuns, aLookStartedInsideALookReturnsAtOnce) {
  NestingList nesting;
  TrafficModule::SetFlightsListView(&nesting);
  addFlight("s1", 0, 1, {});
  writeLog("s1", "run\n");
  const TrafficModule::RunsLook look = TrafficModule::AdRan(false);
  EXPECT_FALSE(look.nested);
  EXPECT_EQ(look.flightsChanged, 1);
  ASSERT_EQ(nesting.nested.size(), 1u);
  EXPECT_TRUE(nesting.nested[0].nested);
  EXPECT_EQ(nesting.nested[0].logsRead, 0);
  EXPECT_TRUE(TrafficModule::AdRan(false).logsRead == 0);
}

TEST_F(ActualRuns, aResetDeletesTheLogFirstAndKeepsEverythingWhenItCannot) {
  const auto flight = listedFlight("s1");
  writeLog("s1", "a\nb\nc\nd\ne\n");
  TrafficModule::AdRan(false);
  ASSERT_EQ(flight->Completed, 5);
  EXPECT_EQ(TrafficModule::RunsCellWithoutActual("12/5/30"), "12/0/30");
  EXPECT_EQ(TrafficModule::RunsCellWithoutActual(">9,999/5/1,000"), ">9,999/0/1,000");
  EXPECT_EQ(TrafficModule::RunsCellWithoutActual(""), "");

  EXPECT_EQ(TrafficModule::ResetActualRuns("s1"), QString());
  EXPECT_EQ(flight->Completed, 0);
  EXPECT_FALSE(QFile::exists(logOf("s1")));
  // The next look keeps 0, and a new run is counted from it.
  TrafficModule::AdRan(false);
  EXPECT_EQ(flight->Completed, 0);
  writeLog("s1", "a\n");
  TrafficModule::AdRan(false);
  EXPECT_EQ(flight->Completed, 1);

  // Without a log on disk.
  ASSERT_TRUE(QFile::remove(logOf("s1")));
  flight->Completed = 7;
  EXPECT_EQ(TrafficModule::ResetActualRuns("s1"), QString());
  EXPECT_EQ(flight->Completed, 0);

  // A log that cannot be deleted: the count stays and the reason is given and logged.
  writeLog("s1", "a\nb\nc\nd\ne\n");
  TrafficModule::AdRan(false);
  ASSERT_TRUE(QFile::remove(logOf("s1")));
  ASSERT_TRUE(QDir().mkpath(logOf("s1") + "/inside"));
  const QString why = TrafficModule::ResetActualRuns("s1");
  EXPECT_TRUE(why.contains(logOf("s1"))) << why.toStdString();
  EXPECT_EQ(flight->Completed, 5);
  EXPECT_TRUE(QDir(logOf("s1")).exists());
  EXPECT_EQ(errorsWith({logOf("s1"), "not deleted"}).size(), 1);

  // A serial that is no file name has no log to delete; one no flight carries changes none.
  EXPECT_EQ(TrafficModule::ResetActualRuns("../s1"), QString());
  EXPECT_EQ(TrafficModule::ResetActualRuns("gone"), QString());
  EXPECT_EQ(flight->Completed, 5);
}

}  // namespace
