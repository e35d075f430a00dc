/*
 * Works out the rows of the script editor's and pages' menus from copied lists and hands them to
 * the registered view in one call. PopulateMenus copies the sources, MenuRefillRows turns them
 * into fills without touching shared state, and the view shows them. Two variables carry over
 * between calls: the marker decides whether the parameter menus are rebuilt, and the last filled
 * kind decides whether they keep an extra row. A view must be set first, or the refill does
 * nothing.
 */
#include "library/PopulateMenus.h"

#include <exception>

#include "library/MenuLists.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/StateReset.h"

namespace Module1 {

int populateMenusState = 0;

namespace {

MenusView* currentView = nullptr;
std::function<QStringList()> podcastChannelNames;
// The kind the parameter menus were last filled with; unlike the marker, new lists do not
// reset it, so a refill of the same kind keeps a menu's extra row.
MenuKind filledKind = MenuKind::None;

// The braces fill MenuFill by position, so the arguments must stay in the order of its fields.
MenuFill fillOf(MenuRowList rows, MenuMatch match, int firstCompared, bool keepChoice, int fallback,
                bool keepExtra) {
  return {std::move(rows), match, firstCompared, keepChoice, fallback, keepExtra};
}

// PlaylistMenu and FallbackplaylistMenu for the kind; the pages' playlist menus with the
// playlist kind.
void parameterRows(const MenuSources& s, MenuKind kind, bool sameKind, MenuRefill& refill) {
  // Most kinds keep the present choice only with exactly one program selected: 1 gives true, 0 or
  // 3 gives false.
  const bool oneProgram = s.selectedPrograms == 1;
  switch (kind) {
    case MenuKind::None:
    case MenuKind::Playlists: {
      // Before the first list arrives no row is chosen, and a kept name stays as the extra row.
      const int fallback = s.playlists.isEmpty() ? -1 : 0;
      const MenuRowList rows = MenuRows::playlistRows(s.playlists, s.playlistNames);
      refill.playlist = fillOf(rows, MenuMatch::Last, 1, oneProgram, fallback, sameKind);
      refill.fallback = refill.playlist;
      refill.voiceworkPlaylists =
          fillOf(MenuRows::libraryPlaylistRows(QString(), s.playlists, s.playlistNames),
                 MenuMatch::Last, 1, true, fallback, true);
      // Both page menus keep their choice and extra row whatever the selection or the kind filled
      // before.
      refill.trackPrepPlaylists =
          fillOf(MenuRows::libraryPlaylistRows(MenuRows::selectedTracksRow(s.useMusicApi),
                                               s.playlists, s.playlistNames),
                 MenuMatch::Last, 1, true, fallback, true);
      return;
    }
    case MenuKind::Programs:
      refill.playlist = fillOf(MenuRows::programRows(s.programs, s.programTimes), MenuMatch::Last,
                               1, oneProgram, 0, sameKind);
      // A single blank row, chosen by fallback 0; the kinds below leave this menu without rows and
      // so use -1.
      refill.fallback = fillOf({MenuRow{}}, MenuMatch::Last, 1, false, 0, sameKind);
      return;
    case MenuKind::Voices:
      refill.playlist = fillOf(MenuRows::voiceRows(s.voiceMenuRows), MenuMatch::Last, 1, oneProgram,
                               -1, sameKind);
      refill.fallback = fillOf({}, MenuMatch::Last, 0, false, -1, sameKind);
      return;
    case MenuKind::Spots:
      refill.playlist =
          fillOf(MenuRows::spotRows(s.spotCategories), MenuMatch::Last, 0, true, 0, sameKind);
      refill.fallback = fillOf({}, MenuMatch::Last, 0, false, -1, sameKind);
      return;
    case MenuKind::Podcasts:
      refill.playlist = fillOf(MenuRows::podcastRows(s.podcastChannels), MenuMatch::Last, 0,
                               oneProgram, -1, sameKind);
      refill.fallback = fillOf({}, MenuMatch::Last, 0, false, -1, sameKind);
      return;
  }
}

// The podcast source is tested first because calling an empty std::function throws.
MenuSources copySources(const MenusView& view) {
  MenuSources s;
  s.command = view.CommandText();
  s.selectedPrograms = view.SelectedProgramCount();
  s.voiceMenuRows = view.VoiceMenuRows();
  s.playlists = ITPlaylists;
  s.playlistNames = ExistingPlaylists;
  s.programs = ITPrograms;
  s.programTimes = ITProgramTimes;
  s.spotCategories = SpotCategories;
  if (podcastChannelNames) s.podcastChannels = podcastChannelNames();
  s.scripts = Scripts;
  s.useMusicApi = UseMusicAPI;
  return s;
}

}  // namespace

// When `marker` equals the command's kind, the playlist fills stay absent and those menus are left
// alone. When it differs but `filled` equals the kind, the rows are rebuilt with the extra row
// kept.
MenuRefill MenuRefillRows(const MenuSources& sources, int marker, MenuKind filled,
                          std::optional<MenuRowList> streamRows) {
  MenuRefill refill;
  refill.kind = CommandLayout::menuKind(sources.command);
  if (marker != int(refill.kind))
    parameterRows(sources, refill.kind, filled == refill.kind, refill);
  refill.scripts = MenuRows::scriptFill(sources.scripts);
  if (streamRows)
    refill.stream = fillOf(std::move(*streamRows), MenuMatch::First, 0, true, -1, true);
  return refill;
}

// The pointer is borrowed, so the view must outlive its registration; passing null turns later
// refills off.
void SetMenusView(MenusView* view) { currentView = view; }

MenusView* CurrentMenusView() { return currentView; }

void SetPodcastChannelNames(std::function<QStringList()> names) {
  podcastChannelNames = std::move(names);
}

void PopulateMenus() {
  MenusView* view = currentView;
  if (!view) return;
  // A failure ends the refill quietly; the marker keeps its value, so the next call repeats
  // the refill.
  try {
    const MenuRefill refill = MenuRefillRows(copySources(*view), populateMenusState, filledKind,
                                             MenuRows::readStreamRows());
    view->ShowMenuRows(refill);
    // Each kind sets `playlist`, so its presence means the parameter menus were rebuilt. Recording
    // this after ShowMenuRows returns is what lets a failed refill be repeated.
    if (refill.playlist) {
      populateMenusState = int(refill.kind);
      filledKind = refill.kind;
    }
  } catch (const std::exception& error) {
    LogHook::LogError(QStringLiteral("The menus could not be refilled: ") +
                      QString::fromUtf8(error.what()));
  }
}

void ResetMenuRefill() {
  populateMenusState = 0;
  filledKind = MenuKind::None;
}

namespace {

// The constant exists for its initializer, which registers the reset during static initialization.
[[maybe_unused]] const bool kRegistered =
    store::RegisterReset(store::ResetRank::Library, "menu refill", &ResetMenuRefill);

}  // namespace

}  // namespace Module1
