#pragma once

#include <QString>

#include "settings/WindowSettings.h"

// The Track Prep page's settings as core values. The page's controls mirror them, so a
// run without a window (or one that the window started) reads the same values.
namespace ProcessOverlaps {

// The settings that the preferences file does not keep. The five slider positions live
// in Preferences::Window(), which the preferences file reads and writes.
struct PageSettings {
  bool MaxTrimBox = false;
  QString MaxLengthField;  // as typed
  bool OverrideCheckbox = false;
  int TrackPrepPlaylistMenu = 0;  // the track-source row; 0: the selection
  QString playlist;               // the playlist name that row stands for; empty for row 0
  int TrackPrepPresetMenu = -1;   // the preset row; -1: none selected
  bool operator==(const PageSettings&) const = default;
};

// The five slider positions, defaults as the page is laid out ("Heavy Overlap").
struct SliderValues {
  int ThresholdSlider = 18;
  int AddSecondsSlider = -3;
  int MaxOverlapCheckbox = 50;  // a slider despite its name
  int StartTrimSlider = 36;
  int FadeTimeSlider = 20;
  bool operator==(const SliderValues&) const = default;
};

// What one run works with from its start to its end.
struct RunSettings {
  SliderValues sliders;
  PageSettings page;
};

// The page's settings of this run of the program.
PageSettings& Page();

// A value put into a slider's range, as the slider itself clamps what it is given.
int ClampToSlider(Preferences::TrackPrepSlider slider, int value);
SliderValues ClampToSliders(SliderValues values);

// The slider positions of Preferences::Window(), each within its slider's range.
SliderValues CurrentSliders();
// Stores slider positions into Preferences::Window(), each within its slider's range.
void SetSliders(const SliderValues& values);

// Copies Page() and the sliders, as a run does at its start: later changes to the page
// do not reach a run in progress.
RunSettings CopyRunSettings();

// Page() back to its layout values (tests).
void ResetPageSettings();

}  // namespace ProcessOverlaps
