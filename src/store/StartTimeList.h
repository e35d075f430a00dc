#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// Edits of a program's two parallel "/"-separated lists: the start slots (0-47 as decimal
// text) and their day masks. Each edit returns both new texts, or nothing when it is
// refused; a refused edit leaves the caller's lists as they were.
namespace StartTimeList {

struct Lists {
  QString starttime;
  QString daysoftheweek;
  bool operator==(const Lists&) const = default;
};

// The slot of one start-time field: a decimal number (any fraction dropped) from 0 to 47.
// Any other text (a blank, a letter, "52"), which only a hand-edited file holds, has none.
std::optional<int> SlotOf(QStringView field);

// The number of start times: the "/"-fields of the start list, none when it is empty.
int Count(QStringView starttime);

// Appends a start time: slot 0 with no day to an empty list, else the last slot plus the
// program's length in whole half hours (reduced into 0-47) with the last entry's mask. A
// mask list shorter than the start list is first padded with no-day masks, so the new
// mask pairs with the new slot. Refused at the most start slots a program file keeps.
std::optional<Lists> Append(const Lists& lists, int lengthMins);

// Removes the start time of `row` and its mask; the others keep their order and pairing,
// a missing mask staying an empty entry. Refused for a row outside the start list.
std::optional<Lists> Delete(const Lists& lists, int row);

// The row to select after deleting `row`: the one above it, else row 0 while rows
// remain, else -1.
int RowAfterDelete(int row, int remainingRows);

// Moves the entry of `row` to stand at `target` in both lists. Refused for an empty list
// and for a row or target outside either list.
std::optional<Lists> Move(const Lists& lists, int row, int target);

// The target row of a drag of `draggedRow` dropped before row `dropBeforeRow` (the row
// count for the end): the dragged row no longer counts once it is taken out above.
int DropTarget(int dropBeforeRow, int draggedRow);

// Sets the slot (0-47) of `row`; the masks are untouched. Refused for a row outside the
// start list or a slot outside 0-47.
std::optional<Lists> SetSlot(const Lists& lists, int row, int slot);

// Sets the mask of `row`. A mask list shorter than the start list is padded with no-day
// masks up to `row` first, so the change takes and no entry moves. Refused for a row
// outside the start list or a mask holding "/".
std::optional<Lists> SetMask(const Lists& lists, int row, const QString& mask);

}  // namespace StartTimeList
