/*
 * Works out a program's start as a clock time, and the point in its running time, in seconds,
 * where an hour begins. The FormatSegment methods hand their members to free functions that keep
 * no state of their own.
 */
#include "engine/timing/TopTime.h"

#include <algorithm>

#include "engine/output/ItemLine.h"
#include "log/Logging.h"
#include "platform/Calendar.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/TextValues.h"

namespace engine {

double TopTime(const QDateTime& now, int startSlot, int lengthMins) {
  using platform::LocalSeconds;
  const double moment = LocalSeconds::from(now);
  // Slots are half hours: slot 20 is 36000 seconds, 10:00. With 60 minutes, today's start holds
  // through 11:00 exactly.
  const double start = LocalSeconds::midnight(moment) + startSlot * 1800.0;
  if (moment > start + lengthMins * 60.0) return start + LocalSeconds::kDay;
  return start;
}

}  // namespace engine

namespace {

// A fill-to-the-top line holds the mark in place of a time; the mark is no time.
bool isTimeText(const QString& field) {
  return !field.isEmpty() &&
         field.trimmed().compare(QLatin1String("TOTH"), Qt::CaseInsensitive) != 0;
}

}  // namespace

void FormatSegment::GetTOTP() {
  TOTP = engine::TopTime(Logging::Now(), currentStarttime, Lengthmins);
}

int FormatSegment::GetTimeinSecs(const QString& text) { return engine::TimeInSecs(text); }

void FormatSegment::WhichTOTH(int minimum, int maximum) {
  TOTHSecs = engine::TopOfHourSecs(segs, minimum, maximum, totaltime, currentStarttime);
}

namespace engine {

int TimeInSecs(const QString& text) {
  const int minutes = store::leadingInteger(text.section(':', 0, 0));
  const int seconds = store::leadingInteger(text.section(':', 1, 1));
  return store::truncatedToInt(double(minutes) * 60 + seconds);
}

int TopOfHourSecs(const QStringList& segs, int first, int last, double totaltime, int slot) {
  int min = -1;
  int max = -1;
  double t = totaltime;
  // The first line with a time in either field decides, by the earlier of its two; without one the
  // running length stands.
  for (int i = std::max(first, 0); i <= last && i < segs.size(); ++i) {
    const QString low = ItemLine::field(segs[i], 3);
    const QString high = ItemLine::field(segs[i], 4);
    if (isTimeText(low)) min = TimeInSecs(low);
    if (isTimeText(high)) max = TimeInSecs(high);
    if (min != -1 || max != -1) {
      t = min == -1 ? max : max == -1 ? min : std::min(min, max);
      break;
    }
  }
  // An odd slot starts at half past, so hours begin 1800 and 5400 seconds in, and 3600 is midway.
  // A time of 3000 gives 1800 here, but 3600 for an even slot.
  if (slot % 2 == 1) return t < 3600 ? 1800 : 5400;
  return t < 1800 ? 0 : 3600;
}

}  // namespace engine
