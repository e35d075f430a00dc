/*
 * Builds the tab-separated, CR-ended lines of a program's item list and reads single fields back
 * out of them. appendTo settles the preference set, then text() joins the 14 fields, cleaning each
 * so that no value can break the line; field() counts from 1 in that same order.
 */
#include "engine/output/ItemLine.h"

#include <QStringList>

#include "store/FormatSegment.h"
#include "store/Module1.h"

QString ItemLine::fieldText(const QString& value) {
  QString text = value;
  // The CR LF pair goes first, so it becomes one space, not two.
  text.replace(QLatin1String("\r\n"), QLatin1String(" "));
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  text.replace(QLatin1Char('\t'), QLatin1String("<tab>"));
  return text;
}

QString ItemLine::text() const {
  const QStringList fields{
      kind,          location,       voiceOver,    QString::number(interruptTime),
      marks,         preferenceSet,  appleScript,  artist,
      album,         title,          persistentID, studioTimer,
      streamProfile, programAndStart};
  QString line;
  for (qsizetype i = 0; i < fields.size(); ++i) {
    if (i) line += QLatin1Char('\t');
    line += fieldText(fields[i]);
  }
  return line + QLatin1Char('\r');
}

void ItemLine::appendTo(FormatSegment& program) {
  // Only the first line of an empty list carries the preference set; this must precede text(),
  // which reads it.
  preferenceSet = program.outprogram.isEmpty() ? program.preferenceset : QString();
  program.outprogram += text();
}

QString ItemLine::programAndStartOf(const FormatSegment& program) {
  const int slot = program.currentStarttime;
  const QString start =
      slot >= 0 && slot < Module1::HourArray.size() ? Module1::HourArray[slot] : QString();
  return program.name + QLatin1Char(' ') + start;
}

QString ItemLine::field(const QString& line, int n) {
  QStringView text(line);
  if (text.endsWith(QLatin1Char('\r'))) text.chop(1);
  if (n < 1) return {};
  qsizetype from = 0;
  for (int i = 1; i < n; ++i) {
    const qsizetype tab = text.indexOf(QLatin1Char('\t'), from);
    if (tab < 0) return {};
    from = tab + 1;
  }
  // The last field runs to the line's end, so tabs inside it are kept.
  if (n == 14) return text.mid(from).toString();
  const qsizetype tab = text.indexOf(QLatin1Char('\t'), from);
  return text.mid(from, tab < 0 ? -1 : tab - from).toString();
}
