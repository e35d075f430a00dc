#include "clock/MinuteCheck.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "clock/BuildStarter.h"
#include "clock/ClockState.h"
#include "clock/GuardedStep.h"
#include "clock/Housekeeping.h"
#include "clock/SlotWalk.h"
#include "engine/voice/VoiceInserts.h"
#include "log/LogMaintenance.h"
#include "log/Logging.h"
#include "platform/Calendar.h"
#include "platform/MusicApp.h"
#include "settings/PreferenceValues.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/ProgramSet.h"
#include "store/StateReset.h"
#include "store/Stores.h"

namespace Module1 {
namespace {

using platform::LocalSeconds;

// A wall-clock minute that a forward change skipped, waiting for its build pass; the
// skipped range is the wall-clock minutes that did not come that day.
struct SkippedMinute {
  double minute = 0;
  double skippedFrom = 0, skippedTo = 0;
};

struct MinuteState {
  int offset = 0;          // UTC offset (s) of the minute last handled
  qint64 utc = 0;          // that minute as seconds since the epoch
  double holdThrough = 0;  // after a backward change: wall minutes up to this were handled
  std::deque<SkippedMinute> replay;
  std::vector<KeptBuild> kept;
};

MinuteState& state() {
  static MinuteState s;
  return s;
}

FormatSegment* programAt(int index) {
  if (index < 0 || std::size_t(index) >= FormatSet.size()) return nullptr;
  return FormatSet[std::size_t(index)].get();
}

QString keptText(const KeptBuild& build) {
  return QStringLiteral("\"") + build.name + QStringLiteral("\" (") + SlotText(build.slot) +
         QStringLiteral(")");
}

// The running (or queued) build's choice of program and start, which a playlist start
// changes; put back so that the build's end records its own program.
class BuildSelection {
 public:
  BuildSelection() : active_(CancelButtonVisible()), number_(programnumber) {
    if (FormatSegment* program = active_ ? programAt(number_) : nullptr) {
      program_ = program;
      slot_ = program->currentStarttime;
      manual_ = program->ManualBuild;
    }
  }
  void restore() const {
    if (!active_) return;
    programnumber = number_;
    if (program_) {
      program_->currentStarttime = slot_;
      program_->ManualBuild = manual_;
    }
  }

