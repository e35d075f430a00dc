#pragma once

#include <QSet>
#include <QString>
#include <functional>

#include "podcasts/PodcastRecords.h"

// The steps of a channel's parse that work on its folder, its stored state and the page
// (EpisodeState.cpp); the parser (FeedParser.cpp) runs them in its order.
namespace podcasts::parse {

// The Episodes folder as listed once per parse.
struct EpisodesFolderListing {
  QSet<QString> names;  // every entry
  QSet<QString> audio;  // the ".m4a" and ".mp3" names, letter case of the extension ignored
};

// What the parse knew before it made the episodes, for finding the new ones.
struct NewEpisodeTest {
  bool changed = false;
  QSet<QString> previousKeys;  // case-folded keys of the episodes held when the parse began
  size_t count = 0;            // episodes that the local state covered
};

// The channel folder and its Episodes folder (made when missing) and the artwork; false
// when the folder cannot be had.
bool OpenChannelFolder(PodcastChannelClass& channel);
// The stored state and the listing of the Episodes folder; the number of stored entries.
qsizetype ReadStoredState(PodcastChannelClass& channel, EpisodesFolderListing& listing);
// Stored state, file names, paths, download states and durations of every episode; false
// when a parse run during its yield replaced the episodes (this pass then stops).
bool ApplyLocalState(PodcastChannelClass& channel, const EpisodesFolderListing& listing,
                     qsizetype references);
// The list order, the new episodes and the selection.
void SortAndSelect(PodcastChannelClass& channel, const NewEpisodeTest& test);
// The save after play marks and the refresh of the page.
void CloseParse(PodcastChannelClass& channel);
// The steps from the channel folder to the selection, with `makeEpisodes` (given the
// number of stored entries) run after the listing for a changed feed. False when a step
// failed or the pass stopped; the closing steps are then not run.
bool RunLocalSteps(PodcastChannelClass& channel, NewEpisodeTest& test,
                   const std::function<void(qsizetype references)>& makeEpisodes);

}  // namespace podcasts::parse
