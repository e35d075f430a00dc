#pragma once

#include <functional>

// The main window's housekeeping timer: what it calls of later parts of the window. What
// it shows on the pages, it shows through the pages' own methods.
namespace housekeeping {

// Work of later subsystems that the tick runs; each stays empty until its subsystem
// registers it, so the tick's flags and order hold already.
struct LaterWork {
  // The program list's preference-set and DJ-voice menus.
  std::function<void()> ResetPrefSetMenu;
  // The script editor's parameter and AppleScript menus (Module1::PopulateMenus).
  std::function<void()> PopulateMenus;
  // Loads the podcast channels (PodcastModule::Read).
  std::function<void()> ReadPodcasts;
  // Refills the silence sensor's input menu (SilenceSense::UpdateAudioInDevices).
  std::function<void()> UpdateAudioInDevices;
};
LaterWork& Later();

}  // namespace housekeeping

// Module1::populateMenusState, which the tick sets to 0 when new lists arrive.
#include "library/PopulateMenus.h"
