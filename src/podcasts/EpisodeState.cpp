// The steps of a channel's parse that tie its episodes to the disk and to the page: the
// channel folder and artwork, the stored state, the Episodes folder's files, each
// episode's file name, paths, download state and duration, the list order, the new
// episodes, the selection, the save after play marks and the refresh of the page.
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QStringBuilder>
#include <algorithm>
#include <cmath>

#include "engine/timing/AudioDuration.h"
#include "platform/DoEvents.h"
#include "podcasts/ParseSteps.h"
#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastPageView.h"
#include "store/ScopedFlag.h"
#include "store/TextValues.h"

namespace podcasts::parse {

namespace {

// Episode file names of at most this many bytes are never cut (the limit is 255 bytes
// with ".download" or ".failed" after the name).
constexpr qsizetype kUncutNameBytes = 200;

bool hasAudioExtension(const QString& name) {
  return name.endsWith(QLatin1String(".m4a"), Qt::CaseInsensitive) ||
         name.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive);
}

constexpr QLatin1StringView kDownloadEnding(".download"), kFailedEnding(".failed");

// ".mp3" when the last "/"-field of the enclosure holds ".mp3" (case counting), else ".m4a".
QString episodeExtension(const QString& enclosure) {
  const QStringView field = QStringView(enclosure).sliced(enclosure.lastIndexOf(u'/') + 1);
  return field.contains(QLatin1String(".mp3")) ? QStringLiteral(".mp3") : QStringLiteral(".m4a");
}

// The channel's folder in the podcasts folder: its folder name is one component there,
// never the folder itself or a way out of it; empty when it cannot be.
QString channelFolderOf(const PodcastChannelClass& channel) {
  const QString& name = channel.FolderName;
  const QString podcasts = PodcastModule::PodcastsFolder();
  if (podcasts.isEmpty() || name.isEmpty() || name == u'.' || name == QLatin1String("..") ||
      name.contains(u'/'))
    return {};
  return podcasts + u'/' + name;
}

bool isNotAvailable(const QString& duration) {
  return duration.compare(QLatin1String("n/a"), Qt::CaseInsensitive) == 0;
}

// Whole seconds of a duration text: h:m:s, m:s, or the number it begins with.
int durationSeconds(const QString& duration) {
  if (isNotAvailable(duration)) return 0;
  // The ":"-fields, cut without a list: only two or three of them count as a clock.
  const QStringView text(duration);
  const qsizetype first = text.indexOf(u':');
  const qsizetype second = first < 0 ? -1 : text.indexOf(u':', first + 1);
  const qsizetype third = second < 0 ? -1 : text.indexOf(u':', second + 1);
  const auto number = [&text](qsizetype from, qsizetype to) {
    return store::leadingNumber(text.sliced(from, (to < 0 ? text.size() : to) - from));
  };
  double seconds = 0;
  if (second >= 0 && third < 0)
    seconds = number(0, first) * 3600 + number(first + 1, second) * 60 + number(second + 1, -1);
  else if (first >= 0 && second < 0)
    seconds = number(0, first) * 60 + number(first + 1, -1);
  else
    seconds = store::leadingNumber(text);
  return store::truncatedToInt(seconds);
}

}  // namespace

const QString& FoldedKey(PodcastEpisodeClass& episode) {
  PodcastEpisodeClass::ParseCache& cache = episode.parseCache;
  if (cache.foldedOf != episode.guid) {
    cache.foldedOf = episode.guid;
    cache.folded = episode.guid.toCaseFolded();
  }
  return cache.folded;
}

