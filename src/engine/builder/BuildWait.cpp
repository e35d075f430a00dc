/*
 * Serves a build's clock and pauses from two replaceable functions, falling back to a process-wide
 * timer and the platform's event loop while they are empty.
 */
#include "engine/builder/BuildWait.h"

#include <QElapsedTimer>

#include "platform/DoEvents.h"

namespace engine::builder {
namespace {

std::function<double()>& ticksFunction() {
  static std::function<double()> f;
  return f;
}

std::function<void(int)>& pauseFunction() {
  static std::function<void(int)> f;
  return f;
}

}  // namespace

double Ticks() {
  if (ticksFunction()) return ticksFunction()();
  static QElapsedTimer timer;
  if (!timer.isValid()) timer.start();
  // Nanoseconds become sixtieths of a second: 5e9 ns gives 300 ticks. The count starts near 0 at
  // the first call.
  return double(timer.nsecsElapsed()) * 60.0 / 1e9;
}

void Pause(int milliseconds) {
  if (pauseFunction()) {
    pauseFunction()(milliseconds);
    return;
  }
  platform::DoEvents();
  platform::PauseWithEvents(milliseconds);
  platform::DoEvents();
}

void SetBuildWait(std::function<double()> ticks, std::function<void(int)> pause) {
  ticksFunction() = std::move(ticks);
  pauseFunction() = std::move(pause);
}

}  // namespace engine::builder
