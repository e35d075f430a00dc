#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "log/Logging.h"
#include "platform/DoEvents.h"
#include "platform/Folders.h"
#include "podcasts/ParseSteps.h"
#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastPageView.h"
#include "store/FileSet.h"
#include "store/Module1.h"
#include "store/SafeFile.h"
#include "store/SaveWorker.h"
#include "store/Stores.h"
#include "store/TextValues.h"
#include "store/WorkLeftovers.h"

namespace {

// The settings file's keys, in the order the file holds them.
enum Key {
  Serial,
  Order,
  Name,
  URL,
  CheckEveryMinutes,
  FeedLastChecked,
  LatestDownload,
  LastDownloaded,
  KeepEpisodes,
  TrackPrep,
  LimitEpisodes,
  Reverse,
  SortColumn,
  SelectOrder,
  SelectDuration,
  SelectDurationSeconds,
  SelectTitle,
  SelectTitleText,
  SelectPlays,
  KeyCount
};
constexpr std::array<QLatin1StringView, KeyCount> kKeys = {
    QLatin1StringView("Serial"),
    QLatin1StringView("Order"),
    QLatin1StringView("Name"),
    QLatin1StringView("URL"),
    QLatin1StringView("CheckEveryMinutes"),
    QLatin1StringView("FeedLastChecked"),
    QLatin1StringView("LatestDownload"),
    QLatin1StringView("LastDownloaded"),
    QLatin1StringView("KeepEpisodes"),
    QLatin1StringView("TrackPrep"),
    QLatin1StringView("LimitEpisodes"),
    QLatin1StringView("Reverse"),
    QLatin1StringView("SortColumn"),
    QLatin1StringView("SelectOrder"),
    QLatin1StringView("SelectDuration"),
    QLatin1StringView("SelectDurationSeconds"),
    QLatin1StringView("SelectTitle"),
    QLatin1StringView("SelectTitleText"),
    QLatin1StringView("SelectPlays"),
};

const QString kEquals = QStringLiteral("[equals]");

// A text value as the settings file holds it: "=" would end the value on reading, and a
// line break would start a line of its own (a feed's episode title could so set a key).
QString settingsText(const QString& value) {
  QString text = value;
  text.replace(u'=', kEquals);
  text.replace(u'\r', u' ');
  text.replace(u'\n', u' ');
  return text;
}

// A field of an episode list line: a TAB or line break would split the field or the line.
// A field without one is returned sharing its bytes.
QString listField(const QString& value) {
  const auto splits = [](QChar c) { return c == u'\t' || c == u'\r' || c == u'\n'; };
  if (std::none_of(value.cbegin(), value.cend(), splits)) return value;
  QString text = value;
  for (QChar& c : text)
    if (splits(c)) c = u' ';
  return text;
}

// The fields of one episode list line, copied on the window's thread (the texts share
// their bytes) so that the save worker makes the line from them.
struct ListEntry {
  QString guid, lastPlayed, title, pubDate, duration, description;
  qint64 playCount = 0;
  bool checked = true;
};
using ListEntries = std::shared_ptr<const std::vector<ListEntry>>;

ListEntry listEntryOf(const PodcastEpisodeClass& episode) {
  return {episode.guid,      episode.lastPlayed,
          episode.title,     episode.pubDate,
          episode.duration,  episode.summary.isEmpty() ? episode.description : episode.summary,
          episode.playCount, episode.Checked};
}

QByteArray listLine(const ListEntry& entry) {
  QString description = entry.description;
  description.replace(u'\t', u' ');
  description.replace(u'\n', QStringLiteral("<br>"));
  const QString line = listField(entry.guid) + u'\t' + store::boolText(entry.checked) + u'\t' +
                       QString::number(entry.playCount) + u'\t' + listField(entry.lastPlayed) +
                       u'\t' + listField(entry.title) + u'\t' + listField(entry.pubDate) + u'\t' +
                       listField(entry.duration) + u'\t' + description + u'\n';
  return line.toUtf8();
}

QByteArray listText(const std::vector<ListEntry>& entries) {
  QByteArray text;
  for (const ListEntry& entry : entries) text += listLine(entry);
  return text;
}

// Whether an entry's texts come back from its line unchanged but for the list's own
// replacements: valid UTF-16, no byte order mark where a field begins, a plain count.
bool readsBackPlainly(const ListEntry& entry) {
  const auto plain = [](const QString& text) {
    // Only surrogates can make UTF-16 invalid, and most texts hold none: one quick pass
    // over the units finds that, and only a text with one is checked pair by pair.
    // (A plain loop over the units, which the compiler makes into vector instructions.)
    // The texts are read through a view: the save worker reads the same entries, and
    // QString::utf16() would write to a text whose bytes it does not own.
    const QStringView view(text);
    const char16_t* units = view.utf16();
    unsigned surrogates = 0;
    for (qsizetype i = 0; i < view.size(); ++i)
      surrogates |= unsigned((units[i] & 0xF800) == 0xD800);
    return (!surrogates || view.isValidUtf16()) && !text.startsWith(QChar(0xFEFF));
  };
  return entry.playCount >= 0 && plain(entry.guid) && plain(entry.lastPlayed) &&
         plain(entry.title) && plain(entry.pubDate) && plain(entry.duration) &&
         plain(entry.description);
}

// The entry that reading the entry's line back gives, made without the text.
PodcastEpisode readBack(const ListEntry& entry) {
  if (!readsBackPlainly(entry)) return PodcastModule::ReadListText(listLine(entry)).front();
  auto episode = std::make_shared<PodcastEpisodeClass>();
  episode->guid = listField(entry.guid);
  episode->Checked = entry.checked;
  episode->playCount = entry.playCount;
  episode->lastPlayed = listField(entry.lastPlayed);
  episode->title = listField(entry.title);
  episode->pubDate = listField(entry.pubDate);
  episode->duration = listField(entry.duration);
  // Line breaks come back as they were; only a TAB or a written "<br>" changes the text.
  QString description = entry.description;
  if (description.contains(u'\t') || description.contains(QLatin1StringView("<br>"))) {
    description.replace(u'\t', u' ');
    description.replace(u'\n', QStringLiteral("<br>"));
    description.replace(QStringLiteral("<br>"), QStringLiteral("\n"));
  }
  episode->description = description;
  return episode;
}

std::vector<PodcastEpisode> readBack(const std::vector<ListEntry>& entries) {
  std::vector<PodcastEpisode> episodes;
  episodes.reserve(entries.size());
  for (const ListEntry& entry : entries) episodes.push_back(readBack(entry));
  return episodes;
}

void applySetting(PodcastChannelClass& channel, Key key, const QString& raw) {
  const QString text = QString(raw).replace(kEquals, QStringLiteral("="));
  const qint64 number = store::leadingInteger(raw);
  const bool flag = store::isTrueText(raw);
  switch (key) {
    case Serial: channel.Serial = text; break;
    case Name: channel.Name = text; break;
    case URL: channel.URL = text; break;
    case CheckEveryMinutes: channel.CheckEveryMinutes = number; break;
    case FeedLastChecked: channel.FeedLastChecked = text; break;
    case LatestDownload: channel.LatestDownload = text; break;
    case LastDownloaded: channel.LastDownloaded = text; break;
    case KeepEpisodes: channel.KeepEpisodes = number; break;
    case TrackPrep: channel.TrackPrep = text; break;
    case LimitEpisodes: channel.LimitEpisodes = number; break;
    case Reverse: channel.Reverse = flag; break;
    case SortColumn: channel.SortColumn = number; break;
    case SelectOrder: channel.SelectOrder = flag; break;
    case SelectDuration: channel.SelectDuration = flag; break;
    case SelectDurationSeconds: channel.SelectDurationSeconds = number; break;
    case SelectTitle: channel.SelectTitle = flag; break;
    case SelectTitleText: channel.SelectTitleText = text; break;
    case SelectPlays: channel.SelectPlays = number; break;
    case Order:
    case KeyCount: break;
  }
}

// A file's modification time in seconds, at the file system's millisecond resolution.
double modifiedSeconds(const QFileInfo& file) {
  return double(file.lastModified().toMSecsSinceEpoch()) / 1000.0;
}

// The pieces of `text` between the separators, empty ones included.
QList<QByteArrayView> splitBytes(QByteArrayView text, char separator) {
  QList<QByteArrayView> pieces;
  qsizetype start = 0;
  for (qsizetype at = text.indexOf(separator); at >= 0; at = text.indexOf(separator, start)) {
    pieces.append(text.sliced(start, at - start));
    start = at + 1;
  }
  pieces.append(text.sliced(start));
  return pieces;
}

// Reads one episode list when it changed since `lastRead`; the time is taken before the
// read, so a list that cannot be read is tried again only once it changes.
void readListIfChanged(const QString& path, double& lastRead,
                       std::vector<PodcastEpisode>& entries) {
  const QFileInfo file(path);
  const double modified = modifiedSeconds(file);
  if (!(modified > lastRead)) return;
  lastRead = modified;
  store::RegularFileBytes bytes;
  if (!bytes.load(path)) return;
  entries = PodcastModule::ReadListText(bytes.bytes().toByteArray());
}

// How long loading the channel folders goes without serving the event loop, at most.
constexpr qint64 kLoadServeMs = 20;

// Whether a failure to write the podcasts was logged this run.
bool saveFailureLogged = false;

void logSaveFailureOnce(const QString& why) {
  if (saveFailureLogged) return;
  saveFailureLogged = true;
  Logging::LogError(QStringLiteral("Could not save the podcasts (") + why +
                    QStringLiteral("); they are kept in memory, and this is logged once a run"));
}

// The lists a save under way writes into an Episodes folder: a parse reads them from
// here until the save has ended.
struct PendingLists {
  int saves = 0;
  std::optional<ListEntries> list, archive;
};

// What a save worker makes and writes: the files made on the window's thread, then the
// feed unless it equals its saved copy, then the episode lists from their entries.
struct ChannelFiles {
  std::vector<store::FileSetWrite> writes;
  std::optional<QByteArray> feed;
  std::optional<QByteArray> savedFeed;  // none: the feed is written
  std::vector<std::pair<QString, ListEntries>> lists;
};

std::vector<store::FileSetWrite> filesToWrite(const ChannelFiles& files) {
  std::vector<store::FileSetWrite> writes;
  if (files.feed && (!files.savedFeed || *files.feed != *files.savedFeed))
    writes.push_back({QStringLiteral("feed.xml"), *files.feed, std::nullopt});
  writes.insert(writes.end(), files.writes.begin(), files.writes.end());
  for (const auto& [name, entries] : files.lists)
    writes.push_back({name, listText(*entries), std::nullopt});
  return writes;
}

// The channel saves' worker: one thread, so saves end in the order they were asked. Each
// is one store::SaveFileSet of the files its window's-thread half made.
class ChannelSaver {
 public:
  // Window's thread only, by the Episodes folder.
  QHash<QString, PendingLists> pendingLists;

