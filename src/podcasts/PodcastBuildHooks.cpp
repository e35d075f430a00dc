#include "podcasts/PodcastModule.h"

namespace PodcastModule {

void registerBuildHooks() {}

}  // namespace PodcastModule