 private:
  bool active_;
  int number_;
  FormatSegment* program_ = nullptr;
  int slot_ = 0;
  bool manual_ = false;
};

void playlistPass(double minute) {
  const BuildSelection building;
  const std::size_t count = FormatSet.size();
  for (std::size_t j = 0; j < count && j < FormatSet.size(); ++j) {
    FormatSegment* program = FormatSet[j].get();
    if (!program) continue;
    program->myIndex = int(j);
    if (program->PlayiTunesPlaylist.isEmpty() || !program->ActiveThisDay(minute)) continue;
    const std::vector<StartEntry> entries = ProgramStartEntries(j);
    for (const StartEntry& entry : entries) {
      if (!EntryMatches(*program, entry, minute)) continue;
      // A start still under way is not replaced.
      if (platform::MusicApp::instance().startInProgress()) continue;
      programnumber = int(j);
      program->currentStarttime = entry.slot;
      program->ManualBuild = false;
      if (program->PlayRotatediniTunes) {
        clockjobs::RunGuarded(
            QStringLiteral("Starting the playlist of \"") + program->name + QStringLiteral("\""),
            [program] { program->StartiTunesPlaylist(true); });
      }
      building.restore();
    }
  }
}

void dailyMaintenance(double present) {
  runningMaintenance = true;
  const auto step = [](const char* what, const std::function<void()>& work) {
    clockjobs::RunGuarded(QStringLiteral("Daily maintenance: ") + QLatin1String(what), work);
  };
  step("returning the week view to this week", [present] {
    WeekViewDate = GetSunMidnight(present);
    RequestWeekRefresh();
  });
  step("rolling the logs", [] { Logging::RollLog(); });
  step("saving the stores", [] {
    store::SaveStores({"programs", "traffic", "tasks", "silence profiles"});
  });
  step("backing up programs and traffic", [] { BackupProgramsAndTraffic(false); });
  step("pruning old combos", [] { PruneCombosFolder(); });
  runningMaintenance = false;
}

void keep(int program, int slot, double start) {
  const FormatSegment* segment = programAt(program);
  if (!segment) return;
  for (const KeptBuild& build : state().kept)
    if (build.program == program && build.start == start) return;
  KeptBuild build{program, segment->name, slot, start};
  Logging::LogIt(QStringLiteral("<time>Build of ") + keptText(build) +
                 QStringLiteral(" kept: its build minute came during another build"));
  state().kept.push_back(std::move(build));
}

void buildPass(double minute) {
  // A quit waits for the running build: nothing more is built or kept.
  if (QuitPending()) return;
  const double start = minute + schBMins * 60.0;
  for (std::size_t l = 0; l < FormatSet.size(); ++l) {
    const FormatSegment* program = FormatSet[l].get();
    if (!program || !program->ActiveThisDay(start)) continue;
    for (const StartEntry& entry : ProgramStartEntries(l)) {
      if (!EntryMatches(*program, entry, start)) continue;
      // One build per minute: the one that would have started is kept for later.
      if (CancelButtonVisible()) {
        keep(int(l), entry.slot, start);
      } else {
        StartBuild(int(l), entry.slot, false);
      }
      return;
    }
  }
}

bool isMidnight(double minute) { return LocalSeconds::secondsOfDay(minute) == 0; }

void handleMinute(double minute, double present) {
  playlistPass(minute);
  if (!runningMaintenance && isMidnight(minute)) dailyMaintenance(present);
  buildPass(minute);
}

void replayOne(double present) {
  if (state().replay.empty()) return;
  const SkippedMinute skipped = state().replay.front();
  state().replay.pop_front();
  if (!runningMaintenance && isMidnight(skipped.minute)) dailyMaintenance(present);
  // A start that did not come either has nothing to build.
  const double start = skipped.minute + schBMins * 60.0;
  if (start >= skipped.skippedFrom && start < skipped.skippedTo) return;
  buildPass(skipped.minute);
}

void queueSkipped(double from, double to) {
  for (double m = from; m < to; m += 60) state().replay.push_back({m, from, to});
}

// The minute of a moment on its own wall clock (LocalSeconds, seconds 0).
double wallMinute(const QDateTime& moment) {
  const double local = LocalSeconds::from(moment.date(), moment.time());
  return local - LocalSeconds::secondsOfDay(local) % 60 - (local - std::floor(local));
}

// `now` moved by some seconds, in its own zone; a moment with a fixed offset (what the
// clock's timer passes) stands for local time, whose offset there may differ.
QDateTime movedBy(const QDateTime& now, qint64 secs) {
  if (now.timeSpec() == Qt::OffsetFromUTC)
    return QDateTime::fromMSecsSinceEpoch(now.toMSecsSinceEpoch() + secs * 1000);
  return now.addSecs(secs);
}

qint64 utcMinute(const QDateTime& moment) {
  const qint64 secs = moment.toSecsSinceEpoch();
  return secs - ((secs % 60) + 60) % 60;
}

}  // namespace

// The gaps are measured in real time (UTC), so that a change of the UTC offset is not
// taken for a gap or a set-back; the minutes handled are wall-clock minutes.
void CheckProgram(const QDateTime& now) {
  const QueuedStartHold hold;
  const double present = LocalSeconds::from(now.date(), now.time());
  const qint64 utc = utcMinute(now);
  MinuteState& s = state();

  const bool first = lastCheckTotalSeconds == 0;
  const qint64 gap = first ? 0 : utc - s.utc;
  if (!first && gap == 0) return replayOne(present);
  if (gap < 0) {
    // The clock was set back.
    LastScheduledMark.clear();
    s.holdThrough = 0;
  }
  // After a gap of two or three minutes the oldest missed minute is handled, one per call.
  qint64 target = gap == 120 || gap == 180 ? s.utc + 60 : utc;
  for (;;) {
    const QDateTime moment = target == utc ? now : movedBy(now, target - utc);
    const double minute = wallMinute(moment);
    const int offset = moment.offsetFromUtc();
    if (gap > 0) {
      if (offset < s.offset) {
        // Clocks went back: the wall minutes up to the last one handled come again.
        s.holdThrough = std::max(s.holdThrough, lastCheckTotalSeconds);
      } else if (offset > s.offset && target == s.utc + 60) {
        // Clocks went forward between two successive minutes: the wall minutes between
        // them never come, so their build passes are replayed.
        queueSkipped(lastCheckTotalSeconds + 60, minute);
      }
    }
    lastCheckTotalSeconds = minute;
    s.offset = offset;
    s.utc = target;
    if (s.holdThrough != 0 && minute <= s.holdThrough) {
      // Handled before the clocks went back.
      if (target == utc) return replayOne(present);
      target += 60;
      continue;
    }
    s.holdThrough = 0;
    return handleMinute(minute, present);
  }
}

const std::vector<KeptBuild>& KeptBuilds() { return state().kept; }

bool StartNextKeptBuild(double now) {
  std::vector<KeptBuild>& kept = state().kept;
  while (!kept.empty()) {
    if (CancelButtonVisible() || QuitPending()) return false;
    const KeptBuild build = kept.front();
    kept.erase(kept.begin());
    const FormatSegment* program = programAt(build.program);
    if (!program || program->name != build.name) {
      Logging::LogIt(QStringLiteral("<time>Kept build of ") + keptText(build) +
                     QStringLiteral(" dropped: the program is no longer in the list"));
      continue;
    }
    if (now >= build.start + program->Lengthmins * 60.0) {
      Logging::LogIt(QStringLiteral("<time>Kept build of ") + keptText(build) +
                     QStringLiteral(" dropped: the program has ended"));
      continue;
    }
    Logging::LogIt(QStringLiteral("<time>Starting the kept build of ") + keptText(build));
    StartBuild(build.program, build.slot, false);
    return true;
  }
  return false;
}

void ResetClockState() {
  state() = MinuteState{};
  lastCheckTotalSeconds = 0;
  runningMaintenance = false;
  ResetSlotWalkState();
}

}  // namespace Module1

namespace {

[[maybe_unused]] const bool kStateResetRegistered =
    store::RegisterReset(store::ResetRank::Clock, "minute check", &Module1::ResetClockState);

}  // namespace
