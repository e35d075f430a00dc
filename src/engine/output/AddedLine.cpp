/*
 * Turns a program's running end time into the log line for a placed item.
 */
#include "engine/output/AddedLine.h"

#include "platform/Calendar.h"
#include "store/FormatSegment.h"

namespace engine {

QString AddedLine(const FormatSegment& program, const QString& what) {
  QString t =
      platform::longTimeText(platform::LocalSeconds::time(program.TOTP + program.totaltime));
  // "9:05:07 AM" loses three characters, space included; the 7 left mean a one-digit hour.
  if (t.endsWith(u'M', Qt::CaseInsensitive)) t.chop(3);
  return (t.size() == 7 ? QStringLiteral("(0") : QStringLiteral("(")) + t +
         QStringLiteral(")  Added ") + what;
}

}  // namespace engine
