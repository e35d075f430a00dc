#include "trackprep/ui/TrackPrepPage.h"

TrackPrepPage::TrackPrepPage(QWidget* page) : QObject(page), page_(page) {}
