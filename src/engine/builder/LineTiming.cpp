/*
 * Works out a script line's time limits and whether the line should give way to a later one.
 * TimeLine reads the interrupt, minimum and maximum fields, moves the position when there is an
 * interrupt, sets the limits, and then looks ahead through the script from that position.
 * Positions are seconds from the segment's start, and the slot counts half hours, so an odd slot
 * starts at half past. Nothing is stored here: the caller applies the returned LineTimes.
 */
#include "engine/builder/LineTiming.h"

#include <array>
#include <utility>

#include "engine/output/ItemLine.h"
#include "engine/timing/TopTime.h"
#include "store/TextValues.h"

namespace engine::builder {

namespace {

bool isTopOfHour(const QString& field) {
  return field.compare(QLatin1String("TOTH"), Qt::CaseInsensitive) == 0;
}

bool isTopOfHourLine(const QString& line) {
  return isTopOfHour(ItemLine::field(line, 3)) || isTopOfHour(ItemLine::field(line, 4));
}

// The first time from line `from` on that differs from the running position decides:
// the line gives way when that time has been passed.
int lookAheadTarget(const QStringList& segs, int from, double totaltime, int slot) {
  // -1 means that no time was found.
  int target = -1;
  for (int j = from; j < segs.size(); ++j) {
    if (isTopOfHourLine(segs[j])) {
      // The value is not tested on this line. The next line that is not a top-of-hour line may
      // replace it with its own time, or else tests it as it stands.
      target = NearestTopOfHour(totaltime, slot);
      continue;
    }
    const QString minimum = ItemLine::field(segs[j], 3);
    const QString maximum = ItemLine::field(segs[j], 4);
    // The maximum wins when a line has both.
    if (!maximum.isEmpty())
      target = TimeInSecs(maximum);
    else if (!minimum.isEmpty())
      target = TimeInSecs(minimum);
    // Only a time equal to the position lets the search go on: at 1800, a line with 1800 followed
    // by one with 3600 gives 3600, but at 2000 the search stops at 1800.
    if (target != -1 && totaltime > target) break;
    if (target > totaltime) break;
  }
  return target;
}

}  // namespace

// The hour is nearest by distance and a tie goes to the later one: in an even slot 1799 gives 0
// and 1800 gives 3600. In an odd slot the first full hour lies at 1800, so 3599 gives 1800 and
// 3600 gives 5400.
int NearestTopOfHour(double t, int slot) {
  // Rows tried from the top: below the bound, the value.
  static constexpr std::array<std::pair<int, int>, 7> onTheHour{{{1800, 0},
                                                                 {5400, 3600},
                                                                 {9000, 7200},
                                                                 {12600, 10800},
                                                                 {16200, 14400},
                                                                 {19800, 18000},
                                                                 {23400, 21600}}};
  static constexpr std::array<std::pair<int, int>, 7> atHalfPast{{{3600, 1800},
                                                                  {7200, 5400},
                                                                  {10800, 9000},
                                                                  {14400, 12600},
                                                                  {18000, 16200},
                                                                  {21600, 19800},
                                                                  {25200, 23400}}};
  const bool halfPast = slot % 2 != 0;
  for (const auto& [below, value] : halfPast ? atHalfPast : onTheHour)
    if (t < below) return value;
  // Times past the last bound all get this final value, however large they are.
  return halfPast ? 27000 : 25200;
}

LineTimes TimeLine(const QStringList& segs, int line, double totaltime, int slot) {
  LineTimes times;
  times.totaltime = totaltime;
  times.maxsecs = -1;
  const QString segment = line >= 0 && line < segs.size() ? segs[line] : QString();
  const QString interrupt = ItemLine::field(segment, 2);
  const QString minimum = ItemLine::field(segment, 3);
  const QString maximum = ItemLine::field(segment, 4);

  if (!interrupt.isEmpty()) {
    // Must come before the steps below, which measure from the moved position.
    times.totaltime = TimeInSecs(interrupt);
    // With slot 17 and an interrupt at 600 this is 30600 + 600 = 31200, counted from slot 0 and
    // not from the segment's start.
    times.interruptTime = store::truncatedToInt(slot * 1800.0 + times.totaltime);
  }
  // TOTH in either field overrides a time in the other, and both limits become the same value.
  if (isTopOfHour(minimum) || isTopOfHour(maximum)) {
    times.filltoid = true;
    times.TOTHSecs = TopOfHourSecs(segs, line, int(segs.size()) - 1, times.totaltime, slot);
    times.minsecs = times.maxsecs = times.TOTHSecs;
  } else {
    if (!minimum.isEmpty()) times.minsecs = TimeInSecs(minimum);
    if (!maximum.isEmpty()) times.maxsecs = TimeInSecs(maximum);
  }
  // Replaces the "no maximum" mark, so maxsecs is not returned as -1.
  if (times.maxsecs == -1) times.maxsecs = 44100;

  // The search includes this line's own times.
  const int target = lookAheadTarget(segs, line, times.totaltime, slot);
  const QString command = ItemLine::field(segment, 1);
  // A target equal to the position also skips the line: at 1800 with a last target of 1800 it
  // gives way. An outro is exempt and runs however late it is.
  times.skipped = target != -1 && target <= times.totaltime &&
                  command.compare(QLatin1String("outro"), Qt::CaseInsensitive) != 0;
  return times;
}

}  // namespace engine::builder
