#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

// The podcast subscriptions' records. Channels and episodes live behind shared pointers:
// the download queue, the selected episode, the page viewer and a running tick keep an
// object that has left its list alive until they let it go. All of it is used on the main
// event loop only.

class PodcastEpisodeClass;
class PodcastChannelClass;
namespace podcasts::parse {
struct PreparedFeed;
}
using PodcastEpisode = std::shared_ptr<PodcastEpisodeClass>;
using PodcastChannel = std::shared_ptr<PodcastChannelClass>;

// The episode list's columns, left to right. A channel's "SortColumn" setting stores the
// number of the column its list is sorted by: each column keeps its number for good.
enum class EpisodeColumn : int {
  Episode = 0,
  Size = 1,
  Date = 2,
  Length = 3,
  Plays = 4,
  LastPlayed = 5,
  Blank = 6,  // no width: its heading shows no order
};
inline constexpr int kEpisodeColumnCount = 7;
// The column as the list and the stored setting number it.
constexpr int ColumnNumber(EpisodeColumn column) { return int(column); }
// Whether the list can be sorted by the column (the others sort by Episode).
constexpr bool SortsBy(EpisodeColumn column) {
  return column == EpisodeColumn::Episode || column == EpisodeColumn::Plays ||
         column == EpisodeColumn::LastPlayed;
}

// One episode of a channel, or one entry of an episode list.
class PodcastEpisodeClass {
 public:
  QString title;
  QString description;
  QString pubDate;
  QString enclosure;  // the download address
  QString duration;   // "h:mm:ss"/"m:ss", the length read from the file, or "n/a"
  QString summary;
  qint64 playCount = 0;
  QString lastPlayed;
  bool Checked = true;  // an unchecked episode is never selected
  QString guid;         // the episode key: list entries and play marks find it by this
  // 0 no file; -1 queued, being fetched or a partial file; 1 the last transfer failed;
  // else the file's length in bytes (IsBrokenDownload tells the broken ones).
  qint64 downloaded = 0;
  QString downloadedFilePath;
  QString Serial;              // the channel's, set by the parser
  QString ChannelName;         // the channel's Name, set by the parser
  QString enclosureFiledPath;  // downloadedFilePath + ".download"
  qint64 DurationSeconds = 0;
  qint64 idx = 0;  // 1-based place in the feed at its parse; sorting never changes it

  // Parser, local state (pparse)

  // What the parse made of the episode's own fields, kept while they stand (it is made
  // again when one of them changed): the key case-folded, and the file names of title,
  // key and enclosure without and with the key's suffix.
  struct ParseCache {
    QString foldedOf, folded;
    QString titleOf, guidOf, enclosureOf, plainName, keyedName;
    // The keyed name's file and download paths in the folder `keyedFolder`, when made.
    QString keyedFolder, keyedPath, keyedDownloadPath;
  };
  ParseCache parseCache;

  // Downloads (pdown)
};

// The smallest file a download keeps, and the line between a broken file and a whole one.
inline constexpr qint64 kSmallestWholeEpisodeBytes = 16385;
// A length of 1 to 16,384 bytes is a broken download; 0 and -1 are no file yet.
inline bool IsBrokenDownload(qint64 downloaded) {
  return downloaded >= 1 && downloaded < kSmallestWholeEpisodeBytes;
}

// The channel artwork as read from its file: the bytes and which kind they are (by their
// signature). The page makes its own picture of it.
struct PodcastArtwork {
  enum class Kind { None, Jpeg, Png };
  Kind kind = Kind::None;
  QByteArray bytes;
  bool isNull() const { return kind == Kind::None; }
};

// What the feed fetching keeps per channel (its request under way); defined by the fetching.
struct ChannelFetchState;

// One podcast subscription.
class PodcastChannelClass {
 public:
  QByteArray RAWfeed;  // the feed as received, byte for byte; "feed.xml"
  QString Title;
  QString Link;
  QString pubDate;
  std::vector<PodcastEpisode> Episodes;
  QString URL;
  QString Description;
  QString Serial;  // permanent; second half of the folder name; the play marks' key
  QString Name = QStringLiteral("New Podcast");
  qint64 order = 0;
  qint64 CheckEveryMinutes = 30;
  QString Summary;
  std::vector<PodcastEpisode> EpisodeReferences;  // the entries of Episodes/list.txt
  double NextCheckTotalSeconds = 0;               // on PodcastModule::MonotonicSeconds()'s clock
  QString FeedLastChecked = QStringLiteral("Never");
  QString LastDownloaded;
  qint64 LimitEpisodes = 9999;
  bool UserInitiated = false;
  bool SelectOrder = false;
  bool SelectDuration = false;
  qint64 SelectDurationSeconds = 0;
  bool SelectTitle = false;
  QString SelectTitleText;
  PodcastEpisode SelectedEpisode;
  qint64 SelectPlays = 0;
  qint64 SelectedEpisodeIdx = 0;
  std::vector<qint64> EpisodeIdxsNeedingDownload;
  bool Reverse = false;
  QString imageURL;
  PodcastArtwork image;
  QString FolderName;
  qint64 downloadWait = 0;
  qint64 SortColumn = 0;  // an EpisodeColumn's number, as stored
  bool FirstURLGet = true;
  QString Digest;
  bool MarkPlayed = false;
  double listLastModified = 0;  // seconds, at millisecond resolution
  QString LatestDownload;
  QStringList epFileNames;
  QStringList epFileNamesFromFeed;
  QString episodesFolder;   // path; empty until a parse set it
  qint64 KeepEpisodes = 0;  // 0 archive, 1 delete
  std::vector<PodcastEpisode> ArchiveEpisodes;
  double listArchiveLastModified = 0;
  QString TrackPrep;

