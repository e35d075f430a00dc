/*
 * Checks the global variables of Module1: the values they hold at start-up, their return to those
 * values on a reset, and the time tables and week arithmetic beside them. expectStartUpValues
 * states the start-up values once and serves two tests, one in a fresh process and one after
 * ResetState. The globals are shared by the whole process, so values seen later may come from an
 * earlier test. The reset-order test has its own reset functions write to a static list, which
 * then shows their order and the state each one found.
 */
#include <gtest/gtest.h>

#include "platform/Calendar.h"
#include "store/Module1.h"
#include "store/ProgramSet.h"
#include "store/StateReset.h"
#include "support/FreshProcess.h"
#include "support/ScopedEnv.h"
#include "support/TestStation.h"

using platform::LocalSeconds;

class ModuleState : public TestStation {};

namespace {

// The values of the globals before start-up.
void expectStartUpValues() {
  using namespace Module1;
  EXPECT_TRUE(FormatSet.empty());
  EXPECT_FALSE(FormatSetReadFailed);
  EXPECT_FALSE(Scheduling || CancelScheduling || stopScheduling || IsQuitting || alreadyrunning);
  EXPECT_EQ(StartiTunesPlaylistUpdate, 0);
  EXPECT_TRUE(GetTrackProperties);
  EXPECT_TRUE(LastScheduledText.isEmpty());
  EXPECT_TRUE(iTunesXMLLocation.isEmpty());
  // The list starts at its full size, so indexes 0 to 20 can be used before anything is loaded. An
  // empty list would fail here.
  EXPECT_EQ(SpotCategories, QStringList(21, QString()));
  EXPECT_EQ(ScriptTimeoutSecs, 300);
  EXPECT_EQ(SystemVersion, "10.14");
  EXPECT_EQ(KVFolder, "Quillstone");
  EXPECT_EQ(KVDisplayName, "Quillstone Scheduler");
  EXPECT_EQ(Scripts, QStringList(1, QString()));
  EXPECT_TRUE(HourArray.isEmpty());
  EXPECT_EQ(WeekArray, QStringList(7, QString()));
}

}  // namespace

TEST(ModuleStartUp, globalsHoldTheirDefaultsWhenTheProgramStarts) {
  // In the child process only the values are checked, and the early return keeps the child from
  // starting another child.
  if (InFreshProcess()) {
    expectStartUpValues();
    return;
  }
  // The text must be this test's own suite and name, so renaming the test means changing it here
  // too.
  ExpectPassesInFreshProcess("ModuleStartUp.globalsHoldTheirDefaultsWhenTheProgramStarts");
}

TEST_F(ModuleState, resetStatePutsEveryGlobalBackToItsStartUpValue) {
  using namespace Module1;
  FormatSet.push_back(nullptr);
  FormatSetReadFailed = Scheduling = IsQuitting = true;
  StartiTunesPlaylistUpdate = 3;
  GetTrackProperties = false;
  LastScheduledText = iTunesXMLLocation = SystemVersion = KVFolder = "x";
  SpotCategories = {"Default"};
  ScriptTimeoutSecs = 1;
  Scripts = {"a", "b"};
  // Fills the tables, so that the reset has something to empty again.
  BuildTimeArrays();
  ResetState();
  expectStartUpValues();
}

namespace {

// The registered functions take no arguments, so they can report only through shared storage. A
// function-local static is built on first use.
QStringList& resetsRun() {
  static QStringList run;
  return run;
}

// Each registered reset notes what it saw of the store's globals when it ran.
void resetOfTheWindow() { resetsRun().append("window " + Module1::KVFolder); }
void resetOfTheClock() { resetsRun().append("clock " + Module1::KVFolder); }
void resetAfterTheStore() { resetsRun().append("after the store " + Module1::KVFolder); }

}  // namespace

TEST(StateReset, allResetsRunOnceEachUpperSubsystemsFirstWhateverTheOrderTheyRegistered) {
  // Registered in the reverse of the expected order, so registration order alone cannot pass the
  // test.
  store::RegisterReset(store::ResetRank::Store, "zz after the store", &resetAfterTheStore);
  store::RegisterReset(store::ResetRank::Clock, "clock", &resetOfTheClock);
  store::RegisterReset(store::ResetRank::Window, "window", &resetOfTheWindow);
  // A second registration of the same reset changes nothing.
  store::RegisterReset(store::ResetRank::Window, "window again", &resetOfTheWindow);
  // "Other" marks the time before the store's reset: a reset that notes it ran earlier, one that
  // notes the default ran later.
  Module1::KVFolder = "Other";
  resetsRun().clear();
  store::ResetAllState();
  // The store's own globals ("Module1") are put back after the upper ones and before a
  // reset of the same rank whose name sorts after them.
  EXPECT_EQ(resetsRun(),
            QStringList({"window Other", "clock Other", "after the store Quillstone"}));
  EXPECT_EQ(Module1::KVFolder, "Quillstone");
}

TEST_F(ModuleState, timeTablesHoldEverySlotAndName) {
  {
    const ScopedEnv locale("QUILLSTONE_LOCALE", "en_US");
    Module1::BuildTimeArrays();
  }
  // Two slots an hour from midnight: index 1 is 12:30 AM and index 47, hour 23 and a half, is
  // 11:30 PM.
  ASSERT_EQ(Module1::HourArray.size(), 48);
  EXPECT_TRUE(Module1::HourArray[0].startsWith("12:00"));
  EXPECT_TRUE(Module1::HourArray[1].startsWith("12:30"));
  EXPECT_TRUE(Module1::HourArray[47].startsWith("11:30"));
  EXPECT_TRUE(Module1::HourArray[47].endsWith("PM"));
  EXPECT_EQ(Module1::WeekArray[0], "Sun");
  // Months are indexed by their number, 1 to 12, which leaves slot 0 empty.
  EXPECT_EQ(Module1::MonthArray.size(), 13);
  EXPECT_EQ(Module1::MonthArray[1], "January");
  EXPECT_TRUE(Module1::MonthArray[0].isEmpty());
  EXPECT_EQ(Module1::ShortMonthArray[12], "Dec");
}

TEST_F(ModuleState, sunMidnightIsTheSundayThatBeginsTheWeek) {
  // This date is itself a Sunday, so its midnight maps to itself. The 19th at 23:59 is the last
  // minute of the same week.
  const double sunday = LocalSeconds::from(QDate(2026, 12, 13));
  EXPECT_EQ(Module1::GetSunMidnight(sunday), sunday);
  EXPECT_EQ(Module1::GetSunMidnight(LocalSeconds::from(QDate(2026, 12, 19), QTime(23, 59))),
            sunday);
  // Wednesday 2 December 2026 falls back into November; 1 January 2025 into 2024.
  EXPECT_EQ(Module1::GetSunMidnight(LocalSeconds::from(QDate(2026, 12, 2), QTime(9, 0))),
            LocalSeconds::from(QDate(2026, 11, 29)));
  EXPECT_EQ(Module1::GetSunMidnight(LocalSeconds::from(QDate(2025, 1, 1), QTime(9, 0))),
            LocalSeconds::from(QDate(2024, 12, 29)));
}
