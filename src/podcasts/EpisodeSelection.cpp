#include "podcasts/PodcastModule.h"

void PodcastChannelClass::GetSelectedEpisode() {}
bool PodcastChannelClass::GetQualifyEpisode(qint64) const { return false; }
void PodcastChannelClass::SortEpisodes(qint64) {}
int PodcastChannelClass::Sortidx(const PodcastEpisodeClass&, const PodcastEpisodeClass&) const {
  return 0;
}
int PodcastChannelClass::SortPlays(const PodcastEpisodeClass&, const PodcastEpisodeClass&) const {
  return 0;
}
int PodcastChannelClass::SortLastPlayed(const PodcastEpisodeClass&,
                                        const PodcastEpisodeClass&) const {
  return 0;
}
