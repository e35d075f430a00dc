/*
 * Times four text helpers with Google Benchmark, each called in a loop on fixed inputs. Two shared
 * lists feed the batch benchmarks, where one iteration walks a whole list; the path component
 * benchmarks build their name before the loop, so only the call is timed. Each result goes through
 * DoNotOptimize, without which the compiler could drop the call.
 */
#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include "store/PathComponent.h"
#include "store/Utilities.h"

// Per-track helpers of a library load, each over a batch of typical texts.
namespace {

const QStringList& names() {
  // Built on the first call, inside the first timed pass; later calls return the same list.
  static const QStringList list{"Tom &#38; Jerry - Live at the &#60;Hall&#62;",
                                "Plain Artist - Plain Title", "Caf\u00e9 Society &#38; Friends",
                                "A very long title without any entities at all in it"};
  return list;
}

const QStringList& locations() {
  static const QStringList list{
      "file:///home/dj/Music/iTunes/iTunes%20Media/Music/Artist/Album/01%20Track.mp3",
      "file:///home/dj/Music/Voice/Station%20ID.aiff", "http://stream.example.com/live.mp3",
      "file:///home/dj/Music/Caf\u00e9/02 Track.m4a"};
  return list;
}

}  // namespace

static void BM_ConvertWebChars(benchmark::State& state) {
  for (auto _ : state)
    for (const QString& n : names()) benchmark::DoNotOptimize(Module1::ConvertWebChars(n));
  // One iteration converts all four names, so the time shown is per batch and the item rate per
  // name.
  state.SetItemsProcessed(state.iterations() * names().size());
}
BENCHMARK(BM_ConvertWebChars);

static void BM_isValidAudioType(benchmark::State& state) {
  for (auto _ : state)
    for (const QString& l : locations()) benchmark::DoNotOptimize(Module1::isValidAudioType(l));
  state.SetItemsProcessed(state.iterations() * locations().size());
}
BENCHMARK(BM_isValidAudioType);

static void BM_CleanURLPath(benchmark::State& state) {
  for (auto _ : state)
    for (const QString& l : locations()) benchmark::DoNotOptimize(Module1::CleanURLPath(l));
  state.SetItemsProcessed(state.iterations() * locations().size());
}
BENCHMARK(BM_CleanURLPath);

static void BM_PathComponent(benchmark::State& state) {
  // The space after \x01 ends the hex escape; without it the b of "best" would be read as another
  // digit.
  const QString name = QStringLiteral("Rock/Pop Hour: the \x01 best of ../");
  for (auto _ : state) benchmark::DoNotOptimize(PathComponent(name, ':'));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PathComponent);

// A name from an outside file can be of any length (a 1 MB "Serial=" value): the cut at
// 255 bytes must not depend on it.
static void BM_PathComponentHugeName(benchmark::State& state) {
  // The pattern is 8 characters long, so 1000 gives 125 repeats and exactly 1000 characters.
  const QString name = QStringLiteral("Spot \u00e9/\x01").repeated(state.range(0) / 8);
  for (auto _ : state) benchmark::DoNotOptimize(PathComponent(name, ':'));
  state.SetLabel(QStringLiteral("%1 characters").arg(name.size()).toStdString());
}
BENCHMARK(BM_PathComponentHugeName)->Arg(1000)->Arg(1 << 20);

BENCHMARK_MAIN();
