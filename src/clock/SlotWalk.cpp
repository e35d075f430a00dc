/*
 * Works out which program starts, runs or is due for building at a given moment. SlotWalk is the
 * common search: it steps through half hours from a start moment and returns the first program
 * entry that fits, while the callers choose the start, the direction and an extra test, and put
 * the result into the clock's globals or start a build. The split start texts are cached per
 * program and split again when the text changes. CheckForCurrentProgram has to run before
 * CheckforCurrentTimeList, which reads the program, day and slot it leaves behind.
 */
#include "clock/SlotWalk.h"

#include <QSet>
#include <cmath>
#include <limits>

#include "clock/BuildStarter.h"
#include "clock/ClockHooks.h"
#include "clock/ClockState.h"
#include "clock/GuardedStep.h"
#include "engine/builder/BuildDisplay.h"
#include "log/Logging.h"
#include "platform/Calendar.h"
#include "settings/PreferenceValues.h"
#include "settings/WindowSettings.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/StateReset.h"
#include "store/TextValues.h"

namespace Module1 {
namespace {

using platform::LocalSeconds;

constexpr double kHalfHour = 1800.0;
constexpr int kSteps = 48;

QSet<QString>& loggedBadSlots() {
  static QSet<QString> logged;
  return logged;
}

// The slot of the start entry through which the program on air came on air (-1: none).
int& slotOnAir() {
  static int slot = -1;
  return slot;
}

void logBadSlotOnce(const FormatSegment& program) {
  // The start text is part of the key, so a program edited to another bad value is logged again.
  const QString key = program.name + u'\t' + program.starttime;
  if (loggedBadSlots().contains(key)) return;
  loggedBadSlots().insert(key);
  const QString text = QStringLiteral("Program \"") + program.name +
                       QStringLiteral("\" has a start time outside 0 to 47 (\"") +
                       program.starttime + QStringLiteral("\"); that start is never scheduled");
  LogHook::LogBoth(QStringLiteral("<time>") + text, text);
}

// Minute and second of the hour of a moment (the seconds with their fraction).
double secondsIntoHour(double moment) {
  const double intoDay = moment - LocalSeconds::midnight(moment);
  return intoDay - 3600.0 * std::floor(intoDay / 3600.0);
}

// The start of the moment's half hour, its seconds kept.
double halfHourStartKeepingSeconds(double moment) {
  // For example, 10:47:20 has minute 47, so 17 minutes are taken off, giving 10:30:20. The seconds
  // do no harm, as SlotAt looks at whole minutes.
  const double intoHour = secondsIntoHour(moment);
  const int minute = int(intoHour / 60);
  return moment - 60.0 * (minute < 30 ? minute : minute - 30);
}

// The first half-hour boundary strictly after the moment's minute, its seconds kept.
double nextHalfHourKeepingSeconds(double moment) {
  // For example, 10:12 gives 10:30 and 10:47 gives 11:00; 10:30 itself also gives 11:00, never its
  // own half hour.
  const double intoHour = secondsIntoHour(moment);
  const int minute = int(intoHour / 60);
  return moment - 60.0 * minute + (minute < 30 ? kHalfHour : 2 * kHalfHour);
}

// A program's entries as last split, with the week filter's last answer per entry (it
// depends on the mask and the date only, and a walk meets at most two dates).
struct ParsedProgram {
  QString starttime, daysoftheweek, name;
  std::vector<StartEntry> entries;
  std::vector<std::pair<qint64, bool>> weekAnswer;  // day number, admitted
};

std::vector<ParsedProgram>& parsedPrograms() {
  static std::vector<ParsedProgram> parsed;
  return parsed;
}

ParsedProgram& parsedAt(std::size_t index, const FormatSegment& program) {
  std::vector<ParsedProgram>& parsed = parsedPrograms();
  // Index j here belongs to FormatSet[j]. If programs change places, the comparison below notices
  // the different texts and splits them again.
  if (parsed.size() != FormatSet.size()) parsed.resize(FormatSet.size());
  ParsedProgram& p = parsed[index];
  if (p.starttime != program.starttime || p.daysoftheweek != program.daysoftheweek ||
      p.name != program.name || (p.entries.empty() && !program.starttime.isEmpty())) {
    p.starttime = program.starttime;
    p.daysoftheweek = program.daysoftheweek;
    p.name = program.name;
    p.entries = StartEntries(program);
    // The lowest possible number stands for "not asked yet", so the first question about an entry
    // always reaches the program.
    p.weekAnswer.assign(p.entries.size(), {std::numeric_limits<qint64>::min(), false});
  }
  return p;
}

bool weekAdmits(ParsedProgram& parsed, std::size_t k, const FormatSegment& program, double at) {
  const qint64 day = qint64(std::floor(at / LocalSeconds::kDay));
  auto& answer = parsed.weekAnswer[k];
  if (answer.first != day) answer = {day, program.ActiveThisWkOfMonth(at, parsed.entries[k].mask)};
  return answer.second;
}

// A mask has one character per day, counted from 1, and an underscore switches the day off. With
// "_x" day 2 is held, day 1 is not, and day 3 lies beyond the mask and is not held either.
bool maskHoldsDay(const QString& mask, int day) {
  return day >= 1 && day <= mask.size() && mask[day - 1] != u'_';
}

void applyLabelRule() {
  QString& label = Preferences::Window().NextLastScheduleLabel;
  // A label that does not begin with "Next" is kept once something has been scheduled.
  // NextProgramText itself begins with "Next", so a label written here can be replaced by the
  // following check.
  if (label.left(4) == QLatin1String("Next") || LastScheduledText.isEmpty()) {
    label = NextProgramText;
    engine::CurrentBuildDisplay().SetNextLastScheduleLabel(label);
  }
}

}  // namespace

// The k-th start between slashes belongs to the k-th mask. A start without a mask keeps the
// entry's default one.
std::vector<StartEntry> StartEntries(const FormatSegment& program) {
  std::vector<StartEntry> entries;
  if (program.starttime.isEmpty()) return entries;
  const QStringList starts = program.starttime.split(u'/');
  const QStringList masks = program.daysoftheweek.split(u'/');
  entries.reserve(std::size_t(starts.size()));
  bool bad = false;
  for (qsizetype k = 0; k < starts.size(); ++k) {
    StartEntry entry;
    entry.slot = store::leadingInteger(starts[k]);
    if (entry.slot < 0 || entry.slot > 47) {
      // A bad start stays in the list as -1 instead of being dropped, so that entry positions
      // still agree with those in the program's text. With "12/50" the entries are 12 and -1.
      entry.slot = -1;
      bad = true;
    }
    if (k < masks.size()) entry.mask = masks[k];
    entries.push_back(std::move(entry));
  }
  if (bad) logBadSlotOnce(program);
  return entries;
}

// 10:30:45 is minute 630 of the day and gives slot 21; 10:31 gives -1.
int SlotAt(double candidate) {
  const int minuteOfDay = LocalSeconds::secondsOfDay(candidate) / 60;
  return minuteOfDay % 30 == 0 ? minuteOfDay / 30 : -1;
}

bool EntryMatches(const FormatSegment& program, const StartEntry& entry, double candidate) {
  // The three tests have no side effects, so the cheap ones go first.
  if (entry.slot < 0 || entry.slot != SlotAt(candidate)) return false;
  if (!maskHoldsDay(entry.mask, platform::dayOfWeek(LocalSeconds::date(candidate)))) return false;
  return program.ActiveThisWkOfMonth(candidate, entry.mask);
}

std::optional<SlotMatch> SlotWalk(double start, WalkDirection direction,
                                  const WalkTest& extraTest) {
  const std::size_t count = FormatSet.size();
  // The first parsedAt call brings the cache to the size of FormatSet, so the later calls do not
  // move its elements and these pointers stay valid.
  std::vector<ParsedProgram*> programs(count, nullptr);
  for (std::size_t j = 0; j < count; ++j)
    if (FormatSet[j]) programs[j] = &parsedAt(j, *FormatSet[j]);
  const double step = direction == WalkDirection::Forward ? kHalfHour : -kHalfHour;
  double at = start;
  for (int n = 0; n < kSteps; ++n, at += step) {
    const int slot = SlotAt(at);
    // The steps are whole half hours, so a start off the half-hour minute would fail here each
    // time and find nothing. Callers align it first.
    if (slot < 0) continue;
    const int day = platform::dayOfWeek(LocalSeconds::date(at));
    // At the same half hour the program earlier in FormatSet wins, then its earlier entry.
    for (std::size_t j = 0; j < count && j < FormatSet.size(); ++j) {
      const FormatSegment* program = FormatSet[j].get();
      if (!program || !programs[j] || !program->ActiveThisDay(at)) continue;
      ParsedProgram& parsed = *programs[j];
      for (std::size_t k = 0; k < parsed.entries.size(); ++k) {
        const StartEntry& entry = parsed.entries[k];
        if (entry.slot != slot || !maskHoldsDay(entry.mask, day)) continue;
        if (!weekAdmits(parsed, k, *program, at)) continue;
        // A refusal only passes over this entry; the walk goes on to other programs and half
        // hours.
        if (extraTest && !extraTest(*program, at)) continue;
        // The entry number counts from 1, so callers that store an index subtract 1.
        return SlotMatch{int(j), int(k) + 1, slot, at};
      }
    }
  }
  return std::nullopt;
}

// The result refers into the cache and changes with it; a caller whose loop may alter programs
// should take a copy.
const std::vector<StartEntry>& ProgramStartEntries(std::size_t index) {
  static const std::vector<StartEntry> none;
  if (index >= FormatSet.size() || !FormatSet[index]) return none;
  return parsedAt(index, *FormatSet[index]).entries;
}

QString SlotText(int slot) {
  if (slot >= 0 && slot < HourArray.size()) return HourArray[slot];
  // Stands in when HourArray has no text for the slot: slot 21 is 37800 seconds after midnight,
  // 10:30.
  return platform::shortTimeText(QTime(0, 0).addSecs(slot * 1800));
}

void CheckForNextProgram(double now) {
  const double lead = schBMins * 60.0;
  // The search runs over program starts, and the lead is taken off again for the text. With
  // schBMins at 15 and the time 10:20, it begins at 11:00, and a match there is shown as 10:45.
  const double first = nextHalfHourKeepingSeconds(now + lead);
  if (const auto match = SlotWalk(first, WalkDirection::Forward)) {
    const FormatSegment& program = *FormatSet[std::size_t(match->program)];
    NextProgramText = QStringLiteral("Next to be scheduled: \"") + program.name +
                      QStringLiteral("\" (") + SlotText(match->slot) + QStringLiteral(") @ ") +
                      platform::shortTimeText(LocalSeconds::time(match->at - lead));
    NextUpFormatSeg = match->program;
    NextUpTime = match->entry - 1;
  } else {
    NextProgramText = QStringLiteral("Next to be scheduled: Nothing within the next 24 hours");
  }
  applyLabelRule();
}

void CheckForCurrentProgram(double now) {
  const double from = halfHourStartKeepingSeconds(now);
  const int minuteOfDay = LocalSeconds::secondsOfDay(now) / 60;
  // The row and column follow the time even when no program is on air.
  CurrentWeekViewRow = minuteOfDay / 30;
  CurrentWeekViewColumn = platform::dayOfWeek(LocalSeconds::date(now));
  const auto match =
      SlotWalk(from, WalkDirection::Backward, [now](const FormatSegment& program, double at) {
        // Passes over programs that have ended. At 10:20 a 90-minute program from 09:00 is found
        // on the third step, as it runs until 10:30.
        return now < at + program.Lengthmins * 60.0;
      });
  if (!match) {
    CurrentFormatSet = -1;
    CurrentHourArrayText.clear();
    slotOnAir() = -1;
    return;
  }
  CurrentFormatSet = match->program;
  CurrentHourArrayText = SlotText(match->slot);
  slotOnAir() = match->slot;
  const FormatSegment& program = *FormatSet[std::size_t(match->program)];
  const auto& switchProfile = CurrentClockHooks().silenceSwitch;
  // The switch is called at each check while such a program is on air, not only when the program
  // changes.
  if (program.SilSenProf.isEmpty() || !switchProfile) return;
  const bool switched = clockjobs::RunGuarded(
      QStringLiteral("Switching the silence profile for \"") + program.name + u'"',
      [&switchProfile, &match] { switchProfile(match->program); });
  // A failed check leaves the program marked but no start time on air.
  if (!switched) {
    CurrentHourArrayText.clear();
    // With no slot on air, CheckforCurrentTimeList returns no rows until a later check succeeds.
    slotOnAir() = -1;
  }
}

QList<int> CheckforCurrentTimeList(double) {
  QList<int> rows;
  if (CurrentFormatSet < 0 || std::size_t(CurrentFormatSet) >= FormatSet.size() ||
      !FormatSet[std::size_t(CurrentFormatSet)] || slotOnAir() < 0)
    return rows;
  const std::vector<StartEntry>& entries = ProgramStartEntries(std::size_t(CurrentFormatSet));
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const QString& mask = entries[k].mask;
    const int day = CurrentWeekViewColumn;
    // Unlike in maskHoldsDay, a mask too short for the day counts as holding it.
    const bool holdsToday = day < 1 || day > mask.size() || mask[day - 1] != u'_';
    if (entries[k].slot == slotOnAir() && holdsToday) rows << int(k);
  }
  return rows;
}

