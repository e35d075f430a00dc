#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "store/MenuRows.h"

// The refill of the script editor's parameter menus, the pages' playlist menus, the seven
// AppleScript menus and the stream menu. The core works out every menu's rows from copies of
// the lists; the window fills its pages' menus with them.
namespace Module1 {

// The kind of rows PlaylistMenu and FallbackplaylistMenu hold (MenuKind's values); 0 once
// the housekeeping tick has seen new lists.
extern int populateMenusState;

// What one refill reads, copied at its start.
struct MenuSources {
  QString command;  // CommandMenu's text
  int selectedPrograms = 0;
  QStringList voiceMenuRows;  // the program editor's DJVoiceMenu
  QStringList playlists;      // ITPlaylists: shown with their counts
  QStringList playlistNames;  // ExistingPlaylists: the bare names
  QStringList programs;       // ITPrograms, index 0 never shown
  QList<int> programTimes;
  QStringList spotCategories;
  QStringList podcastChannels;
  QStringList scripts;  // Module1::Scripts, paths
  bool useMusicApi = false;
};

// The rows of one refill. A menu left out keeps its rows and choice.
struct MenuRefill {
  MenuKind kind = MenuKind::None;
  // PlaylistMenu and FallbackplaylistMenu; none when they hold this kind already.
  std::optional<MenuFill> playlist, fallback;
  // The Intros & Outros and Track Prep pages' playlist menus, with the playlist kind.
  std::optional<MenuFill> voiceworkPlaylists, trackPrepPlaylists;
  // All seven AppleScript menus.
  MenuFill scripts;
  // None when the stream profiles file is missing or cannot be read.
  std::optional<MenuFill> stream;
};

// The rows for the sources, given the kind the parameter menus hold (`marker`) and the kind
// they were last filled with (`filled`, which the housekeeping tick does not reset).
MenuRefill MenuRefillRows(const MenuSources& sources, int marker, MenuKind filled,
                          std::optional<MenuRowList> streamRows);

// What the refill needs of the window, which sees every page.
class MenusView {
 public:
  virtual QString CommandText() const = 0;
  virtual int SelectedProgramCount() const = 0;
  virtual QStringList VoiceMenuRows() const = 0;
  // Fills the menus with the rows (each page its own, under QSignalBlocker, storing nothing),
  // with the script list's guard and the voicework import flag held, then the pre/post
  // Edit buttons follow their menus.
  virtual void ShowMenuRows(const MenuRefill& refill) = 0;

 protected:
  ~MenusView() = default;
};
void SetMenusView(MenusView* view);
MenusView* CurrentMenusView();

// The podcast channels' names, in the Podcasts page's order; none until that page registers.
void SetPodcastChannelNames(std::function<QStringList()> names);

// Refills the menus from the present lists; without a window it does nothing. It never
// yields, and an error ends it quietly with the marker as it was.
void PopulateMenus();

// Back to the start of a run (tests).
void ResetMenuRefill();

}  // namespace Module1
