#pragma once

// The Track Prep page's guard flag, read and written on the main thread.
namespace Module1 {

// Raised while the preferences (and with them the track-prep presets) are read at
// start-up, so a preset's change then is told from a user's.
extern bool TrackPrepPresetsChanging;

}  // namespace Module1