const PodcastEpisodeClass::ParseCache& FileNamesOf(PodcastEpisodeClass& episode) {
  PodcastEpisodeClass::ParseCache& cache = episode.parseCache;
  if (cache.plainName.isEmpty() || cache.titleOf != episode.title || cache.guidOf != episode.guid ||
      cache.enclosureOf != episode.enclosure) {
    const QString extension = episodeExtension(episode.enclosure);
    cache.titleOf = episode.title;
    cache.guidOf = episode.guid;
    cache.enclosureOf = episode.enclosure;
    cache.plainName = PodcastModule::EpisodeFileName(episode.title, QString(), extension);
    const QString suffix = PodcastModule::EpisodeKeySuffix(episode.guid);
    // A name far from the length limit (each UTF-16 unit is at most 3 bytes) keeps its
    // whole title with the suffix too; only a long one is cut again.
    if (3 * (cache.plainName.size() + suffix.size()) <= kUncutNameBytes)
      cache.keyedName = cache.plainName.chopped(extension.size()) + suffix + extension;
    else
      cache.keyedName = PodcastModule::EpisodeFileName(episode.title, suffix, extension);
    cache.keyedFolder.clear();
  }
  return cache;
}

void KeyedPathsIn(PodcastEpisodeClass& episode, const QString& episodesFolder) {
  FileNamesOf(episode);
  PodcastEpisodeClass::ParseCache& cache = episode.parseCache;
  if (episodesFolder.isEmpty() || cache.keyedFolder == episodesFolder) return;
  cache.keyedFolder = episodesFolder;
  cache.keyedPath = episodesFolder % u'/' % cache.keyedName;
  cache.keyedDownloadPath = cache.keyedPath % kDownloadEnding;
}

QString EpisodesFolderOf(const PodcastChannelClass& channel) {
  const QString folder = channelFolderOf(channel);
  return folder.isEmpty() ? QString() : folder + QStringLiteral("/Episodes");
}

bool OpenChannelFolder(PodcastChannelClass& channel) {
  const QString folder = channelFolderOf(channel);
  if (folder.isEmpty() || !QDir().mkpath(folder)) return false;
  if (!channel.imageURL.isEmpty()) {
    const QString jpeg = folder + QStringLiteral("/image.jpg");
    const QString png = folder + QStringLiteral("/image.png");
    if (QFileInfo::exists(jpeg))
      channel.OpenImageFile(jpeg);
    else if (QFileInfo::exists(png))
      channel.OpenImageFile(png);
  }
  const QString episodes = folder + QStringLiteral("/Episodes");
  if (!QDir().mkpath(episodes)) return false;
  channel.episodesFolder = episodes;
  return true;
}

