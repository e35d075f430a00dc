// The program list: its rows, paint, drag reorder and selection.
#include "ui/programs/ProgramsPage.h"

void ProgramsPage::connectListHandlers() {}
void ProgramsPage::ResetCheckButtonProgramsMenu() {}
void ProgramsPage::UpdateProgramListWithTimes() {}
void ProgramsPage::ApplyOnAirMark() {}
void ProgramsPage::BuildStateChanged(bool) {}
