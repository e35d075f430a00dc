// Now, Next, Next Sched and the deletion of programs.
#include "ui/programs/ProgramsPage.h"
