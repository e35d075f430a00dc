#pragma once

#include <QDate>
#include <QString>

// The title conditions of the date and month lines: SQL text that the track chooser
// puts after "SELECT id FROM library WHERE title like ". They hold only digits and the
// fixed English month names made here, never library or user text. A day that is not
// valid throws std::invalid_argument.
namespace engine::builder {

// The day a date line searches for: the program's top time moved by whole days.
QDate SearchDate(double TOTP, int offsetDays);

// "date", "date-1", "date-2", "date+1", "date+2": the month and day of the search date
// as YYMMDD at the start or end, YYYY-MM-DD, "January 1", "Jan 1" and MM-DD-YY.
QString DateSearchCondition(const QDate& day);
// "date=": the whole date, year included, in the title or the comment.
QString FullDateCondition(const QDate& day);
// "month": the month of the day in any year.
QString MonthCondition(const QDate& day);

}  // namespace engine::builder
