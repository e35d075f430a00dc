// The program's colour: the swatches, the colour canvas and the colour dialog.
#include "ui/programs/ProgramsPage.h"
