#include <QFileInfo>
#include <algorithm>

#include "engine/inserts/PodcastItems.h"
#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastObjects.h"

// A build and the podcast subscriptions draw the line between a broken and a whole file at
// the same size.
static_assert(engine::kLargestBrokenEpisodeBytes + 1 == kSmallestWholeEpisodeBytes);

namespace PodcastModule {

namespace {

// Whether the downloader still has the episode to fetch: a parse in between may have set
// its download state from a file that is about to be replaced.
bool isQueued(const PodcastEpisode& episode) {
  const std::vector<PodcastEpisode>& queue = PodcastDownloader1().QueuedEpisodes;
  return std::find(queue.begin(), queue.end(), episode) != queue.end();
}

engine::PodcastEpisodeSource episodeSource(const PodcastEpisode& episode) {
  engine::PodcastEpisodeSource source;
  source.title = episode->title;
  source.guid = episode->guid;
  source.path = episode->downloadedFilePath;
  source.downloaded = isQueued(episode) ? -1 : episode->downloaded;
  const QString partial = episode->enclosureFiledPath.isEmpty()
                              ? episode->downloadedFilePath + QStringLiteral(".download")
                              : episode->enclosureFiledPath;
  source.partialFile = !episode->downloadedFilePath.isEmpty() && QFileInfo::exists(partial);
  return source;
}

// The first channel of the list with that name, letter case ignored.
std::optional<engine::PodcastChannelSource> channelNamed(const QString& name) {
  for (const PodcastChannel& channel : PodcastChannels) {
    if (!channel || channel->Name.compare(name, Qt::CaseInsensitive) != 0) continue;
    engine::PodcastChannelSource source;
    source.serial = channel->Serial;
    source.title = channel->Title;
    source.hasEpisodes = !channel->Episodes.empty();
    const qint64 index = channel->SelectedEpisodeIdx;
    if (index >= 0 && index < qint64(channel->Episodes.size()) && channel->Episodes[size_t(index)])
      source.selected = episodeSource(channel->Episodes[size_t(index)]);
    return source;
  }
  return std::nullopt;
}

}  // namespace

void registerBuildHooks(std::function<void()> beforeLookup) {
  if (!beforeLookup) {
    engine::SetPodcastSourceHook(channelNamed);
    return;
  }
  engine::SetPodcastSourceHook([beforeLookup = std::move(beforeLookup)](const QString& name) {
    beforeLookup();
    return channelNamed(name);
  });
}

}  // namespace PodcastModule