void CheckForWhatShouldBeScheduled(double now) {
  const double coveredAt = now + schBMins * 60.0;
  // Cuts the moment to the exact half hour, without seconds, because the match is compared as text
  // with LastScheduledMark below.
  const double from = LocalSeconds::midnight(coveredAt) +
                      kHalfHour * std::floor(LocalSeconds::secondsOfDay(coveredAt) / kHalfHour);
  const auto match =
      SlotWalk(from, WalkDirection::Backward, [coveredAt](const FormatSegment& program, double at) {
        return coveredAt < at + program.Lengthmins * 60.0;
      });
  if (!match) return;
  // The mark already names this start, so it is not built a second time.
  if (LastScheduledMark == platform::sqlDateTimeText(LocalSeconds::toDateTime(match->at))) return;
  Logging::LogIt(
      QStringLiteral("On startup, scheduling the current/upcoming program that was missed."));
  StartBuildNow(match->program, match->slot, false);
}

void CheckForCurrentSchedulePeriod(double now) {
  // No build lead is added here: this is the next program to start, not the next to be built.
  if (const auto match = SlotWalk(nextHalfHourKeepingSeconds(now), WalkDirection::Forward)) {
    NextFormatSeg = match->program;
    NextTime = match->entry - 1;
  }
}

// Also called by ResetClockState, so a full reset may run it twice; the second run changes
// nothing.
void ResetSlotWalkState() {
  loggedBadSlots().clear();
  parsedPrograms().clear();
  slotOnAir() = -1;
}

}  // namespace Module1

namespace {

[[maybe_unused]] const bool kStateResetRegistered =
    store::RegisterReset(store::ResetRank::Clock, "slot walk", &Module1::ResetSlotWalkState);

}  // namespace
