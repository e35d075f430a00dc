#pragma once

#include <QString>
#include <QStringList>

class FormatSegment;

// The texts of a program as the page shows them, without widgets: its row in the program
// list.
namespace ProgramRows {

// "60m (1hr)", "90m (1hr 30m)": the minutes, "m", and for a whole number of half hours from
// 60 to 480 minutes the hours in parentheses; any other length is the minutes alone.
QString LengthLabel(int minutes);

// The program's start times as "<day mask> <slot text>" entries joined by ", ", in the
// order of the "/"-separated slots; slotTexts holds the 48 half-hour texts. A slot that is
// no number counts as slot 0; a missing mask gives an entry that begins with the blank.
QString StartTimeList(const QString& starttime, const QString& daysoftheweek,
                      const QStringList& slotTexts);

// A program that is enabled but not displayed in the week view has its name in italics.
inline bool ItalicName(bool display, bool enabled) { return !display && enabled; }

// The three cells of a program's row: name, length label, start-time list.
QStringList RowCells(const FormatSegment& program, const QStringList& slotTexts);

}  // namespace ProgramRows
