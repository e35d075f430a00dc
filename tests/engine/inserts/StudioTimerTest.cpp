/*
 * Checks MakeStudioTime against a table: kind 1 gives a clock time counted on from the start, kind
 * 2 a length in hours, minutes and seconds, and other kinds give nothing.
 */
#include <gtest/gtest.h>

#include "platform/Calendar.h"
#include "store/FormatSegment.h"
#include "support/QtPrinters.h"

using platform::LocalSeconds;

TEST(StudioTimer, turnsTheScriptFieldIntoTheItemField) {
  const double sixPm = LocalSeconds::from(QDate(2026, 6, 10), QTime(18, 0));
  // 90:30 on from 23:30 passes midnight and gives 1:00:30.
  const double halfPastEleven = LocalSeconds::from(QDate(2026, 6, 10), QTime(23, 30));
  // A fraction of a minute counts for kind 1 (1.5 gives 1,30) but is cut for kind 2 (1,0).
  struct Case {
    const char* field;
    double start;
    const char* item;
  } cases[] = {
      {"1,0:00", sixPm, "T,18,0,0"},
      {"1,5:30", sixPm, "T,18,5,30"},
      {"1,90:30", halfPastEleven, "T,1,0,30"},
      {"1,1.5:00", sixPm, "T,18,1,30"},
      {"2,3:30", sixPm, "L,0,3,30"},
      {"2,59:59", sixPm, "L,0,59,59"},
      {"2,60:00", sixPm, "L,1,0,0"},
      {"2,75:05", sixPm, "L,1,15,5"},
      {"2,495:00", sixPm, "L,8,15,0"},
      {"2,3:75", sixPm, "L,0,3,75"},
      {"2,1.5:00", sixPm, "L,0,1,0"},
      {"0,5:00", sixPm, ""},
      {"3,5:00", sixPm, ""},
      {"", sixPm, ""},
      // Unreadable parts count 0.
      {"1,x:y", sixPm, "T,18,0,0"},
      {"2", sixPm, "L,0,0,0"},
  };
  FormatSegment program;
  for (const Case& c : cases)
    EXPECT_EQ(program.MakeStudioTime(c.field, c.start), c.item) << c.field;
}
