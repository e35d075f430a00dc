// The reader of the track-prep presets file: the input is the whole file.
#include "trackprep/Presets.h"

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  if (!fuzz::writeInput(trackprep::PresetsFilePath(), data, size)) return 0;
  trackprep::ResetPresets();
  trackprep::ReadTrackPrepPresets();
  trackprep::TrackPrepPresetMenuRows(Module1::TrackPrepPresets);
  trackprep::PresetsFileBytes(Module1::TrackPrepPresets, 0);
  trackprep::ParsePresetsFile(fuzz::input(data, size));
  return 0;
}
