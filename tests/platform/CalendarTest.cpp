/*
 * Checks conversions between dates and a count of seconds, week numbering and date texts against
 * fixed expected values. The numeric tests set no locale. The text tests switch QUILLSTONE_LOCALE
 * partway through, so the functions under test have to follow its current value on each call.
 */
#include <gtest/gtest.h>

#include "platform/Calendar.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"

using platform::LocalSeconds;

TEST(LocalSeconds, countsWallClockDaysFrom1904) {
  EXPECT_EQ(LocalSeconds::from(QDate(1904, 1, 1)), 0.0);
  EXPECT_EQ(LocalSeconds::from(QDate(1904, 1, 2), QTime(0, 0, 1)), 86401.0);
  const double s = LocalSeconds::from(QDate(2026, 3, 8), QTime(3, 30));  // a spring-forward day
  EXPECT_EQ(LocalSeconds::date(s), QDate(2026, 3, 8));
  EXPECT_EQ(LocalSeconds::time(s), QTime(3, 30));
  EXPECT_EQ(LocalSeconds::date(s + LocalSeconds::kDay), QDate(2026, 3, 9));
  // Seven half hours are 12600 seconds, midnight to 3:30 by the clock. Elapsed time would be 9000
  // where an hour is skipped.
  EXPECT_EQ(LocalSeconds::midnight(s) + 7 * 1800,
            LocalSeconds::from(QDate(2026, 3, 8), QTime(3, 30)));
}

TEST(Calendar, weekdaysStartOnSunday) {
  EXPECT_EQ(platform::dayOfWeek(QDate(2026, 12, 13)), 1);  // Sunday
  EXPECT_EQ(platform::dayOfWeek(QDate(2026, 12, 19)), 7);  // Saturday
}

// Week 1 starts on 1 January whatever its weekday, and each Sunday starts the next. 2026 opens on
// a Thursday, so its week 1 has three days.
TEST(Calendar, weekOfYearCountsSundayWeeksFromFirstJanuary) {
  struct Case {
    QDate date;
    int week;
  };
  const Case cases[] = {
      {QDate(2026, 1, 1), 1},    {QDate(2026, 1, 3), 1},  // Thu, Sat
      {QDate(2026, 1, 4), 2},                             // first Sunday
      {QDate(2026, 12, 31), 53}, {QDate(2023, 1, 1), 1},  // 2023-01-01 is a Sunday
      {QDate(2023, 1, 7), 1},    {QDate(2023, 1, 8), 2},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::weekOfYear(c.date), c.week) << c.date.toString();
}

TEST(Calendar, storedDatesSurviveALocaleChange) {
  const ScopedEnv locale("QUILLSTONE_LOCALE", "de_DE");
  const QString german = platform::abbreviatedDateText(QDate(2026, 12, 16));
  qputenv("QUILLSTONE_LOCALE", "en_US");
  const QString english = platform::abbreviatedDateText(QDate(2026, 12, 16));
  EXPECT_EQ(english, "Dec 16, 2026");
  EXPECT_EQ(platform::parseStoredDate(english), QDate(2026, 12, 16));
  EXPECT_EQ(platform::parseStoredDate("2026-12-16"), QDate(2026, 12, 16));
  qputenv("QUILLSTONE_LOCALE", "de_DE");
  // The English text must parse under German too, so trying only the current locale's format would
  // fail here.
  EXPECT_EQ(platform::parseStoredDate(english), QDate(2026, 12, 16));
  EXPECT_EQ(platform::parseStoredDate(german), QDate(2026, 12, 16));
  EXPECT_FALSE(platform::parseStoredDate("not a date").has_value());
}

TEST(Calendar, textsFollowTheLocale) {
  const ScopedEnv locale("QUILLSTONE_LOCALE", "en_US");
  EXPECT_EQ(platform::sqlDateText(QDate(2026, 1, 2)), "2026-01-02");
  EXPECT_EQ(platform::sqlDateTimeText(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))),
            "2026-01-02 03:04:05");
  // Only the start is compared, because the day-period mark and the space before it depend on Qt's
  // locale data.
  EXPECT_TRUE(platform::shortTimeText(QTime(0, 30)).startsWith("12:30"));
  EXPECT_TRUE(platform::longTimeText(QTime(13, 5, 9)).startsWith("1:05:09"));
  EXPECT_EQ(platform::longDateText(QDate(2026, 12, 16)), "Wednesday, December 16, 2026");
  qputenv("QUILLSTONE_LOCALE", "de_DE");
  EXPECT_TRUE(platform::longDateText(QDate(2026, 12, 16)).contains("Dezember"));
}
