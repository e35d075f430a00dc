#pragma once

#include <QString>
#include <array>

namespace ui {

// The pages of the main window's page panel, by panel value.
enum class Page {
  Programs = 0,
  Traffic = 1,
  WeekView = 2,
  Log = 3,
  TrackPrep = 4,
  IntrosOutros = 5,
  TrackPropertiesBackup = 6,
  Tasks = 7,
  SilenceSensor = 8,
  Podcasts = 9,
};
constexpr int kPageCount = 10;

// The toolbar's items in bar order: position, item name, caption, page (-1 for the two
// spaces), picture, View menu item.
struct ToolbarEntry {
  const char* name;
  const char* caption;
  int page;
  const char* picture;
  const char* viewItem;
};
constexpr int kToolbarItemCount = 12;
const std::array<ToolbarEntry, kToolbarItemCount>& ToolbarEntries();
// The toolbar position that shows a page; -1 for none.
int ToolbarPositionOfPage(int page);

// The page panel's design rect in window coordinates.
constexpr int kPagePanelLeft = 0;
constexpr int kPagePanelTop = 30;
constexpr int kWindowDesignWidth = 1052;
constexpr int kWindowDesignHeight = 650;

}  // namespace ui
