#include "podcasts/PodcastModule.h"

void PodcastChannelClass::ParseXMLtoChannel() {}
