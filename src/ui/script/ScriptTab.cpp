#include "ui/script/ScriptTab.h"

ScriptTab::ScriptTab(QWidget* page) : QObject(page), page_(page) {}
