// The flight editor beside the flights list: account, notes, category, dates and audio.
#include "traffic/ui/TrafficEditorPage.h"

void TrafficEditorPage::connectEditorHandlers() {}
