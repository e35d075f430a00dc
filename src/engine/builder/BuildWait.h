#pragma once

#include <functional>

// The clock and pause every wait of a build goes through, so tests can run the waits
// without waiting. Ticks are 1/60 s.
namespace engine::builder {

// Ticks elapsed on a monotonic clock.
double Ticks();
// Pauses for the milliseconds, serving the event loop before and after.
void Pause(int milliseconds);

// Replace the pair (tests); empty functions restore the real ones.
void SetBuildWait(std::function<double()> ticks, std::function<void(int)> pause);

}  // namespace engine::builder
