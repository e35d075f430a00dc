/*
 * Collects reset functions from the subsystems in one list and runs them in a fixed order,
 * whatever order they were registered in.
 */
#include "store/StateReset.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace store {

namespace {

struct Registered {
  ResetRank rank;
  const char* name;
  void (*reset)();
};

// Built on first use: registrations run while the program starts, in any file order.
std::vector<Registered>& registry() {
  static std::vector<Registered> resets;
  return resets;
}

}  // namespace

bool RegisterReset(ResetRank rank, const char* name, void (*reset)()) {
  auto& resets = registry();
  // The function pointer is the identity: a repeated registration keeps the first rank and name.
  if (std::none_of(resets.begin(), resets.end(),
                   [reset](const Registered& r) { return r.reset == reset; }))
    resets.push_back({rank, name, reset});
  return true;
}

void ResetAllState() {
  // Sorts a copy, so the registry itself keeps its registration order.
  std::vector<Registered> ordered = registry();
  std::sort(ordered.begin(), ordered.end(), [](const Registered& a, const Registered& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    return std::strcmp(a.name, b.name) < 0;
  });
  for (const Registered& r : ordered) r.reset();
}

}  // namespace store
