// Building the selected program now, or into a program file or bundle.
#include "ui/programs/ProgramsPage.h"

void ProgramsPage::connectBuildHandlers() {}
