// The scripts run before and after a build.
#include "ui/programs/ProgramsPage.h"

void ProgramsPage::PopulateAppleScriptMenus() {}
