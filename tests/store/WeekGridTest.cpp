#include <gtest/gtest.h>

#include <array>

#include "clock/ClockState.h"
#include "clock/SlotWalk.h"
#include "platform/Calendar.h"
#include "settings/PreferenceValues.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/WeekGrid.h"
#include "store/WeekStation.h"

namespace {

using platform::LocalSeconds;
using WeekGrid::BuildWeekGrid;
using WeekGrid::Grid;
using Programs = std::vector<std::shared_ptr<FormatSegment>>;

const RGBColor kRed{200, 10, 10};
const RGBColor kBlue{10, 10, 200};

double at(int y, int m, int d, int hour = 0, int minute = 0) {
  return LocalSeconds::from(QDate(y, m, d), QTime(hour, minute));
}

// Every day cell that holds text, day by day: "day:slot=text".
QStringList filledCells(const Grid& grid) {
  QStringList cells;
  for (int day = 1; day <= 7; ++day)
    for (int slot = 0; slot <= 48; ++slot)
      if (!grid.at(slot, day).text.isEmpty())
        cells << QString("%1:%2=%3").arg(day).arg(slot).arg(grid.at(slot, day).text);
  return cells;
}

QStringList flightKeys(const Grid& grid) {
  QStringList keys;
  for (const WeekGrid::FlightTimesRow& row : grid.flightTimes) keys << row.texts[7];
  return keys;
}

QStringList records(const Grid& grid) {
  QStringList texts;
  for (const WeekGrid::ConflictRecord& record : grid.conflicts) texts << record.text();
  return texts;
}

// Whether the clock's own next-program check, run a minute before the build lead of
// `start`, names `name` at `start`'s half hour: the 48 half hours it walks from `start` each
// have a slot of their own, so that slot is named only when the program is built then.
bool clockBuildsAt(const QString& name, double start) {
  Module1::NextProgramText.clear();
  Module1::CheckForNextProgram(start - Module1::schBMins * 60.0 - 60);
  const int slot = LocalSeconds::secondsOfDay(start) / 1800;
  return Module1::NextProgramText.contains(u'"' + name + QStringLiteral("\" (") +
                                           Module1::SlotText(slot) + u')');
}

// Each program owns exactly the day cells of the week from `weekStart` that the clock's
// builds of it cover: every half hour from a build (from the Saturday before on) until its
// length ends, at least the one it starts in.
void expectPlacedWhereTheClockBuilds(const Grid& grid, const Programs& programs, double weekStart) {
  Module1::FormatSet = programs;
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const FormatSegment& p = *programs[i];
    std::array<std::array<bool, 8>, 48> built{};
    const int halfHours = std::max(1, p.Lengthmins / 30);
    for (int n = -48; n < 7 * 48; ++n) {
      if (!clockBuildsAt(p.name, weekStart + n * 1800.0)) continue;
      for (int m = std::max(n, 0); m < std::min(n + halfHours, 7 * 48); ++m)
        built[std::size_t(m % 48)][std::size_t(1 + m / 48)] = true;
    }
    for (int slot = 0; slot < 48; ++slot)
      for (int day = 1; day <= 7; ++day)
        EXPECT_EQ(grid.at(slot, day).owner.index == int(i),
                  built[std::size_t(slot)][std::size_t(day)])
            << p.name.toStdString() << " at slot " << slot << ", day " << day;
  }
}

using WeekGridTest = WeekStation;

