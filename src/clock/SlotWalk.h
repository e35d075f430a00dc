#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class FormatSegment;

// The search over half-hour candidate times that the clock checks share, and the checks
// built on it. Times are platform::LocalSeconds.
namespace Module1 {

// One start entry of a program: its half-hour slot and day mask. A slot outside 0 to 47
// never matches.
struct StartEntry {
  int slot = 0;
  QString mask;
};

// A program's start entries, split. The first time a program with a slot outside 0 to 47
// is met in this run it is logged.
std::vector<StartEntry> StartEntries(const FormatSegment& program);
// The start entries of FormatSet[index] (none for an empty slot), split again only when
// the program's name, starttime or daysoftheweek has changed since the last call. The
// reference holds until the next call that splits.
const std::vector<StartEntry>& ProgramStartEntries(std::size_t index);

// The entry test at one candidate time: the slot is the candidate's half hour (only at
// minute 0 or 30), the mask holds the candidate's weekday (1 = Sunday … 7 = Saturday)
// with a character other than "_", and the mask's week filter admits the candidate.
bool EntryMatches(const FormatSegment& program, const StartEntry& entry, double candidate);

// The half-hour slot of a candidate: 0 to 47 at minute 0 or 30 (seconds ignored), else -1.
int SlotAt(double candidate);

struct SlotMatch {
  int program = -1;  // index in FormatSet
  int entry = 0;     // 1-based position in the program's start-time list
  int slot = 0;
  double at = 0;  // the candidate time that matched
};

enum class WalkDirection { Forward, Backward };
// The calling check's extra test of a matching entry, given the program and the candidate.
using WalkTest = std::function<bool(const FormatSegment& program, double candidate)>;

// 48 candidates 1800 s apart from `start` in `direction`; at each, the programs in index
// order (only those active at the candidate), within a program its entries in list
// order. The first match wins.
std::optional<SlotMatch> SlotWalk(double start, WalkDirection direction,
                                  const WalkTest& extraTest = {});

// The start text of a slot: Module1::HourArray's entry, else the short time text.
QString SlotText(int slot);

// The next program whose automatic build lies ahead: sets NextProgramText, NextUpFormatSeg,
// NextUpTime (only on a match) and the next/last label by its rule.
void CheckForNextProgram(double now);

// The program on air: sets CurrentWeekViewRow/Column, CurrentFormatSet (-1: none) and
// CurrentHourArrayText, and switches the silence sensor through the silence hook. A
// switch that fails is logged and empties CurrentHourArrayText, so no time-list row is
// current.
void CheckForCurrentProgram(double now);

// The rows of the editor's time list (positions in the start-time list of the program on
// air, CurrentFormatSet) that are current: their slot is the one it came on air through
// and their mask holds today (a mask too short counts as holding it). Empty when no
// program is on air. The editor bolds these rows when that program is selected.
QList<int> CheckforCurrentTimeList(double now);

// At start-up, when CheckForUnscheduled is on (the caller tests it): builds the program
// that covers now + schBMins (through StartBuildNow, not manual, so the build has ended
// when this returns), unless that start is LastScheduledMark, and logs that it does.
void CheckForWhatShouldBeScheduled(double now);

// The next program to start after the present half hour: sets NextFormatSeg and NextTime
// (only on a match).
void CheckForCurrentSchedulePeriod(double now);

// Forgets which programs' bad slots were logged, and the slot on air (tests).
void ResetSlotWalkState();

}  // namespace Module1
