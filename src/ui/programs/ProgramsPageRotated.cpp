// The rotated playlist and its playback in the music application.
#include "ui/programs/ProgramsPage.h"