  // Records and store (pcore)

  // Writes the channel folder: feed.xml, settings.txt and the episode lists, as one step
  // on the save worker (PodcastModule::FinishSaves). Never fails its caller; a failure is
  // logged once a run; a channel whose settings could not be read this run is not written.
  void Save();
  // Reads Episodes/list.txt into EpisodeReferences and Episodes/Archive/list.txt into
  // ArchiveEpisodes, each only when it changed since its last read. The argument is not
  // used (the lists are found through episodesFolder).
  void GetEpisodeReferences(const QString& folderName);
  // Marks the channel as changed since its last save, for PodcastModule::SaveChanged():
  // code that changes an episode list calls it. A changed setting or a new feed text is
  // found without it (their saved forms are compared).
  void MarkChanged() { changedSinceSave_ = true; }
  // The parts of the channel folder that differ from what is in memory.
  struct UnsavedParts {
    bool feed = false;
    bool settings = false;
    bool lists = false;
    bool any() const { return feed || settings || lists; }
  };
  UnsavedParts Unsaved() const;
  bool NeedsSave() const { return Unsaved().any(); }
  // Save() of only the unsaved parts (a missing "feed.xml" is always written).
  void SaveUnsaved();
  // Records that the files hold what is in memory (after a save or a load).
  void MarkSaved();
  // Records that the files may hold none of it (a save that failed): the next save
  // writes every part.
  void MarkUnsaved();
  // "settings.txt" of this channel existed at load but could not be read: it is kept as
  // it is for the rest of the run.
  bool SettingsUnreadable = false;

  // The feed text cleaning: bytes in, bytes out (UTF-8 as received); thirty replace-all
  // steps one after another.
  static QByteArray HTMLDecode(const QByteArray& text);
  static QByteArray HTMLTagRemove(const QByteArray& text);
  static QByteArray RemoveCDATA(const QByteArray& text);

  // Parser, local state, selection, play marks (pparse)

  // The last changed parse found fewer than half the items of the feed before it (at a
  // run's first parse: of the stored list): the sweep of files that left the feed holds
  // off, so a feed cut short never costs the channel its downloads.
  bool FeedShrunk = false;
  // RAWfeed as last digested, sharing its bytes: while RAWfeed still shares them it holds
  // those very bytes (a change would have made it a copy of its own), so the digest stands
  // without hashing megabytes again at every parse of an unchanged feed.
  QByteArray DigestedFeed;
  // Parses begun on this channel: a parse that served the event loop stops when another
  // one ran meanwhile, since that one did the work on fresher state.
  quint64 ParsesBegun = 0;
  // A changed feed's fields and episodes made ahead on a worker thread; the next parse
  // takes it when RAWfeed and URL are still what it was made of, and drops it otherwise.
  std::shared_ptr<podcasts::parse::PreparedFeed> PreparedFeed;

  // Parses RAWfeed into the channel and its episodes and brings their local state up to
  // date (files, stored state, selection, the page). Drops its own failures.
  void ParseXMLtoChannel();
  // The local-state steps of a parse: the Episodes folder, the stored state, durations,
  // the sort, the selection and the page's refresh.
  void UpdateLocalState();
  void GetSelectedEpisode();
  bool GetQualifyEpisode(qint64 index) const;
  void SortEpisodes(qint64 column);
  int Sortidx(const PodcastEpisodeClass& first, const PodcastEpisodeClass& second) const;
  int SortPlays(const PodcastEpisodeClass& first, const PodcastEpisodeClass& second) const;
  int SortLastPlayed(const PodcastEpisodeClass& first, const PodcastEpisodeClass& second) const;

  // Fetching and artwork (pnet)

  // Starts the feed request (userAsked: the user pressed Get or Return); returns at once.
  void GetFeed(bool userAsked);
  void Event_ContentReceived(const QString& url, int httpStatus, const QByteArray& body);
  void Event_Error(const QString& message);
  void DownloadImage();
  // The artwork request ended with an answer written to `path` (empty: no file).
  void Event_FileReceived(const QString& url, int httpStatus, const QString& path);
  // The same with the file's bytes as they were read already (off the main thread).
  void Event_FileReceived(const QString& url, int httpStatus, const QString& path,
                          const QByteArray& bytes);
  void OpenImageFile(const QString& path);
  // Cancels the request under way (the channel is being removed).
  void CancelRequests();
  std::shared_ptr<ChannelFetchState> fetch;

  // Downloads, archive, timer (pdown)

  // Moves the entry of the episode whose file `fileName` is (with or without its key
  // suffix, letter case ignored) from EpisodeReferences to ArchiveEpisodes and saves.
  void ArchiveIt(const QString& fileName);
  // Queues track preparation of a received file with the channel's preset; `done` runs
  // once it has ended (at once when the channel prepares nothing).
  void DoTrackPrep(const QString& path, std::function<void()> done = {});

 private:
  bool changedSinceSave_ = true;
  QByteArray savedFeed_;      // RAWfeed as last written or read (shares its bytes)
  QByteArray savedSettings_;  // settings.txt as last written or read
};
