/*
 * One pointer decides which display track prep talks to; with none registered, calls go to a
 * recorder built on first use.
 */
#include "trackprep/TrackPrepDisplay.h"

namespace ProcessOverlaps {
namespace {
TrackPrepDisplay* registered = nullptr;
}

void SetTrackPrepDisplay(TrackPrepDisplay* display) { registered = display; }

RecordingTrackPrepDisplay& DefaultTrackPrepDisplay() {
  static RecordingTrackPrepDisplay display;
  return display;
}

TrackPrepDisplay& CurrentTrackPrepDisplay() {
  return registered ? *registered : DefaultTrackPrepDisplay();
}

}  // namespace ProcessOverlaps
