#include "traffic/FlightRuns.h"

#include <QElapsedTimer>
#include <QHash>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Calendar.h"
#include "platform/DoEvents.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/TextValues.h"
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
// No run is looked for further than this from now, either way, whatever the dates say;
// at one run a week the future count reaches its cap well within it.
constexpr double kHorizon = 200 * 365.25 * kDay;

// The pieces of a FutureFlightTimes entry: "2025-03-03" + " 06:00 (Mon" + ") Show 60m".
using DateText = std::array<QChar, 10>;

DateText dateTextOf(const QDate& day) {
  DateText text;
  int year = 0, month = 0, dayOfMonth = 0;
  day.getDate(&year, &month, &dayOfMonth);
  PutDigits(text.data(), year % 10000, 4);
  text[4] = text[7] = u'-';
  PutDigits(text.data() + 5, month, 2);
  PutDigits(text.data() + 8, dayOfMonth, 2);
  return text;
}

// weekday: 0 = Sunday … 6 = Saturday.
QString timeAndWeekdayText(int secondsOfDay, int weekday) {
  QChar time[8] = {u' ', u'0', u'0', u':', u'0', u'0', u' ', u'('};
  PutDigits(time + 1, secondsOfDay / 3600, 2);
  PutDigits(time + 4, secondsOfDay / 60 % 60, 2);
  QString text(time, 8);
  if (weekday >= 0 && weekday < Module1::WeekArray.size()) text += Module1::WeekArray[weekday];
  return text;
}

QString programText(const QString& name, qint64 lengthMins) {
  return QLatin1String(") ") + QString(name).replace(' ', '_') + ' ' + QString::number(lengthMins) +
         'm';
}

// The entry in one allocation.
QString joinedEntry(const DateText& date, QStringView time, QStringView program) {
  QString entry(date.size() + time.size() + program.size(), Qt::Uninitialized);
  QChar* out = entry.data();
  out = std::copy(date.begin(), date.end(), out);
  out = std::copy(time.begin(), time.end(), out);
  std::copy(program.begin(), program.end(), out);
  return entry;
}

// What one day gives the runs: its date text and the weeks it lies in.
struct DayFacts {
  DateText dateText{};
  int weekOfMonth = 0;  // 1 … 5: days 1-7 are the first week, 29-31 the fifth
  int weekOfYear = 0;
};

// The weeks a day mask admits, read once from the mask, with the same rules as
// FormatSegment::ActiveThisWkOfMonth: seven characters admit every week; eight with "E"
// or "O" the even or odd weeks of the year; otherwise its digits 1 to 5 name the weeks of
// the month, and a mask without such digits admits every week.
class WeekRule {
 public:
  explicit WeekRule(const QString& mask) {
    const QByteArray bytes = mask.toUtf8();
    if (bytes.size() == 7) return;
    if (bytes.size() == 8 && bytes.contains('E')) {
      kind_ = Kind::EvenWeek;
    } else if (bytes.size() == 8 && bytes.contains('O')) {
      kind_ = Kind::OddWeek;
    } else {
      for (int week = 1; week <= 5; ++week)
        if (bytes.contains(char('0' + week))) weeksOfMonth_ |= 1u << week;
      if (weeksOfMonth_ != 0) kind_ = Kind::WeeksOfMonth;
    }
  }
  bool admits(const DayFacts& day) const {
    switch (kind_) {
      case Kind::EveryWeek: return true;
      case Kind::EvenWeek: return day.weekOfYear % 2 == 0;
      case Kind::OddWeek: return day.weekOfYear % 2 == 1;
      case Kind::WeeksOfMonth: return (weeksOfMonth_ >> day.weekOfMonth & 1u) != 0;
    }
    return true;
  }

 private:
  enum class Kind { EveryWeek, EvenWeek, OddWeek, WeeksOfMonth };
  Kind kind_ = Kind::EveryWeek;
  unsigned weeksOfMonth_ = 0;
};

// The facts of every day the evaluation meets, each worked out once for all flights. Days
// are numbered from the epoch of the total seconds; none lies beyond the horizon of now.
class DayTable {
 public:
  explicit DayTable(double now)
      : firstDay_(std::isfinite(now) ? static_cast<qint64>(std::floor((now - kHorizon) / kDay)) - 16
                                     : 0) {}

