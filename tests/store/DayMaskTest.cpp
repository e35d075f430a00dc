/*
 * Checks the day mask, a short text of day letters, week digits and a parity letter, against the
 * buttons that edit it. FromControls writes the buttons as a mask, ToControls reads a mask back,
 * and the button functions take the present controls and return the changed ones. A press goes
 * through a button function and then FromControls, whose returned controls are the ones to go on
 * with, since it may release buttons.
 */
#include <gtest/gtest.h>

#include "store/DayMask.h"
#include "support/QtPrinters.h"

using DayMask::DayControls;

namespace {

// Controls written as a mask-like picture: the seven days, then the week digits that are
// down, then "E" and/or "O"; "SMTWTFS" letters or "_" for the days.
DayControls controlsOf(const char* days, const char* weeks = "", const char* parity = "") {
  // The days text needs seven characters, since seven are read whatever its length. A week digit
  // becomes an index by taking off '1', so 3 sets weeks[2], and only 1 to 5 fit. In parity, a
  // character other than E counts as odd.
  DayControls c;
  for (int k = 0; k < 7; ++k) c.days[k] = days[k] != '_';
  for (const char* w = weeks; *w; ++w) c.weeks[*w - '1'] = true;
  for (const char* p = parity; *p; ++p) (*p == 'E' ? c.even : c.odd) = true;
  return c;
}

std::string describe(const DayControls& c) {
  std::string s;
  for (int k = 0; k < 7; ++k) s += c.days[k] ? "SMTWTFS"[k] : '_';
  s += " weeks ";
  for (int k = 0; k < 5; ++k)
    if (c.weeks[k]) s += char('1' + k);
  if (c.even) s += " even";
  if (c.odd) s += " odd";
  return s;
}

}  // namespace

// The mask takes one parity letter: with Even and Odd both down E wins, yet the returned controls
// still hold both.
TEST(DayMask, controlsBuildTheMaskDaysThenDigitsThenParity) {
  const struct {
    DayControls controls;
    const char* mask;
  } cases[] = {
      {controlsOf("_______"), "_______"},
      {controlsOf("SMTWTFS"), "SMTWTFS"},
      {controlsOf("_M_W_F_"), "_M_W_F_"},
      {controlsOf("_M_____", "13"), "_M_____13"},
      {controlsOf("______S", "", "E"), "______SE"},
      {controlsOf("_____F_", "", "O"), "_____F_O"},
      {controlsOf("SMTWTFS", "1234"), "SMTWTFS1234"},
      // Only a loaded hand-edited mask has both letters, or digits with a letter.
      {controlsOf("_______", "", "EO"), "_______E"},
      {controlsOf("_M_____", "2", "E"), "_M_____2E"},
  };
  for (const auto& c : cases) {
    const DayMask::Built built = DayMask::FromControls(c.controls);
    EXPECT_EQ(built.mask, c.mask) << describe(c.controls);
    EXPECT_EQ(built.controls, c.controls) << c.mask;
  }
}

TEST(DayMask, allFiveWeeksAreEveryWeekAndReleaseTheButtons) {
  const DayMask::Built built = DayMask::FromControls(controlsOf("SMTWTFS", "12345"));
  EXPECT_EQ(built.mask, "SMTWTFS");
  EXPECT_EQ(built.controls, controlsOf("SMTWTFS"));

  // Pressing 1st to 5th in turn: the fifth press leaves all five up and no digit.
  DayControls c = controlsOf("_M_____");
  QString mask;
  // Each round goes on with the controls FromControls returned. After four presses the digits are
  // 1234; the fifth completes the set, which means every week, so the week buttons are released
  // and the digits vanish.
  for (int week = 1; week <= 5; ++week) {
    const auto b = DayMask::FromControls(DayMask::WeekButtonSet(c, week, true));
    c = b.controls;
    mask = b.mask;
  }
  EXPECT_EQ(mask, "_M_____");
  EXPECT_EQ(c, controlsOf("_M_____"));
}

