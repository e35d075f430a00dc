/*
 * Keeps the one random source in use, made on first need, and turns its 64-bit draws into bounded
 * numbers.
 */
#include "engine/selection/RandomSource.h"

#include <QRandomGenerator>

namespace engine {

namespace {

std::unique_ptr<RandomSource>& current() {
  static std::unique_ptr<RandomSource> source;
  if (!source) source = std::make_unique<SeededRandom>(QRandomGenerator::system()->generate64());
  return source;
}

}  // namespace

int SeededRandom::below(int bound) {
  if (bound < 2) return 0;
  // Rejection keeps the draw uniform and independent of the standard library.
  const quint64 range = quint64(bound);
  // With bound 10, max % 10 is 5, so draws from max - 5 up are thrown away and each remainder
  // stays equally likely.
  const quint64 limit =
      std::numeric_limits<quint64>::max() - std::numeric_limits<quint64>::max() % range;
  quint64 value = 0;
  do value = generator_();
  while (value >= limit);
  return int(value % range);
}

RandomSource& Random() { return *current(); }

void SetRandomSource(std::unique_ptr<RandomSource> source) { current() = std::move(source); }

}  // namespace engine