  void queue(const QString& folder, const QString& episodes, ChannelFiles files) {
    auto job = [this, folder, episodes, files = std::move(files)] {
      save(folder, episodes, files);
    };
    if (!worker_.queue(job)) job();
  }

  // Waits for every save asked so far, then takes their results.
  void finish() {
    worker_.wait();
    takeResults();
  }

 private:
  struct Result {
    QString folder, episodes, why;
  };

  void save(const QString& folder, const QString& episodes, const ChannelFiles& files) {
    QString why;
    try {
      const std::vector<store::FileSetWrite> writes = filesToWrite(files);
      const store::FileSetResult saved =
          writes.empty() ? store::FileSetResult{} : store::SaveFileSet(folder, writes, {});
      if (!saved.ok)
        why = QStringLiteral("the file ") + saved.failedName + QStringLiteral(" in ") + folder +
              QStringLiteral(" cannot be written: ") + saved.error;
    } catch (const std::exception& e) {
      why = QStringLiteral("the save of ") + folder + QStringLiteral(" ended early: ") +
            QString::fromLocal8Bit(e.what());
    }
    {
      const QMutexLocker locked(&mutex_);
      results_.push_back({folder, episodes, why});
    }
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(
          app, [this] { takeResults(); }, Qt::QueuedConnection);
  }

