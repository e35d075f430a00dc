#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

// Which start times of the selected program take part in the week grid's collisions, and
// on which weekdays, without widgets.
namespace ConflictDays {

// A row of the start-time list: its day mask and its slot's time text.
struct StartRow {
  QString mask;
  QString timeText;
};

// The conflict-day list of every row: for each conflict record whose cell the row's start
// runs into (its start slot or as far before it as the program's length reaches, back across
// midnight and from Sunday into Saturday) on a day its mask has, the day number of that start
// (1 = Sunday … 7 = Saturday); joined by "," in the records' order. `conflicts` holds the
// grid's records (program, slot, day; TAB between fields, CR between records); a record whose
// slot is outside 0–47, whose day is outside 1–7 or whose fields are no numbers is skipped.
// `lengthIndex` is the row of the program-length menu (-1 when none), `hourTexts` the 48
// slot texts.
QStringList ForRows(const QString& conflicts, const std::vector<StartRow>& rows, int lengthIndex,
                    const QStringList& hourTexts);

// The weekday markers a conflict-day list shows, Sunday first.
std::array<bool, 7> Markers(const QString& dayList);

}  // namespace ConflictDays
