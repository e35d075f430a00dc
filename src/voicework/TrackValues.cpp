/*
 * Converts between a file's property block, whose fields are byte strings, and the selected
 * track's shared values. ReadTrackProperties fills those values, WriteProperties writes them all
 * back, and TimesOfBlock converts a block without touching them. The stored ramp counts from the
 * start of the file, but the ramp text handed out counts from the start point.
 */
#include "voicework/TrackValues.h"

#include <QByteArray>
#include <QLocale>
#include <cmath>

#include "engine/timing/TrackProperties.h"
#include "store/TextValues.h"
#include "voicework/Voicework.h"

namespace Voicework {

namespace {

int wholeField(const QByteArray& field) {
  return store::truncatedToInt(store::leadingNumber(field));
}

// A value written as a field: the nearest whole number, kept in the range of int.
QByteArray roundedField(double value) {
  // Rounding comes first because a sum such as 10 * 10.3 + 20 can land just under 123, which
  // truncation alone would turn into 122.
  return QByteArray::number(store::truncatedToInt(std::round(value)));
}

// The ramp after the start point as text: "0" at or before the start.
QString rampAfterStart(double rampTenths, int startTenths) {
  const double afterStart = (rampTenths - startTenths) / 10;
  // The negated test also sends NaN to "0".
  if (!(afterStart > 0)) return QStringLiteral("0");
  return QString::number(afterStart, 'g', QLocale::FloatingPointShortest);
}

void clearValues() {
  ramp = overlap = 0;
  start = stop = fade = fadein = 0;
  endnote.clear();
  Badge.clear();
  process.clear();
}

}  // namespace

QString ReadTrackProperties(const QString& path) {
  clearValues();
  if (path.isEmpty()) return {};
  TrackProperties values;
  if (SaveRestoreResources::ReadProperties(path, values) !=
      SaveRestoreResources::TrailerStatus::Found)
    return QStringLiteral("0");
  // Tenths are divided, not multiplied by 0.1, so 123 reads as 12.3 exactly as typed.
  const double rampTenths = store::leadingNumber(values.ramp);
  // Still counted from the start of the file; loadTrack replaces it with the returned number. Ramp
  // 123 with start 20 gives 12.3 here and "10.3" as the result.
  ramp = rampTenths / 10;
  start = wholeField(values.start);
  stop = wholeField(values.stop);
  fade = wholeField(values.fade);
  overlap = store::leadingNumber(values.chain) / 10;
  fadein = wholeField(values.fadein);
  endnote = QString::fromUtf8(values.endnote);
  Badge = QString::fromUtf8(values.badge);
  process = QString::fromUtf8(values.process);
  return rampAfterStart(rampTenths, start);
}

BlockTimes TimesOfBlock(const TrackProperties& values) {
  BlockTimes times;
  times.start = wholeField(values.start);
  times.stop = wholeField(values.stop);
  times.ramp = rampAfterStart(store::leadingNumber(values.ramp), times.start);
  return times;
}

// Replaces the whole block, so the shared values must belong to selectedTrack and ramp must count
// from the start point: 10.3 with start 20 stores 123.
bool WriteProperties() {
  if (selectedTrack.isEmpty()) return false;
  TrackProperties values;
  values.ramp = roundedField(10 * ramp + start);
  values.start = QByteArray::number(start);
  values.stop = QByteArray::number(stop);
  values.fade = QByteArray::number(fade);
  values.chain = roundedField(10 * overlap);
  values.fadein = QByteArray::number(fadein);
  values.endnote = endnote.toUtf8();
  values.badge = Badge.toUtf8();
  values.process = process.toUtf8();
  return SaveRestoreResources::WriteProperties(selectedTrack, values);
}

}  // namespace Voicework
