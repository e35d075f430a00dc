// The order of a channel's episode list and the choice of its selected episode: the one
// a build's "podcast" line airs, the podcast timer fetches first and the page marks green.
#include <algorithm>

#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastPageView.h"
#include "store/TextValues.h"

bool PodcastChannelClass::GetQualifyEpisode(qint64 index) const {
  const PodcastEpisodeClass& episode = *Episodes.at(size_t(index));
  if (!episode.Checked) return false;
  if (episode.enclosure.isEmpty()) return false;
  if (IsBrokenDownload(episode.downloaded)) return false;
  // Both directions are strict: a duration equal to the threshold never passes. An
  // episode of unknown duration passes either way.
  if (episode.DurationSeconds != 0 &&
      (SelectDuration ? !(episode.DurationSeconds < SelectDurationSeconds)
                      : !(episode.DurationSeconds > SelectDurationSeconds)))
    return false;
  if (SelectPlays != 0 && !(episode.playCount < SelectPlays)) return false;
  if (SelectTitleText.isEmpty()) return true;
  return episode.title.contains(SelectTitleText, Qt::CaseInsensitive) != SelectTitle;
}

void PodcastChannelClass::GetSelectedEpisode() {
  SelectedEpisode = nullptr;
  SelectedEpisodeIdx = -1;
  // The candidates are the first LimitEpisodes entries; "First" walks down from the top,
  // "Last" up from the last candidate.
  const qint64 last = std::min<qint64>(qint64(Episodes.size()) - 1, LimitEpisodes - 1);
  const qint64 step = SelectOrder ? -1 : 1;
  for (qint64 i = SelectOrder ? last : 0; i >= 0 && i <= last; i += step) {
    if (!GetQualifyEpisode(i)) continue;
    SelectedEpisodeIdx = i;
    SelectedEpisode = Episodes[size_t(i)];
    break;
  }
  PodcastPageView* view = PodcastModule::CurrentPodcastPageView();
  const PodcastChannel& shown = PodcastModule::SelectedPodcast;
  if (view && view->SelectedChannelRow() >= 0 && shown &&
      store::sameIgnoringCase(shown->Serial, Serial)) {
    shown->SelectedEpisodeIdx = SelectedEpisodeIdx;
    view->RedrawSelectedEpisode();
  }
}

namespace {

int ascending(qint64 a, qint64 b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

int PodcastChannelClass::Sortidx(const PodcastEpisodeClass& first,
                                 const PodcastEpisodeClass& second) const {
  return Reverse ? ascending(second.idx, first.idx) : ascending(first.idx, second.idx);
}

// Least played first in both directions; Reverse only turns the order of ties.
int PodcastChannelClass::SortPlays(const PodcastEpisodeClass& first,
                                   const PodcastEpisodeClass& second) const {
  if (first.playCount != second.playCount) return ascending(first.playCount, second.playCount);
  return Sortidx(first, second);
}

// Last-played texts are Quillstone DJ's own and are compared as texts, letter case
// ignored, never read as dates; never played (empty) comes first.
int PodcastChannelClass::SortLastPlayed(const PodcastEpisodeClass& first,
                                        const PodcastEpisodeClass& second) const {
  const int byText = QString::compare(first.lastPlayed, second.lastPlayed, Qt::CaseInsensitive);
  if (byText != 0) return byText < 0 ? -1 : 1;
  return Sortidx(first, second);
}

void PodcastChannelClass::SortEpisodes(qint64 column) {
  using Comparator =
      int (PodcastChannelClass::*)(const PodcastEpisodeClass&, const PodcastEpisodeClass&) const;
  Comparator compare = nullptr;
  if (column == ColumnNumber(EpisodeColumn::Episode)) compare = &PodcastChannelClass::Sortidx;
  if (column == ColumnNumber(EpisodeColumn::Plays)) compare = &PodcastChannelClass::SortPlays;
  if (column == ColumnNumber(EpisodeColumn::LastPlayed))
    compare = &PodcastChannelClass::SortLastPlayed;
  if (!compare) return;
  std::stable_sort(Episodes.begin(), Episodes.end(),
                   [this, compare](const PodcastEpisode& a, const PodcastEpisode& b) {
                     return (this->*compare)(*a, *b) < 0;
                   });
}
