#include "trackprep/ui/TrackPropertiesBackupPage.h"

TrackPropertiesBackupPage::TrackPropertiesBackupPage(QWidget* page) : QObject(page), page_(page) {}
