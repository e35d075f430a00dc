/*
 * Holds the menu bar's contents as constant rows and turns their Mac-style shortcuts into Qt key
 * sequences. For each menu, Menu::buildMenu takes the title row, then walks the item rows and
 * keeps those that name the menu, so row order here is the order on screen. An item's name is the
 * key that ties its row to handlers, enabling rules and later caption changes. Shortcuts pass
 * through ShortcutKeys while the bar is built.
 */
#include "ui/menu/MenuTable.h"

#include <QStringList>
#include <array>

#include "store/LocalizedStrings.h"

namespace {

using K = MenuItemKind;

// Menu::Constructor asks for these menus by name, and its calls set their order on the bar. A menu
// added here needs a call there too, and a name used there needs its row here, because buildMenu
// goes on to use the menu it found.
constexpr std::array<MenuSpec, 5> kMenus = {{
    {"FileMenu", "File"},
    {"EditMenu", "Edit"},
    {"ViewMenu", "View"},
    {"WindowMenu", "Window"},
    {"HelpMenu", "Help"},
}};

// A separator row of a menu.
constexpr MenuItemSpec Separator(const char* menu, MenuItemKind kind = K::Ordinary) {
  // The empty name marks a separator: buildMenu tests it first and adds the line without reading
  // the fields after it.
  return {menu, "", "-", nullptr, "", false, kind};
}

// Fields run: menu, name, fixed caption, localized caption, shortcut, automatic enabling, kind.
// Give one of the two captions and leave the other null; the localized one wins. Use "" for no
// shortcut, not null, since buildMenu dereferences it. With automatic enabling false, an item
// stays off until an enabling rule or a focused text field's command turns it on. Names must
// differ across all menus, ignoring case, because one lookup serves them all. A doubled ampersand
// shows as one; a single one would mark a mnemonic.
constexpr MenuItemSpec kItems[] = {
    {"FileMenu", "FileSave", nullptr, LocalizedStrings::dkSave, "Cmd+S", true, K::Ordinary},
    Separator("FileMenu"),
    {"FileMenu", "FileBuildNow", "Manually Build", nullptr, "Cmd+B", false, K::Ordinary},
    {"FileMenu", "FileScheduletoFile", "Build to Program File…", nullptr, "Cmd+Shift+B", false,
     K::Ordinary},
    Separator("FileMenu"),
    {"FileMenu", "FileRefreshPopupMenus", nullptr, LocalizedStrings::dkRefreshMenus, "Cmd+Option+R",
     true, K::Ordinary},
    {"FileMenu", "FilePruneCombosFolder", "Remove Combos older than 1 week", nullptr, "", true,
     K::Ordinary},
    Separator("FileMenu"),
    {"FileMenu", "FileGetProcessSettingsfromiTunesSelection",
     "Get Process Settings from iTunes Selection", nullptr, "Cmd+I", true, K::Ordinary},
    {"FileMenu", "FileTrackPrepProcess", "Track Prep Process", nullptr, "Cmd+T", true, K::Ordinary},
    {"FileMenu", "FileSetRamps", "Set Ramps…", nullptr, "", true, K::Ordinary},
    Separator("FileMenu"),
    {"FileMenu", "FileSnapshotTrackProperties", "Snapshot Track Properties…", nullptr, "", false,
     K::Ordinary},
    {"FileMenu", "FileRestoreTrackProperties", "Restore Track Properties…", nullptr, "", false,
     K::Ordinary},
    Separator("FileMenu"),
    {"FileMenu", "FileBackupScheduleTraffic", "Backup Programs && Traffic", nullptr, "", true,
     K::Ordinary},
    {"FileMenu", "FileShowBackups", "Show Backups", nullptr, "", true, K::Ordinary},
    {"FileMenu", "FileRestoreAllProgramsfromBackup", "Restore All Programs from Backup…", nullptr,
     "", true, K::Ordinary},
    {"FileMenu", "FileRestoreSelectedProgramfromBackup", "Restore Selected Program from Backup…",
     nullptr, "", false, K::Ordinary},
    Separator("FileMenu"),
    {"FileMenu", "FileShowinFinder", nullptr, LocalizedStrings::dkShowinFinder, "Cmd+Shift+R",
     false, K::Ordinary},
    {"FileMenu", "FileShowQuillstoneFolder", "Show Quillstone Folder", nullptr, "", true,
     K::Ordinary},
    Separator("FileMenu"),
    {"FileMenu", "FileCloseWindow", nullptr, LocalizedStrings::dkCloseWindow, "Cmd+W", true,
     K::Ordinary},
    Separator("FileMenu"),
    {"FileMenu", "FileQuit", nullptr, LocalizedStrings::dkQuit, "Cmd+Q", true, K::Quit},

    {"EditMenu", "EditUndo", nullptr, LocalizedStrings::dkUndo, "Cmd+Z", false, K::Ordinary},
    Separator("EditMenu"),
    {"EditMenu", "EditCut", nullptr, LocalizedStrings::dkCut, "Cmd+X", false, K::Ordinary},
    {"EditMenu", "EditCopy", nullptr, LocalizedStrings::dkCopy, "Cmd+C", false, K::Ordinary},
    {"EditMenu", "EditPaste", nullptr, LocalizedStrings::dkPaste, "Cmd+V", false, K::Ordinary},
    {"EditMenu", "EditClear", nullptr, LocalizedStrings::dkClear, "", false, K::Ordinary},
    Separator("EditMenu"),
    {"EditMenu", "EditSelectAll", nullptr, LocalizedStrings::dkSelectAll, "Cmd+A", true,
     K::Ordinary},
    {"EditMenu", "EditFindReplaceMenu", nullptr, LocalizedStrings::dkFindandReplace, "Cmd+F", false,
     K::Ordinary},
    {"EditMenu", "EditAboutQuillstoneScheduler", nullptr,
     LocalizedStrings::dkAboutQuillstoneScheduler, "", true, K::ApplicationMenu},
    Separator("EditMenu", K::ApplicationMenu),
    {"EditMenu", "EditCheckForUpdate", nullptr, LocalizedStrings::dkCheckforUpdate, "", true,
     K::ApplicationMenu},
    Separator("EditMenu", K::ApplicationMenu),
    {"EditMenu", "EditPreferences", nullptr, LocalizedStrings::dkPreferences, "", true,
     K::Preferences},

    {"ViewMenu", "ViewPrograms", "Programs", nullptr, "Cmd+1", true, K::Ordinary},
    {"ViewMenu", "ViewPodcasts", "Podcasts", nullptr, "Cmd+2", true, K::Ordinary},
    {"ViewMenu", "ViewTraffic", "Traffic", nullptr, "Cmd+3", true, K::Ordinary},
    {"ViewMenu", "ViewWeekView", "Week View", nullptr, "Cmd+4", true, K::Ordinary},
    {"ViewMenu", "ViewLog", "Log", nullptr, "Cmd+5", true, K::Ordinary},
    {"ViewMenu", "ViewTasks", "Tasks", nullptr, "Cmd+6", true, K::Ordinary},
    {"ViewMenu", "ViewSilenceSensor", "Silence Sensor", nullptr, "Cmd+7", true, K::Ordinary},
    {"ViewMenu", "ViewTrackPrep", "Track Prep", nullptr, "Cmd+8", true, K::Ordinary},
    {"ViewMenu", "ViewVoicework", "Intros && Outros", nullptr, "Cmd+9", true, K::Ordinary},
    {"ViewMenu", "ViewTrackPropertiesBackup", "Track Properties Backup", nullptr, "Cmd+0", true,
     K::Ordinary},
    Separator("ViewMenu"),
    {"ViewMenu", "WindowEnterFullScreen", "Enter Full Screen", nullptr, "Cmd+Control+F", true,
     K::Ordinary},

    {"WindowMenu", "WindowMinimize", "Minimize", nullptr, "Cmd+M", true, K::Ordinary},
    {"WindowMenu", "WindowZoom", "Zoom", nullptr, "Cmd+Option+L", true, K::Ordinary},
    Separator("WindowMenu"),
    {"WindowMenu", "WindowProgramList", "Scheduler", nullptr, "Cmd+Option+1", false, K::Ordinary},
    {"WindowMenu", "WindowPreflight", "Preflight", nullptr, "", true, K::Ordinary},

    {"HelpMenu", "HelpQuillstoneSchedulerHelp", nullptr, LocalizedStrings::dkHelp, "", true,
     K::Ordinary},
    {"HelpMenu", "HelpTipsTroubleshooting", "Tips && Troubleshooting", nullptr, "", true,
     K::Ordinary},
    Separator("HelpMenu"),
    {"HelpMenu", "HelpOnlineTutorials", "Online Tutorials", nullptr, "", true, K::Ordinary},
    {"HelpMenu", "HelpUserForums", "User Forums", nullptr, "", true, K::Ordinary},
    {"HelpMenu", "HelpProductSite", "Quillstone Website", nullptr, "", true, K::Ordinary},
};

}  // namespace

