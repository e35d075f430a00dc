/*
 * Runs the start time list functions over pairs of slash-joined texts, one holding half-hour slots
 * and the other the day masks that belong to them by position. The table tests turn a result into
 * one line of text with describe and build the wanted line with expected, so an answered pair and
 * a refusal are compared the same way. Both helpers give the word "refused" for a refusal, one
 * from an empty optional and the other from a null text. Slots run from 0 to 47 and a list holds
 * at most 48 of them. Many rows use lists of unequal length, where a mask must not slide to
 * another slot.
 */
#include <gtest/gtest.h>

#include "store/StartTimeList.h"
#include "support/QtPrinters.h"

using StartTimeList::Lists;

namespace {

// The order matters: the start text comes first and the mask text second, as the braces fill Lists
// by position.
Lists lists(const char* starttime, const char* daysoftheweek) {
  return {QString::fromLatin1(starttime), QString::fromLatin1(daysoftheweek)};
}

// Takes an optional so that it serves both results and inputs: a plain Lists converts to a filled
// one, which is how the failure messages print c.before. The pair "10/14" and "A/B" becomes "10/14
// | A/B", so an empty mask list still shows as "10 | ".
std::string describe(const std::optional<Lists>& l) {
  if (!l) return "refused";
  return (l->starttime + QStringLiteral(" | ") + l->daysoftheweek).toStdString();
}

// A case's expected result: both texts, or nullptr for a refusal.
std::string expected(const char* starttime, const char* daysoftheweek) {
  // The start text alone decides. A row with a start text must therefore give a mask text too, if
  // only "", because adding a null pointer to a std::string is undefined.
  if (!starttime) return "refused";
  return std::string(starttime) + " | " + daysoftheweek;
}

}  // namespace

// An empty text holds no entry, but otherwise the count is the slashes plus one, so "/" is two
// empty entries.
TEST(StartTimeList, countsEntriesOfTheStartList) {
  EXPECT_EQ(StartTimeList::Count(u""), 0);
  EXPECT_EQ(StartTimeList::Count(u"12"), 1);
  EXPECT_EQ(StartTimeList::Count(u"12/36/47"), 3);
  EXPECT_EQ(StartTimeList::Count(u"/"), 2);
}

// The new slot is the last slot plus the whole half hours in the length, wrapped into 0 to 47.
// Slot 46 with 120 minutes gives 46 + 4 = 50, which wraps to 2, while 45 minutes count as one half
// hour and 29 as none. Going back 30 minutes from slot 0 must give 47, not -1. The largest int
// leaves 31 when divided by 48, so 60 minutes more give 33. An empty start list begins at slot 0
// with the mask "_______", whatever masks were left over.
TEST(StartTimeList, appendFollowsTheLastStartByTheLength) {
  // In the rows with too few masks, the gap is filled before the new mask is added: two slots with
  // one mask get "_______" for the second, and that blank is then copied. With too many, the new
  // mask goes in at the new slot's place and pushes the extras back. An empty mask list counts as
  // one empty mask for the single slot, so its copy makes "/".
  const struct {
    Lists before;
    // In minutes; it may be negative or longer than a day.
    int length;
    const char *starttime, *days;
  } cases[] = {
      {lists("", ""), 60, "0", "_______"},
      {lists("", "SMTWTFS"), 60, "0", "_______"},
      {lists("10/14", "SMTWTFS/_M_____"), 60, "10/14/16", "SMTWTFS/_M_____/_M_____"},
      {lists("46", "S______"), 120, "46/2", "S______/S______"},
      {lists("47", "S______"), 30, "47/0", "S______/S______"},
      {lists("10", "_M_____"), 45, "10/11", "_M_____/_M_____"},
      {lists("10", "_M_____"), 480, "10/26", "_M_____/_M_____"},
      {lists("10", "_M_____"), 1440, "10/10", "_M_____/_M_____"},
      {lists("10", "_M_____"), 29, "10/10", "_M_____/_M_____"},
      // Lengths the editor does not offer still give a slot with a time.
      {lists("10", "_M_____"), -30, "10/9", "_M_____/_M_____"},
      {lists("0", "_M_____"), -30, "0/47", "_M_____/_M_____"},
      {lists("10", "_M_____"), 2880 + 60, "10/12", "_M_____/_M_____"},
      {lists("40", "_M_____"), 510, "40/9", "_M_____/_M_____"},
      // Hand-edited slots: the leading number, 0 for none.
      {lists("52", "S______"), 60, "52/6", "S______/S______"},
      {lists("10/x", "S______/_M_____"), 60, "10/x/2", "S______/_M_____/_M_____"},
      {lists("10/", "S______/_M_____"), 60, "10//2", "S______/_M_____/_M_____"},
      // An absurd slot reads as the largest int; the sum must not overflow.
      {lists("99999999999", "S______"), 60, "99999999999/33", "S______/S______"},
      // Mask lists out of step: the new mask pairs with the new slot.
      {lists("10/14", "SMTWTFS"), 60, "10/14/16", "SMTWTFS/_______/_______"},
      {lists("10", "SMTWTFS/_M_____"), 60, "10/12", "SMTWTFS/SMTWTFS/_M_____"},
      {lists("10", ""), 60, "10/12", "/"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(StartTimeList::Append(c.before, c.length)), expected(c.starttime, c.days))
        << describe(c.before) << " + " << c.length << " min";
}

// The three masks differ, so a copy of the first or the middle one would show. The text past the
// seventh character must come along in the copy.
TEST(StartTimeList, appendCopiesTheLastMaskNotAnother) {
  const auto after = StartTimeList::Append(lists("12/36/40", "SMTWTFS/_M_____13/______SE"), 60);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->daysoftheweek, "SMTWTFS/_M_____13/______SE/______SE");
}

