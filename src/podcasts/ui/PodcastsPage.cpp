#include "podcasts/ui/PodcastsPage.h"

PodcastsPage::PodcastsPage(QWidget* page) : QObject(page), page_(page) {}
