// Start times and day masks: the time list and the day controls.
#include "ui/programs/ProgramsPage.h"

void ProgramsPage::connectTimeHandlers() {}
void ProgramsPage::DeleteTimeAction() {}
void ProgramsPage::DayoftheWeekBoxes() {}
