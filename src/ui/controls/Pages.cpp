/*
 * Holds the fixed toolbar table and finds an item's place in it by page number. Bar order differs
 * from page order, so a position must not be used as a page: page 9 stands at position 1.
 */
#include "ui/controls/Pages.h"

namespace ui {

const std::array<ToolbarEntry, kToolbarItemCount>& ToolbarEntries() {
  // Built on the first call and shared by reference afterwards.
  static const std::array<ToolbarEntry, kToolbarItemCount> entries = {{
      {"ToolItem1", "Programs", 0, "Schedulericon", "ViewPrograms"},
      {"ToolItem12", "Podcasts", 9, "podcasticon", "ViewPodcasts"},
      {"ToolItem2", "Traffic", 1, "Trafficicon", "ViewTraffic"},
      {"ToolItem3", "Week View", 2, "Weekviewicon", "ViewWeekView"},
      {"ToolItem4", "Log", 3, "Logicon", "ViewLog"},
      {"ToolItem9", "Tasks", 7, "Tasksicon", "ViewTasks"},
      {"ToolItem10", "Silence Sensor", 8, "Silenceicon", "ViewSilenceSensor"},
      {"ToolItem7", "Untitled", -1, "", ""},
      {"ToolItem5", "Track Prep", 4, "Trackprepicon", "ViewTrackPrep"},
      {"ToolItem8", "Intros && Outros", 5, "voiceworkicon", "ViewVoicework"},
      {"ToolItem11", "Untitled", -1, "", ""},
      {"ToolItem6", "Track Properties Backup", 6, "trackPropicon", "ViewTrackPropertiesBackup"},
  }};
  return entries;
}

int ToolbarPositionOfPage(int page) {
  const auto& entries = ToolbarEntries();
  // The spaces carry page -1, so without the test for page >= 0 a search for -1 would return the
  // first of them, position 7.
  for (int i = 0; i < kToolbarItemCount; ++i)
    if (entries[i].page == page && page >= 0) return i;
  return -1;
}

}  // namespace ui
