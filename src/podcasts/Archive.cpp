#include "podcasts/PodcastModule.h"

void PodcastChannelClass::ArchiveIt(const QString&) {}
void PodcastChannelClass::DoTrackPrep(const QString&) {}
