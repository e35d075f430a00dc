#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>

#include "log/Logging.h"
#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastObjects.h"
#include "store/StateReset.h"
#include "traffic/ActualRuns.h"

namespace {

const QString kArchiveFolder = QStringLiteral("Archive");

// Positions past the end of a list are skipped: a parse that served the event loop may
// have let other handlers shorten it.
PodcastChannel channelAt(qsizetype index) {
  const std::vector<PodcastChannel>& channels = PodcastModule::PodcastChannels;
  return index >= 0 && size_t(index) < channels.size() ? channels[size_t(index)] : nullptr;
}

PodcastEpisode episodeAt(const PodcastChannelClass& channel, qint64 index) {
  return index >= 0 && size_t(index) < channel.Episodes.size() ? channel.Episodes[size_t(index)]
                                                               : nullptr;
}

// A transfer that never finished (-1 with nothing running) or a file too short to be whole.
bool isBroken(const PodcastEpisodeClass& episode) {
  return episode.downloaded == -1 || IsBrokenDownload(episode.downloaded);
}

// Never fetched, or failed with its wait over.
bool mayFetch(const PodcastEpisodeClass& episode) {
  return episode.downloaded == 0 || (episode.downloaded == 1 && PodcastModule::RetryDue(episode));
}

// The first name in `folder` not taken: `name`, else "stem (2).ext", "stem (3).ext", …
QString freeNameIn(const QDir& folder, const QString& name) {
  if (!QFileInfo::exists(folder.filePath(name))) return name;
  const qsizetype dot = name.lastIndexOf(QChar('.'));
  const QString stem = dot > 0 ? name.left(dot) : name;
  const QString extension = dot > 0 ? name.mid(dot) : QString();
  for (int n = 2;; ++n) {
    const QString candidate =
        stem + QStringLiteral(" (") + QString::number(n) + QStringLiteral(")") + extension;
    if (!QFileInfo::exists(folder.filePath(candidate))) return candidate;
  }
}

void removeLogged(const QString& path) {
  QFile file(path);
  if (!file.remove())
    Logging::LogError(QStringLiteral("Could not delete ") + path + QStringLiteral(": ") +
                      file.errorString());
}

// 5. Deletes the partial files of broken downloads and parses a channel that lost one, so
// the walk below sees its episodes' states afresh.
void sweepBrokenDownloads(qsizetype last) {
  for (qsizetype i = 0; i <= last; ++i) {
    const PodcastChannel channel = channelAt(i);
    if (!channel || channel->Episodes.empty()) continue;
    bool deleted = false;
    const std::vector<PodcastEpisode> episodes = channel->Episodes;
    for (const PodcastEpisode& episode : episodes) {
      if (!isBroken(*episode) || episode->enclosureFiledPath.isEmpty()) continue;
      QFile partial(episode->enclosureFiledPath);
      if (!partial.exists()) continue;
      if (partial.remove())
        deleted = true;
      else
        Logging::LogError(QStringLiteral("Could not delete ") + partial.fileName() +
                          QStringLiteral(": ") + partial.errorString());
    }
    if (deleted) channel->ParseXMLtoChannel();
  }
}

// Moves a file that left the feed into Episodes/Archive, under a free name.
void archive(PodcastChannelClass& channel, const QDir& episodes, const QString& name) {
  channel.ArchiveIt(name);
  if (!episodes.exists(kArchiveFolder) && !episodes.mkdir(kArchiveFolder)) {
    Logging::LogError(QStringLiteral("Could not make the folder ") +
                      episodes.filePath(kArchiveFolder));
    return;
  }
  const QDir archiveFolder(episodes.filePath(kArchiveFolder));
  const QString target = archiveFolder.filePath(freeNameIn(archiveFolder, name));
  QFile file(episodes.filePath(name));
  if (!file.rename(target))
    Logging::LogError(QStringLiteral("Could not move ") + file.fileName() + QStringLiteral(" to ") +
                      target + QStringLiteral(": ") + file.errorString());
}

// Whether files the feed no longer lists may go. A feed without items, or one that lost
// most of them at once, is more likely a bad answer than a channel that dropped its
// episodes, so its files stay.
bool mayClearFilesOf(const PodcastChannelClass& channel) {
  return !channel.FeedShrunk && !channel.epFileNamesFromFeed.isEmpty() &&
         !channel.episodesFolder.isEmpty();
}

// 6. Archives, deletes or keeps the files of episodes that left their feed.
void sweepFilesThatLeftTheFeed(qsizetype last) {
  for (qsizetype i = 0; i <= last; ++i) {
    const PodcastChannel channel = channelAt(i);
    if (!channel || !mayClearFilesOf(*channel)) continue;
    const QString feedNames = channel->epFileNamesFromFeed.join(QChar('\t')) + QChar('\t');
    const QDir episodes(channel->episodesFolder);
    const QStringList names = channel->epFileNames;
    for (const QString& name : names) {
      if (feedNames.contains(name)) continue;
      // A file handled on an earlier tick stays listed until the channel's next parse.
      if (!QFileInfo::exists(episodes.filePath(name))) continue;
      if (channel->KeepEpisodes == 0)
        archive(*channel, episodes, name);
      else if (channel->KeepEpisodes == 1)
        removeLogged(episodes.filePath(name));
    }
  }
}

// The episode the walk fetches for a channel, if any: the selected one, the first one, or
// the next one the last parse found new (whose entry is used up either way).
PodcastEpisode candidateOf(PodcastChannelClass& channel) {
  if (channel.Episodes.empty()) return nullptr;
  const PodcastEpisode selected =
      episodeAt(channel, std::max<qint64>(channel.SelectedEpisodeIdx, 0));
  if (selected && mayFetch(*selected)) return selected;
  const PodcastEpisode first = episodeAt(channel, 0);
  if (first && mayFetch(*first)) return first;
  if (channel.EpisodeIdxsNeedingDownload.empty()) return nullptr;
  const qint64 marked = channel.EpisodeIdxsNeedingDownload.back();
  channel.EpisodeIdxsNeedingDownload.pop_back();
  const PodcastEpisode found = episodeAt(channel, marked);
  return found && mayFetch(*found) ? found : nullptr;
}

// 7. Starts the first due feed request (which ends the tick: false) or, for each channel
// not due and not waiting, one download.
bool walkFeedsAndDownloads(qsizetype last, double now) {
  PodcastDownloader& downloader = PodcastModule::PodcastDownloader1();
  for (qsizetype i = 0; i <= last; ++i) {
    const PodcastChannel channel = channelAt(i);
    if (!channel) continue;
    if (now > channel->NextCheckTotalSeconds) {
      channel->NextCheckTotalSeconds = PodcastModule::NextCheckFrom(*channel, now);
      channel->UserInitiated = false;
      channel->GetFeed(false);
      return false;
    }
    if (channel->downloadWait > 0) {
      --channel->downloadWait;
      continue;
    }
    const PodcastEpisode candidate = candidateOf(*channel);
    if (!candidate) continue;
    candidate->downloaded = -1;
    downloader.QueuedEpisodes.push_back(candidate);
    downloader.UserInitiated = false;
    downloader.DownloadFile();
  }
  return true;
}

void resetTimer() {
  PodcastTimer& timer = PodcastModule::PodcastTimer1();
  timer.stop();
  timer.setInterval(PodcastTimer::kPeriodMs);
}

[[maybe_unused]] const bool kResetRegistered =
    store::RegisterReset(store::ResetRank::Records, "podcast timer", &resetTimer);

}  // namespace

