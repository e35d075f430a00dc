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

TEST(ConflictDays, aStartTimeCountsAsFarBackAsTheLengthReaches) {
  const std::vector<StartRow> rows = {at(20), at(19), at(18), at(17), at(16), at(5)};
  const QString conflict = record(0, 20, 2);
  const struct {
    int lengthIndex;
    QStringList lists;
  } cases[] = {
      {-1, {"2", "", "", "", "", ""}},  // no length chosen
      {0, {"2", "", "", "", "", ""}},   // 30 minutes: the slot itself
      {1, {"2", "2", "", "", "", ""}},  // 60 minutes: one half hour before too
      {2, {"2", "2", "2", "", "", ""}},     {3, {"2", "2", "2", "2", "", ""}},  // two hours
      {15, {"2", "2", "2", "2", "2", "2"}},  // eight hours: from 12:30 on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lengthIndex);
    EXPECT_EQ(ConflictDays::ForRows(conflict, rows, c.lengthIndex, slotTexts()), c.lists);
  }
}

// A run past midnight meets its conflict on the next day: the start of the day before is
// named, with its own day, also from Sunday back into Saturday.
TEST(ConflictDays, aConflictAfterMidnightNamesTheStartOfTheDayBefore) {
  const std::vector<StartRow> rows = {at(46, "_M_____"), at(47, "______S"), at(46), at(1)};
  const struct {
    QString record;
    int lengthIndex;
    QStringList lists;
  } cases[] = {
      {record(0, 0, 3), 3, {"2", "", "2", ""}},   // Tuesday 00:00 from Monday 23:00
      {record(0, 1, 1), 3, {"", "7", "7", "1"}},  // Sunday 00:30 from Saturday 23:00 and 23:30
      {record(0, 1, 1), 2, {"", "7", "", "1"}},   // ninety minutes reach back to 23:30 only
      {record(0, 0, 3), 0, {"", "", "", ""}},     // half an hour stays on its day
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record.toStdString());
    EXPECT_EQ(ConflictDays::ForRows(c.record, rows, c.lengthIndex, slotTexts()), c.lists);
  }
}

TEST(ConflictDays, recordsMatchOnTheirDayInTheirOrderAndBadOnesAreSkipped) {
  const std::vector<StartRow> rows = {at(1), at(47), at(10, "S_T____"), at(10, "SM")};
  const QStringList records = {
      record(0, 1, 3),  record(2, 1, 1),   // both on the start slot, in this order
      record(0, 1, 3),                     // a repeat
      record(0, 0, 4),                     // half an hour from 23:30 never reaches it
      record(1, 10, 2), record(1, 10, 3),  // Monday is off in row 2, on in row 3
      record(1, 10, 5),                    // past the short mask's end: off
      "0\t48\t1",       "0\t10\t0",       "0\t10\t8", "0\tx\t1", "0\t10", "",
  };
  EXPECT_EQ(ConflictDays::ForRows(records.join('\r'), rows, 0, slotTexts()),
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
