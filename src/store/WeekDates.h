#pragma once

#include <QString>
#include <array>

// The week the week view shows, without widgets: the Sunday 00:00 it begins at (as
// platform::LocalSeconds), the label and the seven day headings that name its dates, and
// the moves of the week strip's buttons.
namespace WeekDates {

struct Texts {
  QString label;                    // "Week Beginning Sun, Dec 13, 2026"
  std::array<QString, 7> headings;  // "Sun, Dec 13, 2026" … "Sat, Dec 19, 2026"
};

// The label and headings of the week that begins at `weekStart`, each day named after its
// own calendar date (Module1::WeekArray's names, the locale's abbreviated date).
Texts TextsOf(double weekStart);

// Sunday 00:00 of the week that holds `now` ("Current").
double Current(double now);
// One week on or back; a Sunday 00:00 stays a Sunday 00:00, across clock changes too.
double Forward(double weekStart);
double Back(double weekStart);

}  // namespace WeekDates
