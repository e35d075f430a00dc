#include <QTimeZone>

#include "engine/EngineStation.h"
#include "engine/timing/TopTime.h"
#include "platform/Calendar.h"
#include "store/FormatSegment.h"
#include "support/ScopedZone.h"

using platform::LocalSeconds;

namespace {

QDateTime local(int y, int m, int d, int h, int min, int s = 0) {
  return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// The local date and clock time of a top time.
QString shown(double seconds) {
  return LocalSeconds::date(seconds).toString(Qt::ISODate) + " " +
         LocalSeconds::time(seconds).toString("HH:mm:ss");
}

}  // namespace

TEST(TopTime, isTodaysStartUntilTodaysRunHasEnded) {
  struct Case {
    QDateTime now;
    int slot;
    int length;
    const char* expected;
  } cases[] = {
      {local(2026, 6, 10, 8, 40), 18, 60, "2026-06-10 09:00:00"},
      {local(2026, 6, 10, 9, 59, 59), 18, 60, "2026-06-10 09:00:00"},
      {local(2026, 6, 10, 10, 0, 0), 18, 60, "2026-06-10 09:00:00"},
      {local(2026, 6, 10, 10, 0, 1), 18, 60, "2026-06-11 09:00:00"},
      // Around midnight.
      {local(2026, 6, 10, 23, 45), 0, 60, "2026-06-11 00:00:00"},
      {local(2026, 6, 11, 0, 30), 47, 120, "2026-06-11 23:30:00"},
      {local(2026, 6, 10, 23, 59, 59), 47, 30, "2026-06-10 23:30:00"},
      {local(2026, 12, 31, 23, 50), 2, 60, "2027-01-01 01:00:00"},
      // Spring forward (02:00 becomes 03:00): slots count on the wall clock.
      {local(2026, 3, 8, 3, 30), 6, 60, "2026-03-08 03:00:00"},
      {local(2026, 3, 8, 3, 30), 4, 60, "2026-03-09 02:00:00"},
      {local(2026, 3, 7, 23, 0), 4, 60, "2026-03-08 02:00:00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shown(engine::TopTime(c.now, c.slot, c.length)), c.expected)
        << c.now.toString(Qt::ISODate) << " slot " << c.slot;
}

TEST(TopTime, fallBackHourCountsOnTheWallClock) {
  // Each zone's autumn change sets the clock back; New York by an hour, Lord Howe Island
  // by half an hour. A wall-clock time inside the repeated stretch occurs twice, and both
  // passes count as that one clock time.
  struct Case {
    const char* zone;
    QDate day;  // the day the clock goes back
    const char* start;
    const char* nextStart;
  } cases[] = {
      {"America/New_York", QDate(2026, 11, 1), "2026-11-01 01:30:00", "2026-11-02 01:30:00"},
      {"Australia/Lord_Howe", QDate(2026, 4, 5), "2026-04-05 01:30:00", "2026-04-06 01:30:00"},
  };
  // A half-hour program from 01:30: on the wall clock it ends as the clock goes back.
  const int slot = 3;
  const int length = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    const ScopedZone zone(c.zone);
    const QTimeZone tz(c.zone);
    // The change of that day, from the zone's own table.
    const QTimeZone::OffsetData change =
        tz.nextTransition(QDateTime(c.day, QTime(0, 0), tz).addSecs(-3600));
    ASSERT_TRUE(change.atUtc.isValid());
    const int shift = tz.offsetFromUtc(change.atUtc.addSecs(-1)) - change.offsetFromUtc;
    ASSERT_GT(shift, 0) << "the clock goes back";
    // A quarter of the shift before the change, and the same clock time after it.
    const QDateTime firstPass =
        QDateTime::fromSecsSinceEpoch(change.atUtc.toSecsSinceEpoch() - shift / 4);
    const QDateTime secondPass = firstPass.addSecs(shift);
    ASSERT_EQ(firstPass.date(), c.day);
    ASSERT_EQ(firstPass.time(), secondPass.time());
    ASSERT_NE(firstPass.offsetFromUtc(), secondPass.offsetFromUtc());
    for (const QDateTime& now : {firstPass, secondPass})
      EXPECT_EQ(shown(engine::TopTime(now, slot, length)), c.start) << now.toString(Qt::ISODate);
    // Once the program has ended on the wall clock, the next day's start.
    const double start = engine::TopTime(secondPass, slot, length);
    const QDateTime afterEnd = LocalSeconds::toDateTime(start + length * 60 + 1);
    EXPECT_EQ(shown(engine::TopTime(afterEnd, slot, length)), c.nextStart);
    // The next day's start is exactly one day of total seconds later.
    EXPECT_EQ(engine::TopTime(afterEnd, slot, length) - start, LocalSeconds::kDay);
  }
}

TEST(TopTime, getTOTPUsesTheClockAndTheProgram) {
  FormatSegment program;
  program.currentStarttime = 13;
  program.Lengthmins = 45;
  program.GetTOTP();
  const double offset = program.TOTP - LocalSeconds::midnight(LocalSeconds::now());
  EXPECT_TRUE(offset == 13 * 1800 || offset == 13 * 1800 + LocalSeconds::kDay) << offset;
}

TEST(TimeinSecs, readsMinutesAndSecondsByTheirLeadingNumbers) {
  FormatSegment program;
  const std::pair<const char*, int> cases[] = {
      {"5:30", 330},     {"0:45", 45},   {"90", 5400}, {"", 0},           {"1:02:03", 62},
      {"2.9:59.9", 179}, {"-1:30", -30}, {"TOTH", 0},  {"495:00", 29700}, {":75", 75},
  };
  for (const auto& [text, seconds] : cases) EXPECT_EQ(program.GetTimeinSecs(text), seconds) << text;
}

namespace {

struct TOTHCase {
  QStringList lines;
  double totaltime;
  int evenSlotResult;  // a program starting on the hour
  int oddSlotResult;   // on the half hour
};

}  // namespace

TEST(WhichTOTH, takesTheFirstTimedLineOrTheRunningLength) {
  const TOTHCase cases[] = {
      {{"fill\t\t20:00\t40:00"}, 0, 0, 1800},
      {{"fill\t\t\t45:00"}, 0, 3600, 1800},
      {{"pick\t\t\t", "pick", "fill\t\t50:00\t"}, 0, 3600, 1800},
      {{"pick"}, 2400, 3600, 1800},
      {{"pick"}, 3600, 3600, 5400},
      {{"pick"}, 1800, 3600, 1800},
      {{"pick"}, 1799.5, 0, 1800},
      {{"fill\t\t121:40\t"}, 0, 3600, 5400},
      // The fill-to-the-top mark is no time: the running length, the line's other
      // field or a later line decides.
      {{"fill\t\tTOTH\t"}, 3300, 3600, 1800},
      {{"fill\t\ttoth\t50:00"}, 0, 3600, 1800},
      {{"fill\t\tTOTH\t", "pick\t\t10:00\t"}, 3300, 0, 1800},
  };
  for (const TOTHCase& c : cases) {
    for (const int slot : {18, 19}) {
      FormatSegment program;
      program.segs = c.lines;
      program.totaltime = c.totaltime;
      program.currentStarttime = slot;
      program.WhichTOTH(0, int(c.lines.size()) - 1);
      EXPECT_EQ(program.TOTHSecs, slot == 18 ? c.evenSlotResult : c.oddSlotResult)
          << c.lines.join(" / ") << " totaltime " << c.totaltime << " slot " << slot;
    }
  }
}

TEST(WhichTOTH, scansOnlyTheGivenRange) {
  FormatSegment program;
  program.segs = {"fill\t\t50:00\t", "pick", "fill\t\t10:00\t"};
  program.totaltime = 2000;
  program.WhichTOTH(1, 2);
  EXPECT_EQ(program.TOTHSecs, 0);
  program.WhichTOTH(2, 1);  // an empty range: the running length
  EXPECT_EQ(program.TOTHSecs, 3600);
}
