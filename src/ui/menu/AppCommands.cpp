/*
 * Answers the menu commands that neither the focused control nor the frontmost window takes first.
 * registerHandlers binds functions to item names under the null owner, with readiness tests where
 * a command needs a window or a web address; the setters plug in work supplied from outside. From
 * then on Menu calls in: the enabling rule at each refresh of its items, a handler when an item is
 * chosen. Handlers look their window up at that moment and keep no pointer to it.
 */
#include "ui/menu/AppCommands.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QUrl>

#include "engine/voice/VoiceInserts.h"
#include "library/PlaylistList.h"
#include "log/Logging.h"
#include "platform/Desktop.h"
#include "platform/Folders.h"
#include "platform/Http.h"
#include "settings/PreferenceValues.h"
#include "store/Module1.h"
#include "store/ProgramSet.h"
#include "store/Stores.h"
#include "store/SystemServices.h"
#include "ui/menu/Menu.h"

namespace AppCommands {

namespace {

std::function<void()>& checkForUpdate() {
  static std::function<void()> check;
  return check;
}

// Empty until the setter fills it, so the caller tests it first: calling an empty std::function
// throws.
std::function<bool()>& trackPropertiesRunning() {
  static std::function<bool()> running;
  return running;
}

// Asks the bar without building one: once the main window and its bar are gone (late in
// quit) there is no main window, and a new bar would only be a stray window.
QMainWindow* mainWindow() {
  const Menu* bar = Menu::existing();
  return bar ? bar->mainWindow() : nullptr;
}

bool hasMainWindow() { return mainWindow() != nullptr; }

bool hasFrontWindow() { return QApplication::activeWindow() != nullptr; }

// Opens one of the Help menu's web addresses; anything but http or https stays unopened.
void openWebAddress(const QString& address) {
  if (!platform::IsWebAddress(address, platform::AddressReading::Strict)) {
    Logging::LogError(QStringLiteral("Not opened, not a web address: ") + address);
    return;
  }
  platform::Desktop::openUrl(QUrl(address.trimmed()).toString(QUrl::FullyEncoded));
}

// The web items are ready while their address is one the browser may be given.
Menu::Ready webAddressReady(const QString* address) {
  // Holds a pointer to the string, not a copy, so an address changed later counts at the next
  // test; the string must outlive the handler.
  return [address] { return platform::IsWebAddress(*address, platform::AddressReading::Strict); };
}

}  // namespace

void registerHandlers() {
  const std::pair<const char*, void (*)()> handlers[] = {
      {"FileSave", _FileSave_Action},
      {"FileRefreshPopupMenus", _FileRefreshPopupMenus_Action},
      {"FilePruneCombosFolder", _FilePruneCombosFolder_Action},
      {"FileBackupScheduleTraffic", _FileBackupScheduleTraffic_Action},
      {"FileShowBackups", _FileShowBackups_Action},
      {"FileShowQuillstoneFolder", _FileShowQuillstoneFolder_Action},
  };
  for (const auto& [name, handler] : handlers) Menu::registerHandler(nullptr, name, handler);

  Menu::registerHandler(nullptr, "WindowProgramList", _WindowProgramList_Action, hasMainWindow);
  // Item names are lower-cased on registering and on lookup, so this spelling reaches the table's
  // WindowEnterFullScreen.
  Menu::registerHandler(nullptr, "windowEnterFullScreen", _windowEnterFullScreen_Action,
                        hasMainWindow);
  Menu::registerHandler(nullptr, "FileCloseWindow", _FileCloseWindow_Action, hasFrontWindow);
  Menu::registerHandler(nullptr, "WindowMinimize", _WindowMinimize_Action, hasFrontWindow);
  Menu::registerHandler(nullptr, "WindowZoom", _WindowZoom_Action, hasFrontWindow);

  Menu::registerHandler(nullptr, "HelpOnlineTutorials", _HelpOnlineTutorials_Action,
                        webAddressReady(&Module1::OnlineTutorialsURL));
  Menu::registerHandler(nullptr, "HelpUserForums", _HelpUserForums_Action,
                        webAddressReady(&Module1::UserForumsURL));
  Menu::registerHandler(nullptr, "HelpProductSite", _HelpProductSite_Action,
                        webAddressReady(&Module1::ProductSiteURL));

  // Rules are appended where handlers replace one another, so a second run of this function would
  // make the rule run twice per refresh.
  Menu::registerEnablingRule(nullptr, EnableMenuItems);
}

void setQuit(std::function<void()> quit) {
  if (quit)
    Menu::registerHandler(nullptr, "FileQuit", std::move(quit));
  else
    Menu::unregisterHandler(nullptr, "FileQuit");
}

void setCheckForUpdate(std::function<void()> check) {
  // Stored before the test, which must look at the stored function: check has been moved from by
  // then.
  checkForUpdate() = std::move(check);
  if (checkForUpdate())
    Menu::registerHandler(nullptr, "EditCheckForUpdate", _EditCheckForUpdate_Action);
  else
    Menu::unregisterHandler(nullptr, "EditCheckForUpdate");
}

void setTrackPropertiesRunning(std::function<bool()> running) {
  trackPropertiesRunning() = std::move(running);
}

void EnableMenuItems(Menu& menu) {
  // The table turns this item's automatic enabling off, so the rule enables it; Menu's last pass
  // disables it again when hasMainWindow fails.
  menu.enable("WindowProgramList");
  QMainWindow* window = mainWindow();
  const bool fullScreen = window && window->isFullScreen();
  menu.setCaption("WindowEnterFullScreen", fullScreen ? QStringLiteral("Exit Full Screen")
                                                      : QStringLiteral("Enter Full Screen"));
  // Neither a snapshot nor a restore of track properties starts while either runs.
  const bool propertiesRunning = trackPropertiesRunning() && trackPropertiesRunning()();
  // Menu's automatic pass has already turned both items off, so skipping this leaves them off.
  // Enabling them lasts only if a handler for the item is reached and ready.
  if (!propertiesRunning) {
    menu.enable("FileRestoreTrackProperties");
    menu.enable("FileSnapshotTrackProperties");
  }
}

QStringList SaveStoreNames() {
  return {QStringLiteral("programs"), QStringLiteral("traffic"), QStringLiteral("podcasts"),
          QStringLiteral("tasks"), QStringLiteral("silence profiles")};
}

void _WindowProgramList_Action() {
  QMainWindow* window = mainWindow();
  if (!window) return;
  // Clears the minimized bit alone, so a maximized or full-screen window comes back as it was.
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  // Close Window hides the main window, so it has to be shown before it can be raised and
  // activated.
  window->show();
  window->raise();
  window->activateWindow();
}

void _FileSave_Action() { store::SaveStores(SaveStoreNames()); }

void _FileRefreshPopupMenus_Action() { Module1::GetPlayLists(false); }

void _EditCheckForUpdate_Action() {
  if (checkForUpdate()) checkForUpdate()();
}

void _HelpOnlineTutorials_Action() { openWebAddress(Module1::OnlineTutorialsURL); }

void _HelpProductSite_Action() { openWebAddress(Module1::ProductSiteURL); }

void _HelpUserForums_Action() { openWebAddress(Module1::UserForumsURL); }

void _FilePruneCombosFolder_Action() {
  // If pruning throws, the finishing line is missing from the log and the exception goes on to
  // Menu, which logs it when the command came from an item.
  Logging::LogIt(QStringLiteral("<time>Started pruning Combos folder"));
  Module1::PruneCombosFolder();
  Logging::LogIt(QStringLiteral("<time>Finished pruning Combos folder"));
}

void _FileBackupScheduleTraffic_Action() { Module1::BackupProgramsAndTraffic(true); }

// Errors of the two folder commands go to the error log only; nothing is shown.
void _FileShowBackups_Action() {
  try {
    const QString support =
        platform::Folders::data(platform::SpecialFolder::ApplicationSupport, Module1::KVFolder);
    const QString backups = support + QStringLiteral("/Backups");
    if (!platform::Folders::ensure(backups)) return;
    Module1::RevealinFinder(backups);
  } catch (const std::exception& error) {
    Logging::LogQuietFailure(QStringLiteral("Showing the Backups folder"), error);
  }
}

void _FileShowQuillstoneFolder_Action() {
  try {
    const QString folder =
        platform::Folders::data(platform::SpecialFolder::Music, Module1::KVFolder);
    platform::Folders::ensure(folder);
    // The disk decides, not the result of ensure: a plain file at this path, or no folder at all,
    // ends the command with nothing opened.
    if (!QFileInfo(folder).isDir()) return;
    // A file URL as one argument of the opener: no shell sees the path.
    platform::Desktop::openUrl(QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded));
  } catch (const std::exception& error) {
    Logging::LogQuietFailure(QStringLiteral("Showing the Quillstone folder"), error);
  }
}

void _windowEnterFullScreen_Action() {
  QMainWindow* window = mainWindow();
  if (!window) return;
  // showNormal clears the maximized state too, so a window maximized before full screen returns to
  // its normal size.
  if (window->isFullScreen())
    window->showNormal();
  else
    window->showFullScreen();
}

void _FileCloseWindow_Action() {
  QWidget* window = QApplication::activeWindow();
  if (!window) return;
  // Hiding keeps the main window alive for _WindowProgramList_Action to show again. With no main
  // window the comparison is false and the front window gets close(), which its close event may
  // refuse.
  if (window == mainWindow())
    window->hide();
  else
    window->close();
}

void _WindowMinimize_Action() {
  if (QWidget* window = QApplication::activeWindow()) window->showMinimized();
}

void _WindowZoom_Action() {
  QWidget* window = QApplication::activeWindow();
  if (!window) return;
  if (window->isMaximized())
    window->showNormal();
  else
    window->showMaximized();
}

}  // namespace AppCommands
