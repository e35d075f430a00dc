#include <benchmark/benchmark.h>

#include "store/PathComponent.h"

static void BM_PathComponent(benchmark::State& state) {
  const QString name = QStringLiteral("Rock/Pop Hour: the \x01 best of ../");
  for (auto _ : state) benchmark::DoNotOptimize(PathComponent(name, ':'));
}
BENCHMARK(BM_PathComponent);

BENCHMARK_MAIN();
