#include <algorithm>

#include "podcasts/PodcastModule.h"
#include "trackprep/TrackPrepRun.h"

namespace {

// The ".mp3" or ".m4a" that ends an episode file's name (as written), else nothing.
QString extensionOf(const QString& fileName) {
  for (const QLatin1String extension : {QLatin1String(".mp3"), QLatin1String(".m4a")})
    if (fileName.endsWith(extension, Qt::CaseInsensitive)) return fileName.right(4);
  return {};
}

}  // namespace

bool PodcastModule::IsEpisodeFileOf(const PodcastEpisodeClass& entry, const QString& fileName) {
  const QString extension = extensionOf(fileName);
  for (const QString& suffix : {QString(), EpisodeKeySuffix(entry.guid)})
    if (EpisodeFileName(entry.title, suffix, extension).compare(fileName, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

void PodcastChannelClass::ArchiveIt(const QString& fileName) {
  const auto named = [&](const PodcastEpisode& entry) {
    return entry && PodcastModule::IsEpisodeFileOf(*entry, fileName);
  };
  const auto found = std::find_if(EpisodeReferences.begin(), EpisodeReferences.end(), named);
  if (found == EpisodeReferences.end()) return;
  ArchiveEpisodes.push_back(*found);
  EpisodeReferences.erase(found);
  MarkChanged();
  Save();
}

void PodcastChannelClass::DoTrackPrep(const QString& path, std::function<void()> done) {
  // The preset is looked up and loaded each time, so every episode gets the stored one.
  ProcessOverlaps::DoTrackPrep(TrackPrep, path, [done = std::move(done)](bool) {
    if (done) done();
  });
}
