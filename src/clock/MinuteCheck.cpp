#include "clock/MinuteCheck.h"

#include <cmath>
#include <deque>

#include "clock/BuildStarter.h"
#include "clock/GuardedStep.h"
#include "clock/Housekeeping.h"
#include "clock/SlotWalk.h"
#include "engine/voice/VoiceInserts.h"
#include "log/LogMaintenance.h"
#include "log/Logging.h"
#include "platform/Calendar.h"
#include "platform/MusicApp.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/ProgramSet.h"
#include "store/Stores.h"

namespace Module1 {
namespace {

using platform::LocalSeconds;

struct MinuteState {
  int offset = 0;             // UTC offset (s) of the minute last handled
  double holdThrough = 0;     // after a backward change: minutes up to this were handled
  std::deque<double> replay;  // minutes skipped by a forward change, build pass only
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
  const double minute = state().replay.front();
  state().replay.pop_front();
  if (!runningMaintenance && isMidnight(minute)) dailyMaintenance(present);
  buildPass(minute);
}

}  // namespace

void CheckProgram(const QDateTime& now) {
  const double present = LocalSeconds::from(now.date(), now.time());
  double d = present - LocalSeconds::secondsOfDay(present) % 60 - (present - std::floor(present));
  const int offset = now.offsetFromUtc();
  MinuteState& s = state();

  if (s.holdThrough != 0) {
    if (d <= s.holdThrough && offset == s.offset) return replayOne(present);
    s.holdThrough = 0;
  }
  if (d == lastCheckTotalSeconds) return replayOne(present);

  if (lastCheckTotalSeconds != 0 && offset != s.offset) {
    const double change = offset - s.offset;
    // One real minute later, the wall clock moved by the change as well.
    if (d - lastCheckTotalSeconds - change == 60) {
      if (change > 0) {
        for (double m = lastCheckTotalSeconds + 60; m < d; m += 60) s.replay.push_back(m);
      } else {
        // The repeated hour: every minute in it was handled before the change.
        s.holdThrough = lastCheckTotalSeconds;
        s.offset = offset;
        return;
      }
    }
  }

  if (d < lastCheckTotalSeconds) {
    LastScheduledMark.clear();
  } else if (d - lastCheckTotalSeconds == 120) {
    d -= 60;
  } else if (d - lastCheckTotalSeconds == 180) {
    d -= 120;
  }
  lastCheckTotalSeconds = d;
  s.offset = offset;
  handleMinute(d, present);
}

const std::vector<KeptBuild>& KeptBuilds() { return state().kept; }

bool StartNextKeptBuild(double now) {
  std::vector<KeptBuild>& kept = state().kept;
  while (!kept.empty()) {
    if (CancelButtonVisible()) return false;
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
