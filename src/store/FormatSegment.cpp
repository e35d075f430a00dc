/*
 * Tests whether a program is active on a date: ActiveThisDay checks the enabled flag and the
 * inclusive date bounds, ActiveThisWkOfMonth the week rule in a day mask.
 */
#include "store/FormatSegment.h"

#include <QTextStream>

#include "platform/Calendar.h"

FormatSegment::FormatSegment() = default;
FormatSegment::~FormatSegment() = default;

bool FormatSegment::ActiveThisDay(double date) const {
  if (!enabled) return false;
  if (StartDate && date < *StartDate) return false;
  if (StopDate && *StopDate < date) return false;
  return true;
}

bool FormatSegment::ActiveThisWkOfMonth(double date, const QString& mask) const {
  const QByteArray bytes = mask.toUtf8();
  if (bytes.size() == 7) return true;
  const QDate day = platform::LocalSeconds::date(date);
  if (bytes.size() == 8 && bytes.contains('E')) return platform::weekOfYear(day) % 2 == 0;
  if (bytes.size() == 8 && bytes.contains('O')) return platform::weekOfYear(day) % 2 == 1;

  // Week of the month: how many whole weeks back until the month changes.
  int week = 0;
  // For the 15th, the 8th and the 1st are in the same month and 21 days back is not, so the week
  // is 3.
  for (int i = 1; i <= 5; ++i) {
    if (day.addDays(-7 * i).month() != day.month()) {
      week = i;
      break;
    }
  }
  bool anyDigit = false;
  for (char c : {'1', '2', '3', '4', '5'}) anyDigit = anyDigit || bytes.contains(c);
  if (!anyDigit) return true;
  return bytes.contains(QByteArray::number(week));
}