  // On the window's thread: the ended saves' lists are read from their files again, and
  // a failed save is logged and leaves its channel to be saved whole next time.
  void takeResults() {
    std::vector<Result> ended;
    {
      const QMutexLocker locked(&mutex_);
      ended.swap(results_);
    }
    for (const Result& result : ended) {
      auto pending = pendingLists.find(result.episodes);
      if (pending != pendingLists.end() && --pending->saves <= 0) pendingLists.erase(pending);
      if (result.why.isEmpty()) continue;
      logSaveFailureOnce(result.why);
      const QString podcasts = PodcastModule::PodcastsFolder();
      for (const PodcastChannel& channel : PodcastModule::PodcastChannels)
        if (podcasts + u'/' + channel->FolderName == result.folder) channel->MarkUnsaved();
    }
  }

  QMutex mutex_;
  std::vector<Result> results_;
  // Last, so that it stops before the results it feeds go.
  store::SaveWorker worker_{QStringLiteral("podcast saves"), [this] { takeResults(); }};
};

ChannelSaver& saver() {
  static ChannelSaver worker;
  return worker;
}

// The folder a channel writes into, renaming the folder it was loaded from to the name
// its Name and Serial give, so that one channel never leaves two folders behind.
QString channelFolderFor(PodcastChannelClass& channel, const QString& podcasts) {
  const QString derived = PodcastModule::ChannelFolderName(channel.Name, channel.Serial);
  if (channel.FolderName.isEmpty() || channel.FolderName == derived) return derived;
  // Without a serial the derived name is no identity; a taken name belongs to another.
  if (channel.Serial.isEmpty()) return channel.FolderName;
  const QString from = podcasts + u'/' + channel.FolderName;
  const QString to = podcasts + u'/' + derived;
  if (QFileInfo::exists(to)) return channel.FolderName;
  if (!QFileInfo(from).isDir()) return derived;
  // Saves still writing into the old folder end there first.
  saver().finish();
  if (QDir().rename(from, to)) return derived;
  Logging::LogError(QStringLiteral("Could not rename the podcast folder ") + from +
                    QStringLiteral(" to ") + derived);
  return channel.FolderName;
}

// The entries of the stored episode list whose episodes left the feed while their files
// are still in the Episodes folder: they stay in the list until the sweep archives or
// deletes the file, so that the archive list takes them in the step that moves the file.
std::vector<PodcastEpisode> entriesAwaitingTheSweep(const PodcastChannelClass& channel,
                                                    const QString& episodes) {
  QSet<QString> inFeed;
  inFeed.reserve(qsizetype(channel.Episodes.size()));
  for (const PodcastEpisode& episode : channel.Episodes)
    if (episode) inFeed.insert(podcasts::parse::FoldedKey(*episode));
  std::vector<PodcastEpisode> waiting;
  for (const PodcastEpisode& entry : channel.EpisodeReferences) {
    if (!entry || inFeed.contains(podcasts::parse::FoldedKey(*entry))) continue;
    const bool fileThere = std::any_of(channel.epFileNames.begin(), channel.epFileNames.end(),
                                       [&](const QString& name) {
                                         return PodcastModule::IsEpisodeFileOf(*entry, name) &&
                                                QFileInfo::exists(episodes + u'/' + name);
                                       });
    if (fileThere) waiting.push_back(entry);
  }
  return waiting;
}

// The list entries of `episodes` followed by those of `more`.
ListEntries listEntries(const std::vector<PodcastEpisode>& episodes,
                        const std::vector<PodcastEpisode>& more = {}) {
  auto entries = std::make_shared<std::vector<ListEntry>>();
  entries->reserve(episodes.size() + more.size());
  for (const auto* list : {&episodes, &more})
    for (const PodcastEpisode& episode : *list)
      if (episode) entries->push_back(listEntryOf(*episode));
  return entries;
}

// Channel Save's steps for the parts asked for, as one step on the save worker: the feed,
// the settings and both episode lists are the old ones or the new ones whatever moment a
// kill comes. The worker makes the lists' text and compares the feed with `savedFeed`
// (none to compare with: written). The error text of a folder that cannot be made, else
// empty.
QString saveChannel(PodcastChannelClass& channel, const PodcastChannelClass::UnsavedParts& parts,
                    const std::optional<QByteArray>& savedFeed) {
  const QString podcasts = PodcastModule::PodcastsFolder();
  if (!platform::Folders::ensure(podcasts))
    return QStringLiteral("the folder ") + podcasts + QStringLiteral(" cannot be made");
  channel.FolderName = channelFolderFor(channel, podcasts);
  const QString folder = podcasts + u'/' + channel.FolderName;
  const QString episodes = folder + QStringLiteral("/Episodes");
  // The lists are the channel folder's own, also after a rename moved it.
  if (!channel.episodesFolder.isEmpty()) channel.episodesFolder = episodes;
  if (!platform::Folders::ensure(folder))
    return QStringLiteral("the folder ") + folder + QStringLiteral(" cannot be made");
  ChannelFiles files;
  if (!QFileInfo::exists(folder + QStringLiteral("/feed.xml")))
    files.feed = channel.RAWfeed;
  else if (parts.feed)
    files.feed = channel.RAWfeed, files.savedFeed = savedFeed;
  if (parts.settings)
    files.writes.push_back(
        {QStringLiteral("settings.txt"), PodcastModule::SettingsFileText(channel), std::nullopt});
  std::optional<ListEntries> list, archiveList;
  if (parts.lists && !channel.Episodes.empty()) {
    if (!platform::Folders::ensure(episodes))
      return QStringLiteral("the folder ") + episodes + QStringLiteral(" cannot be made");
    list = listEntries(channel.Episodes, entriesAwaitingTheSweep(channel, episodes));
    files.lists.emplace_back(QStringLiteral("Episodes/list.txt"), *list);
  }
  if (parts.lists && !channel.ArchiveEpisodes.empty()) {
    const QString archive = episodes + QStringLiteral("/Archive");
    if (!platform::Folders::ensure(archive))
      return QStringLiteral("the folder ") + archive + QStringLiteral(" cannot be made");
    archiveList = listEntries(channel.ArchiveEpisodes);
    files.lists.emplace_back(QStringLiteral("Episodes/Archive/list.txt"), *archiveList);
  }
  PendingLists& pending = saver().pendingLists[episodes];
  pending.saves += 1;
  if (list) pending.list = list;
  if (archiveList) pending.archive = archiveList;
  saver().queue(folder, episodes, std::move(files));
  return {};
}

// What one channel folder gives at load: its channel, and the "Order" it brought.
struct LoadedChannel {
  PodcastChannel channel;
  std::optional<qint64> order;
};

// What killed runs left in a channel folder: a save's journal is carried out, and the work
// files of saves and of artwork fetches that no live process owns are removed, logged.
void finishLeftWork(const QString& folder) {
  static const QRegularExpression artwork(
      QStringLiteral("^\\.image-(?:(?<owner>[0-9]+)-)?[A-Za-z0-9]+\\.download$"));
  store::FinishInterruptedSave(folder, QStringLiteral("podcast channel"));
  for (const QString& lists : {QStringLiteral("/Episodes"), QStringLiteral("/Episodes/Archive")})
    if (QFileInfo(folder + lists).isDir())
      store::FinishInterruptedSave(folder + lists, QStringLiteral("podcast episode lists"));
  store::RemoveWorkLeftovers(folder, artwork, store::WorkEntry::File,
                             QStringLiteral("podcast artwork work files"));
}

std::optional<LoadedChannel> loadChannelFolder(const QFileInfo& folder) {
  finishLeftWork(folder.filePath());
  store::RegularFileBytes feed;
  if (!feed.load(folder.filePath() + QStringLiteral("/feed.xml"))) return std::nullopt;
  LoadedChannel loaded{std::make_shared<PodcastChannelClass>(), std::nullopt};
  PodcastChannelClass& channel = *loaded.channel;
  channel.FolderName = folder.fileName();
  channel.RAWfeed = feed.bytes().toByteArray();
  const QString settingsPath = folder.filePath() + QStringLiteral("/settings.txt");
  // A missing file leaves the record's values; one that is there but cannot be read is
  // kept as it is: the channel shows with those values and is not saved over this run.
  if (QFileInfo(settingsPath).exists() || QFileInfo(settingsPath).isSymLink()) {
    store::RegularFileBytes settings;
    QString why;
    if (settings.load(settingsPath, &why)) {
      loaded.order = PodcastModule::ApplySettingsText(channel, settings.bytes().toByteArray());
    } else {
      channel.SettingsUnreadable = true;
      Logging::LogError(QStringLiteral("Could not read the podcast settings file ") + settingsPath +
                        QStringLiteral(" (") + why +
                        QStringLiteral("); the channel keeps it as it is and is not saved"));
    }
  }
  return loaded;
}

}  // namespace

