#include "voicework/ui/IntrosOutrosPage.h"

IntrosOutrosPage::IntrosOutrosPage(QWidget* page) : QObject(page), page_(page) {}
