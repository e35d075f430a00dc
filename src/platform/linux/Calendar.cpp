/*
 * Converts between Qt dates and a count of local seconds since the start of 1904, and writes and
 * reads dates as text. The count is wall-clock time without a zone: its whole days are calendar
 * days and its remainder is the time of day. The text functions take their locale from
 * systemLocale(), apart from the SQL forms, which are fixed. Reading tries several formats in
 * turn, so their order decides what an ambiguous date means.
 */
#include "platform/Calendar.h"

#include <QRegularExpression>
#include <cmath>
#include <ctime>

namespace platform {

namespace {

const QDate kEpoch(1904, 1, 1);

// The locale's long date form without the weekday and with abbreviated month names:
// "dddd, MMMM d, yyyy" becomes "MMM d, yyyy".
QString abbreviatedDateFormat(const QLocale& locale) {
  QString format = locale.dateFormat(QLocale::LongFormat);
  static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
  format.remove(weekday);
  format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
  format = format.trimmed();
  // A pattern that lost or never had its year, month or day could not be read back, so the ISO
  // form replaces it.
  if (!format.contains(QStringLiteral("yy")) || !format.contains('M') || !format.contains('d'))
    format = QStringLiteral("yyyy-MM-dd");
  return format;
}

// Where Qt reads two digits as 19xx, "1/5/24" arrives as 1924 and becomes 2024, while "1/5/85"
// stays 1985 because it is not before 1970.
std::optional<QDate> parseWith(const QLocale& locale, const QString& text, const QString& format) {
  QDate date = locale.toDate(text, format);
  if (!date.isValid()) return std::nullopt;
  // A two-digit year is read as this century, not as 19xx.
  if (!format.contains(QStringLiteral("yyyy")) && date.year() < 1970) date = date.addYears(100);
  return date;
}

}  // namespace

double LocalSeconds::from(const QDate& date, const QTime& time) {
  const QTime t = time.isValid() ? time : QTime(0, 0);
  // The integer division drops the milliseconds: 01:00:00.900 on 2 January 1904 gives one kDay
  // plus 3600.
  return static_cast<double>(kEpoch.daysTo(date)) * kDay + t.msecsSinceStartOfDay() / 1000;
}

double LocalSeconds::from(const QDateTime& moment) {
  const QDateTime local = moment.toLocalTime();
  return from(local.date(), local.time());
}

double LocalSeconds::now() { return from(QDateTime::currentDateTime()); }

QDateTime currentLocalMoment() {
  const qint64 msecs = QDateTime::currentMSecsSinceEpoch();
  const std::time_t seconds = static_cast<std::time_t>(msecs / 1000);
  // tzset notices a changed system zone, as Qt's own local-time conversions do.
  tzset();
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return QDateTime::currentDateTime();
  // The offset from the C library is fixed into the result, so it keeps naming the same wall-clock
  // time if the zone changes later.
  return QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC,
                                        static_cast<int>(local.tm_gmtoff));
}

QDate LocalSeconds::date(double seconds) {
  return kEpoch.addDays(static_cast<qint64>(std::floor(seconds / kDay)));
}

// Rounding down, not towards zero, keeps moments before the epoch in order: -1 falls on 31
// December 1903, at second kDay - 1.
int LocalSeconds::secondsOfDay(double seconds) {
  const double day = std::floor(seconds / kDay);
  return static_cast<int>(std::floor(seconds - day * kDay));
}

QTime LocalSeconds::time(double seconds) {
  return QTime::fromMSecsSinceStartOfDay(secondsOfDay(seconds) * 1000);
}

double LocalSeconds::midnight(double seconds) { return std::floor(seconds / kDay) * kDay; }

QDateTime LocalSeconds::toDateTime(double seconds) {
  return QDateTime(date(seconds), time(seconds), Qt::LocalTime);
}

// Qt counts Monday as 1 to Sunday as 7; here Sunday is 1 (7 % 7 + 1) and Saturday is 7.
int dayOfWeek(const QDate& date) { return date.dayOfWeek() % 7 + 1; }

int weekOfYear(const QDate& date) {
  const QDate first(date.year(), 1, 1);
  const int offset = dayOfWeek(first) - 1;  // days of the first week before 1 January
  // Week 1 holds 1 January and weeks start on Sunday. In 2025 the year starts on a Wednesday, so
  // offset is 3: 4 January gives 6 / 7 + 1 = 1 and Sunday the 5th gives 7 / 7 + 1 = 2.
  return (date.dayOfYear() - 1 + offset) / 7 + 1;
}

QLocale systemLocale() {
  // Log lines ask for the locale many times a second: keep the last one made.
  thread_local QString lastName;
  thread_local QLocale locale = QLocale::system();
  const QString name = qEnvironmentVariable("QUILLSTONE_LOCALE");
  // The variable is read on each call, so a change takes effect at once. While it is unset, the
  // name equals the initial empty lastName and the system locale stays.
  if (name != lastName) {
    lastName = name;
    locale = name.isEmpty() ? QLocale::system() : QLocale(name);
  }
  return locale;
}

QString shortTimeText(const QTime& time) {
  return systemLocale().toString(time, QLocale::ShortFormat);
}

QString longTimeText(const QTime& time) {
  const QLocale locale = systemLocale();
  // The long format carries the time zone name; drop it, as the clock texts do.
  thread_local QString formatLocale;
  thread_local QString format;
  if (format.isEmpty() || formatLocale != locale.name()) {
    // A format such as "h:mm:ss AP t" becomes "h:mm:ss AP".
    static const QRegularExpression zone(QStringLiteral("\\s*t+"));
    formatLocale = locale.name();
    format = locale.timeFormat(QLocale::LongFormat).remove(zone).trimmed();
  }
  return locale.toString(time, format);
}

QString shortDateText(const QDate& date) {
  return systemLocale().toString(date, QLocale::ShortFormat);
}

QString abbreviatedDateText(const QDate& date) {
  const QLocale locale = systemLocale();
  return locale.toString(date, abbreviatedDateFormat(locale));
}

QString longDateText(const QDate& date) {
  return systemLocale().toString(date, QLocale::LongFormat);
}

QString sqlDateText(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

QString sqlDateTimeText(const QDateTime& moment) {
  return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The user's own formats come before the US ones: "03/04/2024" is 3 April under a day-first locale
// and only otherwise 4 March. Nothing matching gives nullopt.
std::optional<QDate> parseStoredDate(const QString& raw) {
  const QString text = raw.trimmed();
  if (text.isEmpty()) return std::nullopt;
  const QLocale locale = systemLocale();
  if (auto d = parseWith(locale, text, abbreviatedDateFormat(locale))) return d;
  if (auto d = parseWith(locale, text, locale.dateFormat(QLocale::ShortFormat))) return d;
  // Ten characters are the date part of "2024-03-05 14:30:00", so a stored date with a time is
  // read too.
  const QDate iso = QDate::fromString(text.left(10), Qt::ISODate);
  if (iso.isValid()) return iso;
  const QLocale us(QLocale::English, QLocale::UnitedStates);
  for (const QString& format : {abbreviatedDateFormat(us), QStringLiteral("MMMM d, yyyy"),
                                QStringLiteral("M/d/yyyy"), QStringLiteral("M/d/yy")}) {
    if (auto d = parseWith(us, text, format)) return d;
  }
  return std::nullopt;
}

}  // namespace platform