qsizetype ReadStoredState(PodcastChannelClass& channel, EpisodesFolderListing& listing) {
  channel.GetEpisodeReferences(channel.FolderName);
  const qsizetype references = qsizetype(channel.EpisodeReferences.size());
  channel.epFileNames.clear();
  channel.epFileNamesFromFeed.clear();
  QDirIterator entries(channel.episodesFolder,
                       QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  while (entries.hasNext()) {
    const QString name = entries.nextFileInfo().fileName();
    listing.names.insert(name);
    if (name.endsWith(kDownloadEnding))
      listing.downloading.insert(name.chopped(kDownloadEnding.size()));
    if (name.endsWith(kFailedEnding)) listing.failed.insert(name.chopped(kFailedEnding.size()));
    if (hasAudioExtension(name)) {
      channel.epFileNames.push_back(name);
      listing.audio.insert(name);
    }
  }
  return references;
}

namespace {

// Sixtieths of a second on the podcast code's one clock.
double ticks() { return PodcastModule::MonotonicSeconds() * 60; }

// The yield of the duration reading: at most every 15 ticks, just before a reading.
class DurationYield {
 public:
  explicit DurationYield(const PodcastChannelClass& channel)
      : channel_(channel),
        episodes_(channel.Episodes),
        parses_(channel.ParsesBegun),
        deadline_(ticks() + 15) {}

  // False when another parse of the channel ran meanwhile (it may have replaced or
  // reordered the episodes, and it rebuilt the lists this pass is filling): the positions
  // of this pass may name other episodes, and that parse did the work.
  bool beforeReading() {
    const double now = ticks();
    if (!(now > deadline_)) return true;
    deadline_ = now + 15;
    platform::DoEvents();
    return channel_.ParsesBegun == parses_ && channel_.Episodes == episodes_;
  }

 private:
  const PodcastChannelClass& channel_;
  const std::vector<PodcastEpisode> episodes_;
  const quint64 parses_;
  double deadline_;
};

}  // namespace

bool ApplyLocalState(PodcastChannelClass& channel, const EpisodesFolderListing& listing,
                     qsizetype references) {
  // The stored state of a key is its first entry in the list.
  const qsizetype stateEntries = std::min(references, qsizetype(channel.EpisodeReferences.size()));
  QHash<QString, PodcastEpisode> stored;
  stored.reserve(stateEntries);
  for (qsizetype k = 0; k < stateEntries; ++k) {
    const PodcastEpisode& entry = channel.EpisodeReferences[size_t(k)];
    PodcastEpisode& first = stored[FoldedKey(*entry)];
    if (!first) first = entry;
  }
  // How many episodes map to each plain title name: a plain-named file (written before
  // names carried the key) still belongs to an episode that alone maps to it. Only a
  // plain name on disk can be taken, so only those are counted.
  QHash<QString, int> plainCount;
  if (!listing.audio.isEmpty())
    for (const PodcastEpisode& episode : channel.Episodes)
      if (const QString& plain = FileNamesOf(*episode).plainName; listing.audio.contains(plain))
        plainCount[plain] += 1;
  const QLatin1StringView download = kDownloadEnding;

  DurationYield yield(channel);
  const size_t count = channel.Episodes.size();
  channel.epFileNamesFromFeed.reserve(qsizetype(count));
  for (size_t i = 0; i < count; ++i) {
    const PodcastEpisode episode = channel.Episodes[i];
    if (const auto entry = stored.constFind(FoldedKey(*episode)); entry != stored.cend()) {
      episode->Checked = (*entry)->Checked;
      episode->playCount = (*entry)->playCount;
      episode->lastPlayed = (*entry)->lastPlayed;
    }
    const PodcastEpisodeClass::ParseCache& names = FileNamesOf(*episode);
    const QString& plain = names.plainName;
    const QString& keyed = names.keyedName;
    const bool keyedOnDisk = listing.names.contains(keyed) || listing.downloading.contains(keyed) ||
                             listing.failed.contains(keyed);
    const QString& name =
        !keyedOnDisk && plainCount.value(plain) == 1 && listing.audio.contains(plain) ? plain
                                                                                      : keyed;
    channel.epFileNamesFromFeed.push_back(name);
    // The keyed name's paths were most often made with the episode, off this thread.
    if (&name == &keyed && !names.keyedFolder.isEmpty() &&
        names.keyedFolder == channel.episodesFolder) {
      episode->downloadedFilePath = names.keyedPath;
      episode->enclosureFiledPath = names.keyedDownloadPath;
    } else {
      episode->downloadedFilePath = channel.episodesFolder % u'/' % name;
      episode->enclosureFiledPath = episode->downloadedFilePath % download;
    }
    if (listing.downloading.contains(name)) {
      episode->downloaded = -1;
    } else if (listing.audio.contains(name)) {
      const QFileInfo file(episode->downloadedFilePath);
      episode->downloaded = file.size();
      if (isNotAvailable(episode->duration) && file.exists()) {
        if (!yield.beforeReading()) return false;
        const double seconds =
            std::trunc(Module1::GetDurationFromFile(episode->downloadedFilePath));
        episode->duration = PodcastModule::SecsToMinsInt(qint64(seconds));
      }
    } else if (listing.failed.contains(name)) {
      // The last transfer failed and left its reason; the tick retries after a back-off.
      episode->downloaded = 1;
    } else {
      episode->downloaded = 0;
    }
    episode->DurationSeconds = durationSeconds(episode->duration);
  }
  return true;
}

void SortAndSelect(PodcastChannelClass& channel, const NewEpisodeTest& test) {
  channel.SortEpisodes(channel.SortColumn);
  if (test.changed && !test.previousKeys.isEmpty()) {
    // New means a key that no episode held before this parse had: a test of whole keys,
    // so "ep1" is new after "ep10". Highest position first; the timer takes from the end.
    const size_t count = std::min(test.count, channel.Episodes.size());
    for (size_t i = 0; i < count; ++i)
      if (!test.previousKeys.contains(FoldedKey(*channel.Episodes[i])))
        channel.EpisodeIdxsNeedingDownload.insert(channel.EpisodeIdxsNeedingDownload.begin(),
                                                  qint64(i));
  }
  channel.GetSelectedEpisode();
}

namespace {

void showChannel(PodcastPageView& view, const PodcastChannelClass& channel) {
  view.SetTitleText(channel.Title);
  view.SetLinkText(channel.Link);
  view.SetDescriptionText(channel.Summary.isEmpty() ? channel.Description : channel.Summary);
  view.RedrawArtwork();
  view.RedrawSelectedEpisode();
  // The feed text is shown only while its tab is; a 5 MB feed costs a fill.
  if (view.FeedXmlTabShown()) view.SetFeedXmlText(QString::fromUtf8(channel.RAWfeed));
  view.SetLastCheckedText(QStringLiteral("Last checked: ") + channel.FeedLastChecked);
  view.SetLatestDownloadText(channel.LatestDownload);
  if (!channel.LastDownloaded.isEmpty())
    view.SetLastDownloadedText(QStringLiteral("Received: ") + channel.LastDownloaded);
  ScopedFlag changing(PodcastModule::PodcastListBoxChanging);
  PodcastModule::DisplayEpisodes();
}

}  // namespace

void CloseParse(PodcastChannelClass& channel) {
  if (channel.MarkPlayed) {
    channel.MarkPlayed = false;
    if (PodcastModule::SelectedPodcast &&
        store::sameIgnoringCase(PodcastModule::SelectedPodcast->Serial, channel.Serial))
      PodcastModule::PodcastListboxChange();
    // The plays were saved before the parse: only what the parse changed is written.
    channel.SaveUnsaved();
  }
  PodcastPageView* view = PodcastModule::CurrentPodcastPageView();
  if (!view) return;
  // Rows follow the channel list; a refill during the walk shortens it, never past its end.
  for (int row = 0; row < view->ChannelRowCount(); ++row) {
    if (size_t(row) >= PodcastModule::PodcastChannels.size()) break;
    if (!store::sameIgnoringCase(PodcastModule::PodcastChannels[size_t(row)]->Serial,
                                 channel.Serial))
      continue;
    view->RedrawChannelRow(row);
    if (row == view->SelectedChannelRow()) showChannel(*view, channel);
  }
}

bool RunLocalSteps(PodcastChannelClass& channel, NewEpisodeTest& test,
                   const std::function<void(qsizetype references)>& makeEpisodes) {
  if (!OpenChannelFolder(channel)) return false;
  EpisodesFolderListing listing;
  const qsizetype references = ReadStoredState(channel, listing);
  if (makeEpisodes) makeEpisodes(references);
  test.count = channel.Episodes.size();
  if (!ApplyLocalState(channel, listing, references)) return false;
  SortAndSelect(channel, test);
  return true;
}

}  // namespace podcasts::parse

QString PodcastModule::EpisodeKeySuffix(const QString& key) {
  const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5);
  return QStringLiteral(" [") + QString::fromLatin1(digest.toHex().left(8)) + u']';
}

// The parse of an unchanged feed: files, stored state, durations, order, selection and
// the page brought up to date; the feed's own fields and episode objects stay.
void PodcastChannelClass::UpdateLocalState() {
  namespace steps = podcasts::parse;
  try {
    ++ParsesBegun;
    EpisodeIdxsNeedingDownload.clear();
    steps::NewEpisodeTest unchanged;
    if (!RAWfeed.isEmpty() && !steps::RunLocalSteps(*this, unchanged, {})) return;
    steps::CloseParse(*this);
  } catch (const std::exception& e) {
    PodcastModule::LogFailure(QStringLiteral("updating the episodes of ") + Name, e);
  }
}
