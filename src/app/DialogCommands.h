#pragma once

namespace app {

// Binds the application's menu items that open its small windows: About, Preferences… and
// the two help items. Run once the application object exists.
void RegisterDialogCommands();

}  // namespace app
