#include "traffic/FlightRuns.h"

#include <QElapsedTimer>
#include <QHash>
#include <QStringList>
#include <QThread>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Calendar.h"
#include "platform/DoEvents.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "traffic/ProgramSlots.h"
#include "traffic/TrafficModule.h"
#include "traffic/TrafficText.h"
#include "traffic/TrafficViews.h"

namespace TrafficModule {

namespace {

constexpr double kDay = 86400.0;
constexpr double kWeek = 7 * kDay;
constexpr double kHalfHour = 1800.0;
constexpr double kNever = std::numeric_limits<double>::infinity();

// A program that starts at a slot key, with the day mask of its first entry there.
struct Candidate {
  std::shared_ptr<FormatSegment> program;
  QString mask;
  bool anyWeek = false;  // a mask of just seven characters admits every week
  QString entryTail;     // ") Name_of_program 60m"
};

// The programs that could answer for one slot key, in program order, and the span of
// dates in which any of them can be active.
struct KeyCandidates {
  std::vector<Candidate> programs;
  double firstActive = kNever;
  double lastActive = -kNever;
};

// Slot keys' candidates, worked out on first use and forgotten whenever the event loop
// has run (a program may have been edited meanwhile).
class CandidateCache {
 public:
  explicit CandidateCache(int lastProgram) : lastProgram_(lastProgram) {}

  std::shared_ptr<const KeyCandidates> of(const QString& probeKey) {
    auto found = byKey_.constFind(probeKey);
    if (found != byKey_.constEnd()) return *found;
    auto made = std::make_shared<KeyCandidates>();
    const auto& set = Module1::FormatSet;
    for (int i = 0; i <= lastProgram_ && static_cast<size_t>(i) < set.size(); ++i) {
      const std::shared_ptr<FormatSegment>& program = set[i];
      if (!program || !PlacesSpots(*program)) continue;
      std::optional<QString> mask = CompareTextMask(compareText(i, *program), probeKey);
      if (!mask) continue;
      const bool anyWeek = mask->toUtf8().size() == 7;
      const QString tail = QLatin1String(") ") + QString(program->name).replace(' ', '_') + ' ' +
                           QString::number(program->Lengthmins) + 'm';
      made->programs.push_back({program, *mask, anyWeek, tail});
      const double from = program->StartDate.value_or(-kNever);
      const double to = program->StopDate.value_or(kNever);
      if (program->enabled && from <= to) {
        made->firstActive = std::min(made->firstActive, from);
        made->lastActive = std::max(made->lastActive, to);
      }
    }
    byKey_.insert(probeKey, made);
    return made;
  }
  void forget() {
    byKey_.clear();
    texts_.clear();
  }

 private:
  const QString& compareText(size_t index, const FormatSegment& program) {
    if (texts_.size() <= index) texts_.resize(index + 1);
    if (!texts_[index]) texts_[index] = ProgramCompareText(program);
    return *texts_[index];
  }

  int lastProgram_;
  QHash<QString, std::shared_ptr<const KeyCandidates>> byKey_;
  std::vector<std::optional<QString>> texts_;
};

// Gives the event loop a turn after about 10 ticks (1/60 s), then every 5 ticks.
class Yielder {
 public:
  explicit Yielder(CandidateCache& cache) : cache_(cache) { timer_.start(); }

  // False when the housekeeping timer asked the evaluation to stop.
  bool step() {
    // The clock is read every 32 steps: far finer than a tick, and cheap.
    if (++steps_ % 32 != 0 || timer_.elapsed() <= nextMs_) return true;
    nextMs_ = timer_.elapsed() + 5 * 1000 / 60;
    platform::DoEvents();
    cache_.forget();
    if (RedoRefreshWeek) return false;
    platform::DoEvents();
    QThread::msleep(10);
    platform::DoEvents();
    return true;
  }

