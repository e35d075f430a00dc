#include "store/ConflictDays.h"

#include <algorithm>

namespace ConflictDays {

namespace {

struct Record {
  int slot = 0;
  int day = 0;
};

// A record as the grid writes it; anything else is no record.
bool readRecord(QStringView text, Record& record) {
  const QList<QStringView> fields = text.split(u'\t');
  if (fields.size() < 3) return false;
  bool slotOk = false, dayOk = false;
  record.slot = fields[1].trimmed().toInt(&slotOk);
  record.day = fields[2].trimmed().toInt(&dayOk);
  return slotOk && dayOk && record.slot >= 0 && record.slot < 48 && record.day >= 1 &&
         record.day <= 7;
}

bool holdsDay(const QString& mask, int day) { return day <= mask.size() && mask[day - 1] != u'_'; }

constexpr int kSlotsPerDay = 48;
constexpr int kSlotsPerWeek = 7 * kSlotsPerDay;

// The start `back` half hours before the record's cell, back across midnight and from Sunday
// into the Saturday before, as the grid runs a program on into the next day.
Record startBefore(const Record& record, int back) {
  int at = (record.day - 1) * kSlotsPerDay + record.slot - back;
  if (at < 0) at += kSlotsPerWeek;
  return {at % kSlotsPerDay, at / kSlotsPerDay + 1};
}

}  // namespace

QStringList ForRows(const QString& conflicts, const std::vector<StartRow>& rows, int lengthIndex,
                    const QStringList& hourTexts) {
  QStringList lists(qsizetype(rows.size()), QString());
  if (conflicts.isEmpty()) return lists;
  // Half hours before the cell: as far back as the program's length reaches.
  const int reach = std::max(lengthIndex, 0);
  for (QStringView text : QStringView(conflicts).split(u'\r')) {
    Record record;
    if (!readRecord(text, record)) continue;
    for (std::size_t j = 0; j < rows.size(); ++j) {
      for (int back = 0; back <= reach; ++back) {
        const Record start = startBefore(record, back);
        if (start.slot >= hourTexts.size() || rows[j].timeText != hourTexts[start.slot] ||
            !holdsDay(rows[j].mask, start.day))
          continue;
        // The day whose start runs into the conflict: its weekday box holds the marker.
        QString& list = lists[qsizetype(j)];
        if (!list.isEmpty()) list += u',';
        list += QString::number(start.day);
        break;
      }
    }
  }
  return lists;
}

std::array<bool, 7> Markers(const QString& dayList) {
  std::array<bool, 7> shown{};
  if (dayList.isEmpty()) return shown;
  for (QStringView field : QStringView(dayList).split(u',')) {
    bool ok = false;
    const int day = field.toInt(&ok);
    if (ok && day >= 1 && day <= 7) shown[std::size_t(day - 1)] = true;
  }
  return shown;
}

}  // namespace ConflictDays
