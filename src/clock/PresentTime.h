#pragma once

#include "platform/Calendar.h"

namespace clockjobs {

// The present for one tick, as platform::LocalSeconds: read from the clock the first time
// a step asks for it and shared by the later steps, so a tick with nothing due reads no
// time at all. A tick driven at a given moment (tests) starts with it.
class PresentTime {
 public:
  PresentTime() = default;
  explicit PresentTime(double given) : seconds_(given), known_(true) {}

  double operator()() {
    if (!known_) {
      seconds_ = platform::LocalSeconds::now();
      known_ = true;
    }
    return seconds_;
  }

 private:
  double seconds_ = 0;
  bool known_ = false;
};

}  // namespace clockjobs