 private:
  CandidateCache& cache_;
  QElapsedTimer timer_;
  qint64 nextMs_ = 10 * 1000 / 60;
  unsigned steps_ = 0;
};

struct KeyPattern {
  double offset = 0;  // from the week's Sunday 00:00
  std::shared_ptr<const KeyCandidates> candidates;
};

// The flight's week, worked out once: for each slot key, the programs that could answer
// for it, and the span of dates in which any of them can be active.
struct WeeklyPattern {
  std::vector<KeyPattern> keys;
  double firstActive = kNever;
  double lastActive = -kNever;
  bool anyActive() const { return firstActive <= lastActive; }
};

WeeklyPattern patternOf(const TrafficFlight& flight, CandidateCache& cache) {
  WeeklyPattern pattern;
  for (const QString& key : flight.FlightTimes) {
    KeyPattern slot;
    const QStringView first = QStringView(key).left(1), last = QStringView(key).right(2);
    slot.offset = LeadingNumber(first) * kDay + LeadingNumber(last) * kHalfHour;
    slot.candidates = cache.of(first.toString() + last.toString());
    pattern.firstActive = std::min(pattern.firstActive, slot.candidates->firstActive);
    pattern.lastActive = std::max(pattern.lastActive, slot.candidates->lastActive);
    pattern.keys.push_back(std::move(slot));
  }
  return pattern;
}

// The program that answers for the slot at moment, as IsThereAProgramatThisTime does.
const Candidate* answerAt(const KeyPattern& slot, double moment) {
  for (const Candidate& c : slot.candidates->programs) {
    if (!c.program->ActiveThisDay(moment)) continue;
    if (c.anyWeek || c.program->ActiveThisWkOfMonth(moment, c.mask)) return &c;
  }
  return nullptr;
}

// "2025-03-03 06:00 (Mon" of an entry.
QString entryHead(double moment) {
  const QDate day = platform::LocalSeconds::date(moment);
  const int seconds = platform::LocalSeconds::secondsOfDay(moment);
  char16_t head[18];
  auto put = [&head](int at, int value, int digits) {
    for (int i = digits - 1; i >= 0; --i, value /= 10) head[at + i] = u'0' + value % 10;
  };
  int year = 0, month = 0, dayOfMonth = 0;
  day.getDate(&year, &month, &dayOfMonth);
  put(0, year % 10000, 4);
  head[4] = head[7] = u'-';
  put(5, month, 2);
  put(8, dayOfMonth, 2);
  head[10] = u' ';
  put(11, seconds / 3600, 2);
  head[13] = u':';
  put(14, seconds / 60 % 60, 2);
  head[16] = u' ';
  head[17] = u'(';
  QString text = QString::fromUtf16(head, 18);
  const int weekday = platform::dayOfWeek(day) - 1;
  if (weekday < Module1::WeekArray.size()) text += Module1::WeekArray[weekday];
  return text;
}

struct Runs {
  qint64 past = 0;
  qint64 future = 0;
  QStringList entries;
};

// Walks the weeks from the one holding Start, as long as runs can still be found. Weeks
// that cannot add a run (before any answering program is active, after the last one
// stops, or before now once the past count is capped) are stepped over, so the cost
// follows the runs found, not the distance to Stop. False when asked to stop.
bool scanWeeks(const TrafficFlight& flight, const WeeklyPattern& pattern, double now, Runs& runs,
               Yielder& yielder) {
  if (!pattern.anyActive()) return true;
  const double start = *flight.Start, stop = *flight.Stop;
  double week = Module1::GetSunMidnight(start);
  // A key lies less than two weeks after its week's start, so earlier weeks hold no run.
  if (pattern.firstActive > -kNever)
    week = std::max(week, Module1::GetSunMidnight(pattern.firstActive) - 2 * kWeek);
  if (week > stop) return true;
  const double nowWeek = Module1::GetSunMidnight(now);
  for (;;) {
    if (runs.past < kRunsCap && now > week) {
      for (const KeyPattern& slot : pattern.keys) {
        const double at = week + slot.offset;
        if (start <= at && at < stop && at < now) {
          const Candidate* answer = answerAt(slot, at);
          if (answer && answer->program->Lengthmins > 0) ++runs.past;
        }
        if (!yielder.step()) return false;
      }
    }
    if (runs.future < kRunsCap && stop > now && week + kWeek > now) {
      for (const KeyPattern& slot : pattern.keys) {
        const double at = week + slot.offset;
        if (start <= at && at < stop && now < at) {
          const Candidate* answer = answerAt(slot, at);
          if (answer && answer->program->Lengthmins >= 1) {
            ++runs.future;
            runs.entries.append(entryHead(at) + answer->entryTail);
          }
        }
        if (!yielder.step()) return false;
      }
    }
    week += kWeek;
    if (runs.past >= kRunsCap && week + kWeek <= now) week = std::max(week, nowWeek);
    if (week > stop || runs.future >= kRunsCap) return true;
    if (week - kDay > pattern.lastActive) return true;  // no key of this week reaches back
  }
}

}  // namespace

QString RunsCellText(qint64 past, qint64 completed, qint64 future) {
  auto capped = [](qint64 count) {
    return count < kRunsCap ? GroupedDigits(count) : QStringLiteral(">9,999");
  };
  return capped(past) + '/' + GroupedDigits(completed) + '/' + capped(future);
}

QString FutureRunEntry(double moment, const QString& programName, qint64 lengthMins) {
  return entryHead(moment) + QLatin1String(") ") + QString(programName).replace(' ', '_') + ' ' +
         QString::number(lengthMins) + 'm';
}

void EvalFlightRunsPerFlight(int index) {
  EvalFlightRunsPerFlight(index, platform::LocalSeconds::now());
}

void EvalFlightRunsPerFlight(int index, double now) {
  const TrafficPage* page = CurrentTrafficPage();
  const bool pageShown = page && page->TrafficPageShown();
  if (index == -1 && !pageShown) return;
  const bool allFlights = index == -1 || RefreshAllFlights;
  if (allFlights) {
    RefreshAllFlightsSkipCounter += 1;
    if (RefreshAllFlightsSkipCounter == 100) RefreshAllFlightsSkipCounter = 1;
    if (RefreshAllFlightsSkipCounter != 1) return;
  }

  RedoRefreshWeek = false;
  DoingRefresh = true;
  const int lastProgram = static_cast<int>(Module1::FormatSet.size()) - 1;
  // The flights are held for the whole call, so a flight deleted while the event loop
  // runs is finished on its own copy and no index goes stale.
  std::vector<std::shared_ptr<TrafficFlight>> chosen;
  if (allFlights)
    chosen = Flight;
  else if (index >= 0 && static_cast<size_t>(index) < Flight.size())
    chosen.push_back(Flight[index]);

  CandidateCache cache(lastProgram);
  Yielder yielder(cache);
  for (const auto& flight : chosen) {
    if (!flight) continue;
    RefreshAllFlightsSkipCounter = 1;
    if (auto* list = CurrentFlightsListView()) list->MarkEvaluating(flight->Serial);
    flight->FutureFlightTimes.clear();
    Runs runs;
    if (flight->Start && flight->Stop && !flight->AudioFile.isEmpty()) {
      const WeeklyPattern pattern = patternOf(*flight, cache);
      const bool finished = scanWeeks(*flight, pattern, now, runs, yielder);
      // Built apart and set whole, so an evaluation nested in a yield never leaves
      // entries twice.
      flight->FutureFlightTimes = runs.entries;
      if (!finished) {
        DoingRefresh = false;
        return;
      }
    }
    if (auto* list = CurrentFlightsListView())
      list->SetRunsCell(flight->Serial, RunsCellText(runs.past, flight->Completed, runs.future));
  }
  DoingRefresh = false;
}

}  // namespace TrafficModule
