#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include "platform/Calendar.h"
#include "store/Module1.h"
#include "store/ProgramSet.h"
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
  EXPECT_EQ(CurrentFormatSet, -1);
  EXPECT_EQ(CurrentWeekViewRow, -1);
  EXPECT_EQ(CurrentWeekViewColumn, -1);
  EXPECT_EQ(NextUpFormatSeg, -1);
  EXPECT_EQ(NextUpTime, -1);
  EXPECT_EQ(NextFormatSeg, -1);
  EXPECT_EQ(NextTime, -1);
  EXPECT_EQ(schBMins, 20);
  EXPECT_TRUE(RunOverbookings && AutoRefreshMenus && GetTrackProperties && UseComposerSeparation);
  EXPECT_FALSE(MonitorDJ || RemoteDJ || CheckForUnscheduled || OpenAudioFilesToGetTimes ||
               ForceiTunes || FadeiTunes || SubscribeToBetas);
  EXPECT_TRUE(LastScheduledText.isEmpty());
  EXPECT_TRUE(iTunesXMLLocation.isEmpty());
  EXPECT_EQ(AudioEditor1, "…");
  EXPECT_EQ(SpotCategories, QStringList(21, QString()));
  EXPECT_EQ(ScriptTimeoutSecs, 300);
  EXPECT_EQ(KVFolder, "Quillstone");
  EXPECT_EQ(KVDisplayName, "Quillstone Scheduler");
  EXPECT_EQ(ITPrograms, QStringList(1, QString()));
  EXPECT_EQ(ITProgramTimes, QList<int>(1, 0));
  EXPECT_EQ(Scripts, QStringList(1, QString()));
  EXPECT_TRUE(HourArray.isEmpty());
  EXPECT_EQ(WeekArray, QStringList(7, QString()));
}

}  // namespace

// Other tests of this process have changed the globals, so a fresh process of this test
// program, running only this test, shows the values that the program starts with.
TEST(ModuleStartUp, globalsHoldTheirDefaultsWhenTheProgramStarts) {
  if (qEnvironmentVariableIsSet("QS_FRESH_PROCESS")) {
    expectStartUpValues();
    return;
  }
  QProcess fresh;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QS_FRESH_PROCESS", "1");
  fresh.setProcessEnvironment(environment);
  fresh.setProcessChannelMode(QProcess::MergedChannels);
  fresh.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=ModuleStartUp.globalsHoldTheirDefaultsWhenTheProgramStarts"});
  ASSERT_TRUE(fresh.waitForFinished(60000));
  const QString output = QString::fromUtf8(fresh.readAll());
  EXPECT_EQ(fresh.exitCode(), 0) << output;
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output;
}

TEST_F(ModuleState, resetStatePutsEveryGlobalBackToItsStartUpValue) {
  using namespace Module1;
  FormatSet.push_back(nullptr);
  FormatSetReadFailed = Scheduling = IsQuitting = true;
  CurrentFormatSet = CurrentWeekViewRow = NextUpTime = NextTime = 7;
  schBMins = 5;
  RunOverbookings = GetTrackProperties = false;
  MonitorDJ = OpenAudioFilesToGetTimes = true;
  LastScheduledText = iTunesXMLLocation = AudioEditor1 = KVFolder = "x";
  SpotCategories = {"Default"};
  ScriptTimeoutSecs = 1;
  ITPrograms = Scripts = {"a", "b"};
  BuildTimeArrays();
  ResetState();
  expectStartUpValues();
}

TEST_F(ModuleState, timeTablesHoldEverySlotAndName) {
  qputenv("QUILLSTONE_LOCALE", "en_US");
  Module1::BuildTimeArrays();
  qunsetenv("QUILLSTONE_LOCALE");
  ASSERT_EQ(Module1::HourArray.size(), 48);
  EXPECT_TRUE(Module1::HourArray[0].startsWith("12:00"));
  EXPECT_TRUE(Module1::HourArray[1].startsWith("12:30"));
  EXPECT_TRUE(Module1::HourArray[47].startsWith("11:30"));
  EXPECT_TRUE(Module1::HourArray[47].endsWith("PM"));
  EXPECT_EQ(Module1::WeekArray[0], "Sun");
  EXPECT_EQ(Module1::MonthArray.size(), 13);
  EXPECT_EQ(Module1::MonthArray[1], "January");
  EXPECT_TRUE(Module1::MonthArray[0].isEmpty());
  EXPECT_EQ(Module1::ShortMonthArray[12], "Dec");
}

TEST_F(ModuleState, sunMidnightIsTheSundayThatBeginsTheWeek) {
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
