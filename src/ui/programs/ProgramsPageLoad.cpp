// Loading the selected program into the editor.
#include "ui/programs/ProgramsPage.h"

void ProgramsPage::connectLoadHandlers() {}
void ProgramsPage::ProgramListBoxSelChange() {}
void ProgramsPage::ShowCurrentTimeRows(int, const QList<int>&) {}
