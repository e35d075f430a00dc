#include "silence/ui/SilenceSensorPage.h"

SilenceSensorPage::SilenceSensorPage(QWidget* page) : QObject(page), page_(page) {}
