// The page's report buttons and the category labels.
#include "traffic/ui/TrafficEditorPage.h"

void TrafficEditorPage::connectReportHandlers() {}
