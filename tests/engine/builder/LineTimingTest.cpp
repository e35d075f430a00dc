/*
 * Checks how one script line gets its times and whether it gives way because its moment has
 * passed. `TimeLine` takes the script, a line index, the running total in seconds and a slot, and
 * returns the adjusted total, the limits and the skip decision. A second table covers
 * `NearestTopOfHour`, the rounding that also shows in the rows timed with `TOTH`.
 */
#include <gtest/gtest.h>

#include "engine/builder/LineTiming.h"
#include "support/QtPrinters.h"

using engine::builder::LineTimes;
using engine::builder::NearestTopOfHour;
using engine::builder::TimeLine;

namespace {

// A script line with its command, interrupt, minimum and maximum.
QString line(const QString& command, const QString& interrupt = {}, const QString& min = {},
             const QString& max = {}) {
  return command + "\t" + interrupt + "\t" + min + "\t" + max + "\t\tHits\t\t\t\t\t\t\t\t";
}

}  // namespace

TEST(LineTiming, setsTheLinesTimesAndDecidesWhetherItGivesWay) {
  struct Case {
    const char* name;
    QStringList segs;
    // The search for a timed line starts here and goes forward, so a passed minimum on an earlier
    // line has no effect.
    int index;
    double totaltime;
    // Slots are half hours: an interrupt at 30:00 in slot 21 becomes 21 * 1800 + 1800 = 39600. An
    // even slot starts on the hour and an odd one at half past.
    int slot;
    // An interrupt sets the total to its own time, forward from 200 to 1800 or back from 900 to
    // 300; without one the total is unchanged.
    double totalAfter;
    // -1 stands for no interrupt or no minimum, and 44100 for no maximum.
    int interrupt, minsecs, maxsecs;
    // Set by `TOTH` in either the minimum or the maximum, in capitals or not. Both limits then
    // take the top of the hour, even if only one field was filled.
    bool filltoid;
    // A maximum is weighed before a minimum: at 400 a line with 5:00 and 10:00 stays, because 600
    // is still ahead. A total equal to the target gives way too, unless a later line's time is
    // still to come. An `outro` line stays even when its minimum has passed.
    bool skipped;
  } cases[] = {
      {"interrupt at slot 21",
       {line("pick", "30:00")},
       0,
       200,
       21,
       1800,
       39600,
       -1,
       44100,
       false,
       false},
      {"interrupt before the position moves back",
       {line("pick", "5:00"), line("pick", "", "20:00")},
       0,
       900,
       12,
       300,
       21900,
       -1,
       44100,
       false,
       false},
      {"no times", {line("pick")}, 0, 500, 12, 500, -1, -1, 44100, false, false},
      {"minimum passed", {line("pick", "", "5:00")}, 0, 400, 12, 400, -1, 300, 44100, false, true},
      {"maximum counts first",
       {line("pick", "", "5:00", "10:00")},
       0,
       400,
       12,
       400,
       -1,
       300,
       600,
       false,
       false},
      {"untimed line before a passed minimum",
       {line("pick"), line("fill", "", "20:00")},
       0,
       1300,
       12,
       1300,
       -1,
       -1,
       44100,
       false,
       true},
      {"untimed line before a minimum to come",
       {line("pick"), line("fill", "", "30:00")},
       0,
       1300,
       12,
       1300,
       -1,
       -1,
       44100,
       false,
       false},
      {"nothing timed from here on",
       {line("fill", "", "5:00"), line("pick"), line("pick")},
       1,
       1300,
       12,
       1300,
       -1,
       -1,
       44100,
       false,
       false},
      {"target equal, nothing after",
       {line("pick", "", "5:00")},
       0,
       300,
       12,
       300,
       -1,
       300,
       44100,
       false,
       true},
      {"target equal, a later time decides",
       {line("pick", "", "5:00"), line("pick", "", "", "10:00")},
       0,
       300,
       12,
       300,
       -1,
       300,
       44100,
       false,
       false},
      {"time without a colon is minutes",
       {line("pick", "", "5")},
       0,
       200,
       12,
       200,
       -1,
       300,
       44100,
       false,
       false},
      {"time without digits is 0",
       {line("pick", "", "x:y")},
       0,
       200,
       12,
       200,
       -1,
       0,
       44100,
       false,
       true},
      {"maximum of -1 is none",
       {line("pick", "", "", "0:-1")},
       0,
       200,
       12,
       200,
       -1,
       -1,
       44100,
       false,
       false},
      {"top of hour ahead",
       {line("fill", "", "TOTH")},
       0,
       3000,
       12,
       3000,
       -1,
       3600,
       3600,
       true,
       false},
      {"top of hour, half past",
       {line("fill", "", "", "toth")},
       0,
       1000,
       13,
       1000,
       -1,
       1800,
       1800,
       true,
       false},
      {"top of hour last line, already passed",
       {line("fill", "", "TOTH")},
       0,
       1700,
       12,
       1700,
       -1,
       0,
       0,
       true,
       true},
      {"top of hour last line, exactly on it",
       {line("fill", "", "TOTH")},
       0,
       3600,
       12,
       3600,
       -1,
       3600,
       3600,
       true,
       true},
      {"top of hour, the next line's time decides",
       {line("fill", "", "TOTH"), line("pick", "", "", "40:00")},
       0,
       1700,
       12,
       1700,
       -1,
       3600,
       3600,
       true,
       false},
      {"outro is never skipped",
       {line("outro", "", "5:00")},
       0,
       400,
       12,
       400,
       -1,
       300,
       44100,
       false,
       false},
      {"OUTRO in capitals",
       {line("OUTRO", "", "5:00")},
       0,
       400,
       12,
       400,
       -1,
       300,
       44100,
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LineTimes t = TimeLine(c.segs, c.index, c.totaltime, c.slot);
    EXPECT_EQ(t.totaltime, c.totalAfter);
    EXPECT_EQ(t.interruptTime, c.interrupt);
    EXPECT_EQ(t.minsecs, c.minsecs);
    EXPECT_EQ(t.maxsecs, c.maxsecs);
    EXPECT_EQ(t.filltoid, c.filltoid);
    if (c.filltoid) {
      EXPECT_EQ(t.TOTHSecs, c.minsecs);
    }
    EXPECT_EQ(t.skipped, c.skipped);
  }
}

// Halfway goes up: in an even slot 1799 gives 0 and 1800 gives 3600. The tops of an odd slot lie
// 1800 seconds off, and the lowest is 1800, even for 0. The results stop at 25200 and 27000, as
// 90000 shows.
TEST(LineTiming, nearestTopOfHourFollowsTheEightRows) {
  struct Case {
    double t;
    int even, odd;
  } cases[] = {
      {0, 0, 1800},          {1799, 0, 1800},       {1800, 3600, 1800},    {3599, 3600, 1800},
      {3600, 3600, 5400},    {5399, 3600, 5400},    {5400, 7200, 5400},    {9000, 10800, 9000},
      {12600, 14400, 12600}, {16200, 18000, 16200}, {19800, 21600, 19800}, {23399, 21600, 23400},
      {23400, 25200, 23400}, {25199, 25200, 23400}, {25200, 25200, 27000}, {90000, 25200, 27000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NearestTopOfHour(c.t, 12), c.even) << c.t;
    EXPECT_EQ(NearestTopOfHour(c.t, 13), c.odd) << c.t;
  }
}
