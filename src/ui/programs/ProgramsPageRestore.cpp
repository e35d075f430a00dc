// Restoring all programs or the selected one from the last backup.
#include "ui/programs/ProgramsPage.h"
