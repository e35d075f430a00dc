/*
 * Holds the one shared set of hooks, built empty on first use and replaced whole.
 */
#include "clock/ClockHooks.h"

namespace Module1 {
namespace {
ClockHooks& installed() {
  static ClockHooks hooks;
  return hooks;
}
}  // namespace

void SetClockHooks(ClockHooks hooks) { installed() = std::move(hooks); }

const ClockHooks& CurrentClockHooks() { return installed(); }

}  // namespace Module1