namespace PodcastModule {

PodcastTimer& PodcastTimer1() {
  static PodcastTimer timer;
  return timer;
}

double NextCheckFrom(const PodcastChannelClass& channel, double now) {
  return double(std::max(channel.CheckEveryMinutes, kShortestCheckMinutes)) * 60.0 + now;
}

}  // namespace PodcastModule

PodcastTimer::PodcastTimer(QObject* parent) : QTimer(parent) {
  setObjectName(QStringLiteral("PodcastTimer1"));
  setInterval(kPeriodMs);
  connect(this, &QTimer::timeout, this, [this] { Action(); });
}

void PodcastTimer::Action() {
  if (ticking_) return;
  ticking_ = true;
  const auto done = qScopeGuard([this] { ticking_ = false; });

  PodcastDownloader& downloader = PodcastModule::PodcastDownloader1();
  if (downloader.Busy) return;
  if (!downloader.QueuedEpisodes.empty()) {
    downloader.DownloadFile();
    return;
  }
  if (PodcastModule::CanCloseGetterWindow) {
    PodcastModule::CanCloseGetterWindow = false;
    GetterWindow::close();
  }
  const double now = PodcastModule::MonotonicSeconds();
  const qsizetype last = qsizetype(PodcastModule::PodcastChannels.size()) - 1;
  sweepBrokenDownloads(last);
  sweepFilesThatLeftTheFeed(last);
  if (!walkFeedsAndDownloads(last, now)) return;
  PodcastModule::MarkPlays();
  TrafficModule::AdRan(false);
}
