/*
 * Keeps the page's settings in two places: the slider positions in Preferences::Window() and the
 * rest in one static object behind Page(). Slider values are clamped both when stored and when
 * read, so a stored position outside its range never reaches a run. CopyRunSettings joins both
 * halves into one copy.
 */
#include "trackprep/PageSettings.h"

#include <algorithm>

#include "store/StateReset.h"

namespace ProcessOverlaps {

using Preferences::TrackPrepSlider;

PageSettings& Page() {
  static PageSettings settings;
  return settings;
}

int ClampToSlider(TrackPrepSlider slider, int value) {
  const Preferences::SliderRange range = Preferences::TrackPrepSliderRange(slider);
  return std::clamp(value, range.lowest, range.highest);
}

SliderValues ClampToSliders(SliderValues values) {
  values.ThresholdSlider = ClampToSlider(TrackPrepSlider::Threshold, values.ThresholdSlider);
  values.AddSecondsSlider = ClampToSlider(TrackPrepSlider::AddSeconds, values.AddSecondsSlider);
  values.MaxOverlapCheckbox = ClampToSlider(TrackPrepSlider::MaxOverlap, values.MaxOverlapCheckbox);
  values.StartTrimSlider = ClampToSlider(TrackPrepSlider::StartTrim, values.StartTrimSlider);
  values.FadeTimeSlider = ClampToSlider(TrackPrepSlider::FadeTime, values.FadeTimeSlider);
  return values;
}

SliderValues CurrentSliders() {
  const Preferences::WindowSettings& window = Preferences::Window();
  // The values must follow the member order of SliderValues: all are int, so a swapped pair would
  // still compile.
  return ClampToSliders({window.ThresholdSlider, window.AddSecondsSlider, window.MaxOverlapCheckbox,
                         window.StartTrimSlider, window.FadeTimeSlider});
}

void SetSliders(const SliderValues& values) {
  const SliderValues kept = ClampToSliders(values);
  Preferences::WindowSettings& window = Preferences::Window();
  window.ThresholdSlider = kept.ThresholdSlider;
  window.AddSecondsSlider = kept.AddSecondsSlider;
  window.MaxOverlapCheckbox = kept.MaxOverlapCheckbox;
  window.StartTrimSlider = kept.StartTrimSlider;
  window.FadeTimeSlider = kept.FadeTimeSlider;
}

RunSettings CopyRunSettings() { return {CurrentSliders(), Page()}; }

// Resets only Page(); the slider positions in Preferences::Window() stay as they are.
void ResetPageSettings() { Page() = PageSettings{}; }

}  // namespace ProcessOverlaps

namespace {

// Registers the reset during static initialization, before any caller asks for it by name.
[[maybe_unused]] const bool kStateResetRegistered = store::RegisterReset(
    store::ResetRank::Records, "track prep page settings", &ProcessOverlaps::ResetPageSettings);

}  // namespace