std::span<const MenuSpec> MenuSpecs() { return kMenus; }

std::span<const MenuItemSpec> MenuItemSpecs() { return kItems; }

QKeySequence ShortcutKeys(const QString& shortcut) {
  // buildMenu skips empty shortcuts before calling, as it reads the first key of the result and an
  // empty sequence has none.
  if (shortcut.isEmpty()) return {};
  // Matched as a whole before the general mapping, which would otherwise turn it into Ctrl+Meta+F
  // instead of F11.
  if (shortcut.compare(QLatin1String("Cmd+Control+F"), Qt::CaseInsensitive) == 0)
    return QKeySequence(Qt::Key_F11);
  QStringList keys;
  for (const QString& part : shortcut.split(QLatin1Char('+'))) {
    // On macOS Qt's Ctrl means the Command key and Meta the Control key, so these names keep the
    // Mac keys there; on other platforms Cmd becomes the Ctrl key. Shift and the key itself pass
    // through unchanged.
    if (part.compare(QLatin1String("Cmd"), Qt::CaseInsensitive) == 0)
      keys << QStringLiteral("Ctrl");
    else if (part.compare(QLatin1String("Option"), Qt::CaseInsensitive) == 0)
      keys << QStringLiteral("Alt");
    else if (part.compare(QLatin1String("Control"), Qt::CaseInsensitive) == 0)
      keys << QStringLiteral("Meta");
    else
      keys << part;
  }
  // Portable text reads the English modifier names whatever the user's language. For example,
  // "Cmd+Option+R" is split into three parts, mapped, and joined again as "Ctrl+Alt+R", a single
  // key combination.
  return QKeySequence(keys.join(QLatin1Char('+')), QKeySequence::PortableText);
}
