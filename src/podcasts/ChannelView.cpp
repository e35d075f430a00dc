#include "podcasts/PodcastModule.h"

namespace PodcastModule {

void PodcastListboxChange() {}
void DisplayEpisodes() {}
void PodcastInterfaceChange() {}

}  // namespace PodcastModule
