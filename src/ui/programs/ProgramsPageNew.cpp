// New and duplicate program.
#include "ui/programs/ProgramsPage.h"
