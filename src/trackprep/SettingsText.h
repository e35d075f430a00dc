#pragma once

#include <QString>

#include "trackprep/PageSettings.h"

// The settings text: the one-line record of a run's settings that a processed file keeps
// as its process property, and the control values read back from it.
namespace ProcessOverlaps {

// Threshold × 10, pad, maximum overlap, start trim and fade joined by ":"
// ("180:-3:50:36:20"); with MaxTrimBox ticked a sixth field holds MaxLengthField as typed.
QString SettingsText(const RunSettings& settings);

// What a stored settings text sets the controls to.
struct ReadBackSettings {
  SliderValues sliders;
  bool MaxTrimBox = false;  // ticked exactly when the sixth field is not empty
  QString MaxLengthField;   // the sixth field as stored
  bool operator==(const ReadBackSettings&) const = default;
};

// Reads each field's leading number (a missing one is 0), the threshold as the field
// × 0.1; every value truncated toward zero and put into its slider's range as the slider
// would put it.
ReadBackSettings ReadSettingsText(const QString& text);

// The read-back's message for a file that holds no settings text.
QString NoProcessSettingsText(bool useMusicAPI);

}  // namespace ProcessOverlaps
