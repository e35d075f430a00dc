#include <QTimeZone>

#include "engine/EngineStation.h"
#include "engine/timing/TopTime.h"
#include "platform/Calendar.h"
#include "store/FormatSegment.h"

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
  // 01:30 occurs twice on 2026-11-01 in New York; both count as 01:30.
  const QDateTime firstPass = QDateTime::fromSecsSinceEpoch(
      QDateTime(QDate(2026, 11, 1), QTime(5, 30), QTimeZone::utc()).toSecsSinceEpoch());
  const QDateTime secondPass = firstPass.addSecs(3600);
  ASSERT_EQ(firstPass.time(), secondPass.time());
  for (const QDateTime& now : {firstPass, secondPass})
    EXPECT_EQ(shown(engine::TopTime(now, 2, 60)), "2026-11-01 01:00:00");
  EXPECT_EQ(shown(engine::TopTime(secondPass.addSecs(1801), 2, 60)), "2026-11-02 01:00:00");
  // The next day's start is exactly one day of total seconds later.
  EXPECT_EQ(engine::TopTime(secondPass.addSecs(1801), 2, 60) - engine::TopTime(secondPass, 2, 60),
            LocalSeconds::kDay);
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
