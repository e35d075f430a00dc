#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class Menu;

// The application's menu commands: the handlers of the items the application answers,
// whatever window is frontmost, and the application's enabling rules. Items whose owner
// is not built yet have no handler here, so the bar keeps them disabled.
namespace AppCommands {

// Registers the application's handlers and its enabling rules with the menu bar; run once
// right after the application object exists.
void registerHandlers();
// File > Quit runs `quit` (the application's quit sequence); empty leaves Quit disabled.
void setQuit(std::function<void()> quit);
// Edit > Check for update… runs `check` (the interactive update check); empty leaves the
// item disabled.
void setCheckForUpdate(std::function<void()> check);
// Whether a snapshot or restore of track properties runs now; until one is set, none does.
void setTrackPropertiesRunning(std::function<bool()> running);

// The application's enabling rules.
void EnableMenuItems(Menu& menu);

// The stores that File > Save writes, in order; the preferences file is not one of them.
QStringList SaveStoreNames();

void _WindowProgramList_Action();
void _FileSave_Action();
void _FileRefreshPopupMenus_Action();
void _EditCheckForUpdate_Action();
void _HelpOnlineTutorials_Action();
void _HelpProductSite_Action();
void _HelpUserForums_Action();
void _FilePruneCombosFolder_Action();
void _FileBackupScheduleTraffic_Action();
void _FileShowBackups_Action();
void _windowEnterFullScreen_Action();
void _FileShowQuillstoneFolder_Action();
// The frontmost window's Close Window, Minimize and Zoom, for windows that have none of
// their own: the main window hides on Close Window, any other window closes.
void _FileCloseWindow_Action();
void _WindowMinimize_Action();
void _WindowZoom_Action();

}  // namespace AppCommands
