// The program's own program file and its send-to target.
#include "ui/programs/ProgramsPage.h"
