#pragma once

#include <QString>
#include <optional>

class FormatSegment;

// Which program that places spots starts in a weekly half hour on a given date.
namespace TrafficModule {

// True when the program's script places spots: "spot" followed by a TAB anywhere in it.
bool PlacesSpots(const FormatSegment& program);

// The program-slot compare text: for every start time and every weekday on in its day
// mask, ":" + weekday digit + two-digit half hour + "-" + the whole mask; then one ":".
// Empty for a program without a spot line or without any entry.
QString ProgramCompareText(const FormatSegment& program);

// The day mask that the compare text holds for a slot key (its first entry); nullopt
// when the text has no entry for the key.
std::optional<QString> CompareTextMask(const QString& compareText, const QString& key);

// Replaces BuildProgramTimesForFlightCompare with the compare text of the program at
// that index of Module1::FormatSet.
void BuildProgramTimesforCompare1Program(int index);

// The first program (index 0 … lastIndex) that is active on the date, places spots and
// starts at the slot key in a week its mask admits: its Lengthmins, a TAB and its name.
// Empty when none does.
QString IsThereAProgramatThisTime(double date, int lastIndex, const QString& key);

}  // namespace TrafficModule
