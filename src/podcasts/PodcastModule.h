#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "podcasts/PodcastRecords.h"

class PodcastDownloader;
class PodcastTimer;

// The podcast subscriptions' shared state and operations.
namespace PodcastModule {

// All channels in list order: row i of the page's channel list shows element i.
extern std::vector<PodcastChannel> PodcastChannels;
// While set, the page's channel-list handlers store nothing (podcast code refills it).
extern bool PodcastListBoxChanging;
extern PodcastChannel SelectedPodcast;  // the channel the page shows
extern double MarkPlaysLastModified;
extern QString selectedTrack;  // the preview player's file (path), empty for none
extern bool podSliderBlock;
extern bool EpisodeListChanging;
extern bool CanCloseGetterWindow;

// Back to the state at start (tests): the globals above, the clock, the run's log marks.
void ResetState();
// A podcast step that failed by an exception (running out of memory, a fault) and ends
// quietly where it is: logged once, naming the step.
void LogFailure(const QString& step, const std::exception& failure);

// Seconds on one monotonic clock; due times and list times in memory are counted on it.
// Any count serves, since they are only compared with each other.
double MonotonicSeconds();
// Replaces the clock (tests); an empty function restores the real one.
void SetMonotonicClock(std::function<double()> clock);

// Records and store (pcore)

inline constexpr char kStoreName[] = "podcasts";
// The store's own run state (ResetState calls it): whether a failed save was logged.
void ResetStoreState();
// Registers the "podcasts" store (read: Read, save: Save and FinishSaves) with the store
// list.
void RegisterStore();
// ~/Music/<KVFolder>/Podcasts.
QString PodcastsFolder();
// Loads every channel folder of the podcasts folder (once per run, onto an empty list),
// parses each channel's stored feed and fills the page's channel list. False only when
// the podcasts folder could not be made or listed.
bool Read();
// Numbers the channels in list order and lets each write its folder. False when the
// podcasts folder could not be made (logged once a run).
bool Save();
// Saves only the channels with changes since their last save (after a download).
void SaveChanged();
// Channel saves run on a worker thread of their own, one after another in the order they
// were asked, while the window goes on. Waits until every save asked so far has ended
// (before a channel folder is renamed, moved or read whole, and before the process ends).
void FinishSaves();

// "settings.txt": the nineteen lines of a channel, LF-ended.
QByteArray SettingsFileText(const PodcastChannelClass& channel);
// Applies a whole "settings.txt" to a channel; the "Order" value when the file has one
// (the last one read).
std::optional<qint64> ApplySettingsText(PodcastChannelClass& channel, const QByteArray& text);
// One line of an episode list, and a whole list's entries (empty lines give none).
QByteArray ListFileLine(const PodcastEpisodeClass& episode);
std::vector<PodcastEpisode> ReadListText(const QByteArray& text);

// A text made into one file-name component: ":" and "/" become "-", control characters
// are dropped, "." and ".." give the empty text, cut to 255 bytes.
QString FileNamePart(const QString& text);
// The channel folder's name: Name + " - " + Serial, each made one component ("/" becomes
// "-", control characters dropped), the name cut so that the whole fits 255 bytes.
QString ChannelFolderName(const QString& name, const QString& serial);
// An episode file's name: the title as FileNamePart makes it, then `suffix` and
// `extension` (".mp3"); the title's part is cut so that the name with ".download" or
// ".failed" after it still fits 255 bytes.
QString EpisodeFileName(const QString& title, const QString& suffix, const QString& extension);

// Whole seconds as "h:mm:ss" (an hour or more) or "m:ss"; a negative count is "-" and the
// form of its size.
QString SecsToMinsInt(qint64 seconds);

// Parser, local state, selection, play marks (pparse)

// Applies the play-mark file "mark" of the podcasts folder to the channels.
void MarkPlays();
// What an episode file's name carries between its title and its extension: " [" + the
// first 8 hex digits of the MD5 of the key's UTF-8 bytes + "]", so that episodes of one
// title keep files of their own. A file named without it ("Title.mp3", from before)
// still belongs to the one episode whose title alone maps to it.
QString EpisodeKeySuffix(const QString& key);
// Whether `fileName` (an ".mp3" or ".m4a" in the Episodes folder) is the file of the list
// entry: its title's file name, with or without its key's suffix, letter case ignored.
bool IsEpisodeFileOf(const PodcastEpisodeClass& entry, const QString& fileName);
// The first `count` bytes of the regular file at `path` (fewer when it is shorter), for
// telling its kind by its signature; empty when it is no regular file or cannot be read.
QByteArray FileStart(const QString& path, qint64 count);

// Fetching and artwork (pnet)

// "Mozilla/5.0 (Macintosh; macOS <system version>) Quillstone Scheduler/<short version>".
QString FeedUserAgent();

// Downloads, archive, timer (pdown)

// The one downloader and the one podcast timer of the run (the window shows them as its
// PodcastDownloader1 and PodcastTimer1).
PodcastDownloader& PodcastDownloader1();
PodcastTimer& PodcastTimer1();

// A failed episode download as its note "<episode file>.failed" keeps it: the last
// message, how many failures in a row, when the last one was.
struct FailedDownload {
  QString message;
  int count = 0;
  QDateTime time;
};
// The note beside `episodeFilePath` (the episode's file name); none when there is none.
std::optional<FailedDownload> ReadFailedDownload(const QString& episodeFilePath);
// The timer fetches a failed episode again after 10 minutes, then after twice the wait
// before, at most a day.
inline constexpr qint64 kFirstRetryWaitSeconds = 600;
inline constexpr qint64 kLongestRetryWaitSeconds = 86400;
qint64 RetryWaitSeconds(int failures);
// Whether the wait after the episode's last failure is over (on Logging::Now()).
bool RetryDue(const PodcastEpisodeClass& episode);

// Automatic feed checks of one channel lie at least this far apart, whatever its
// CheckEveryMinutes says (0 would check on every tick).
inline constexpr qint64 kShortestCheckMinutes = 5;
// The channel's next automatic check, counted from `now` (MonotonicSeconds()).
double NextCheckFrom(const PodcastChannelClass& channel, double now);

// Build hooks (pbuild)

// Lets the builder's "podcast" command find channels and their selected episodes;
// `beforeLookup`, when given, runs before each lookup (a process that reads the channels
// only once a build first asks for one).
void registerBuildHooks(std::function<void()> beforeLookup = {});

// Page operations (ppage)

// A new channel at the top of the list, as the page's "+" button makes it.
PodcastChannel NewChannel();
// Why a typed channel name cannot be kept (it names the folder and is stored in the
// settings file and in script lines); empty when it can.
QString WhyChannelNameRefused(const QString& name);
// The user renamed channel `index` in the channel list: its folder takes the name (and
// " - " and its Serial), then Name and FolderName follow. A refused name, or a folder that
// cannot be renamed, leaves both as they were and gives the reason; empty otherwise.
QString RenameFolder(qint64 index, const QString& newName);
// Removes channel `index`: its requests cancelled, its folder moved to the trash (the
// outcome ignored), the channel out of PodcastChannels. False for no such channel.
bool RemoveChannel(qint64 index);
// Shows the channel of the page's selected row, or the empty page.
void PodcastListboxChange();
// Refills the page's episode list from SelectedPodcast.
void DisplayEpisodes();
// Stores the page's settings controls into the selected channel.
void PodcastInterfaceChange();

}  // namespace PodcastModule
