// The program's start and stop dates and the date chooser.
#include "ui/programs/ProgramsPage.h"

void ProgramsPage::connectDateHandlers() {}
