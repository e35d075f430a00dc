#pragma once

#include "engine/selection/RandomSource.h"

// A random source that answers a set position (cut to the bound) and keeps the bound
// it was last asked for, so a test can walk every candidate of a draw.
class PositionSource : public engine::RandomSource {
 public:
  int below(int bound) override {
    lastBound = bound;
    return bound < 2 ? 0 : position % bound;
  }
  int position = 0;
  int lastBound = 0;
};
