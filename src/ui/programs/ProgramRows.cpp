#include "ui/programs/ProgramRows.h"

#include "store/FormatSegment.h"

namespace ProgramRows {

namespace {

// The numeric value of a start-time field: its leading digits after any blanks (with a
// sign), 0 for a text that holds no number.
int SlotNumber(const QString& field) {
  const QString text = field.trimmed();
  qsizetype end = 0;
  if (end < text.size() && (text[end] == u'-' || text[end] == u'+')) ++end;
  const qsizetype digits = end;
  while (end < text.size() && text[end].isDigit() && end - digits < 9) ++end;
  if (end == digits) return 0;
  return text.left(end).toInt();
}

}  // namespace

QString LengthLabel(int minutes) {
  QString label = QString::number(minutes) + u'm';
  if (minutes >= 60 && minutes <= 480 && minutes % 30 == 0) {
    const int hours = minutes / 60;
    label += minutes % 60 == 0 ? QStringLiteral(" (%1hr)").arg(hours)
                               : QStringLiteral(" (%1hr 30m)").arg(hours);
  }
  return label;
}

QString StartTimeList(const QString& starttime, const QString& daysoftheweek,
                      const QStringList& slotTexts) {
  if (starttime.isEmpty()) return {};
  const QStringList fields = starttime.split(u'/');
  const QStringList masks = daysoftheweek.split(u'/');
  QStringList entries;
  entries.reserve(fields.size());
  for (qsizetype k = 0; k < fields.size(); ++k) {
    // A slot outside the day's 48 shows no time rather than stopping the list.
    entries.append(masks.value(k) + u' ' + slotTexts.value(SlotNumber(fields[k])));
  }
  return entries.join(QStringLiteral(", "));
}

QStringList RowCells(const FormatSegment& program, const QStringList& slotTexts) {
  return {program.name, LengthLabel(program.Lengthmins),
          StartTimeList(program.starttime, program.daysoftheweek, slotTexts)};
}

}  // namespace ProgramRows
