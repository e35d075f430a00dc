#pragma once

#include <QList>
#include <memory>
#include <random>
#include <utility>

namespace engine {

// Every random choice of track selection (shuffles, the twin artist, the twin track) is
// drawn from one source, so that a test can fix the choices.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A whole number from 0 to bound - 1, uniformly; 0 when bound is below 2.
  virtual int below(int bound) = 0;
};

// A source seeded once; the same seed gives the same choices on every machine.
class SeededRandom : public RandomSource {
 public:
  explicit SeededRandom(quint64 seed) : generator_(seed) {}
  int below(int bound) override;

 private:
  std::mt19937_64 generator_;
};

// The source in use; by default one seeded from the system's entropy.
RandomSource& Random();
// Replaces the source; nullptr puts back a fresh default source.
void SetRandomSource(std::unique_ptr<RandomSource> source);

// Fisher-Yates shuffle drawn from the source in use.
template <typename T>
void Shuffle(QList<T>& list) {
  for (qsizetype i = list.size() - 1; i > 0; --i) {
    const int j = Random().below(int(i + 1));
    if (j != i) std::swap(list[i], list[j]);
  }
}

}  // namespace engine
