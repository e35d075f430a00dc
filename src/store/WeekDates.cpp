/*
 * Turns a week's start into the texts that name its dates, and moves that start by whole weeks:
 * the texts step through calendar dates, the moves add or subtract local seconds.
 */
#include "store/WeekDates.h"

#include "platform/Calendar.h"
#include "store/LocalizedStrings.h"
#include "store/Module1.h"

namespace WeekDates {

namespace {

using platform::LocalSeconds;

// WeekArray begins with Sunday at index 0, hence the 1 taken off.
QString dayText(const QDate& date) {
  return Module1::WeekArray.value(platform::dayOfWeek(date) - 1) + QStringLiteral(", ") +
         platform::abbreviatedDateText(date);
}

}  // namespace

Texts TextsOf(double weekStart) {
  const QDate first = LocalSeconds::date(weekStart);
  Texts texts;
  texts.label = LocalizedStrings::dkWeekBeginning() + u' ' + dayText(first);
  for (int c = 0; c < 7; ++c) texts.headings[std::size_t(c)] = dayText(first.addDays(c));
  return texts;
}

double Current(double now) { return Module1::GetSunMidnight(now); }

double Forward(double weekStart) { return weekStart + LocalSeconds::kWeek; }

double Back(double weekStart) { return weekStart - LocalSeconds::kWeek; }

}  // namespace WeekDates
