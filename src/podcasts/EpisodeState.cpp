#include "podcasts/PodcastModule.h"

void PodcastChannelClass::UpdateLocalState() {}
