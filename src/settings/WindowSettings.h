#pragma once

#include <QString>
#include <optional>

namespace Preferences {

// The main window's left, top, height and width, in points.
struct WindowBounds {
  int left = 0;
  int top = 0;
  int height = 0;
  int width = 0;
  bool operator==(const WindowBounds&) const = default;
};

// The window's smallest and largest content size; restored bounds stay within them.
inline constexpr int kWindowMinWidth = 1052;
inline constexpr int kWindowMinHeight = 650;
inline constexpr int kWindowMaxWidth = 32000;
inline constexpr int kWindowMaxHeight = 1600;
// No restored edge lies farther from the origin: a display's coordinates end about here.
inline constexpr int kWindowFarthestEdge = 32000;

// Settings that the main window shows in its controls. They live here, so the preferences
// file is read and written with no window; the window mirrors them. Defaults are the
// controls' layout values.
struct WindowSettings {
  int StartTrimSlider = 36;
  int FadeTimeSlider = 20;
  int MaxOverlapCheckbox = 50;  // a slider despite its name
  int AddSecondsSlider = -3;
  int ThresholdSlider = 18;
  bool ShowLogBuildingButton = true;
  QString ProgramListBoxColumnWidths = QStringLiteral("175,75,4000,0");
  QString FlightsListBoxColumnWidths = QStringLiteral("125,170,170,119,120,300");
  // Empty until the file gives bounds or the window reports its own.
  std::optional<WindowBounds> Bounds;
  QString SchBLabel = QStringLiteral("Normally auto builds 20 mins before program start time");
  QString NextLastScheduleLabel;
};

// The extent of the screens, computed by the application before the preferences are read:
// farLeftScreen is the smallest left edge (never above 0), totalScreensWidth the sum of
// min(left, 0) + width over all screens.
struct ScreenSpan {
  int farLeftScreen = 0;
  int totalScreensWidth = 0;
};

enum class TrackPrepSlider { StartTrim, FadeTime, MaxOverlap, AddSeconds, Threshold };

// The positions a track-preparation slider can take.
struct SliderRange {
  int lowest = 0;
  int highest = 0;
};
SliderRange TrackPrepSliderRange(TrackPrepSlider slider);

// What the preferences reader and writer ask of the main window; the window registers it.
class WindowHooks {
 public:
  virtual ~WindowHooks() = default;
  virtual void HideWindow() {}
  virtual void ApplyWindowBounds(const WindowBounds& bounds) { (void)bounds; }
  // A slider's value was set from the file: run its value-changed handler.
  virtual void TrackPrepSliderSet(TrackPrepSlider slider, int value) { (void)slider, (void)value; }
  // The checkbox, column widths or labels in WindowSettings changed.
  virtual void ControlSettingsChanged() {}
  virtual void RefreshCategoryMenu() {}
  // Before a write: copy the controls' current values (bounds included) into the settings.
  virtual void StoreControlSettings(WindowSettings& settings) { (void)settings; }
};

// The application's updater, as far as the preferences use it.
inline constexpr auto kReleaseFeedPath = "/pads/QuillstoneScheduler.xml";
inline constexpr auto kPrereleaseFeedPath = "/pads/QuillstoneSchedulerbeta.xml";

class UpdaterHooks {
 public:
  virtual ~UpdaterHooks() = default;
  // Points the updater at the pre-release feed (kPrereleaseFeedPath) or the release feed.
  virtual void UsePrereleaseFeed(bool prerelease) = 0;
  virtual void SetAutomaticallyChecks(bool on) = 0;
  // Whether the updater can check at all (it exists and has a feed address); the
  // preferences window's update rows act only while it can.
  virtual bool Available() const { return true; }
  virtual bool AutomaticallyChecks() const { return false; }
};

WindowSettings& Window();

// Sets the lead-time label (SchBLabel) to the minutes of Module1::schBMins and has the window
// show it.
void ShowLeadTimeLabel();

// Registration by the window and the application; nullptr (the default) skips the calls.
void SetWindowHooks(WindowHooks* hooks);
WindowHooks* windowHooks();
void SetUpdaterHooks(UpdaterHooks* hooks);
UpdaterHooks* updaterHooks();

// Without a span every position is accepted.
void SetScreens(std::optional<ScreenSpan> screens);
std::optional<ScreenSpan> screens();

// Clamps restored bounds into the screens and the window's smallest and largest size; every
// field ends within kWindowFarthestEdge, so no sum of them overflows.
WindowBounds ClampWindowBounds(WindowBounds bounds, const std::optional<ScreenSpan>& screens);

// Settings back to their layout values, hooks and screens cleared (for tests).
void ResetState();

}  // namespace Preferences
