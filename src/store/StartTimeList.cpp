/*
 * Edits two "/"-joined texts whose entries pair by position, the start slots and their day masks.
 * Each edit checks its row against the start list, splits the texts, changes the entries and joins
 * them into a new pair, leaving the input untouched. The mask list may be shorter than the start
 * list, so the edits pad it, read past its end as empty or refuse.
 */
#include "store/StartTimeList.h"

#include <QStringList>
#include <algorithm>

#include "store/DayMask.h"
#include "store/ProgramFile.h"
#include "store/TextValues.h"

namespace StartTimeList {
namespace {

constexpr int kSlotsPerDay = 48;

QString join(const QStringList& fields) { return fields.join(u'/'); }

// The mask fields, padded with no-day masks to at least `count` entries.
QStringList maskFields(const QString& daysoftheweek, int count) {
  QStringList masks = daysoftheweek.split(u'/');
  while (masks.size() < count) masks.append(DayMask::kNoDays);
  return masks;
}

}  // namespace

// The whole field must match a sign, digits and an optional fraction before its number is read:
// "12.5" gives 12, while "12a" and ".5" give nothing.
std::optional<int> SlotOf(QStringView field) {
  const auto isDigit = [&](qsizetype i) { return field[i] >= u'0' && field[i] <= u'9'; };
  qsizetype i = 0;
  if (i < field.size() && (field[i] == u'+' || field[i] == u'-')) ++i;
  const qsizetype digits = i;
  while (i < field.size() && isDigit(i)) ++i;
  if (i == digits) return std::nullopt;
  if (i < field.size() && field[i] == u'.') {
    ++i;
    while (i < field.size() && isDigit(i)) ++i;
  }
  if (i != field.size()) return std::nullopt;
  const int slot = store::leadingInteger(field);
  if (slot < 0 || slot >= kSlotsPerDay) return std::nullopt;
  return slot;
}

int Count(QStringView starttime) {
  // Counts separators plus one, so "0/4/9" is 3 and an empty field between slashes still counts.
  // The empty text needs its own case because it would otherwise count as 1.
  return starttime.isEmpty() ? 0 : static_cast<int>(starttime.count(u'/')) + 1;
}

std::optional<Lists> Append(const Lists& lists, int lengthMins) {
  const int n = Count(lists.starttime);
  if (n == 0) return Lists{QStringLiteral("0"), DayMask::kNoDays};
  // The reader keeps only this many entries; one more would be lost at the next start.
  if (n >= Module1::kMaxStartSlots) return std::nullopt;

  const qint64 halfHours = lengthMins / 30;  // truncated toward zero, as the length menu's
  const qint64 last = store::leadingInteger(QStringView(lists.starttime).split(u'/').last());
  // A negative length or one beyond a day would give a slot without a time; wrap it.
  const qint64 slot = ((last + halfHours) % kSlotsPerDay + kSlotsPerDay) % kSlotsPerDay;

  QStringList masks = maskFields(lists.daysoftheweek, n);
  // Inserted at n rather than appended, since a mask list longer than the start list would
  // otherwise pair the new slot with a surplus mask.
  masks.insert(n, masks[n - 1]);
  return Lists{lists.starttime + u'/' + QString::number(slot), join(masks)};
}

std::optional<Lists> Delete(const Lists& lists, int row) {
  const int n = Count(lists.starttime);
  if (row < 0 || row >= n) return std::nullopt;
  const QStringList starts = lists.starttime.split(u'/');
  const QStringList masks = lists.daysoftheweek.split(u'/');
  QStringList keptStarts, keptMasks;
  for (int i = 0; i < n; ++i) {
    if (i == row) continue;
    keptStarts.append(starts[i]);
    // value() yields an empty string past the end, where indexing would be out of range. Masks
    // beyond the last start time are not carried over.
    keptMasks.append(masks.value(i));
  }
  return Lists{join(keptStarts), join(keptMasks)};
}

int RowAfterDelete(int row, int remainingRows) {
  if (row >= 1) return row - 1;
  return remainingRows > 0 ? 0 : -1;
}

std::optional<Lists> Move(const Lists& lists, int row, int target) {
  const int n = Count(lists.starttime);
  if (n == 0) return std::nullopt;
  QStringList starts = lists.starttime.split(u'/');
  QStringList masks = lists.daysoftheweek.split(u'/');
  // Both lists are moved with the same indices, so the shorter one sets the limit.
  const int shorter = static_cast<int>(std::min(starts.size(), masks.size()));
  if (row < 0 || row >= shorter || target < 0 || target >= shorter) return std::nullopt;
  starts.move(row, target);
  masks.move(row, target);
  return Lists{join(starts), join(masks)};
}

int DropTarget(int dropBeforeRow, int draggedRow) {
  // Dragging row 1 before row 4 gives 3, as the rows below it close up; dragging row 4 before row
  // 1 stays 1.
  return dropBeforeRow > draggedRow ? dropBeforeRow - 1 : dropBeforeRow;
}

std::optional<Lists> SetSlot(const Lists& lists, int row, int slot) {
  if (row < 0 || row >= Count(lists.starttime) || slot < 0 || slot >= kSlotsPerDay)
    return std::nullopt;
  QStringList starts = lists.starttime.split(u'/');
  starts[row] = QString::number(slot);
  return Lists{join(starts), lists.daysoftheweek};
}

std::optional<Lists> SetMask(const Lists& lists, int row, const QString& mask) {
  // A "/" inside the mask would split into two entries and shift each later mask onto the wrong
  // start time.
  if (row < 0 || row >= Count(lists.starttime) || mask.contains(u'/')) return std::nullopt;
  QStringList masks = maskFields(lists.daysoftheweek, row + 1);
  masks[row] = mask;
  return Lists{lists.starttime, join(masks)};
}

}  // namespace StartTimeList
