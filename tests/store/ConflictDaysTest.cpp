#include <gtest/gtest.h>

#include "store/ConflictDays.h"

namespace {

using ConflictDays::StartRow;

QStringList slotTexts() {
  QStringList texts;
  for (int slot = 0; slot < 48; ++slot) texts << QString("slot %1").arg(slot);
  return texts;
}

QString record(int program, int slot, int day) {
  return QString("%1\t%2\t%3").arg(program).arg(slot).arg(day);
}

StartRow at(int slot, const QString& mask = "SMTWTFS") {
  return {mask, QString("slot %1").arg(slot)};
}

TEST(ConflictDays, aStartTimeCountsAsFarBackAsTheLengthReachesAtMostThreeHalfHours) {
  const std::vector<StartRow> rows = {at(20), at(19), at(18), at(17), at(16)};
  const QString conflict = record(0, 20, 2);
  const struct {
    int lengthIndex;
    QStringList lists;
  } cases[] = {
      {-1, {"2", "", "", "", ""}},  // no length chosen
      {0, {"2", "", "", "", ""}},   // 30 minutes: the slot itself
      {1, {"2", "2", "", "", ""}},  // 60 minutes: one half hour before too
      {2, {"2", "2", "2", "", ""}},   {3, {"2", "2", "2", "2", ""}},  // two hours
      {15, {"2", "2", "2", "2", ""}},  // eight hours: still three half hours
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lengthIndex);
    EXPECT_EQ(ConflictDays::ForRows(conflict, rows, c.lengthIndex, slotTexts()), c.lists);
  }
}

TEST(ConflictDays, recordsMatchOnTheirDayInTheirOrderAndBadOnesAreSkipped) {
  const std::vector<StartRow> rows = {at(1), at(47), at(10, "S_T____"), at(10, "SM")};
  const QStringList records = {
      record(0, 1, 3),  record(2, 1, 1),   // both on the start slot, in this order
      record(0, 1, 3),                     // a repeat
      record(0, 0, 4),                     // before midnight's first slot: not slot 47
      record(1, 10, 2), record(1, 10, 3),  // Monday is off in row 2, on in row 3
      record(1, 10, 5),                    // past the short mask's end: off
      "0\t48\t1",       "0\t10\t0",       "0\t10\t8", "0\tx\t1", "0\t10", "",
  };
  EXPECT_EQ(ConflictDays::ForRows(records.join('\r'), rows, 15, slotTexts()),
            QStringList({"3,1,3", "", "3", "2"}));
  EXPECT_EQ(ConflictDays::ForRows("", rows, 15, slotTexts()), QStringList({"", "", "", ""}));
}

TEST(ConflictDays, theMarkersOfADayList) {
  const std::array<bool, 7> none{};
  EXPECT_EQ(ConflictDays::Markers(""), none);
  EXPECT_EQ(ConflictDays::Markers("2,5,2"),
            (std::array<bool, 7>{false, true, false, false, true, false, false}));
  EXPECT_EQ(ConflictDays::Markers("0,9,x"), none);
}

}  // namespace
