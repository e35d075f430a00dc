#include <cmath>

#include "platform/Calendar.h"
#include "store/FormatSegment.h"
#include "store/TextValues.h"

// The studio timer of a script line's items: "T,h,m,s" for a clock time after the
// program's start, "L,h,m,s" for a length; empty for none.
QString FormatSegment::MakeStudioTime(const QString& timerText, double date) {
  if (timerText.isEmpty()) return {};
  const QString mode = timerText.section(u',', 0, 0);
  const QString time = timerText.section(u',', 1, 1);
  const double minutes = store::leadingNumber(time.section(u':', 0, 0));
  const double seconds = store::leadingNumber(time.section(u':', 1, 1));
  if (mode == u"1") {
    // A clock time keeps a fraction of a minute before the sum is cut to whole seconds.
    const double offset = std::trunc(minutes * 60 + seconds);
    const QTime moment = platform::LocalSeconds::time(date + offset);
    return QStringLiteral("T,%1,%2,%3")
        .arg(moment.hour())
        .arg(moment.minute())
        .arg(moment.second());
  }
  if (mode == u"2") {
    const qint64 m = store::truncatedToInt(minutes);
    const qint64 s = store::truncatedToInt(seconds);
    if (m <= 59) return QStringLiteral("L,0,%1,%2").arg(m).arg(s);
    return QStringLiteral("L,%1,%2,%3").arg(m / 60).arg(m % 60).arg(s);
  }
  return {};
}
