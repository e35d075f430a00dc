#include "ui/log/LogPage.h"

LogPage::LogPage(QWidget* page) : QObject(page), page_(page) {}
