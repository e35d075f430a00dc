#include "store/DayMask.h"

namespace DayMask {
namespace {

constexpr char16_t kDayLetters[7] = {u'S', u'M', u'T', u'W', u'T', u'F', u'S'};

}  // namespace

Built FromControls(const DayControls& controls) {
  Built built{QString(), controls};
  built.mask.reserve(13);
  for (int k = 0; k < 7; ++k) built.mask += controls.days[k] ? QChar(kDayLetters[k]) : QChar(u'_');

  QString digits;
  for (int k = 0; k < 5; ++k)
    if (controls.weeks[k]) digits += QChar(u'1' + k);
  if (digits.size() == 5)
    built.controls.weeks.fill(false);
  else
    built.mask += digits;

  // Both can be down only after a hand-edited mask was loaded; Even wins.
  if (controls.even)
    built.mask += u'E';
  else if (controls.odd)
    built.mask += u'O';
  return built;
}

DayControls ToControls(QStringView mask) {
  DayControls controls;
  for (int k = 0; k < 7 && k < mask.size(); ++k)
    controls.days[k] = mask[k].toUpper() == QChar(kDayLetters[k]);
  for (int k = 0; k < 5; ++k) controls.weeks[k] = mask.contains(QChar(u'1' + k));
  // The week test reads the letters in upper case only, so the controls do too.
  if (mask.contains(u'E'))
    controls.even = true;
  else if (mask.contains(u'O'))
    controls.odd = true;
  return controls;
}

DayControls WeekButtonSet(DayControls controls, int week, bool down) {
  if (week < 1 || week > 5) return controls;
  controls.weeks[week - 1] = down;
  if (down) controls.even = controls.odd = false;
  return controls;
}

// A parity button going down keeps only the days: the week buttons and the other
// parity button go up.
DayControls EvenSet(DayControls controls, bool down) {
  if (down) controls = DayControls{controls.days};
  controls.even = down;
  return controls;
}

DayControls OddSet(DayControls controls, bool down) {
  if (down) controls = DayControls{controls.days};
  controls.odd = down;
  return controls;
}

DayControls Weekdays(DayControls controls) {
  for (int k = 1; k <= 5; ++k) controls.days[k] = true;
  return controls;
}

DayControls Weekends(DayControls controls) {
  controls.days[0] = controls.days[6] = true;
  return controls;
}

DayControls NoDays(DayControls controls) {
  controls.days.fill(false);
  return controls;
}

}  // namespace DayMask
