/*
 * Finds which spot-placing program starts at a slot key by searching a text built from the
 * program's start times and day masks. IsThereAProgramatThisTime goes through Module1::FormatSet,
 * rebuilds the shared BuildProgramTimesForFlightCompare for a candidate, looks the key up in it
 * and lets the mask found there decide the week of the month. A lookup that reaches a candidate
 * therefore overwrites the shared text.
 */
#include "traffic/ProgramSlots.h"

#include <QStringList>

#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/TextValues.h"
#include "traffic/TrafficModule.h"

namespace TrafficModule {

bool PlacesSpots(const FormatSegment& program) {
  return program.Script.contains(QLatin1String("spot\t"));
}

// Start times and masks are paired by position in their "/" lists. Start 15 with mask "_M_____"
// gives ":115-_M_____:", weekday 1 at half hour 15.
QString ProgramCompareText(const FormatSegment& program) {
  if (!PlacesSpots(program) || program.starttime.isEmpty()) return {};
  const QStringList starts = program.starttime.split('/');
  const QStringList masks = program.daysoftheweek.split('/');
  QString text;
  for (qsizetype n = 0; n < starts.size(); ++n) {
    const QString halfHour =
        QString::number(store::leadingInteger(starts[n])).rightJustified(2, '0');
    // A start time without a mask of its own gets an empty one and so adds no entry.
    const QString mask = n < masks.size() ? masks[n] : QString();
    for (int day = 0; day < 7 && day < mask.size(); ++day) {
      if (mask[day] == '_') continue;
      text += ':' + QString::number(day) + halfHour + '-' + mask;
    }
  }
  if (!text.isEmpty()) text += ':';
  return text;
}

std::optional<QString> CompareTextMask(const QString& compareText, const QString& key) {
  const QString probe = key + '-';
  const qsizetype at = compareText.indexOf(probe);
  if (at < 0) return std::nullopt;
  const qsizetype from = at + probe.size();
  const qsizetype end = compareText.indexOf(':', from);
  return compareText.mid(from, end < 0 ? -1 : end - from);
}

void BuildProgramTimesforCompare1Program(int index) {
  const auto& set = Module1::FormatSet;
  BuildProgramTimesForFlightCompare.clear();
  if (index < 0 || static_cast<size_t>(index) >= set.size() || !set[index]) return;
  BuildProgramTimesForFlightCompare = ProgramCompareText(*set[index]);
}

QString IsThereAProgramatThisTime(double date, int lastIndex, const QString& key) {
  const auto& set = Module1::FormatSet;
  for (int i = 0; i <= lastIndex && static_cast<size_t>(i) < set.size(); ++i) {
    const FormatSegment* program = set[i].get();
    if (!program || !program->ActiveThisDay(date) || !PlacesSpots(*program)) continue;
    BuildProgramTimesforCompare1Program(i);
    const std::optional<QString> mask = CompareTextMask(BuildProgramTimesForFlightCompare, key);
    // A program whose mask does not admit this week is passed over, and the search goes on with
    // the next index.
    if (mask && program->ActiveThisWkOfMonth(date, *mask))
      return QString::number(program->Lengthmins) + '\t' + program->name;
  }
  return {};
}

}  // namespace TrafficModule
