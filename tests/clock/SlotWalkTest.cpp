/*
 * Tests the four walks over the programs' start slots: next to build, on air, missed at start-up
 * and next period. Each test fills Module1::FormatSet, runs a check for a fixed moment and reads
 * the result from the clock's globals or from the recorded build starts. A slot is a half hour of
 * the day, so 20 is 10:00 and 47 is 23:30. The checks share those globals, so state left by one
 * run can show in the next unless it is reset.
 */
#include "clock/ClockState.h"
#include "clock/ClockStation.h"
#include "clock/SlotWalk.h"
#include "settings/PreferenceValues.h"
#include "settings/WindowSettings.h"

namespace {

class SlotWalkChecks : public ClockStation {};

// The walks of the next program to build, the program on air, the missed program at
// start-up and the next schedule period, one case each: the programs as "name slots
// length [mask]" and what the check found.
TEST_F(SlotWalkChecks, findTheProgramTheirWalkLooksFor) {
  // Selects the function called below and also where its result is read, since each check reports
  // in a different place.
  enum class Check { NextToBuild, OnAir, Missed, NextPeriod };
  struct Case {
    const char* name;
    Check check;
    QDateTime now;
    // A fourth field gives one day mask per slot, seven characters from Sunday to Saturday:
    // "__T____" is Tuesday only.
    QStringList programs;  // "name|slots|length|masks"
    QString found;         // NextProgramText, on-air "index text", the build, or "index entry"
  };
  const QDateTime monday = at(2026, 6, 8, 0, 0);
  // Counts on from Monday's midnight, so an hour of 24 reaches the next day: on(24, 30) is Tuesday
  // 00:30.
  const auto on = [&](int h, int m, int s = 0) { return monday.addSecs(h * 3600 + m * 60 + s); };
  // With the lead of 20 minutes, slot 20 is built at 9:40. At exactly 9:40 that build no longer
  // counts as next, so slot 21 is reported, built at 10:10. The missed cases fit a look from now
  // plus the lead: 10:40 gives 11:00, just when a 60 minute program from 10:00 ends, so nothing is
  // built. At 10:45 it gives 11:05, which a 6:00 program of 360 minutes still covers.
  const std::vector<Case> cases = {
      {"none",
       Check::NextToBuild,
       on(9, 0),
       {},
       "Next to be scheduled: Nothing within the next 24 hours"},
      {"build due now is not reported",
       Check::NextToBuild,
       on(9, 40),
       {"A|20|60", "B|21|60"},
       "Next to be scheduled: \"B\" (10:30 AM) @ 10:10 AM"},
      {"a minute before",
       Check::NextToBuild,
       on(9, 39, 30),
       {"A|20|60", "B|21|60"},
       "Next to be scheduled: \"A\" (10:00 AM) @ 9:40 AM"},
      {"9:12 starts at 10:00",
       Check::NextToBuild,
       on(9, 12),
       {"A|19|60", "B|22|60"},
       "Next to be scheduled: \"B\" (11:00 AM) @ 10:40 AM"},
      {"lower index wins",
       Check::NextToBuild,
       on(9, 0),
       {"A|20|60", "B|20|60"},
       "Next to be scheduled: \"A\" (10:00 AM) @ 9:40 AM"},
      {"tomorrow only, built before midnight",
       Check::NextToBuild,
       on(23, 0),
       {"A|0|60|__T____"},
       "Next to be scheduled: \"A\" (12:00 AM) @ 11:40 PM"},
      {"bad slot and short mask never match, the walk goes on",
       Check::NextToBuild,
       on(9, 0),
       {"Bad|60/20|60|SMTWTFS/SMTWTFS", "Short|20|60|S", "C|22|60"},
       "Next to be scheduled: \"Bad\" (10:00 AM) @ 9:40 AM"},
      {"on air from 10:00 to 10:59", Check::OnAir, on(10, 59, 59), {"A|20|60"}, "0 10:00 AM"},
      {"ended at 11:00", Check::OnAir, on(11, 0), {"A|20|60"}, "-1 "},
      {"shorter later program",
       Check::OnAir,
       on(10, 15),
       {"Long|16|240", "Short|20|30"},
       "1 10:00 AM"},
      {"long one found behind the ended one",
       Check::OnAir,
       on(10, 45),
       {"Long|16|240", "Short|20|30"},
       "0 8:00 AM"},
      {"same half hour, lower index",
       Check::OnAir,
       on(10, 5),
       {"A|20|60", "B|20|60"},
       "0 10:00 AM"},
      {"since yesterday 23:30", Check::OnAir, on(24, 30), {"Night|47|120"}, "0 11:30 PM"},
      {"9:50 builds 10:00", Check::Missed, on(9, 50), {"A|20|60"}, "build 0 20"},
      {"11:00 before 10:00", Check::Missed, on(10, 45), {"A|20|120", "B|22|60"}, "build 1 22"},
      {"ended: the earlier long one",
       Check::Missed,
       on(10, 45),
       {"Six|12|360", "A|20|60"},
       "build 0 12"},
      {"ends exactly at t", Check::Missed, on(10, 40), {"A|20|60"}, ""},
      {"23:50 looks at tomorrow", Check::Missed, on(23, 50), {"Tue|0|60|__T____"}, "build 0 0"},
      {"9:10 finds 9:30", Check::NextPeriod, on(9, 10), {"Now|18|60", "Soon|19|60"}, "1 0"},
      {"9:30 exactly finds 10:00",
       Check::NextPeriod,
       on(9, 30),
       {"Now|19|60", "Later|18/20|60"},
       "1 1"},
      {"nothing: -1 kept", Check::NextPeriod, on(9, 30), {"Off|20|60|_______"}, "-1 -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected texts name programs by index, so each case must number its own from 0.
    Module1::FormatSet.clear();
    Module1::ResetClockState();
    // A period walk that finds nothing leaves both values alone; without this the last case would
    // show the "1 1" of the case before it.
    Module1::NextFormatSeg = Module1::NextTime = -1;
    events.clear();
    Module1::schBMins = 20;
    for (const QString& line : c.programs) {
      const QStringList f = line.split('|');
      // Without a fourth field the mask is empty, which addProgram turns into every day for each
      // slot.
      addProgram(f[0], f[1], f[2].toInt(), f.size() > 3 ? f[3] : QString());
    }
    const double now = seconds(c.now);
    switch (c.check) {
      case Check::NextToBuild:
        Module1::CheckForNextProgram(now);
        EXPECT_EQ(Module1::NextProgramText, c.found);
        break;
      case Check::OnAir:
        Module1::CheckForCurrentProgram(now);
        // With nothing on air the text is empty, which leaves "-1 " with its trailing blank.
        EXPECT_EQ(QString::number(Module1::CurrentFormatSet) + ' ' + Module1::CurrentHourArrayText,
                  c.found);
        break;
      case Check::Missed:
        Module1::CheckForWhatShouldBeScheduled(now);
        // More than one start would be joined by ";" and fail, so this also proves that a single
        // build was asked for.
        EXPECT_EQ(events.join(';'), c.found);
        break;
      case Check::NextPeriod:
        Module1::CheckForCurrentSchedulePeriod(now);
        EXPECT_EQ(QString("%1 %2").arg(Module1::NextFormatSeg).arg(Module1::NextTime), c.found);
        break;
    }
  }
  // The bad slot was logged once for its program, though walked many times.
  EXPECT_EQ(errorLog().count("\"Bad\" has a start time outside 0 to 47"), 1);
}

TEST_F(SlotWalkChecks, missedProgramSkipsTheStartLastBuilt) {
  Module1::schBMins = 20;
  addProgram("A", "20");
  addProgram("B", "20");
  // The mark holds a start time and no program, so it rules out "B" as well as "A", both at 10:00.
  Module1::LastScheduledMark = "2026-06-08 10:00:00";
  Module1::CheckForWhatShouldBeScheduled(seconds(at(2026, 6, 8, 9, 50)));
  EXPECT_TRUE(events.isEmpty());
  // With the mark gone the same moment finds the 10:00 start again, and the lower index is built.
  Module1::LastScheduledMark.clear();
  Module1::CheckForWhatShouldBeScheduled(seconds(at(2026, 6, 8, 9, 50)));
  EXPECT_EQ(events, QStringList({"build 0 20"}));
  EXPECT_TRUE(Logging::OnScreen().text().contains(
      "On startup, scheduling the current/upcoming program that was missed."));
}

TEST_F(SlotWalkChecks, nextProgramLineFollowsTheLabelRule) {
  addProgram("A", "20");
  const double now = seconds(at(2026, 6, 8, 9, 0));
  // A reference, so that setting it below changes the stored label that the check reads and
  // writes.
  QString& label = Preferences::Window().NextLastScheduleLabel;
  struct Case {
    QString label, lastScheduled, after;
  };
  const QString next = "Next to be scheduled: \"A\" (10:00 AM) @ 9:40 AM";
  // The label gives way to the next program except in the second case, where it shows the current,
  // non-empty last scheduled text. NextProgramText is updated in all three.
  for (const Case& c :
       std::vector<Case>{{"Next to be scheduled: old", "Last scheduled: x", next},
                         {"Last scheduled: x", "Last scheduled: x", "Last scheduled: x"},
                         {"Last scheduled: x", "", next}}) {
    label = c.label;
    Module1::LastScheduledText = c.lastScheduled;
    Module1::CheckForNextProgram(now);
    EXPECT_EQ(label, c.after);
    EXPECT_EQ(Module1::NextProgramText, next);
  }
}

TEST_F(SlotWalkChecks, seeAProgramEditedBetweenWalks) {
  // Edits through this reference reach the program inside FormatSet, so a walk relying on slots or
  // masks remembered from an earlier call would fail here.
  FormatSegment& program = addProgram("A", "20");
  const double now = seconds(at(2026, 6, 8, 9, 0));
  Module1::CheckForNextProgram(now);
  EXPECT_EQ(Module1::NextProgramText, "Next to be scheduled: \"A\" (10:00 AM) @ 9:40 AM");
  program.starttime = "22";
  Module1::CheckForNextProgram(now);
  EXPECT_EQ(Module1::NextProgramText, "Next to be scheduled: \"A\" (11:00 AM) @ 10:40 AM");
  program.daysoftheweek = "_______";
  Module1::CheckForNextProgram(now);
  EXPECT_EQ(Module1::NextProgramText, "Next to be scheduled: Nothing within the next 24 hours");
  // "A" stays in the list with no day on, so the walk has to pass over it to reach the new
  // program.
  addProgram("B", "21");
  Module1::CheckForNextProgram(now);
  EXPECT_EQ(Module1::NextProgramText, "Next to be scheduled: \"B\" (10:30 AM) @ 10:10 AM");
}

TEST_F(SlotWalkChecks, onAirSetsTheWeekCellTheProfileAndTheTimeRows) {
  // Ends at 2:00, long before the checks, and makes the index of "Show" 1, distinct from a plain
  // 0.
  addProgram("Other", "2");
  FormatSegment& show = addProgram("Show", "16/20/16", 240, "SMTWTFS/SMTWTFS/S_TWTFS");
  show.SilSenProf = "Studio";
  QList<int> switched;
  Module1::ClockHooks hooks;
  // The hook refers to a local list; the fixture's TearDown removes it before another test runs.
  hooks.silenceSwitch = [&](int program) { switched << program; };
  Module1::SetClockHooks(hooks);
  Module1::CheckForCurrentProgram(seconds(at(2026, 6, 8, 8, 45)));
  // The row is the half hour of the moment, 8:45 being 17, and not the program's start slot 16.
  EXPECT_EQ(Module1::CurrentWeekViewRow, 17);
  EXPECT_EQ(Module1::CurrentWeekViewColumn, 2);
  EXPECT_EQ(Module1::CurrentFormatSet, 1);
  EXPECT_EQ(switched, QList<int>({1}));
  // Monday: the third entry's mask has Monday off.
  EXPECT_EQ(Module1::CheckforCurrentTimeList(0), QList<int>({0}));
  // Still on air five minutes later but without a profile, the show causes no second switch.
  show.SilSenProf.clear();
  Module1::CheckForCurrentProgram(seconds(at(2026, 6, 8, 8, 50)));
  EXPECT_EQ(switched.size(), 1);
  // Even the 10:00 start, 240 minutes long, ended at 14:00, so the program and its time rows are
  // both cleared.
  Module1::CheckForCurrentProgram(seconds(at(2026, 6, 8, 23, 0)));
  EXPECT_EQ(Module1::CurrentFormatSet, -1);
  EXPECT_TRUE(Module1::CheckforCurrentTimeList(0).isEmpty());
}

}  // namespace
