#include <gtest/gtest.h>

#include "platform/Calendar.h"
#include "store/Module1.h"
#include "store/WeekDates.h"
#include "support/TestStation.h"

namespace {

using platform::LocalSeconds;

class WeekDatesTest : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    qputenv("QUILLSTONE_LOCALE", "en_US");
    Module1::BuildTimeArrays();
  }
  void TearDown() override { TestStation::TearDown(); }
  static double sunday(int y, int m, int d) { return LocalSeconds::from(QDate(y, m, d)); }
};

TEST_F(WeekDatesTest, theLabelAndEachHeadingNameTheirOwnDates) {
  const WeekDates::Texts week = WeekDates::TextsOf(sunday(2026, 12, 13));
  EXPECT_EQ(week.label, "Week Beginning Sun, Dec 13, 2026");
  EXPECT_EQ(week.headings[0], "Sun, Dec 13, 2026");
  EXPECT_EQ(week.headings[6], "Sat, Dec 19, 2026");
  // Over a year's end the headings are consecutive calendar dates.
  const WeekDates::Texts yearEnd = WeekDates::TextsOf(sunday(2026, 12, 27));
  EXPECT_EQ(yearEnd.label, "Week Beginning Sun, Dec 27, 2026");
  EXPECT_EQ(yearEnd.headings[4], "Thu, Dec 31, 2026");
  EXPECT_EQ(yearEnd.headings[5], "Fri, Jan 1, 2027");
  EXPECT_EQ(yearEnd.headings[6], "Sat, Jan 2, 2027");
}

// The weeks that hold the clock changes in America/New_York, reached from the neighbouring
// weeks: each move lands on Sunday 00:00 and the week is dated Sunday to Saturday.
TEST_F(WeekDatesTest, movesLandOnSundayMidnightAcrossClockChanges) {
  for (const QDate& change : {QDate(2026, 3, 8), QDate(2026, 11, 1)}) {
    SCOPED_TRACE(change.toString(Qt::ISODate).toStdString());
    const double week = LocalSeconds::from(change);
    for (const double moved :
         {WeekDates::Forward(WeekDates::Back(week)), WeekDates::Back(WeekDates::Forward(week))}) {
      EXPECT_EQ(LocalSeconds::date(moved), change);
      EXPECT_EQ(LocalSeconds::secondsOfDay(moved), 0);
    }
    EXPECT_EQ(LocalSeconds::date(WeekDates::Forward(week)), change.addDays(7));
    EXPECT_EQ(LocalSeconds::date(WeekDates::Back(week)), change.addDays(-7));
    const WeekDates::Texts texts = WeekDates::TextsOf(week);
    EXPECT_TRUE(texts.headings[0].startsWith("Sun, ")) << texts.headings[0].toStdString();
    EXPECT_TRUE(texts.headings[6].startsWith("Sat, ")) << texts.headings[6].toStdString();
  }
}

TEST_F(WeekDatesTest, currentIsTheSundayOnOrBeforeToday) {
  const struct {
    QDate day;
    QTime time;
    QDate sunday;
  } cases[] = {
      {{2026, 12, 13}, {0, 0}, {2026, 12, 13}},    // a Sunday at midnight: that same day
      {{2026, 12, 13}, {23, 59}, {2026, 12, 13}},  // late on a Sunday
      {{2026, 12, 19}, {12, 0}, {2026, 12, 13}},   // a Saturday: six days earlier
      {{2027, 1, 1}, {8, 0}, {2026, 12, 27}},      // over a year's end
      {{2026, 3, 8}, {3, 30}, {2026, 3, 8}},       // after the clocks went forward
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
    const double current = WeekDates::Current(LocalSeconds::from(c.day, c.time));
    EXPECT_EQ(current, LocalSeconds::from(c.sunday));
    // The week already shown stays as it is.
    EXPECT_EQ(WeekDates::Current(current), current);
  }
}

}  // namespace
