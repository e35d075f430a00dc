#include <QCryptographicHash>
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

// What a file name carries between title and extension to tell apart the files of
// episodes with one title: " [" + 8 hex digits of the MD5 of the case-folded key + "]".
// TODO: call the parser's PodcastModule::EpisodeKeySuffix once it is in this branch.
QString keySuffix(const QString& key) {
  const QByteArray digest =
      QCryptographicHash::hash(key.toCaseFolded().toUtf8(), QCryptographicHash::Md5);
  return QStringLiteral(" [") + QString::fromLatin1(digest.toHex().left(8)) + u']';
}

}  // namespace

void PodcastChannelClass::ArchiveIt(const QString& fileName) {
  const QString extension = extensionOf(fileName);
  const auto named = [&](const PodcastEpisode& entry) {
    for (const QString& suffix : {QString(), keySuffix(entry->guid)})
      if (PodcastModule::EpisodeFileName(entry->title, suffix, extension)
              .compare(fileName, Qt::CaseInsensitive) == 0)
        return true;
    return false;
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