  const DayFacts& of(qint64 dayNumber) {
    const auto at = static_cast<size_t>(dayNumber - firstDay_);
    const size_t chunk = at / kChunkDays, inChunk = at % kChunkDays;
    if (chunks_.size() <= chunk) chunks_.resize(chunk + 1);
    if (!chunks_[chunk]) chunks_[chunk] = std::make_unique<Chunk>();
    Chunk& days = *chunks_[chunk];
    if (!days.known[inChunk]) {
      const QDate date = platform::LocalSeconds::date(static_cast<double>(dayNumber) * kDay);
      DayFacts& facts = days.facts[inChunk];
      facts.dateText = dateTextOf(date);
      facts.weekOfMonth = (date.day() - 1) / 7 + 1;
      facts.weekOfYear = platform::weekOfYear(date);
      days.known[inChunk] = true;
    }
    return days.facts[inChunk];
  }

 private:
  static constexpr size_t kChunkDays = 512;
  struct Chunk {
    std::array<DayFacts, kChunkDays> facts{};
    std::array<bool, kChunkDays> known{};
  };
  qint64 firstDay_;
  std::vector<std::unique_ptr<Chunk>> chunks_;
};

// A program that starts at a slot key, with the day mask of its first entry there.
struct Candidate {
  std::shared_ptr<FormatSegment> program;
  WeekRule weeks;
  qint64 lengthMins = 0;
  QString entryTail;  // ") Name_of_program 60m"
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
      made->programs.push_back({program, WeekRule(*mask), program->Lengthmins,
                                programText(program->name, program->Lengthmins)});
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
  explicit Yielder(CandidateCache& cache)
      : cache_(cache), nextMs_(FlightRunsTurnOften ? -1 : 10 * 1000 / 60) {
    timer_.start();
  }

