// The playlist audit and the preference-set and DJ-voice menus.
#include "ui/programs/ProgramsPage.h"

void ProgramsPage::AuditPlaylists() {}
void ProgramsPage::ResetPrefSetMenu() {}
