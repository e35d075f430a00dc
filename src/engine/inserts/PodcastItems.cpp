#include "engine/inserts/PodcastItems.h"

#include <QDir>
#include <QFileInfo>
#include <utility>

#include "engine/output/AddedLine.h"
#include "engine/output/ItemLine.h"
#include "engine/timing/AudioDuration.h"
#include "engine/timing/TrackTiming.h"
#include "log/Logging.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

namespace engine {

namespace {

PodcastSourceHook& sourceHook() {
  static PodcastSourceHook hook;
  return hook;
}

std::optional<PodcastChannelSource> channelNamed(const QString& name) {
  const PodcastSourceHook& hook = sourceHook();
  if (!hook) return std::nullopt;
  return hook(name);
}

}  // namespace

void SetPodcastSourceHook(PodcastSourceHook hook) { sourceHook() = std::move(hook); }

}  // namespace engine

namespace {

// Fails the line: the reason to the error log, the same reason after "Failing this script
// line (…) because " to the scheduler log, its first letter in lower case there.
void failLine(FormatSegment& program, const QString& reason) {
  Logging::LogError(reason);
  QString because = reason;
  if (!because.isEmpty()) because[0] = because[0].toLower();
  Logging::LogIt(QStringLiteral("<line>*****Failing this script line (") +
                 Module1::CurrentScriptLineText + QStringLiteral(") because ") + because);
  program.previouslinefailed = true;
}

// The file reference a stored path makes: an absolute native path, cleaned. Empty when
// the path names no file at all.
QString fileReference(const QString& stored) {
  const QString path = QDir::fromNativeSeparators(stored);
  if (path.isEmpty() || !QDir::isAbsolutePath(path) || path.contains(QChar(u'\0'))) return {};
  return QDir::cleanPath(path);
}

}  // namespace

void FormatSegment::GetPodcast(const QString& a, const QString& b, const QString& c) {
  const QString& name = a;

  // 1. The first channel of that name.
  const std::optional<engine::PodcastChannelSource> channel = engine::channelNamed(name);
  if (!channel) {
    failLine(*this, QStringLiteral("Unable to find named podcast: ") + name);
    return;
  }
  // 2. Its episodes.
  if (!channel->hasEpisodes) {
    failLine(*this, QStringLiteral("No episodes found in podcast: ") + name);
    return;
  }
  // 3. The selected episode. A channel where none qualifies fails this line only; the
  // build goes on.
  if (!channel->selected) {
    failLine(*this, QStringLiteral("No episode selected in podcast: ") + name);
    return;
  }
  const engine::PodcastEpisodeSource& episode = *channel->selected;

  // 4. Its file. A file that is still arriving, or too short to be more than a broken
  // transfer, would put part of an episode (or an error page) on air.
  const QString file = fileReference(episode.path);
  if (file.isEmpty()) {
    failLine(*this, QStringLiteral("Can't find episode (") + episode.title +
                        QStringLiteral(") for podcast: ") + name);
    return;
  }
  const QString nativeFile = QDir::toNativeSeparators(file);
  const QString incomplete = QStringLiteral("Episode not completely downloaded (") + episode.title +
                             QStringLiteral(") file: ") + nativeFile +
                             QStringLiteral(" for podcast: ") + name;
  if (episode.downloaded == -1 || episode.partialFile) {
    failLine(*this, incomplete);
    return;
  }
  const QFileInfo info(file);
  if (!info.exists()) {
    failLine(*this, QStringLiteral("Can't find episode (") + episode.title +
                        QStringLiteral(") file: ") + nativeFile + QStringLiteral(" for podcast: ") +
                        name);
    return;
  }
  if (info.size() <= engine::kLargestBrokenEpisodeBytes) {
    failLine(*this, incomplete);
    return;
  }

  // 5. Its length.
  const double length = Module1::GetDurationFromFile(file);
  if (!(length > 0)) {
    failLine(*this, QStringLiteral("Episode has a length of zero (") + episode.title +
                        QStringLiteral(") file: ") + nativeFile + QStringLiteral(" for podcast: ") +
                        name);
    return;
  }

  // 6. Its location, a bundle copy in a bundle build.
  QString location = engine::fileURL(file);
  if (bundleFiles) location = BundleURL(location, false);

  // 7. and 8. The length and the item line.
  totaltime += length;
  ItemLine item;
  item.kind = QStringLiteral("podcast:") + channel->serial + u':' + episode.guid;
  item.location = location;
  item.appleScript = b;
  item.artist = channel->title;
  item.title = episode.title;
  item.studioTimer = c;
  item.programAndStart = ItemLine::programAndStartOf(*this);
  item.appendTo(*this);

  // 9. and 10.
  Logging::LogIt(engine::AddedLine(*this, file));
  previouslinefailed = false;
}