TEST_F(WeekGridTest, theWorkedExampleRunsPastWednesdayMidnight) {
  WeekGrid::WeekBookings bookings;
  bookings.counts[3][46] = 2;
  bookings.categories[3][46] = " 4 7";
  const Programs programs = {program("Late", "46", "___W___", 120)};
  const Grid grid = BuildWeekGrid(june14, programs, bookings);

  EXPECT_EQ(filledCells(grid),
            QStringList({"4:46=Late", "4:47=\u2935", "5:0=\u2937 Late", "5:1= "}));
  EXPECT_EQ(grid.at(46, 4).scheduleText, "Late");
  EXPECT_EQ(grid.at(47, 4).scheduleText, "\u2935");
  EXPECT_EQ(grid.at(0, 5).scheduleText, "\u2937 Late");
  EXPECT_EQ(grid.at(1, 5).scheduleText, " ");
  // The tag stands on the start day only; every filled cell names its owner.
  EXPECT_EQ(grid.at(46, 4).tag, 0);
  EXPECT_EQ(grid.at(47, 4).tag, 0);
  EXPECT_EQ(grid.at(0, 5).tag, -1);
  EXPECT_EQ(grid.at(1, 5).tag, -1);
  for (auto [slot, day] : {std::pair{46, 4}, {47, 4}, {0, 5}, {1, 5}}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(grid.at(slot, day).color, kRed);
    EXPECT_TRUE(grid.at(slot, day).centred);
    EXPECT_EQ(grid.at(slot, day).owner.index, 0);
    EXPECT_FALSE(grid.at(slot, day).conflict);
  }
  EXPECT_EQ(grid.at(2, 5).color, RGBColor{});
  EXPECT_FALSE(grid.at(45, 4).centred);
  EXPECT_TRUE(grid.conflicts.empty());
  EXPECT_EQ(grid.conflictLists, QStringList({""}));

  ASSERT_EQ(grid.flightTimes.size(), 1u);
  const WeekGrid::FlightTimesRow& row = grid.flightTimes[0];
  EXPECT_EQ(QStringList(row.texts.begin(), row.texts.end()),
            QStringList({" ", "We 17", "11:00 PM", "Late", "120", " 2/0", " 4 7", "346"}));
  EXPECT_EQ(row.dayTag, 3);
  EXPECT_EQ(row.slotTag, 46);
  EXPECT_EQ(row.programTag, 0);
  EXPECT_FALSE(row.italic);
}

TEST_F(WeekGridTest, startEntriesLengthsMasksAndSpotsPlaceAsTheClockReadsThem) {
  const QStringList spotScript = {"spot\t\t\t\t3", "spot\t\t\t\t2.5", "spot\t\t\t\t0.7",
                                  "play\tpl\t\t\tru"};
  const struct {
    const char* what;
    QString starts, masks;
    int length;
    QStringList script;
    QStringList cells;
    QStringList keys;
  } cases[] = {
      {"no masks", "10", "", 60, {}, {}, {}},
      {"no weekday", "10", "_______", 60, {}, {}, {}},
      {"no weekday, even weeks", "10", "_______E", 60, {}, {}, {}},
      {"30 minutes", "10", "_M_____", 30, {}, {"2:10=P"}, {"110"}},
      {"no length", "10", "_M_____", 0, {}, {"2:10=P"}, {"110"}},
      {"a negative length", "10", "_M_____", -90, {}, {"2:10=P"}, {"110"}},
      {"45 minutes", "10", "_M_____", 45, {}, {"2:10=P"}, {"110"}},
      {"60 minutes", "10", "_M_____", 60, {}, {"2:10=P", "2:11= "}, {"110"}},
      {"75 minutes", "10", "_M_____", 75, {}, {"2:10=P", "2:11= "}, {"110"}},
      {"90 minutes", "10", "_M_____", 90, {}, {"2:10=P", "2:11= ", "2:12= "}, {"110"}},
      {"a short mask", "10", "SM", 30, {}, {"1:10=P", "2:10=P"}, {"010", "110"}},
      {"a slot without digits", "x9", "_M_____", 30, {}, {"2:0=P"}, {"100"}},
      {"a fraction of a slot", "47.9", "_M_____", 30, {}, {"2:47=P"}, {"147"}},
      // The clock builds no start for a mask without a start time.
      {"fewer slots than masks", "10", "_M_____/__T____", 30, {}, {"2:10=P"}, {"110"}},
      {"no start times", "", "_M_____", 30, {}, {}, {}},
      {"an empty slot field",
       "/10",
       "_M_____/__T____",
       30,
       {},
       {"2:0=P", "3:10=P"},
       {"100", "210"}},
      {"23:30 past midnight", "47", "_M_____", 60, {}, {"2:47=P \u2935", "3:0=\u2937 P"}, {}},
      {"23:30 for 45 minutes", "47", "_M_____", 45, {}, {"2:47=P \u2935"}, {}},
      {"spots, 2 booked", "10", "_M_____", 30, spotScript, {"2:10=P 2/5"}, {"110"}},
      {"spots after midnight carry the start's figures",
       "46",
       "_M_____",
       90,
       spotScript,
       {"2:46=P 1/5", "2:47=\u2935", "3:0=\u2937 P 1/5"},
       {"146"}},
      {"spot lines of no spots",
       "10",
       "_M_____",
       30,
       {"spot\t\t\t\t0", "spot\t\t\t\tx"},
       {"2:10=P"},
       {"110"}},
  };
  WeekGrid::WeekBookings bookings;
  bookings.counts[1][10] = 2;
  bookings.counts[1][46] = 1;
  bookings.counts[2][0] = 9;  // the cell after midnight shows the start's count, not this
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = program("P", c.starts, c.masks, c.length);
    p->Script = c.script.join('\r');
    const Grid grid = BuildWeekGrid(june14, {p}, bookings);
    EXPECT_EQ(filledCells(grid), c.cells);
    EXPECT_EQ(flightKeys(grid), c.keys);
    EXPECT_TRUE(grid.conflicts.empty());
    expectPlacedWhereTheClockBuilds(grid, {p}, june14);
  }
}