  // False when the housekeeping timer asked the evaluation to stop.
  bool step() {
    // The clock is read every 32 steps: far finer than a tick, and cheap.
    if (++steps_ % 32 != 0 || timer_.elapsed() <= nextMs_) return true;
    nextMs_ = FlightRunsTurnOften ? -1 : timer_.elapsed() + 5 * 1000 / 60;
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
  qint64 nextMs_;
  unsigned steps_ = 0;
};

struct KeyPattern {
  double offset = 0;  // from the week's Sunday 00:00
  int day = 0;        // the day of the week's start that the slot falls on (may pass 6)
  QString timeText;   // " 06:00 (Mon" of its entries
  std::shared_ptr<const KeyCandidates> candidates;
};

// The flight's week, worked out once: for each slot key that some program could answer,
// its place in the week and those programs, and the span of dates in which any of them
// can be active. Keys that no program answers are left out: they never give a run.
struct WeeklyPattern {
  std::vector<KeyPattern> keys;
  double firstActive = kNever;
  double lastActive = -kNever;
  bool anyActive() const { return firstActive <= lastActive; }
};

WeeklyPattern patternOf(const TrafficFlight& flight, CandidateCache& cache) {
  WeeklyPattern pattern;
  pattern.keys.reserve(flight.FlightTimes.size());
  for (const QString& key : flight.FlightTimes) {
    const QStringView first = QStringView(key).left(1), last = QStringView(key).right(2);
    KeyPattern slot;
    slot.candidates = cache.of(first.toString() + last.toString());
    if (slot.candidates->programs.empty()) continue;
    slot.offset = store::leadingInteger(first) * kDay + store::leadingInteger(last) * kHalfHour;
    slot.day = static_cast<int>(std::floor(slot.offset / kDay));
    slot.timeText =
        timeAndWeekdayText(static_cast<int>(slot.offset - slot.day * kDay), (slot.day % 7 + 7) % 7);
    pattern.firstActive = std::min(pattern.firstActive, slot.candidates->firstActive);
    pattern.lastActive = std::max(pattern.lastActive, slot.candidates->lastActive);
    pattern.keys.push_back(std::move(slot));
  }
  return pattern;
}

// The program that answers for the slot at moment, on that day, as
// IsThereAProgramatThisTime does.
const Candidate* answerAt(const KeyPattern& slot, double moment, const DayFacts& day) {
  for (const Candidate& c : slot.candidates->programs) {
    if (!c.program->ActiveThisDay(moment)) continue;
    if (c.weeks.admits(day)) return &c;
  }
  return nullptr;
}

struct Runs {
  qint64 past = 0;
  qint64 future = 0;
  QStringList entries;
};

// Walks the weeks from the one holding Start, as long as runs can still be found. Weeks
// that cannot add a run (before any answering program is active, after the last one
// stops, beyond the horizon, or before now once the past count is capped) are stepped
// over, so the cost follows the runs found, not the distance to Stop. A count stops at
// its cap at once. False when asked to stop.
bool scanWeeks(const TrafficFlight& flight, const WeeklyPattern& pattern, double now, Runs& runs,
               DayTable& days, Yielder& yielder) {
  const double start = *flight.Start, stop = *flight.Stop;
  // A moment that is no number counts no runs.
  if (!std::isfinite(start) || !std::isfinite(stop) || !std::isfinite(now)) return true;
  if (!pattern.anyActive()) return true;
  // The last week start whose keys can still meet a run.
  const double end = std::min({stop, pattern.lastActive + kDay, now + kHorizon});
  // A key lies less than two weeks after its week's start, so earlier weeks hold no run.
  const double from = std::max({start, now - kHorizon, pattern.firstActive - 2 * kWeek});
  if (from > end) return true;
  double week = Module1::GetSunMidnight(from);
  const double nowWeek = Module1::GetSunMidnight(now);
  if (stop > now) {
    const double weeks = std::ceil((end - std::max(week, nowWeek)) / kWeek) + 1;
    const double keySlots = weeks * static_cast<double>(pattern.keys.size());
    runs.entries.reserve(static_cast<qsizetype>(std::min<double>(keySlots, kRunsCap)));
  }
  for (;;) {
    // Week starts are whole days, so a slot's day is the week's day number plus its own.
    const auto weekDay = static_cast<qint64>(week / kDay);
    if (runs.past < kRunsCap && now > week) {
      for (const KeyPattern& slot : pattern.keys) {
        const double at = week + slot.offset;
        if (start <= at && at < stop && at < now) {
          const Candidate* answer = answerAt(slot, at, days.of(weekDay + slot.day));
          if (answer && answer->lengthMins > 0 && ++runs.past >= kRunsCap) break;
        }
        if (!yielder.step()) return false;
      }
    }
    if (stop > now && week + kWeek > now) {
      for (const KeyPattern& slot : pattern.keys) {
        const double at = week + slot.offset;
        if (start <= at && at < stop && now < at) {
          const DayFacts& day = days.of(weekDay + slot.day);
          const Candidate* answer = answerAt(slot, at, day);
          if (answer && answer->lengthMins >= 1) {
            runs.entries.append(joinedEntry(day.dateText, slot.timeText, answer->entryTail));
            if (++runs.future >= kRunsCap) return true;
          }
        }
        if (!yielder.step()) return false;
      }
    }
    week += kWeek;
    if (runs.past >= kRunsCap && week + kWeek <= now) week = std::max(week, nowWeek);
    if (week > end) return true;
  }
}

// Full evaluations go through once in 99 calls; every evaluated flight restarts the count.
bool passesThrottle() {
  RefreshAllFlightsSkipCounter += 1;
  if (RefreshAllFlightsSkipCounter == 100) RefreshAllFlightsSkipCounter = 1;
  return RefreshAllFlightsSkipCounter == 1;
}

// The Serials of the flights to evaluate: every flight's, or those never counted.
QStringList serialsOf(bool uncountedOnly) {
  QStringList serials;
  for (const auto& flight : Flight)
    if (flight && !(uncountedOnly && flight->CountedRuns)) serials << flight->Serial;
  return serials;
}

// The flights of the store by Serial, for one evaluation: a lookup is checked against the
// store as it is now and the table is built again when it no longer fits (a handler added,
// moved or deleted flights during a yield), so a count of every flight stays linear.
class FlightsBySerial {
 public:
  // The flight of a Serial as the store holds it now; nullptr when none.
  std::shared_ptr<TrafficFlight> find(const QString& serial) {
    if (const auto found = lookUp(serial)) return found;
    rebuild();
    return lookUp(serial);
  }

 private:
  std::shared_ptr<TrafficFlight> lookUp(const QString& serial) const {
    const auto at = indexes_.constFind(serial);
    if (at == indexes_.constEnd() || *at >= Flight.size()) return nullptr;
    const std::shared_ptr<TrafficFlight>& flight = Flight[*at];
    return flight && flight->Serial == serial ? flight : nullptr;
  }
  void rebuild() {
    indexes_.clear();
    indexes_.reserve(static_cast<qsizetype>(Flight.size()));
    // Walked backwards, so the first flight of a Serial wins, as GetFlightIndexFromSerial
    // finds it.
    for (size_t i = Flight.size(); i-- > 0;)
      if (Flight[i]) indexes_[Flight[i]->Serial] = i;
  }

  QHash<QString, size_t> indexes_;
};

// The page's progress line for a count of many flights, shown once the count has taken
// half a second (at once while tests turn the loop often) and hidden when it ends.
class RunsProgress {
 public:
  explicit RunsProgress(int total) : total_(total) { timer_.start(); }
  ~RunsProgress() {
    if (!shown_) return;
    if (auto* list = CurrentFlightsListView()) list->HideRunsProgress();
  }
  void at(int done) {
    if (total_ < 2 || (!FlightRunsTurnOften && timer_.elapsed() < kAfterMs)) return;
    if (auto* list = CurrentFlightsListView()) list->ShowRunsProgress(done, total_);
    shown_ = true;
  }

