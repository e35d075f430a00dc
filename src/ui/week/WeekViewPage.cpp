#include "ui/week/WeekViewPage.h"

WeekViewPage::WeekViewPage(QWidget* page) : QObject(page), page_(page) {}
