#include "store/Module1.h"

#include <gtest/gtest.h>

#include "platform/Calendar.h"
#include "support/TestStation.h"

using platform::LocalSeconds;

class ModuleState : public TestStation {};

TEST_F(ModuleState, defaultsBeforeStartUp) {
  EXPECT_EQ(Module1::CurrentFormatSet, -1);
  EXPECT_EQ(Module1::NextUpFormatSeg, -1);
  EXPECT_EQ(Module1::NextUpTime, -1);
  EXPECT_EQ(Module1::NextFormatSeg, -1);
  EXPECT_EQ(Module1::NextTime, -1);
  EXPECT_EQ(Module1::schBMins, 20);
  EXPECT_EQ(Module1::AudioEditor1, "…");
  EXPECT_EQ(Module1::SpotCategories.size(), 21);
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
  EXPECT_EQ(Module1::GetSunMidnight(LocalSeconds::from(QDate(2026, 12, 19), QTime(23, 59))), sunday);
  // Wednesday 2 December 2026 falls back into November; 1 January 2025 into 2024.
  EXPECT_EQ(Module1::GetSunMidnight(LocalSeconds::from(QDate(2026, 12, 2), QTime(9, 0))),
            LocalSeconds::from(QDate(2026, 11, 29)));
  EXPECT_EQ(Module1::GetSunMidnight(LocalSeconds::from(QDate(2025, 1, 1), QTime(9, 0))),
            LocalSeconds::from(QDate(2024, 12, 29)));
}
