// The program's properties: name, length, separations, menus, switches, notes.
#include "ui/programs/ProgramsPage.h"

void ProgramsPage::connectPropertyHandlers() {}
