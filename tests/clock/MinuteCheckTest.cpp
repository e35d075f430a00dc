#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <optional>

#include "clock/BuildWatcher.h"
#include "clock/ClockState.h"
#include "clock/ClockStation.h"
#include "clock/ClockTimers.h"
#include "clock/MinuteCheck.h"
#include "settings/PreferenceValues.h"
#include "store/Stores.h"

namespace {

class MinuteCheck : public ClockStation {
 protected:
  // Records each start as a build that runs until the test ends it.
  void recordRunningStarts() {
    Module1::SetBuildStarter([this](int program, int slot, bool, const Module1::BuildDone&) {
      events << QString("build %1 %2").arg(program).arg(slot);
      Module1::Scheduling = true;
    });
  }
};

// Which minute each tick handled, as "h:mm" of the local day.
QString handled() {
  const QTime time = platform::LocalSeconds::time(Module1::lastCheckTotalSeconds);
  return time.toString("h:mm");
}

TEST_F(MinuteCheck, handlesEachMinuteOnceAndMakesUpShortGaps) {
  struct Case {
    const char* name;
    std::vector<QTime> ticks;
    QStringList handledAfterEach;
  };
  const std::vector<Case> cases = {
      {"gap of two minutes",
       {QTime(10, 0), QTime(10, 2, 5), QTime(10, 2, 6), QTime(10, 2, 7)},
       {"10:00", "10:01", "10:02", "10:02"}},
      {"gap of three minutes",
       {QTime(10, 0), QTime(10, 3), QTime(10, 3, 1), QTime(10, 3, 2), QTime(10, 3, 3)},
       {"10:00", "10:01", "10:02", "10:03", "10:03"}},
      {"gap of four minutes",
       {QTime(10, 0), QTime(10, 4), QTime(10, 4, 1)},
       {"10:00", "10:04", "10:04"}},
      {"clock set back", {QTime(10, 5), QTime(9, 50), QTime(9, 51)}, {"10:05", "9:50", "9:51"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Module1::ResetClockState();
    Module1::LastScheduledMark = "2026-06-08 10:00:00";
    QStringList seen;
    for (const QTime& time : c.ticks) {
      tick(QDateTime(QDate(2026, 6, 8), time, newYork()));
      seen << handled();
    }
    EXPECT_EQ(seen, c.handledAfterEach);
    EXPECT_EQ(Module1::LastScheduledMark.isEmpty(), QString(c.name) == "clock set back");
  }
}

TEST_F(MinuteCheck, buildsAtTheLeadAndStartsPlaylistsAtTheStart) {
  struct Case {
    const char* name;
    int lead;
    QDateTime from;  // local; driven minute by minute, a tick every second
    int minutes;
    QStringList events;
    QStringList startedAt;  // local "h:mm" of each build
  };
  const auto playlistAt = [](FormatSegment& program, bool rotated) {
    program.PlayiTunesPlaylist = "Drive Music";
    program.PlayRotatediniTunes = rotated;
  };
  const std::vector<Case> cases = {
      {"lead of 20",
       20,
       at(2026, 6, 8, 9, 0),
       90,
       {"build 0 20", "playlist Drive Music"},
       {"9:40"}},
      {"lead of 0: playlist first",
       0,
       at(2026, 6, 8, 9, 0),
       90,
       {"playlist Drive Music", "build 0 20"},
       {"10:00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Module1::FormatSet.clear();
    Module1::ResetClockState();
    events.clear();
    startedAt.clear();
    Module1::schBMins = c.lead;
    playlistAt(addProgram("Drive", "20"), true);
    drive(c.from.toUTC(), c.minutes, 60);
    EXPECT_EQ(events, c.events);
    QStringList when;
    for (const QDateTime& moment : startedAt) when << moment.time().toString("h:mm");
    EXPECT_EQ(when, c.startedAt);
  }
}

TEST_F(MinuteCheck, choosesWhichProgramToBuild) {
  Module1::schBMins = 20;
  addProgram("First", "20");
  addProgram("Second", "20");
  // Tuesday only, at 00:00: built on Monday at 23:40.
  addProgram("Late", "0", 60, "__T____");
  addProgram("Off today", "22", 60, "S_TWTFS");  // Monday off
  FormatSegment& disabled = addProgram("Disabled", "24");
  disabled.enabled = false;
  FormatSegment& ended = addProgram("Ended", "26");
  ended.StopDate = seconds(at(2026, 6, 7, 0, 0));
  FormatSegment& noPlay = addProgram("Not rotated", "28");
  noPlay.PlayiTunesPlaylist = "Quiet";
  noPlay.PlayRotatediniTunes = false;
  drive(at(2026, 6, 8, 9, 0).toUTC(), 15 * 60);
  EXPECT_EQ(events, QStringList({"build 0 20", "build 6 28", "build 2 0"}));
  // The playlist was not started, but its start was recorded on the program.
  EXPECT_EQ(noPlay.currentStarttime, 28);
  EXPECT_FALSE(noPlay.ManualBuild);
}

TEST_F(MinuteCheck, keepsABuildDueDuringAnotherAndStartsItAfterwards) {
  Module1::schBMins = 20;
  addProgram("Long", "19");
  addProgram("Next", "20");
  addProgram("Short", "21", 30);
  // The 9:10 build of "Long" is still running at 9:40 and at 10:10.
  recordRunningStarts();
  drive(at(2026, 6, 8, 9, 0).toUTC(), 71);
  EXPECT_EQ(events, QStringList({"build 0 19"}));
  ASSERT_EQ(Module1::KeptBuilds().size(), 2u);

  // The build ends at 10:40: "Short" (10:30 to 11:00) has not ended, "Next" neither.
  Module1::stopScheduling = true;
  Module1::BuildWatcherTick(seconds(at(2026, 6, 8, 10, 40)));
  EXPECT_EQ(events, QStringList({"build 0 19", "build 1 20"}));
  // That one ends at 11:05: "Short" has ended by then and is dropped.
  Module1::stopScheduling = true;
  Module1::BuildWatcherTick(seconds(at(2026, 6, 8, 11, 5)));
  EXPECT_EQ(events.size(), 2);
  EXPECT_TRUE(Module1::KeptBuilds().empty());
  const QString log = Logging::OnScreen().text();
  EXPECT_TRUE(log.contains("Build of \"Next\" (10:00 AM) kept: its build minute came during"));
  EXPECT_TRUE(log.contains("Starting the kept build of \"Next\" (10:00 AM)"));
  EXPECT_TRUE(log.contains("Kept build of \"Short\" (10:30 AM) dropped: the program has ended"));
}

// While a quit waits for the running build, the build's end starts no kept build and the
// minutes that come start or keep none.
TEST_F(MinuteCheck, aPendingQuitStartsNoFurtherBuild) {
  Module1::schBMins = 20;
  addProgram("Long", "19");
  addProgram("Next", "20");
  addProgram("Later", "21");
  recordRunningStarts();
  drive(at(2026, 6, 8, 9, 0).toUTC(), 45);
  ASSERT_EQ(events, QStringList({"build 0 19"}));
  ASSERT_EQ(Module1::KeptBuilds().size(), 1u);

  Module1::SetQuitPending(true);
  Module1::stopScheduling = true;
  Module1::BuildWatcherTick(seconds(at(2026, 6, 8, 9, 46)));
  EXPECT_FALSE(Module1::CancelButtonVisible());
  tick(at(2026, 6, 8, 10, 10));
  Module1::BuildWatcherTick(seconds(at(2026, 6, 8, 10, 10)));
  std::optional<bool> asked;
  Module1::StartBuild(1, 20, true, [&](bool started) { asked = started; });
  EXPECT_EQ(events, QStringList({"build 0 19"}));
  EXPECT_EQ(asked, std::optional<bool>(false));
  EXPECT_FALSE(Logging::OnScreen().text().contains("Starting the kept build"));
  EXPECT_FALSE(Logging::OnScreen().text().contains("\"Later\" (10:30 AM) kept"));
}

// A build refused by BeginScheduling has no end; the build kept behind it is started by
// the watcher's next idle tick all the same.
TEST_F(MinuteCheck, aBuildKeptBehindARefusedOneStillStarts) {
  Module1::schBMins = 20;
  addProgram("Refused", "19");
  addProgram("Next", "20");
  const auto lock = holdBuildLock();
  Module1::ResetBuildStarter();
  tick(at(2026, 6, 8, 9, 10));
  ASSERT_TRUE(Module1::BuildQueued());
  tick(at(2026, 6, 8, 9, 40));
  ASSERT_EQ(Module1::KeptBuilds().size(), 1u);
  QCoreApplication::processEvents();
  EXPECT_TRUE(Logging::OnScreen().text().contains(
      "Build of \"Refused\" (9:30 AM) refused: another process of this station is building"));
  EXPECT_FALSE(Module1::CancelButtonVisible());
  recordStarts();
  Module1::BuildWatcherTick(seconds(at(2026, 6, 8, 9, 41)));
  EXPECT_EQ(events, QStringList({"build 1 20"}));
  EXPECT_TRUE(Module1::KeptBuilds().empty());
}

TEST_F(MinuteCheck, playlistStartsDuringABuildLeaveTheBuildsChoice) {
  Module1::schBMins = 20;
  FormatSegment& building = addProgram("Building", "20");
  FormatSegment& music = addProgram("Music", "19");
  music.PlayiTunesPlaylist = "Morning";
  music.PlayRotatediniTunes = true;
  FormatSegment& other = addProgram("Other", "19");
  other.PlayiTunesPlaylist = "Evening";
  other.PlayRotatediniTunes = true;
  Module1::Scheduling = true;
  Module1::programnumber = 0;
  building.currentStarttime = 20;
  building.ManualBuild = true;
  // A start still under way is not replaced; one that fails does not stop the next.
  music.myIndex = -1;
  this->music->failFor = "Morning";
  tick(at(2026, 6, 8, 9, 30));
  EXPECT_EQ(events, QStringList({"playlist Evening"}));
  EXPECT_EQ(Module1::programnumber, 0);
  EXPECT_EQ(building.currentStarttime, 20);
  EXPECT_TRUE(building.ManualBuild);
  EXPECT_EQ(music.myIndex, 1);
  EXPECT_TRUE(errorLog().contains("Starting the playlist of \"Music\" failed: no player"));

  events.clear();
  this->music->busy = true;
  Module1::ResetClockState();
  tick(at(2026, 6, 8, 9, 30));
  EXPECT_TRUE(events.isEmpty());
}

TEST_F(MinuteCheck, runsTheMidnightMaintenanceOnceAndBuildsAfterIt) {
  Module1::schBMins = 30;
  addProgram("After midnight", "1");
  QDir().mkpath(musicFolder() + "/Schedule");
  QDir().mkpath(musicFolder() + "/Traffic");
  QObject owner;
  Module1::CreateClockTimers(&owner);
  // The programs store fails to save; the stores after it and the later steps still run.
  QStringList saved;
  store::RegisterStore(
      "programs", [] { return store::StoreResult{}; },
      []() -> store::StoreResult { throw std::runtime_error("disk full"); });
  store::RegisterStore(
      "traffic", [] { return store::StoreResult{}; },
      [&saved] {
        saved << "traffic";
        return store::StoreResult{};
      });
  bool backedUpBeforeBuild = false;
  Module1::SetBuildStarter([&](int program, int slot, bool, const Module1::BuildDone&) {
    events << QString("build %1 %2").arg(program).arg(slot);
    backedUpBeforeBuild = Logging::OnScreen().text().contains("Daily maintenance: Backed-up");
  });
  // 23:59, then 00:01:30: midnight is made up on the second tick.
  tick(at(2026, 6, 8, 23, 59));
  tick(at(2026, 6, 9, 0, 1, 30));
  tick(at(2026, 6, 9, 0, 1, 31));
  tick(at(2026, 6, 9, 0, 2));
  store::ResetStores();
  EXPECT_EQ(events, QStringList({"build 0 1"}));
  EXPECT_TRUE(backedUpBeforeBuild);
  EXPECT_EQ(saved, QStringList({"traffic"}));
  EXPECT_FALSE(Module1::runningMaintenance);
  EXPECT_EQ(Module1::WeekViewDate, seconds(at(2026, 6, 7, 0, 0)));
  EXPECT_EQ(Module1::Timer1->minuteInterleve, 13);
  EXPECT_EQ(Logging::OnScreen().text().count("new log file"), 1);
  EXPECT_EQ(Logging::OnScreen().text().count("Daily maintenance: Backed-up"), 1);
  EXPECT_TRUE(errorLog().contains("disk full"));
}

TEST_F(MinuteCheck, quittingHandlesNoMinute) {
  addProgram("Drive", "20");
  QObject owner;
  Module1::CreateClockTimers(&owner);
  Module1::IsQuitting = true;
  Module1::CheckProgramTimer->start(1);
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 30) QCoreApplication::processEvents();
  EXPECT_EQ(Module1::lastCheckTotalSeconds, 0);
}

// Asleep (no tick) in the minutes from..to-1.
std::set<int> asleepFor(int from, int to) {
  std::set<int> minutes;
  for (int m = from; m < to; ++m) minutes.insert(m);
  return minutes;
}

// Daylight-saving days of 2026 in New York, driven from UTC every five seconds: a tick in
// every minute, or real minutes missed across the change.
TEST_F(MinuteCheck, springForwardBuildsTheThreeOClockProgramOnce) {
  Module1::schBMins = 20;
  addProgram("Three", "6");
  addProgram("Half past one", "3");
  // 2:30 never comes that day, so nothing is built for it.
  addProgram("Half past two", "5");
  // From 5:00 UTC, minute 119 is 1:59 EST and minute 120 is 3:00 EDT.
  const std::vector<std::pair<const char*, std::set<int>>> cases = {
      {"every minute", {}},
      {"gap of two minutes", {119}},
      {"gap of three minutes", {119, 120}},
  };
  for (const auto& [name, asleep] : cases) {
    SCOPED_TRACE(name);
    Module1::ResetClockState();
    events.clear();
    startedAt.clear();
    drive(QDateTime(QDate(2026, 3, 8), QTime(5, 0), Qt::UTC), 4 * 60, 12, newYork(), asleep);
    EXPECT_EQ(events, QStringList({"build 1 3", "build 0 6"}));
    ASSERT_EQ(startedAt.size(), 2u);
    // Made up right after the jump, before 3:10.
    EXPECT_LT(startedAt[1].time(), QTime(3, 10));
    EXPECT_EQ(startedAt[1].offsetFromUtc(), -4 * 3600);
  }
}

TEST_F(MinuteCheck, fallBackBuildsAndStartsTheHalfPastOneProgramOnce) {
  Module1::schBMins = 20;
  FormatSegment& program = addProgram("Half past one", "3");
  program.PlayiTunesPlaylist = "Night";
  program.PlayRotatediniTunes = true;
  // From 4:00 UTC, minute 119 is 1:59 EDT and minute 120 is 1:00 EST.
  const std::vector<std::pair<const char*, std::set<int>>> cases = {
      {"every minute", {}},
      {"gap of two minutes", {119}},
      {"asleep from 1:40 EDT to 1:20 EST", asleepFor(100, 140)},
  };
  for (const auto& [name, asleep] : cases) {
    SCOPED_TRACE(name);
    Module1::ResetClockState();
    events.clear();
    Module1::LastScheduledMark = "2026-11-01 01:30:00";
    drive(QDateTime(QDate(2026, 11, 1), QTime(4, 0), Qt::UTC), 4 * 60, 12, newYork(), asleep);
    EXPECT_EQ(events, QStringList({"build 0 3", "playlist Night"}));
    EXPECT_EQ(Module1::LastScheduledMark, "2026-11-01 01:30:00");
    EXPECT_EQ(handled(), "2:59");
  }
}

// Santiago moves from 24:00 to 01:00: the skipped midnight still has its maintenance, and
// the 01:00 program with a lead of 30 its build; the 00:30 start never comes.
TEST_F(MinuteCheck, forwardJumpAtMidnightMakesUpTheMaintenance) {
  const QTimeZone santiago("America/Santiago");
  ASSERT_TRUE(santiago.isValid());
  Module1::schBMins = 30;
  addProgram("Half past midnight", "1", 120);
  addProgram("One", "2");
  QDir().mkpath(musicFolder() + "/Schedule");
  drive(QDateTime(QDate(2026, 9, 6), QTime(3, 50), Qt::UTC), 20, 12, santiago);
  EXPECT_EQ(events, QStringList({"build 1 2"}));
  EXPECT_EQ(Logging::OnScreen().text().count("Daily maintenance: Backed-up"), 1);
  EXPECT_FALSE(Module1::runningMaintenance);
}
}  // namespace
