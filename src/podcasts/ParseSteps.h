#pragma once

#include <QByteArray>
#include <QFuture>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "podcasts/PodcastRecords.h"

// The steps of a channel's parse that work on its folder, its stored state and the page
// (EpisodeState.cpp); the parser (FeedParser.cpp) runs them in its order.
namespace podcasts::parse {

// The Episodes folder as listed once per parse.
struct EpisodesFolderListing {
  QSet<QString> names;  // every entry
  QSet<QString> audio;  // the ".m4a" and ".mp3" names, letter case of the extension ignored
  // The names before ".download" of the entries that end so (transfers under way), and
  // before ".failed" (transfers that failed).
  QSet<QString> downloading, failed;
};

// What the parse knew before it made the episodes, for finding the new ones.
struct NewEpisodeTest {
  bool changed = false;
  QSet<QString> previousKeys;  // case-folded keys of the episodes held when the parse began
  size_t count = 0;            // episodes that the local state covered
};

// A channel header's fields as a feed gives them.
struct ChannelHeader {
  QString Title, Link, Summary, Description, pubDate;
  std::optional<QString> itunesImage;  // the iTunes image's address, when the feed names one
  QString imageBlock;                  // the "<image>" block's address, for a channel without
};

// What a feed text gives before the parse ties it to the channel: made from the bytes and
// the channel's address alone, so any thread can make it.
struct PreparedFeed {
  QByteArray feed;  // the bytes it was made of (sharing them)
  QString url;      // the address relative enclosures were resolved against
  QString digest;   // MD5 of `feed`, in hex
  ChannelHeader header;
  // One per item, in feed order, with their feed fields, idx and file names; the parse
  // sets Serial and ChannelName when it takes them.
  std::vector<PodcastEpisode> episodes;
  // Why the bytes are no whole feed (empty when they are one), for an answer checked so.
  std::optional<QString> wholeFeedProblem;
};

// Makes the feed's fields and episodes on the calling thread. With an `episodesFolder`,
// each episode's paths under its keyed name there are made too (the local steps take them
// when the channel's Episodes folder is that one).
std::shared_ptr<PreparedFeed> PrepareFeed(const QByteArray& feed, const QString& url,
                                          const QString& episodesFolder = {});
// PrepareFeed as a job of the thread pool; the result is empty when it failed. `checkWhole` also
// fills in wholeFeedProblem (a fetched answer's).
QFuture<std::shared_ptr<PreparedFeed>> PrepareFeedInBackground(const QByteArray& feed,
                                                               const QString& url,
                                                               const QString& episodesFolder,
                                                               bool checkWhole = false);

// Why `feed` is not a whole RSS document (cut short, not well-formed, or a document of
// another type); empty when it is one. Undeclared entity references and bare "&" are let
// pass: many feeds carry HTML's, and the scan reads them as they stand.
QString WholeFeedProblem(const QByteArray& feed);

// The Episodes folder of the channel in the podcasts folder; empty when its folder name
// cannot be one (empty, "." or "..", or holding a "/").
QString EpisodesFolderOf(const PodcastChannelClass& channel);
// The feed text cleaning's RemoveCDATA as a view of its text, and HTMLTagRemove appending
// its result to `out`.
QByteArrayView WithoutCDATA(QByteArrayView text);
void AppendWithoutTags(QByteArrayView text, QByteArray& out);

// Lets the episodes go on a worker: those held nowhere else are freed there.
void ReleaseInBackground(std::vector<PodcastEpisode> episodes);

// The key case-folded, and the two file names of an episode, made again only when the
// fields they come from changed.
const QString& FoldedKey(PodcastEpisodeClass& episode);
const PodcastEpisodeClass::ParseCache& FileNamesOf(PodcastEpisodeClass& episode);
// FileNamesOf, and the paths of the keyed name in `episodesFolder` kept beside them.
void KeyedPathsIn(PodcastEpisodeClass& episode, const QString& episodesFolder);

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
