#pragma once

#include <QString>
#include <QStringView>
#include <array>

// One start time's day mask and the day controls that edit it, without widgets. A mask is
// seven day characters, Sunday first (the day's letter when on, "_" when off), then either
// week-of-month digits 1-5 in ascending order or "E"/"O" for even or odd weeks of the year.
namespace DayMask {

// The mask of a start time that runs on no day.
inline const QString kNoDays = QStringLiteral("_______");

// The state of the day controls: the seven weekday boxes (Sunday first), the five
// week-of-month buttons (1st to 5th) and the Even and Odd buttons.
struct DayControls {
  std::array<bool, 7> days{};
  std::array<bool, 5> weeks{};
  bool even = false;
  bool odd = false;
  bool operator==(const DayControls&) const = default;
};

// The mask the controls give, and the controls as they stand after the build: all five
// week buttons down means every week, so they are released and no digit is written.
struct Built {
  QString mask;
  DayControls controls;
};
Built FromControls(const DayControls& controls);

// The controls that show a stored mask. A day is on when its position holds that day's
// letter (either case); a position missing from a short mask is off. Week button n is down
// when the digit n occurs anywhere in the mask; "E" puts Even down, else "O" puts Odd down.
DayControls ToControls(QStringView mask);

// The controls after the user moved a button: a week button (1-5) going down releases
// Even and Odd; Even going down releases the week buttons and Odd, and Odd likewise. A
// button going up releases nothing else.
DayControls WeekButtonSet(DayControls controls, int week, bool down);
DayControls EvenSet(DayControls controls, bool down);
DayControls OddSet(DayControls controls, bool down);

// The three push buttons: Weekdays turns Monday to Friday on, Weekends Sunday and
// Saturday, No Days turns all seven off; the other controls keep their state.
DayControls Weekdays(DayControls controls);
DayControls Weekends(DayControls controls);
DayControls NoDays(DayControls controls);

}  // namespace DayMask