// The week of May 31, 2026: its Sunday is the month's fifth week, Monday to Saturday the
// first, and the Saturday before is a fifth week again. Programs sharing the same masks
// each get the answer of their own day.
TEST_F(WeekGridTest, weekOfMonthMasksSharedByProgramsAnswerForEachDay) {
  const Programs programs = {program("A", "10", "SMTWTFS1", 30), program("B", "10", "SMTWTFS5", 30),
                             program("C", "12/14", "SMTWTFS1/SMTWTFS5", 30),
                             program("W", "47", "______S15", 60)};
  const Grid grid = BuildWeekGrid(at(2026, 5, 31), programs, {});
  expectPlacedWhereTheClockBuilds(grid, programs, at(2026, 5, 31));
  QStringList cells = {"1:0=\u2937 W", "1:10=B", "1:14=C"};
  for (int day = 2; day <= 6; ++day)
    cells << QString("%1:10=A").arg(day) << QString("%1:12=C").arg(day);
  cells << "7:10=A"
        << "7:12=C"
        << "7:47=W \u2935";
  EXPECT_EQ(filledCells(grid), cells);
  EXPECT_TRUE(grid.conflicts.empty());
}

TEST_F(WeekGridTest, theFlightTimesColumnShowsTheFiguresAlsoWhenBothAreZero) {
  auto spots = program("Spots", "10", "_M_____", 30);
  spots->Script = "spot\t0-X\t\t\t3";
  const Grid grid = BuildWeekGrid(june14, {program("Plain", "12", "_M_____", 30), spots}, {});
  ASSERT_EQ(grid.flightTimes.size(), 2u);
  EXPECT_EQ(grid.flightTimes[0].texts[5], " 0/0");
  EXPECT_EQ(grid.flightTimes[1].texts[5], " 0/3");
  EXPECT_EQ(grid.at(10, 2).text, "Spots 0/3");
  EXPECT_EQ(grid.at(10, 2).scheduleText, "Spots");
}

