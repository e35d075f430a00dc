#include "settings/WindowSettings.h"

#include "settings/Preferences.h"

namespace Preferences {

namespace {

struct State {
  WindowSettings window;
  WindowHooks* windowHooks = nullptr;
  UpdaterHooks* updaterHooks = nullptr;
  std::optional<ScreenSpan> screens;
};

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
      b.left = screens->totalScreensWidth - kWindowMinWidth;
      b.top = 100;
    }
  }
  if (b.width < kWindowMinWidth) b.width = kWindowMinWidth;
  return b;
}

void ResetState() {
  state() = State{};
  ResetFileState();
}

}  // namespace Preferences
