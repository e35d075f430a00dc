#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "store/WeekGrid.h"

// What the Week View page asks of the window that holds it: the week label above the
// pages, the traffic page's flight-times list, the program list's conflict lists and its
// audit, the HTML table's cache, and the jump from a grid cell to its program. The main
// window implements it by calling the other pages' own methods.
class WeekViewPageHost {
 public:
  virtual ~WeekViewPageHost() = default;

  // The week's label ("Week Beginning Sun, Dec 13, 2026").
  virtual void ShowWeekBeginning(const QString& label) = 0;

  // The flight-times list: hidden (its scroll position remembered) while it is refilled;
  // its rows replaced by the week's bookable starts; the flights list's selected row (-1
  // for none); shown again, scrolled back as the refill's rule says. After a failure it is
  // only shown again.
  virtual void HideFlightTimes() = 0;
  virtual void SetFlightTimesRows(const std::vector<WeekGrid::FlightTimesRow>& rows) = 0;
  virtual int SelectedFlightRow() const = 0;
  virtual void ShowFlightTimes() = 0;
  virtual void ShowFlightTimesAfterFailure() = 0;

  // Each program row's conflict list (row i gets lists[i]) and the selected program's
  // start-time conflict marks.
  virtual void ShowConflictLists(const QStringList& lists) = 0;
  // The program list's playlist audit.
  virtual void AuditPlaylists() = 0;
  // The text of the HTML week table last written (empty before the first write).
  virtual QString& weekTableCache() = 0;

  // Shows the Programs page with its toolbar button pressed.
  virtual void viewPrograms() = 0;
  // Selects the program and its start time at `slot` on `day` (1 = Sunday) in the editor;
  // false when the program has no start time there.
  virtual bool ShowStartTime(int program, int slot, int day) = 0;
};
