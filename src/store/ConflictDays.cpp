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

}  // namespace

QStringList ForRows(const QString& conflicts, const std::vector<StartRow>& rows, int lengthIndex,
                    const QStringList& hourTexts) {
  QStringList lists(qsizetype(rows.size()), QString());
  if (conflicts.isEmpty()) return lists;
  const int reach = std::clamp(lengthIndex, 0, 3);  // half hours before the slot
  for (QStringView text : QStringView(conflicts).split(u'\r')) {
    Record record;
    if (!readRecord(text, record)) continue;
    for (std::size_t j = 0; j < rows.size(); ++j) {
      bool matches = false;
      for (int d = 0; d <= reach && !matches; ++d) {
        const int slot = record.slot - d;
        matches = slot >= 0 && slot < hourTexts.size() && rows[j].timeText == hourTexts[slot];
      }
      if (!matches || !holdsDay(rows[j].mask, record.day)) continue;
      QString& list = lists[qsizetype(j)];
      if (!list.isEmpty()) list += u',';
      list += QString::number(record.day);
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
