#include "podcasts/PodcastModule.h"

void PodcastChannelClass::DownloadImage() {}
void PodcastChannelClass::Event_FileReceived(const QString&, int, const QString&) {}
void PodcastChannelClass::OpenImageFile(const QString&) {}