// Day letters count only in their own place, so MSTWTFS loses its first two days, while week
// digits count anywhere: in _M1 the 1 leaves Tuesday off and sets week 1. Days are read in either
// case, but a small e is no parity letter. All five digits load as five buttons down; it is
// FromControls that releases them.
TEST(DayMask, storedMasksLoadIntoTheControls) {
  const struct {
    const char* mask;
    DayControls controls;
  } cases[] = {
      {"SMTWTFS", controlsOf("SMTWTFS")},
      {"_______", controlsOf("_______")},
      {"_M_____13", controlsOf("_M_____", "13")},
      {"_____F_E", controlsOf("_____F_", "", "E")},
      {"______SO", controlsOf("______S", "", "O")},
      {"_M_____13E", controlsOf("_M_____", "13", "E")},
      {"_______EO", controlsOf("_______", "", "E")},
      {"SMTWTFS12345", controlsOf("SMTWTFS", "12345")},
      // Short masks: the missing days are off.
      {"", controlsOf("_______")},
      {"SM", controlsOf("SM_____")},
      {"_M1", controlsOf("_M_____", "1")},
      // A letter of another day, or any other character, is off; case does not matter.
      {"smtwtfs", controlsOf("SMTWTFS")},
      {"MSTWTFS", controlsOf("__TWTFS")},
      {"X_x_*_?", controlsOf("_______")},
      {"_______e", controlsOf("_______")},
      // Digits count wherever they stand, also among the days; other digits are ignored.
      {"1______", controlsOf("_______", "1")},
      {"_______0679", controlsOf("_______")},
      {"_______31", controlsOf("_______", "13")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DayMask::ToControls(QString::fromLatin1(c.mask)), c.controls) << c.mask;
}

// These masks are already in the form that is written. One such as _______31 would not come back
// unchanged, because its digits load as buttons and are written in rising order as 13.
TEST(DayMask, writtenMasksReadBackUnchanged) {
  for (const char* mask : {"_______", "SMTWTFS", "_M_W_F_", "_M_____13", "______SE", "S_____SO",
                           "SMTWTFS1245", "_____F_5"}) {
    const QString text = QString::fromLatin1(mask);
    EXPECT_EQ(DayMask::FromControls(DayMask::ToControls(text)).mask, text);
  }
  // A short mask is written at full length at the next change.
  EXPECT_EQ(DayMask::FromControls(DayMask::ToControls(u"SM")).mask, "SM_____");
}

// Pressing a button down releases the other group, but letting one go leaves that group alone,
// which the states holding both a digit and a parity letter show. A week number outside 1 to 5
// does nothing, so button 0 does not even release Even.
TEST(DayMask, weekAndParityButtonsExcludeEachOther) {
  using DayMask::EvenSet;
  using DayMask::OddSet;
  using DayMask::WeekButtonSet;
  const DayControls days = controlsOf("S_____S");
  const struct {
    const char* what;
    DayControls after;
    const char* mask;
  } cases[] = {
      {"2nd down, then Even", EvenSet(WeekButtonSet(days, 2, true), true), "S_____SE"},
      {"Even, then 3rd", WeekButtonSet(EvenSet(days, true), 3, true), "S_____S3"},
      {"Even, then Odd", OddSet(EvenSet(days, true), true), "S_____SO"},
      {"Odd, then Even", EvenSet(OddSet(days, true), true), "S_____SE"},
      {"Even released", EvenSet(EvenSet(days, true), false), "S_____S"},
      {"Odd with 1st and 4th", OddSet(controlsOf("S_____S", "14"), true), "S_____SO"},
      {"3rd released keeps Even", WeekButtonSet(controlsOf("S_____S", "3", "E"), 3, false),
       "S_____SE"},
      {"2nd released keeps 4th", WeekButtonSet(controlsOf("S_____S", "24"), 2, false), "S_____S4"},
      {"Even released keeps weeks", EvenSet(controlsOf("S_____S", "2", "E"), false), "S_____S2"},
      {"no 6th button", WeekButtonSet(days, 6, true), "S_____S"},
      {"no 0th button", WeekButtonSet(controlsOf("S_____S", "", "E"), 0, true), "S_____SE"},
  };
  for (const auto& c : cases) EXPECT_EQ(DayMask::FromControls(c.after).mask, c.mask) << c.what;
  // Compared as controls because a mask can hide a button: Even and Odd both down write the same E
  // as Even alone.
  EXPECT_EQ(EvenSet(EvenSet(days, true), false), days);
  EXPECT_EQ(OddSet(EvenSet(days, true), true), controlsOf("S_____S", "", "O"));
}

// Weekdays and Weekends add their days to those already on and clear none, so S______ becomes
// SMTWTF_. No Days clears the seven days but leaves digits and parity.
TEST(DayMask, dayButtonsChangeOnlyTheirDays) {
  const struct {
    const char* what;
    DayControls after;
    const char* mask;
  } cases[] = {
      {"Weekdays on S______", DayMask::Weekdays(controlsOf("S______")), "SMTWTF_"},
      {"Weekends on _M_____", DayMask::Weekends(controlsOf("_M_____")), "SM____S"},
      {"No Days on SMTWTFS2", DayMask::NoDays(controlsOf("SMTWTFS", "2")), "_______2"},
      {"No Days keeps Odd", DayMask::NoDays(controlsOf("_M_____", "", "O")), "_______O"},
      {"Weekdays keeps Even", DayMask::Weekdays(controlsOf("______S", "", "E")), "_MTWTFSE"},
  };
  for (const auto& c : cases) EXPECT_EQ(DayMask::FromControls(c.after).mask, c.mask) << c.what;
}
