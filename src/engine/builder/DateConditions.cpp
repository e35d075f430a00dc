/*
 * Builds chains of SQL "like" tests that find a day or a month in its various spellings. Each
 * builder first makes a DayForms, which rejects an invalid day and holds the spellings, then joins
 * its patterns with "or". The result opens with a bare quoted pattern, since the query before it
 * already ends in "title like". Exclusions are joined with "and", which binds tighter than "or",
 * so they limit just the alternative they directly follow.
 */
#include "engine/builder/DateConditions.h"

#include <stdexcept>

#include "platform/Calendar.h"

namespace engine::builder {

namespace {

const char* const kMonthNames[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};

// A day that cannot be made ends the build like any other error; it never reaches the
// month table.
const QDate& validDay(const QDate& day) {
  // An invalid QDate has month 0, which would index the month table at -1.
  if (!day.isValid()) throw std::invalid_argument("the search date cannot be made");
  return day;
}

// The written forms of a day that the conditions use.
struct DayForms {
  explicit DayForms(const QDate& date)
      : day(validDay(date)),
        YYYY(QString::number(day.year())),
        YY(YYYY.right(2)),
        MM(QStringLiteral("%1").arg(day.month(), 2, 10, QLatin1Char('0'))),
        DD(QStringLiteral("%1").arg(day.day(), 2, 10, QLatin1Char('0'))),
        D(QString::number(day.day())),
        month(QLatin1String(kMonthNames[day.month() - 1])),
        shortMonth(month.left(3)) {}
  // Members are initialized in the order declared here, not in the order of the constructor's
  // list. The day must stay first so that it is checked before use, YYYY must precede YY, and
  // month must precede shortMonth.
  QDate day;
  QString YYYY, YY, MM, DD, D, month, shortMonth;
};

// Ten exclusions, the digit k in place of "#".
QString notLikeDigits(const QString& column, const QString& pattern) {
  // Each round works on a fresh copy, because replace changes the string in place and would leave
  // no "#" for the next digit.
  QString text;
  for (int k = 0; k <= 9; ++k)
    text += QStringLiteral(" and ") + column + QStringLiteral(" not like '") +
            QString(pattern).replace(QLatin1Char('#'), QString::number(k)) + QLatin1Char('\'');
  return text;
}

QString orLike(const QString& column, const QString& pattern) {
  return QStringLiteral(" or ") + column + QStringLiteral(" like '") + pattern + QLatin1Char('\'');
}

}  // namespace

// The shift is made on the seconds, before the calendar is applied, so month ends need no special
// case: -1 from 1 March 2024 gives 29 February.
QDate SearchDate(double TOTP, int offsetDays) {
  return platform::LocalSeconds::date(TOTP + offsetDays * platform::LocalSeconds::kDay);
}

QString DateSearchCondition(const QDate& day) {
  const DayForms f(day);
  const QString title = QStringLiteral("title");
  // An underscore matches exactly one character, so for 5 January '__0105%' finds "240105 News"
  // whatever the year.
  QString s = QStringLiteral("'__") + f.MM + f.DD + QStringLiteral("%'");
  // The second test follows the first quote without a blank.
  s += QStringLiteral("or title like '%__") + f.MM + f.DD + QLatin1Char('\'');
  s += orLike(title, QStringLiteral("%____-") + f.MM + u'-' + f.DD + u'%');
  s += orLike(title, u'%' + f.month + u' ' + f.D + u'%');
  // Without these, a search for "January 1" would also find "January 12", which '%January 12%' now
  // rules out.
  s += notLikeDigits(title, u'%' + f.month + u' ' + f.D + QStringLiteral("#%"));
  s += orLike(title, u'%' + f.shortMonth + u' ' + f.D + u'%');
  s += notLikeDigits(title, u'%' + f.shortMonth + u' ' + f.D + QStringLiteral("#%"));
  s += orLike(title, u'%' + f.MM + u'-' + f.DD + QStringLiteral("-__%"));
  // A digit in front means the match began inside a year: for 5 January, "2001-05-12" contains
  // "01-05-12" and is dropped by '%001-05-__%'.
  s += notLikeDigits(title, QStringLiteral("%#") + f.MM + u'-' + f.DD + QStringLiteral("-__%"));
  return s;
}

QString FullDateCondition(const QDate& day) {
  const DayForms f(day);
  // The month-name patterns need no digit exclusions here, as the comma closes the day number:
  // "January 1," is not found in "January 12, 2024".
  const QStringList patterns{
      u'%' + f.YY + f.MM + f.DD + u'%',
      u'%' + f.YYYY + u'-' + f.MM + u'-' + f.DD + u'%',
      u'%' + f.month + u' ' + f.D + QStringLiteral(", ") + f.YYYY + u'%',
      u'%' + f.shortMonth + u' ' + f.D + QStringLiteral(", ") + f.YYYY + u'%',
      u'%' + f.MM + u'-' + f.DD + u'-' + f.YY + u'%',
  };
  QString s = u'\'' + patterns[0] + u'\'';
  for (qsizetype i = 1; i < patterns.size(); ++i) s += orLike(QStringLiteral("title"), patterns[i]);
  // The comment column takes all the patterns, the first included, because the opening "title
  // like" covers the title alone.
  for (const QString& pattern : patterns) s += orLike(QStringLiteral("comment"), pattern);
  return s;
}

QString MonthCondition(const QDate& day) {
  const DayForms f(day);
  const QString title = QStringLiteral("title");
  QString s = QStringLiteral("'__") + f.MM + QStringLiteral("__%' or title like '%__") + f.MM +
              QStringLiteral("__' or title like '%____-") + f.MM + QStringLiteral("-__%'");
  s += orLike(title, u'%' + f.month + u'%');
  s += notLikeDigits(title, u'%' + f.month + u' ' + f.D + QStringLiteral("#%"));
  s += orLike(title, u'%' + f.shortMonth + u'%');
  s += notLikeDigits(title, u'%' + f.shortMonth + u' ' + f.D + QStringLiteral("#%"));
  s += orLike(title, u'%' + f.MM + QStringLiteral("-__-__%"));
  // For January this drops "2001-05-12", where "01" is the end of the year and not the month.
  s += notLikeDigits(title, QStringLiteral("%#") + f.MM + QStringLiteral("-__-__%"));
  return s;
}

}  // namespace engine::builder
