// The Script tab's menus that the menu refill fills.
#include "store/MenuRows.h"
#include "ui/controls/MenuFill.h"
#include "ui/script/ScriptTab.h"

void ScriptTab::FillParameterMenus(const MenuFill& playlist, const MenuFill& fallback) {
  ui::fillMenu(PlaylistMenu, playlist);
  ui::fillMenu(FallbackplaylistMenu, fallback);
}

void ScriptTab::FillAppleScriptMenu(const MenuFill& fill) { ui::fillMenu(AppleScriptMenu, fill); }

void ScriptTab::FillStreamMenu(const MenuFill& fill) { ui::fillMenu(StreamMenu, fill); }
