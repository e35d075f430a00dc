#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>
#include <optional>

namespace platform {

// "Total seconds": seconds since 1904-01-01 00:00 counted on the local wall clock,
// every day 86,400 seconds long. Adding 86,400 always gives the same time on the next
// day and midnight + slot × 1800 is always the slot's start, across daylight-saving
// changes too. Convert to QDateTime only at the edges.
struct LocalSeconds {
  static constexpr double kDay = 86400.0;
  static constexpr double kWeek = 7 * kDay;

  static double from(const QDate& date, const QTime& time = QTime(0, 0));
  static double from(const QDateTime& moment);  // taken as local time
  static double now();

  static QDate date(double seconds);
  static QTime time(double seconds);  // fraction of a second dropped
  static int secondsOfDay(double seconds);
  static double midnight(double seconds);
  static QDateTime toDateTime(double seconds);  // local time
};

// The present local date and time from one read of the clock and one look-up of the zone,
// as a moment with that UTC offset fixed: its date, time, offset and epoch seconds then
// cost no further look-ups, where a local-time QDateTime looks the zone up for each.
QDateTime currentLocalMoment();

// Day of the week with 1 = Sunday … 7 = Saturday.
int dayOfWeek(const QDate& date);
// Week of the year: Sunday-to-Saturday weeks, week 1 being the week that holds 1 January.
int weekOfYear(const QDate& date);

// The locale whose texts the user sees: QUILLSTONE_LOCALE when set, else the system's.
QLocale systemLocale();

QString shortTimeText(const QTime& time);          // e.g. "12:30 AM"
QString longTimeText(const QTime& time);           // e.g. "12:30:05 AM"
QString shortDateText(const QDate& date);          // e.g. "12/16/26"
QString abbreviatedDateText(const QDate& date);    // e.g. "Dec 16, 2026"
QString longDateText(const QDate& date);           // e.g. "Wednesday, December 16, 2026"
QString sqlDateText(const QDate& date);            // YYYY-MM-DD
QString sqlDateTimeText(const QDateTime& moment);  // YYYY-MM-DD HH:MM:SS

// Reads a stored date: the locale's abbreviated form, then ISO 8601, then the en_US
// forms, so that a locale change does not turn a stored date into no date.
std::optional<QDate> parseStoredDate(const QString& text);

}  // namespace platform
