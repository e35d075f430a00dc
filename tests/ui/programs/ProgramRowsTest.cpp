#include <gtest/gtest.h>

#include <QStringList>

#include "support/QtPrinters.h"
#include "ui/programs/ProgramRows.h"

namespace {

// Stand-in slot texts, so the cases do not depend on the system's time format.
QStringList slotTexts() {
  QStringList texts;
  for (int slot = 0; slot < 48; ++slot) texts.append(QStringLiteral("t%1").arg(slot));
  return texts;
}

TEST(ProgramRows, lengthLabelsNameTheHoursOfWholeHalfHoursFromOneToEightHours) {
  const struct {
    int minutes;
    const char* label;
  } cases[] = {
      {30, "30m"},
      {60, "60m (1hr)"},
      {90, "90m (1hr 30m)"},
      {120, "120m (2hr)"},
      {150, "150m (2hr 30m)"},
      {180, "180m (3hr)"},
      {210, "210m (3hr 30m)"},
      {240, "240m (4hr)"},
      {270, "270m (4hr 30m)"},
      {300, "300m (5hr)"},
      {330, "330m (5hr 30m)"},
      {360, "360m (6hr)"},
      {390, "390m (6hr 30m)"},
      {420, "420m (7hr)"},
      {450, "450m (7hr 30m)"},
      {480, "480m (8hr)"},
      {45, "45m"},
      {510, "510m"},
      {75, "75m"},
      {0, "0m"},
      {-30, "-30m"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProgramRows::LengthLabel(c.minutes), QString::fromUtf8(c.label)) << c.minutes;
}

TEST(ProgramRows, startTimeListJoinsMaskAndSlotTextPerStartTime) {
  const QStringList texts = slotTexts();
  const struct {
    const char* starttime;
    const char* masks;
    const char* list;
  } cases[] = {
      {"12/36", "_MTWTF_/S_____S", "_MTWTF_ t12, S_____S t36"},
      {"0/1/47", "SMTWTFS/SMTWTFS/_______", "SMTWTFS t0, SMTWTFS t1, _______ t47"},
      {"12", "SMTWTFS12E", "SMTWTFS12E t12"},
      // No start time at all: nothing to show.
      {"", "", ""},
      // A start time without its mask begins with the blank.
      {"12/14", "SMTWTFS", "SMTWTFS t12,  t14"},
      // A field that is no number counts as slot 0; leading digits count as the number.
      {"x/7pm/ 9", "A/B/C", "A t0, B t7, C t9"},
      // A slot outside the day shows no time.
      {"48/-1", "A/B", "A , B "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProgramRows::StartTimeList(c.starttime, c.masks, texts), QString(c.list))
        << c.starttime;
  }
}

TEST(ProgramRows, onlyAnEnabledProgramThatIsNotDisplayedIsItalic) {
  EXPECT_TRUE(ProgramRows::ItalicName(false, true));
  EXPECT_FALSE(ProgramRows::ItalicName(false, false));
  EXPECT_FALSE(ProgramRows::ItalicName(true, true));
  EXPECT_FALSE(ProgramRows::ItalicName(true, false));
}

}  // namespace
