#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimeZone>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "clock/BuildStarter.h"
#include "clock/ClockState.h"
#include "clock/MinuteCheck.h"
#include "clock/SlotWalk.h"
#include "platform/Calendar.h"
#include "platform/Processes.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/StateReset.h"

// 300 generated programs (1 to 48 start entries, every kind of day mask, some with start
// and stop dates): one handled minute of the minute check with a recording starter
// (target 1 ms), a tick inside a handled minute (2 us), the next-program, on-air and
// next-period walks when nothing matches in their 48 steps (5 ms each), and one scan of
// /proc for the DJ watchdog.
namespace {

constexpr int kPrograms = 300;

// A Wednesday in the second week of June: the 24 hours the walks cover stay in one week.
const QDate kDay(2026, 6, 10);

double at(const QDate& date, int hour, int minute = 0, int second = 0) {
  return platform::LocalSeconds::from(date, QTime(hour, minute, second));
}

// Masks of every kind: plain, off days, week of the month, even and odd weeks.
const QStringList kMasks = {"SMTWTFS",  "_MTWTF_",  "S_____S",  "_M_W_F_",   "SMTWTFS13",
                            "SMTWTFSE", "SMTWTFSO", "___W___5", "SMTWTFS24", "__T_T__",
                            "SMTWTFS",  "SMTW",     ""};
// Masks that admit none of the walks' candidates: Wednesday and Thursday off, or a week
// that is not this one (the second of June, an even or odd week of the year).
QStringList noMatchMasks() {
  const bool evenWeek = platform::weekOfYear(kDay) % 2 == 0;
  return {"SMT__FS", "SMTWTFS1", "SMTWTFS35", evenWeek ? "SMTWTFSO" : "SMTWTFSE", "_M_____"};
}

void generate(bool noMatch) {
  Module1::FormatSet.clear();
  std::mt19937 random(12);
  const QStringList masks = noMatch ? noMatchMasks() : kMasks;
  for (int p = 0; p < kPrograms; ++p) {
    auto program = std::make_shared<FormatSegment>();
    program->name = QStringLiteral("Program %1").arg(p);
    program->Lengthmins = 30 * int(1 + random() % 8);
    const int entries = int(1 + random() % 48);
    QStringList starts, programMasks;
    for (int e = 0; e < entries; ++e) {
      starts << QString::number(random() % 48);
      programMasks << masks[int(random() % masks.size())];
    }
    program->starttime = starts.join('/');
    program->daysoftheweek = programMasks.join('/');
    if (p % 5 == 0) program->StartDate = at(kDay.addDays(-30), 0);
    if (p % 7 == 0) program->StopDate = at(kDay.addDays(int(random() % 60) - 10), 0);
    if (p % 4 == 0) program->PlayiTunesPlaylist = QStringLiteral("Playlist %1").arg(p);
    Module1::FormatSet.push_back(program);
  }
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void report(const char* what, const std::vector<double>& us, double targetUs) {
  const double m = median(us);
  const auto [low, high] = std::minmax_element(us.begin(), us.end());
  std::printf("%s: median %.2f us (%.2f-%.2f, %zu runs)", what, m, *low, *high, us.size());
  if (targetUs > 0)
    std::printf(", target %.0f us: %s (the slowest run too: %s)", targetUs,
                m <= targetUs ? "met" : "MISSED", *high <= targetUs ? "met" : "MISSED");
  std::printf("\n");
}

template <typename Work>
std::vector<double> timeRuns(int runs, Work work) {
  std::vector<double> us;
  for (int n = 0; n < runs; ++n) {
    QElapsedTimer timer;
    timer.start();
    work(n);
    us.push_back(timer.nsecsElapsed() / 1e3);
  }
  return us;
}

int builds = 0;

void prepare(bool noMatch) {
  store::ResetAllState();
  Module1::BuildTimeArrays();
  generate(noMatch);
  Module1::SetBuildStarter([](int, int, bool, const Module1::BuildDone&) { ++builds; });
}

QDateTime local(double seconds) { return platform::LocalSeconds::toDateTime(seconds); }

void minuteCheck() {
  prepare(false);
  // Every minute of the day but midnight, whose maintenance writes the stores.
  const double first = at(kDay, 0, 1);
  std::vector<QDateTime> minutes;
  for (int m = 0; m < 1439; ++m) minutes.push_back(local(first + 60.0 * m));
  Module1::CheckProgram(minutes[0]);
  report("minute check, one handled minute",
         timeRuns(1438, [&](int n) { Module1::CheckProgram(minutes[std::size_t(n) + 1]); }), 1000);
  std::printf("  %d automatic builds started over the day\n", builds);
  std::vector<QDateTime> seconds;
  const double last = Module1::lastCheckTotalSeconds;
  for (int s = 1; s < 60; ++s) seconds.push_back(local(last + s));
  std::vector<double> perTick;
  for (int round = 0; round < 50; ++round) {
    QElapsedTimer timer;
    timer.start();
    for (const QDateTime& moment : seconds) Module1::CheckProgram(moment);
    perTick.push_back(timer.nsecsElapsed() / 1e3 / double(seconds.size()));
  }
  report("minute check, a tick inside a handled minute", perTick, 2);
}

void walks() {
  prepare(true);
  const double now = at(kDay, 9, 10, 20);
  Module1::NextUpFormatSeg = Module1::NextFormatSeg = Module1::CurrentFormatSet = -1;
  // The first walk splits every program's entries; the later ones find them split.
  report("next program to build, no match in 48 steps",
         timeRuns(30, [&](int) { Module1::CheckForNextProgram(now); }), 5000);
  report("program on air, no match in 48 steps",
         timeRuns(30, [&](int) { Module1::CheckForCurrentProgram(now); }), 5000);
  report("next schedule period, no match in 48 steps",
         timeRuns(30, [&](int) { Module1::CheckForCurrentSchedulePeriod(now); }), 5000);
  if (Module1::NextUpFormatSeg != -1 || Module1::NextFormatSeg != -1 ||
      Module1::CurrentFormatSet != -1)
    std::printf(
        "  the generated no-match programs matched: the figures above are not the worst case\n");
  prepare(false);
  report("program on air, generated programs (a match)",
         timeRuns(30, [&](int) { Module1::CheckForCurrentProgram(now); }), 5000);
}

void watchdogScan() {
  report("DJ watchdog, one /proc scan for \"quillstone-dj\"",
         timeRuns(20, [](int) { platform::Processes::isRunning(QStringLiteral("quillstone-dj")); }),
         0);
}

void BM_HandledMinute(benchmark::State& state) {
  prepare(false);
  double minute = at(kDay, 0, 1);
  for (auto _ : state) {
    minute += 60;
    if (platform::LocalSeconds::secondsOfDay(minute) == 0) minute += 60;
    Module1::CheckProgram(local(minute));
  }
}
BENCHMARK(BM_HandledMinute)->Unit(benchmark::kMicrosecond);

void BM_NextProgramNoMatch(benchmark::State& state) {
  prepare(true);
  for (auto _ : state) Module1::CheckForNextProgram(at(kDay, 9, 10));
}
BENCHMARK(BM_NextProgramNoMatch)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The bad-slot and build lines are not part of what is timed.
  LogHook::Install([](const QString&) {}, [](const QString&) {});
  std::printf("%d generated programs, %s local time\n", kPrograms,
              QTimeZone::systemTimeZoneId().constData());
  minuteCheck();
  walks();
  watchdogScan();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
