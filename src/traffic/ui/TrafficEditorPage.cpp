#include "traffic/ui/TrafficEditorPage.h"

TrafficEditorPage::TrafficEditorPage(QWidget* page) : QObject(page), page_(page) {}