 private:
  static constexpr qint64 kAfterMs = 500;
  QElapsedTimer timer_;
  int total_;
  bool shown_ = false;
};

std::function<double()>& clockOverride() {
  static std::function<double()> clock;
  return clock;
}

double presentTime() { return clockOverride() ? clockOverride()() : platform::LocalSeconds::now(); }

// Handlers add and delete flights while the scan yields, so no index or reference into
// the store is kept across it: each flight is looked up by its Serial before its scan and
// again after it, and a flight no longer stored by then gets nothing written.
void evaluateFlights(const QStringList& serials, double now) {
  if (serials.isEmpty()) return;
  RedoRefreshWeek = false;
  DoingRefresh = true;
  CandidateCache cache(static_cast<int>(Module1::FormatSet.size()) - 1);
  DayTable days(now);
  Yielder yielder(cache);
  RunsProgress progress(static_cast<int>(serials.size()));
  FlightsBySerial stored;
  int done = 0;
  for (const QString& serial : serials) {
    // A step between flights too: flights without times or audio never reach the scan's.
    progress.at(done++);
    if (!yielder.step()) {
      DoingRefresh = false;
      return;
    }
    const std::shared_ptr<TrafficFlight> flight = stored.find(serial);
    if (!flight) continue;
    RefreshAllFlightsSkipCounter = 1;
    if (auto* list = CurrentFlightsListView()) list->MarkEvaluating(serial);
    // A count begun in a handler during this one's yield sees the flight as that handler
    // left it; once it wrote its result, this count's older one is not put over it.
    const quint64 resultBefore = flight->RunsWritten;
    Runs runs;
    if (flight->Start && flight->Stop && !flight->AudioFile.isEmpty()) {
      const WeeklyPattern pattern = patternOf(*flight, cache);
      // A flight left part-way keeps the list of its last finished evaluation, so a
      // report asked for meanwhile never shows a part as the whole.
      if (!scanWeeks(*flight, pattern, now, runs, days, yielder)) {
        DoingRefresh = false;
        return;
      }
    }
    if (stored.find(serial) != flight || flight->RunsWritten != resultBefore) continue;
    // Built apart and set whole, so an evaluation nested in a yield never leaves entries
    // twice, and a report during a yield shows the last finished list.
    flight->FutureFlightTimes = std::move(runs.entries);
    flight->CountedRuns = TrafficFlight::RunCounts{runs.past, runs.future};
    ++flight->RunsWritten;
    if (auto* list = CurrentFlightsListView())
      list->SetRunsCell(serial, RunsCellText(runs.past, flight->Completed, runs.future));
  }
  DoingRefresh = false;
}

}  // namespace

QString RunsCellText(qint64 past, qint64 completed, qint64 future) {
  auto capped = [](qint64 count) {
    return count < kRunsCap ? GroupedDigits(count) : QStringLiteral(">9,999");
  };
  return capped(past) + '/' + GroupedDigits(completed) + '/' + capped(future);
}

QString FutureRunEntry(double moment, const QString& programName, qint64 lengthMins) {
  const QDate day = platform::LocalSeconds::date(moment);
  return joinedEntry(dateTextOf(day),
                     timeAndWeekdayText(platform::LocalSeconds::secondsOfDay(moment),
                                        platform::dayOfWeek(day) - 1),
                     programText(programName, lengthMins));
}

void EvalFlightRunsPerFlight(int index) {
  if (index < 0 || static_cast<size_t>(index) >= Flight.size()) return;
  // Between the throttle's full evaluations, flights never counted are counted at once.
  if (RefreshAllFlights)
    evaluateFlights(serialsOf(!passesThrottle()), presentTime());
  else if (Flight[index])
    evaluateFlights({Flight[index]->Serial}, presentTime());
}

void EvalAllFlightRuns() {
  const TrafficPage* page = CurrentTrafficPage();
  if (!page || !page->TrafficPageShown()) return;
  evaluateFlights(serialsOf(!passesThrottle()), presentTime());
}

void EvalUncountedFlightRuns() {
  const TrafficPage* page = CurrentTrafficPage();
  if (!page || !page->TrafficPageShown()) return;
  evaluateFlights(serialsOf(true), presentTime());
}

void EvalFlightRuns(const QString& serial) { evaluateFlights({serial}, presentTime()); }

bool FlightRunsTurnOften = false;

void SetRunsClock(std::function<double()> clock) { clockOverride() = std::move(clock); }

}  // namespace TrafficModule
