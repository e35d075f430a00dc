/*
 * Holds the one shared set of window settings, screen extent and registered hooks that the
 * preferences code and the window both reach through the accessors here. Restored bounds pass
 * through ClampWindowBounds, and slider limits come from a fixed table. Hooks are kept as plain
 * pointers, so whoever registers one must keep it alive until it is replaced or cleared.
 */
#include "settings/WindowSettings.h"

#include <algorithm>

#include "settings/Preferences.h"
#include "store/StateReset.h"

namespace Preferences {

namespace {

struct State {
  WindowSettings window;
  WindowHooks* windowHooks = nullptr;
  UpdaterHooks* updaterHooks = nullptr;
  std::optional<ScreenSpan> screens;
};

// Built on first use, so a call during static initialization of another source file still finds it
// constructed.
State& state() {
  static State s;
  return s;
}

}  // namespace

WindowSettings& Window() { return state().window; }

void SetWindowHooks(WindowHooks* hooks) { state().windowHooks = hooks; }
WindowHooks* windowHooks() { return state().windowHooks; }
void SetUpdaterHooks(UpdaterHooks* hooks) { state().updaterHooks = hooks; }
UpdaterHooks* updaterHooks() { return state().updaterHooks; }

void SetScreens(std::optional<ScreenSpan> screens) { state().screens = screens; }
std::optional<ScreenSpan> screens() { return state().screens; }

WindowBounds ClampWindowBounds(WindowBounds b, const std::optional<ScreenSpan>& screens) {
  if (b.top < 100) b.top = 100;
  if (b.height < kWindowMinHeight) b.height = kWindowMinHeight;
  if (screens) {
    if (b.left < screens->farLeftScreen) {
      b.left = screens->farLeftScreen;
      b.top = 100;
    }
    // Checked after the left edge, so it wins when both apply.
    if (b.left > screens->totalScreensWidth - kWindowMinWidth) {
      // With a total width of 1920, a left edge of 1000 becomes 1920 - 1052 = 868 and the top
      // returns to 100.
      b.left = screens->totalScreensWidth - kWindowMinWidth;
      b.top = 100;
    }
  }
  if (b.width < kWindowMinWidth) b.width = kWindowMinWidth;
  // Runs last because the screen figures may themselves lie outside this range; top needs only an
  // upper limit, being at least 100 by now.
  b.left = std::clamp(b.left, -kWindowFarthestEdge, kWindowFarthestEdge);
  b.top = std::min(b.top, kWindowFarthestEdge);
  b.height = std::min(b.height, kWindowMaxHeight);
  b.width = std::min(b.width, kWindowMaxWidth);
  return b;
}

SliderRange TrackPrepSliderRange(TrackPrepSlider slider) {
  switch (slider) {
    case TrackPrepSlider::StartTrim: return {24, 49};  // 49 is off
    case TrackPrepSlider::FadeTime: return {0, 50};
    case TrackPrepSlider::MaxOverlap: return {0, 99};
    case TrackPrepSlider::AddSeconds: return {-10, 50};
    case TrackPrepSlider::Threshold: return {6, 48};
  }
  return {};
}

void ResetState() {
  // Assigns in place, so references obtained from Window() stay valid; the hook objects are not
  // deleted.
  state() = State{};
  ResetFileState();
}

}  // namespace Preferences

namespace {

[[maybe_unused]] const bool kStateResetRegistered =
    store::RegisterReset(store::ResetRank::Settings, "window settings", &Preferences::ResetState);

}  // namespace
