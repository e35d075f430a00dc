#include "tasks/ui/TasksPage.h"

TasksPage::TasksPage(QWidget* page) : QObject(page), page_(page) {}