TEST(StartTimeList, appendStopsAtTheSlotsAProgramFileKeeps) {
  Lists full = lists("", "");
  // The first pass puts in slot 0 and every later one adds a half hour, so pass k appends slot k
  // and the last one is 47.
  for (int k = 0; k < 48; ++k) {
    const auto next = StartTimeList::Append(full, 30);
    // The fatal check must come before the dereference, as an empty optional has no value to read.
    ASSERT_TRUE(next) << k;
    full = *next;
  }
  EXPECT_EQ(StartTimeList::Count(full.starttime), 48);
  EXPECT_EQ(full.starttime.section(u'/', -1), "47");
  // The number of entries causes this refusal, not the time: slot 47 plus 30 minutes would
  // otherwise wrap to 0.
  EXPECT_FALSE(StartTimeList::Append(full, 30));
}

// Masks are first matched to the number of slots and then lose the same row. Three slots with the
// one mask "A" count as "A", "" and "", so deleting row 0 leaves "/". Two slots with "A/B/C/D"
// keep only "A/B", and deleting row 0 leaves "B". Deleting row 1 of "/14" leaves one empty entry,
// whose text is "", the same as an empty list.
TEST(StartTimeList, deleteKeepsTheOthersInOrderAndPaired) {
  const Lists three = lists("12/36/40", "SMTWTFS/_M_____13/______SE");
  const struct {
    Lists before;
    int row;
    const char *starttime, *days;
  } cases[] = {
      {three, 0, "36/40", "_M_____13/______SE"},
      {three, 1, "12/40", "SMTWTFS/______SE"},
      {three, 2, "12/36", "SMTWTFS/_M_____13"},
      {lists("12", "SMTWTFS"), 0, "", ""},
      {three, -1, nullptr, nullptr},
      {three, 3, nullptr, nullptr},
      {lists("", "SMTWTFS"), 0, nullptr, nullptr},
      // Empty entries stay entries, so the masks behind them keep their partners.
      {lists("10//16", "A/B/C"), 0, "/16", "B/C"},
      {lists("10//16", "A/B/C"), 1, "10/16", "A/C"},
      {lists("/14", "A/B"), 1, "", "A"},
      // A short mask list: missing masks are empty entries; extra masks go with no slot.
      {lists("10/14/16", "A"), 0, "14/16", "/"},
      {lists("10/14/16", "A/B"), 2, "10/14", "A/B"},
      {lists("10/14", "A/B/C/D"), 0, "14", "B"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(StartTimeList::Delete(c.before, c.row)), expected(c.starttime, c.days))
        << describe(c.before) << " row " << c.row;
}

// The selection goes to the row above the deleted one, stays at 0 when the top row went, and is -1
// when nothing is left.
TEST(StartTimeList, selectionAfterDelete) {
  const struct {
    // remaining counts the rows after the delete, which is why the failure message adds one to it.
    int row, remaining, selected;
  } cases[] = {{2, 2, 1}, {1, 2, 0}, {0, 2, 0}, {0, 0, -1}, {3, 3, 2}};
  for (const auto& c : cases)
    EXPECT_EQ(StartTimeList::RowAfterDelete(c.row, c.remaining), c.selected)
        << c.row << " of " << c.remaining + 1;
}

// The target is the row the entry has after the move: taking 12 out of "12/36/40" leaves "36/40",
// and putting it back at row 2 gives "36/40/12". Row and target must both exist in both lists.
// With masks "A/B", a move from 0 to 1 is made but one from 0 to 2 is refused, since there is no
// third mask to trade places with.
TEST(StartTimeList, moveRearrangesBothListsAlike) {
  const Lists three = lists("12/36/40", "A/B/C");
  const struct {
    Lists before;
    int row, target;
    const char *starttime, *days;
  } cases[] = {
      {three, 0, 2, "36/40/12", "B/C/A"},
      {three, 2, 0, "40/12/36", "C/A/B"},
      {three, 1, 2, "12/40/36", "A/C/B"},
      {three, 1, 1, "12/36/40", "A/B/C"},
      {lists("12", "A"), 0, 0, "12", "A"},
      // Refused: nothing to move, or a row or target outside either list.
      {lists("", ""), 0, 0, nullptr, nullptr},
      {three, -1, 0, nullptr, nullptr},
      {three, 0, 3, nullptr, nullptr},
      {three, 3, 0, nullptr, nullptr},
      {three, 0, -1, nullptr, nullptr},
      {lists("12/36/40", "A/B"), 2, 0, nullptr, nullptr},
      {lists("12/36/40", "A/B"), 0, 2, nullptr, nullptr},
      {lists("12/36", ""), 1, 0, nullptr, nullptr},
      // Inside both lists the move is made; an extra mask stays behind them.
      {lists("12/36/40", "A/B"), 0, 1, "36/12/40", "B/A"},
      {lists("12/36", "A/B/C"), 1, 0, "36/12", "B/A/C"},
      {lists("12/36", "A/B/C"), 0, 2, nullptr, nullptr},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(StartTimeList::Move(c.before, c.row, c.target)),
              expected(c.starttime, c.days))
        << describe(c.before) << " row " << c.row << " to " << c.target;
}

// The drop position is counted while the dragged row is still in the list. Taking that row out
// moves the rows behind it up by one, so a position behind the dragged row is lowered by one: row
// 0 dropped before row 3 lands on 2. A position at or above the dragged row stays as it is.
TEST(StartTimeList, dropBeforeARowGivesTheTargetRow) {
  const struct {
    int dropBefore, dragged, target;
  } cases[] = {
      {0, 2, 0}, {1, 2, 1}, {2, 2, 2}, {3, 2, 2}, {4, 0, 3}, {3, 0, 2}, {1, 0, 0}, {0, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StartTimeList::DropTarget(c.dropBefore, c.dragged), c.target)
        << "row " << c.dragged << " before " << c.dropBefore;

  // Row 0 of three dropped at the end (before row 3) becomes the last entry.
  const auto moved =
      StartTimeList::Move(lists("12/36/40", "A/B/C"), 0, StartTimeList::DropTarget(3, 0));
  EXPECT_EQ(describe(moved), expected("36/40/12", "B/C/A"));
}

// The row is checked against the start list alone, so "x/52" with a single mask accepts row 1. The
// old entry need not be a valid slot, and the unreadable "x" beside it is kept as it stands. The
// new slot must be from 0 to 47; it is refused rather than wrapped, unlike in Append.
TEST(StartTimeList, setSlotChangesOnlyItsEntry) {
  const Lists three = lists("12/36/40", "A/B/C");
  const struct {
    Lists before;
    int row, slot;
    const char *starttime, *days;
  } cases[] = {
      {three, 1, 38, "12/38/40", "A/B/C"},    {three, 0, 40, "40/36/40", "A/B/C"},
      {three, 2, 0, "12/36/0", "A/B/C"},      {three, 2, 47, "12/36/47", "A/B/C"},
      {lists("x/52", "A"), 1, 5, "x/5", "A"}, {three, 1, 48, nullptr, nullptr},
      {three, 1, -1, nullptr, nullptr},       {three, 3, 5, nullptr, nullptr},
      {three, -1, 5, nullptr, nullptr},       {lists("", "A"), 0, 5, nullptr, nullptr},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(StartTimeList::SetSlot(c.before, c.row, c.slot)),
              expected(c.starttime, c.days))
        << describe(c.before) << " row " << c.row << " slot " << c.slot;
}

// The row must exist in the start list, however many masks there are. Setting row 2 when only one
// mask exists fills row 1 with "_______" first; without that the new mask would land on row 1. A
// mask with a slash in it is refused because it would read back as two entries and shift those
// behind it.
TEST(StartTimeList, setMaskChangesOnlyItsEntry) {
  const Lists three = lists("12/36/40", "SMTWTFS/_M_____/______S");
  const struct {
    Lists before;
    int row;
    const char* mask;
    const char *starttime, *days;
  } cases[] = {
      {three, 1, "_MT____", "12/36/40", "SMTWTFS/_MT____/______S"},
      {three, 0, "_______2", "12/36/40", "_______2/_M_____/______S"},
      {three, 2, "", "12/36/40", "SMTWTFS/_M_____/"},
      {lists("12", ""), 0, "_M_____", "12", "_M_____"},
      // A short mask list is padded up to the row, so no entry moves.
      {lists("12/36/40", "SMTWTFS"), 2, "_M_____", "12/36/40", "SMTWTFS/_______/_M_____"},
      {lists("12/36/40", "SMTWTFS"), 1, "_M_____", "12/36/40", "SMTWTFS/_M_____"},
      // Extra masks behind the start list are kept.
      {lists("12", "A/B"), 0, "_M_____", "12", "_M_____/B"},
      {three, 3, "_M_____", nullptr, nullptr},
      {three, -1, "_M_____", nullptr, nullptr},
      {lists("", "A"), 0, "_M_____", nullptr, nullptr},
      {three, 0, "SM/TWTF", nullptr, nullptr},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(StartTimeList::SetMask(c.before, c.row, QString::fromLatin1(c.mask))),
              expected(c.starttime, c.days))
        << describe(c.before) << " row " << c.row << " mask " << c.mask;
}

// Stricter than the reading Append does: "52" and "x" are no slot here, while Append counts on
// from 52 and from 0. A fraction is dropped, so "12.5" is 12, but a leading space, a trailing
// letter or a missing whole part gives no slot.
TEST(StartTimeList, aSlotIsAWholeNumberFromZeroTo47) {
  const struct {
    const char16_t* field;
    int slot;  // -1: no slot
  } cases[] = {{u"0", 0},   {u"47", 47}, {u"12.5", 12}, {u"+3", 3},   {u"52", -1},  {u"48", -1},
               {u"-1", -1}, {u"x", -1},  {u"", -1},     {u" 12", -1}, {u"12a", -1}, {u".5", -1}};
  for (const auto& c : cases) {
    // -1 can stand for no slot because a real slot is never below 0.
    EXPECT_EQ(StartTimeList::SlotOf(c.field).value_or(-1), c.slot)
        << QString::fromUtf16(c.field).toStdString();
  }
}
