/*
 * Checks when a program segment is active. ActiveThisDay goes by the enabled flag and the start
 * and stop dates, ActiveThisWkOfMonth by the week part of a day mask. Both take a date as local
 * seconds in a double, which the helper builds from calendar values.
 */
#include <gtest/gtest.h>

#include "platform/Calendar.h"
#include "store/FormatSegment.h"
#include "support/TestStation.h"

using platform::LocalSeconds;

namespace {
double at(int y, int m, int d, int h = 12, int min = 0, int s = 0) {
  return LocalSeconds::from(QDate(y, m, d), QTime(h, min, s));
}
}  // namespace

TEST(FormatSegment, newRecordHasTheDefaults) {
  const FormatSegment p;
  EXPECT_EQ(p.Lengthmins, 60);
  EXPECT_EQ(p.ProgramTo, 0);
  EXPECT_EQ(p.colorLabel, (RGBColor{153, 204, 226}));
  EXPECT_TRUE(p.Display);
  EXPECT_TRUE(p.enabled);
  EXPECT_TRUE(p.name.isEmpty() && p.Script.isEmpty() && p.Notes.isEmpty());
  EXPECT_FALSE(p.StartDate.has_value() || p.StopDate.has_value());
  EXPECT_TRUE(p.AlreadyQueued.isEmpty() && p.PlaylistContents.empty());
}

// Without dates there is no bound, so even 1950 is active. Both ends count to the second: one
// second before the start or after the stop is out. A disabled record is inactive even between its
// dates.
TEST(FormatSegment, activeThisDayHonoursEnabledAndInclusiveBounds) {
  FormatSegment p;
  EXPECT_TRUE(p.ActiveThisDay(at(1950, 1, 1)));
  p.StartDate = at(2026, 12, 1, 8);
  p.StopDate = at(2026, 12, 16, 18);
  EXPECT_TRUE(p.ActiveThisDay(*p.StartDate));
  EXPECT_FALSE(p.ActiveThisDay(*p.StartDate - 1));
  EXPECT_TRUE(p.ActiveThisDay(at(2026, 12, 16, 18, 0, 0)));
  EXPECT_FALSE(p.ActiveThisDay(at(2026, 12, 16, 18, 0, 1)));
  p.enabled = false;
  EXPECT_FALSE(p.ActiveThisDay(at(2026, 12, 10)));
}

// The day letters play no part here: SMT is active on 31 December 2026, a Thursday. With digits 13
// the 10th falls in week 2 and is off, the 21st in week 3 and is on. SMTWTFS1E is active on 2
// December although that lies in week 49, an odd one, so its E is ignored.
TEST(FormatSegment, weekOfMonthAndEvenOddMasks) {
  const FormatSegment p;
  struct Case {
    const char* mask;
    double date;
    bool active;
  };
  const Case cases[] = {
      {"SMTWTFS", at(2026, 12, 31), true},
      {"", at(2026, 12, 31), true},
      {"SMT", at(2026, 12, 31), true},
      // Week of the month: days 1-7 are week 1 … days 29-31 week 5.
      {"SMTWTFS1", at(2026, 12, 7), true},
      {"SMTWTFS1", at(2026, 12, 8), false},
      {"SMTWTFS5", at(2026, 12, 28), false},
      {"SMTWTFS5", at(2026, 12, 29), true},
      {"SMTWTFS5", at(2026, 2, 28), false},
      {"SMTWTFS13", at(2026, 12, 3), true},
      {"SMTWTFS13", at(2026, 12, 10), false},
      {"SMTWTFS13", at(2026, 12, 21), true},
      {"SMTWTFS13", at(2026, 12, 22), false},
      // Even and odd weeks of the year, across the turn of the year.
      {"SMTWTFSE", at(2026, 1, 4), true},  // week 2
      {"SMTWTFSO", at(2026, 1, 4), false},
      {"SMTWTFSO", at(2026, 12, 31), true},  // week 53
      {"SMTWTFSO", at(2027, 1, 1), true},    // week 1
      {"SMTWTFSE", at(2027, 1, 1), false},
      // In a longer mask only the digits count.
      {"SMTWTFS1E", at(2026, 12, 2), true},
      {"SMTWTFS1E", at(2026, 12, 9), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(p.ActiveThisWkOfMonth(c.date, c.mask), c.active)
        << c.mask << " " << LocalSeconds::date(c.date).toString(Qt::ISODate).toStdString();
}
