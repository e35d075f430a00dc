#include "podcasts/PodcastModule.h"

namespace PodcastModule {

void MarkPlays() {}

}  // namespace PodcastModule