namespace PodcastModule {

void RegisterStore() {
  store::RegisterStore(
      QString::fromLatin1(kStoreName),
      [] {
        return store::StoreResult{Read(), {}};
      },
      [] {
        // The store's save ends written: it runs before the process ends.
        const bool saved = Save();
        FinishSaves();
        return store::StoreResult{saved, {}};
      });
}

void ResetStoreState() { saveFailureLogged = false; }

QString PodcastsFolder() {
  return platform::Folders::data(platform::SpecialFolder::Music, Module1::KVFolder) +
         QStringLiteral("/Podcasts");
}

bool Read() {
  FinishSaves();
  PodcastListBoxChanging = true;
  const auto cleared = qScopeGuard([] { PodcastListBoxChanging = false; });
  const QString podcasts = PodcastsFolder();
  if (!platform::Folders::ensure(podcasts) || !QDir(podcasts).isReadable()) {
    Logging::LogError(QStringLiteral("Could not read the podcasts folder ") + podcasts);
    return false;
  }
  std::vector<LoadedChannel> loaded;
  // Reading many large feeds takes a while: the event loop is served meanwhile, though
  // no channel is in the list yet.
  QElapsedTimer served;
  served.start();
  for (const QFileInfo& folder :
       // A channel whose name begins with "." has a hidden folder.
       QDir(podcasts).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
    if (auto channel = loadChannelFolder(folder)) loaded.push_back(std::move(*channel));
    if (served.hasExpired(kLoadServeMs)) {
      platform::DoEvents();
      served.restart();
    }
  }
  // Stored order first; a channel without an "Order" goes after them, in folder-name
  // order, as the listing already has it.
  std::stable_sort(loaded.begin(), loaded.end(),
                   [](const LoadedChannel& a, const LoadedChannel& b) {
                     if (a.order && b.order) return *a.order < *b.order;
                     return a.order.has_value() && !b.order.has_value();
                   });
  for (LoadedChannel& entry : loaded) PodcastChannels.push_back(entry.channel);
  for (size_t i = 0; i < PodcastChannels.size(); ++i) PodcastChannels[i]->order = qint64(i);
  // The files hold what was just read; only later changes make a channel's save due.
  for (LoadedChannel& entry : loaded) entry.channel->MarkSaved();

  PodcastPageView* view = CurrentPodcastPageView();
  if (view) view->DeleteAllChannelRows();
  const double now = MonotonicSeconds();
  // A copy: the events served before each parse may change the list.
  const std::vector<PodcastChannel> channels = PodcastChannels;
  // Every stored feed is made on the parse threads, in list order, while the channels
  // before it are parsed; a parse takes its feed when RAWfeed and URL are still those.
  std::vector<std::optional<QFuture<std::shared_ptr<podcasts::parse::PreparedFeed>>>> ahead;
  for (const PodcastChannel& channel : channels) {
    ahead.emplace_back();
    if (!channel->RAWfeed.isEmpty())
      ahead.back() = podcasts::parse::PrepareFeedInBackground(
          channel->RAWfeed, channel->URL, podcasts::parse::EpisodesFolderOf(*channel));
  }
  for (size_t i = 0; i < channels.size(); ++i) {
    const PodcastChannel& channel = channels[i];
    platform::DoEvents();
    if (ahead[i]) {
      // The event loop goes on being served while the feed is still being made.
      while (!ahead[i]->isFinished()) platform::PauseWithEvents(2);
      channel->PreparedFeed = ahead[i]->result();
    }
    channel->ParseXMLtoChannel();
    channel->NextCheckTotalSeconds = double(channel->CheckEveryMinutes) * 60 + now;
    if ((view = CurrentPodcastPageView())) view->AddChannelRow(channel->Name);
  }
  return true;
}

bool Save() {
  if (PodcastChannels.empty()) return true;
  const QString podcasts = PodcastsFolder();
  if (!platform::Folders::ensure(podcasts)) {
    logSaveFailureOnce(QStringLiteral("the folder ") + podcasts +
                       QStringLiteral(" cannot be made"));
    return false;
  }
  const std::vector<PodcastChannel> channels = PodcastChannels;
  for (size_t i = 0; i < channels.size(); ++i) {
    channels[i]->order = qint64(i);
    channels[i]->Save();
  }
  return true;
}

void FinishSaves() { saver().finish(); }

void SaveChanged() {
  const std::vector<PodcastChannel> channels = PodcastChannels;
  for (size_t i = 0; i < channels.size(); ++i) {
    channels[i]->order = qint64(i);
    if (channels[i]->NeedsSave()) channels[i]->SaveUnsaved();
  }
}

QByteArray SettingsFileText(const PodcastChannelClass& channel) {
  const auto number = [](qint64 value) { return QString::number(value); };
  const QString values[KeyCount] = {
      settingsText(channel.Serial),
      number(channel.order),
      settingsText(channel.Name),
      settingsText(channel.URL),
      number(channel.CheckEveryMinutes),
      settingsText(channel.FeedLastChecked),
      settingsText(channel.LatestDownload),
      settingsText(channel.LastDownloaded),
      number(channel.KeepEpisodes),
      settingsText(channel.TrackPrep),
      number(channel.LimitEpisodes),
      store::boolText(channel.Reverse),
      number(channel.SortColumn),
      store::boolText(channel.SelectOrder),
      store::boolText(channel.SelectDuration),
      number(channel.SelectDurationSeconds),
      store::boolText(channel.SelectTitle),
      settingsText(channel.SelectTitleText),
      number(channel.SelectPlays),
  };
  QString text;
  for (int key = 0; key < KeyCount; ++key) text += kKeys[key] + u'=' + values[key] + u'\n';
  return text.toUtf8();
}

std::optional<qint64> ApplySettingsText(PodcastChannelClass& channel, const QByteArray& text) {
  std::optional<qint64> order;
  for (QByteArrayView lineBytes : splitBytes(text, '\n')) {
    if (lineBytes.endsWith('\r')) lineBytes.chop(1);
    const QString line = QString::fromUtf8(lineBytes);
    const qsizetype equals = line.indexOf(u'=');
    const QStringView key = equals < 0 ? QStringView(line) : QStringView(line).first(equals);
    const auto known = std::find_if(kKeys.begin(), kKeys.end(), [&](QLatin1StringView name) {
      return key.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (known == kKeys.end()) continue;
    // The value ends at the next "=" (the writer never leaves one in a value).
    QString value;
    if (equals >= 0) {
      const qsizetype next = line.indexOf(u'=', equals + 1);
      value = line.mid(equals + 1, next < 0 ? -1 : next - equals - 1);
    }
    const Key which = Key(known - kKeys.begin());
    if (which == Order)
      order = store::leadingInteger(value);
    else
      applySetting(channel, which, value);
  }
  return order;
}

QByteArray ListFileLine(const PodcastEpisodeClass& episode) {
  return listLine(listEntryOf(episode));
}

std::vector<PodcastEpisode> ReadListText(const QByteArray& text) {
  std::vector<PodcastEpisode> entries;
  for (QByteArrayView lineBytes : splitBytes(text, '\n')) {
    if (lineBytes.isEmpty()) continue;
    const QList<QByteArrayView> fields = splitBytes(lineBytes, '\t');
    const auto field = [&fields](int n) {
      return n < fields.size() ? QString::fromUtf8(fields[n]) : QString();
    };
    auto entry = std::make_shared<PodcastEpisodeClass>();
    entry->guid = field(0);
    entry->Checked = field(1).compare(QLatin1StringView("False"), Qt::CaseInsensitive) != 0;
    entry->playCount = store::leadingInteger(field(2));
    entry->lastPlayed = field(3);
    entry->title = field(4);
    entry->pubDate = field(5);
    entry->duration = field(6);
    entry->description = field(7).replace(QStringLiteral("<br>"), QStringLiteral("\n"));
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace PodcastModule

namespace {

void saveParts(PodcastChannelClass& channel, const PodcastChannelClass::UnsavedParts& parts,
               const std::optional<QByteArray>& savedFeed) {
  if (channel.SettingsUnreadable) return;
  const QString why = saveChannel(channel, parts, savedFeed);
  if (!why.isEmpty()) {
    logSaveFailureOnce(why);
    return;
  }
  // The lists were written from memory: the next parse reads them again, also when the
  // file system's clock shows no change since the last read.
  if (parts.lists) channel.listLastModified = channel.listArchiveLastModified = -1;
  channel.MarkSaved();
}

}  // namespace

// A full save writes the feed over whatever its file holds; a save of the unsaved parts
// writes a replaced feed only when it differs from the saved one.
void PodcastChannelClass::Save() { saveParts(*this, {true, true, true}, std::nullopt); }

void PodcastChannelClass::SaveUnsaved() { saveParts(*this, Unsaved(), savedFeed_); }

void PodcastChannelClass::GetEpisodeReferences(const QString&) {
  if (episodesFolder.isEmpty()) return;
  // A save under way holds the lists as its files will.
  const QHash<QString, PendingLists>& lists = saver().pendingLists;
  const auto pending = lists.constFind(episodesFolder);
  const PendingLists* saving = pending == lists.cend() ? nullptr : &*pending;
  const QString list = episodesFolder + QStringLiteral("/list.txt");
  if (saving && saving->list)
    EpisodeReferences = readBack(**saving->list);
  else if (!QFileInfo::exists(list))
    return;
  else
    readListIfChanged(list, listLastModified, EpisodeReferences);
  const QString archive = episodesFolder + QStringLiteral("/Archive");
  if (!platform::Folders::ensure(archive)) return;
  const QString archiveList = archive + QStringLiteral("/list.txt");
  if (saving && saving->archive)
    ArchiveEpisodes = readBack(**saving->archive);
  else if (QFileInfo::exists(archiveList))
    readListIfChanged(archiveList, listArchiveLastModified, ArchiveEpisodes);
}

PodcastChannelClass::UnsavedParts PodcastChannelClass::Unsaved() const {
  UnsavedParts parts;
  // The feed shares its bytes with the saved copy until something replaced it; the save
  // worker compares a replaced one with the saved copy.
  parts.feed = RAWfeed.constData() != savedFeed_.constData();
  parts.settings = PodcastModule::SettingsFileText(*this) != savedSettings_;
  parts.lists = changedSinceSave_;
  return parts;
}

void PodcastChannelClass::MarkUnsaved() {
  changedSinceSave_ = true;
  savedFeed_.clear();
  savedSettings_.clear();
}

void PodcastChannelClass::MarkSaved() {
  changedSinceSave_ = false;
  savedFeed_ = RAWfeed;
  savedSettings_ = PodcastModule::SettingsFileText(*this);
}
