/*
 * Binds four menu item names to handlers that open a dialog or a help page. Each handler looks up
 * the main window or the application object when it runs, not at registration, so a dialog chosen
 * before the main window exists is shown with a null parent.
 */
#include "app/DialogCommands.h"

#include "app/App.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/PreferencesWindow.h"
#include "ui/menu/Menu.h"
#include "window/ProgramList.h"

namespace app {

namespace {

// The window the small windows centre on; none before start-up made it.
QWidget* mainWindow() { return ProgramList::hasInstance() ? &ProgramList::instance() : nullptr; }

}  // namespace

void RegisterDialogCommands() {
  Menu::registerHandler(nullptr, QStringLiteral("EditAboutQuillstoneScheduler"),
                        [] { AboutBox::Show(mainWindow()); });
  Menu::registerHandler(nullptr, QStringLiteral("EditPreferences"),
                        [] { PreferencesWindow::Show(mainWindow()); });
  // Without an application object the choice does nothing.
  Menu::registerHandler(nullptr, QStringLiteral("HelpQuillstoneSchedulerHelp"), [] {
    if (App* app = App::instance()) app->OpenHelp(QString());
  });
  Menu::registerHandler(nullptr, QStringLiteral("HelpTipsTroubleshooting"), [] {
    if (App* app = App::instance()) app->OpenHelp(QStringLiteral("#Tips"));
  });
}

}  // namespace app