// Sunday's top shows the run of the Saturday before the week shown, when the program started
// then; this week's Saturday marks its own run past midnight.
TEST_F(WeekGridTest, theWeekWrapNeedsTheSaturdayBefore) {
  const double saturdayBefore = june14 - LocalSeconds::kDay;
  const struct {
    const char* what;
    std::optional<double> startDate;
    QStringList cells;
  } cases[] = {
      {"no dates", std::nullopt, {"1:0=\u2937 Sat", "1:1= ", "7:46=Sat", "7:47=\u2935"}},
      {"from that Saturday's 00:00",
       saturdayBefore,
       {"1:0=\u2937 Sat", "1:1= ", "7:46=Sat", "7:47=\u2935"}},
      {"from that Saturday's start",
       saturdayBefore + 23 * 3600,
       {"1:0=\u2937 Sat", "1:1= ", "7:46=Sat", "7:47=\u2935"}},
      {"from a second later", saturdayBefore + 23 * 3600 + 1, {"7:46=Sat", "7:47=\u2935"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = program("Sat", "46", "______S", 120);
    p->StartDate = c.startDate;
    const Grid grid = BuildWeekGrid(june14, {p}, {});
    EXPECT_EQ(filledCells(grid), c.cells);
    // The rows the run reaches are centred whether or not they were filled.
    EXPECT_TRUE(grid.at(0, 1).centred);
    EXPECT_TRUE(grid.at(1, 1).centred);
    EXPECT_FALSE(grid.at(2, 1).centred);
    EXPECT_EQ(grid.at(1, 1).owner.index, c.cells.size() == 4 ? 0 : -1);
  }
  // Only the Saturday before started it (this week's stops first): Sunday's top still shows.
  auto p = program("Sat", "46", "______S", 120);
  p->StopDate = june14 + 3 * LocalSeconds::kDay;
  EXPECT_EQ(filledCells(BuildWeekGrid(june14, {p}, {})), QStringList({"1:0=\u2937 Sat", "1:1= "}));
}

TEST_F(WeekGridTest, badEntriesAndOverlongRunsStayInsideTheGridAndAreLoggedOncePerProgram) {
  const Programs programs = {program("Slots", "-1/48/10", "SMTWTFS/SMTWTFS/_M_____", 30),
                             program("Long", "0", "_M_____", 3000, kBlue),
                             program("Wrap", "46", "______S", 3000, kBlue)};
  for (int build = 0; build < 2; ++build) {
    SCOPED_TRACE(build);
    const Grid grid = BuildWeekGrid(june14, programs, {});
    EXPECT_EQ(grid.at(10, 2).text, "Slots");
    EXPECT_EQ(flightKeys(grid), QStringList({"110", "100", "646"}));
    int monday = 0, tuesday = 0, wednesday = 0, sunday = 0;
    for (int slot = 0; slot < 48; ++slot) {
      monday += !grid.at(slot, 2).text.isEmpty();
      tuesday += !grid.at(slot, 3).text.isEmpty();
      wednesday += !grid.at(slot, 4).text.isEmpty();
      sunday += !grid.at(slot, 1).text.isEmpty();
    }
    EXPECT_EQ(monday, 48);
    EXPECT_EQ(tuesday, 48);  // the run stops at the end of the next day
    EXPECT_EQ(wednesday, 0);
    EXPECT_EQ(sunday, 48);  // over the week wrap too
    // "Long" runs over "Slots" at Monday 5:00: a collision named both ways.
    EXPECT_EQ(records(grid), QStringList({"1\t10\t2", "0\t10\t2"}));
  }
  ASSERT_EQ(logLines.size(), 3) << logLines;
  EXPECT_TRUE(logLines[0].contains("\"Slots\"") && logLines[0].contains("\"-1\""));
  EXPECT_TRUE(logLines[1].contains("\"Long\"") && logLines[1].contains("3000"));
  EXPECT_TRUE(logLines[2].contains("\"Wrap\""));

  // A program changed into another fault is logged again.
  programs[0]->starttime = "49/48/10";
  BuildWeekGrid(june14, programs, {});
  EXPECT_EQ(logLines.size(), 4);
}

// Where two programs meet, the cell keeps the one placed first (the lower index) and the
// collision is recorded for the newcomer and then for the holder: on one day, after
// midnight and over the week wrap, whichever program comes first.
TEST_F(WeekGridTest, collisionsNameBothProgramsWhereverTheyMeet) {
  struct Spec {
    QString starts, masks;
    int length;
  };
  const struct {
    const char* what;
    Spec first, second;  // indexes 0 and 1
    int slot, day;       // the collided cell
    QStringList records;
    QString heldText;
  } cases[] = {
      {"the same start",
       {"10", "_M_____", 30},
       {"10", "_M_____", 30},
       10,
       2,
       {"1\t10\t2", "0\t10\t2"},
       "First"},
      {"a start in a run",
       {"10", "_M_____", 90},
       {"12", "_M_____", 30},
       12,
       2,
       {"1\t12\t2", "0\t12\t2"},
       " "},
      {"a run into a start",
       {"12", "_M_____", 30},
       {"10", "_M_____", 90},
       12,
       2,
       {"1\t12\t2", "0\t12\t2"},
       "First"},
      {"a start after midnight",
       {"46", "_M_____", 120},
       {"1", "__T____", 30},
       1,
       3,
       {"1\t1\t3", "0\t1\t3"},
       " "},
      {"a run after midnight",
       {"1", "__T____", 30},
       {"46", "_M_____", 120},
       1,
       3,
       {"1\t1\t3", "0\t1\t3"},
       "First"},
      {"midnight's row, start",
       {"46", "_M_____", 120},
       {"0", "__T____", 30},
       0,
       3,
       {"1\t0\t3", "0\t0\t3"},
       "\u2937 First"},
      {"midnight's row, run",
       {"0", "__T____", 30},
       {"46", "_M_____", 120},
       0,
       3,
       {"1\t0\t3", "0\t0\t3"},
       "First"},
      {"a start over the wrap",
       {"46", "______S", 120},
       {"1", "S______", 30},
       1,
       1,
       {"1\t1\t1", "0\t1\t1"},
       " "},
      {"a run over the wrap",
       {"1", "S______", 30},
       {"46", "______S", 120},
       1,
       1,
       {"1\t1\t1", "0\t1\t1"},
       "First"},
      {"the wrap's row 0",
       {"0", "S______", 30},
       {"46", "______S", 120},
       0,
       1,
       {"1\t0\t1", "0\t0\t1"},
       "First"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Programs programs = {
        program("First", c.first.starts, c.first.masks, c.first.length, kRed),
        program("Second", c.second.starts, c.second.masks, c.second.length, kBlue)};
    const Grid grid = BuildWeekGrid(june14, programs, {});
    EXPECT_EQ(records(grid), c.records);
    EXPECT_EQ(grid.conflictLists, QStringList({c.records[1], c.records[0]}));
    const WeekGrid::Cell& held = grid.at(c.slot, c.day);
    EXPECT_TRUE(held.conflict);
    EXPECT_EQ(held.text, c.heldText);
    EXPECT_EQ(held.color, kRed);
    EXPECT_EQ(held.owner.index, 0);
    EXPECT_EQ(WeekGrid::OwnerProgram(held.owner, programs), programs[0]);
    // Only the collided cell is marked, and every filled cell has its owner.
    int marked = 0;
    for (int slot = 0; slot < 48; ++slot)
      for (int day = 1; day <= 7; ++day) {
        marked += grid.at(slot, day).conflict;
        EXPECT_EQ(grid.at(slot, day).text.isEmpty(), !grid.at(slot, day).owner.isSet());
      }
    EXPECT_EQ(marked, 1);
  }
}

TEST_F(WeekGridTest, aRunPastMidnightLeavesAnotherProgramsLastRowAlone) {
  // "Other" holds Monday 23:30 with a blank of its own run; "Long" runs through it.
  const Programs programs = {program("Other", "46", "_M_____", 60, kBlue),
                             program("Long", "45", "_M_____", 120, kRed)};
  const Grid grid = BuildWeekGrid(june14, programs, {});
  EXPECT_EQ(grid.at(47, 2).text, " ");
  EXPECT_EQ(grid.at(47, 2).color, kBlue);
  EXPECT_EQ(grid.at(47, 2).tag, 0);
  EXPECT_EQ(grid.at(0, 3).text, "\u2937 Long");
  EXPECT_EQ(grid.at(0, 3).owner.index, 1);
  EXPECT_EQ(records(grid), QStringList({"1\t46\t2", "0\t46\t2", "1\t47\t2", "0\t47\t2"}));
  EXPECT_EQ(grid.conflictLists, QStringList({"0\t46\t2\r0\t47\t2", "1\t46\t2\r1\t47\t2"}));
  EXPECT_EQ((WeekGrid::ConflictRecord{1203, 40, 7}.text()), "1203\t40\t7");
}

TEST_F(WeekGridTest, aHiddenProgramClaimsNothingButOffersItsFreeStarts) {
  auto hidden = program("Hidden", "10", "_M_____", 60);
  hidden->Display = false;
  const Programs hiddenFirst = {hidden, program("Shown", "10/20", "_M_____/_M_____", 30, kBlue)};
  const Grid grid = BuildWeekGrid(june14, hiddenFirst, {});
  EXPECT_EQ(filledCells(grid), QStringList({"2:10=Shown", "2:20=Shown"}));
  EXPECT_EQ(grid.at(10, 2).owner.index, 1);
  EXPECT_TRUE(grid.conflicts.empty());
  ASSERT_EQ(grid.flightTimes.size(), 3u);
  EXPECT_EQ(grid.flightTimes[0].texts[3], "Hidden");
  EXPECT_TRUE(grid.flightTimes[0].italic);
  EXPECT_EQ(grid.flightTimes[0].programTag, 0);
  EXPECT_FALSE(grid.flightTimes[1].italic);

  // Behind a shown program the hidden one neither collides nor offers that start.
  const Programs hiddenSecond = {hiddenFirst[1], hidden};
  const Grid behind = BuildWeekGrid(june14, hiddenSecond, {});
  EXPECT_TRUE(behind.conflicts.empty());
  EXPECT_EQ(flightKeys(behind), QStringList({"110", "120"}));

  // A disabled program is placed nowhere.
  hidden->Display = true;
  hidden->enabled = false;
  const Grid disabled = BuildWeekGrid(june14, {hidden}, {});
  EXPECT_TRUE(filledCells(disabled).isEmpty());
  EXPECT_TRUE(disabled.flightTimes.empty());
}

TEST_F(WeekGridTest, emptySlotsOfTheProgramSetAreSkippedAndOwnersNoticeDeletion) {
  Programs programs = {nullptr, program("Only", "10", "_M_____", 30)};
  const Grid grid = BuildWeekGrid(june14, programs, {});
  EXPECT_EQ(grid.conflictLists, QStringList({"", ""}));
  const WeekGrid::CellOwner owner = grid.at(10, 2).owner;
  EXPECT_EQ(owner.index, 1);
  EXPECT_EQ(WeekGrid::OwnerProgram(owner, programs), programs[1]);
  EXPECT_EQ(WeekGrid::OwnerProgram(grid.at(11, 2).owner, programs), nullptr);

  programs[1] = program("Only", "10", "_M_____", 30);  // another program at that index
  EXPECT_EQ(WeekGrid::OwnerProgram(owner, programs), nullptr);
  programs.pop_back();  // deleted
  EXPECT_EQ(WeekGrid::OwnerProgram(owner, programs), nullptr);
}

// The weeks that hold the clock changes in America/New_York: every column and slot is
// counted on the local wall clock, so 01:30 and 02:00 on Sunday are where they belong and a
// stop date at 01:30 ends the program after its 01:30 start.
TEST_F(WeekGridTest, clockChangeWeeksPlaceEverySlotOnTheWallClock) {
  const struct {
    int month, day;
    QString sunday, saturday;
  } weeks[] = {{3, 8, "Su 8", "Sa 14"}, {11, 1, "Su 1", "Sa 7"}};
  for (const auto& w : weeks) {
    SCOPED_TRACE(w.month);
    const double weekStart = at(2026, w.month, w.day);
    auto stopping = program("Stops", "3/4", "S______/S______", 30);
    stopping->StopDate = at(2026, w.month, w.day, 1, 30);
    auto wrap = program("Wrap", "46", "______S", 120);
    wrap->StartDate = weekStart - LocalSeconds::kDay;  // the Saturday before, 00:00
    const Grid grid = BuildWeekGrid(weekStart,
                                    {program("Half past one", "3", "S______", 30),
                                     program("Two", "4", "S______", 30), stopping, wrap},
                                    {});
    EXPECT_EQ(filledCells(grid), QStringList({"1:0=\u2937 Wrap", "1:1= ", "1:3=Half past one",
                                              "1:4=Two", "7:46=Wrap", "7:47=\u2935"}));
    // "Stops" found 01:30 held and its 02:00 start lies past the stop date.
    EXPECT_EQ(records(grid), QStringList({"2\t3\t1", "0\t3\t1"}));
    ASSERT_EQ(grid.flightTimes.size(), 3u);
    EXPECT_EQ(grid.flightTimes[0].texts[1], w.sunday);
    EXPECT_EQ(grid.flightTimes[0].texts[2], "1:30 AM");
    EXPECT_EQ(grid.flightTimes[1].texts[2], "2:00 AM");
    EXPECT_EQ(grid.flightTimes[2].texts[1], w.saturday);
    EXPECT_EQ(grid.flightTimes[2].texts[7], "646");
  }
}

}  // namespace
