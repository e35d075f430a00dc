/*
 * Runs one podcast sub-command from the command line and gives back its exit code: 0 for success,
 * 1 when the work failed, 2 for wrong usage and 3 when another instance holds the station. The
 * arguments are checked before anything is started; then the message boxes are sent to standard
 * error, the start-up function runs and the channels are read. The commands work on the channel
 * list, downloader and timer that PodcastModule shares. Fetches and downloads progress in the
 * event loop, so a command starts them and then serves that loop until they end or a limit passes.
 */
#include "support/DrivePodcasts.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>
#include <algorithm>

#include "app/InstanceLock.h"
#include "app/StartWithoutWindow.h"
#include "platform/Dialogs.h"
#include "podcasts/ChannelFetch.h"
#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastObjects.h"
#include "store/Module1.h"
#include "store/Stores.h"

namespace drive {

namespace {

const QString kList = QStringLiteral("podcasts");
const QString kAdd = QStringLiteral("podcast-add");
const QString kGet = QStringLiteral("podcast-get");
const QString kDownload = QStringLiteral("podcast-download");
const QString kIdx = QStringLiteral("idx");
const QString kRun = QStringLiteral("podcast-run");
// The value of --podcast-get that stands for every channel.
const QString kAll = QStringLiteral("--all");

// 2 * 60 * 1000 = 120000 ms. The message in fetchFeeds names the 2 minutes in words, so the two
// must be changed together. The timer run uses the same limit for its last transfer.
constexpr int kFetchWaitMs = 2 * 60 * 1000;
// A download has no time limit of its own beyond the stall time-out; this only ends a
// driver that would otherwise never return.
constexpr int kDownloadWaitMs = 60 * 60 * 1000;

// The message boxes a user would see, as text on standard error.
class PrintedDialogs : public platform::Dialogs {
 public:
  void alert(const QString& message, const QString& explanation, int) override {
    app::printLine(explanation.isEmpty() ? message : message + u'\n' + explanation, stderr);
  }
  // Nobody is there to answer, so the question is printed like an alert and answered with no.
  bool automationQuestion(const QString& message, const QString& explanation, int) override {
    alert(message, explanation, 0);
    return false;
  }
};

// Returns the exit code for wrong usage, so that a caller can print and leave in one statement.
int usage(const QString& text) {
  app::printLine(text, stderr);
  return 2;
}

// Serves the event loop until `done` holds or `ms` have passed; whether it holds.
template <typename Done>
bool serveUntil(Done done, int ms) {
  const QDeadlineTimer deadline(ms);
  // The condition is tested before the deadline, so work that has already ended counts as done
  // even when no time is left.
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // processEvents returns as soon as nothing is pending; the short sleep keeps the loop from
    // using a whole processor while it waits.
    QThread::msleep(5);
  }
  return true;
}

void saveChannels() { store::SaveStores({QString::fromLatin1(PodcastModule::kStoreName)}); }

// Letter case is ignored and the first match in list order wins. Empty entries are passed over,
// and an empty channel means that none matched.
PodcastChannel channelNamed(const QString& name) {
  for (const PodcastChannel& channel : PodcastModule::PodcastChannels)
    if (channel && channel->Name.compare(name, Qt::CaseInsensitive) == 0) return channel;
  return {};
}

bool isQueued(const PodcastEpisode& episode) {
  const auto& queue = PodcastModule::PodcastDownloader1().QueuedEpisodes;
  return std::find(queue.begin(), queue.end(), episode) != queue.end();
}

// An episode's download state as the Size column tells it.
QString stateText(const PodcastEpisode& episode) {
  // The queue is asked first, so an episode waiting there reads as queued whatever its number
  // says. The field holds both marks and sizes: -1, 0 and 1 are states, and what is left at the
  // end is printed as a byte count.
  if (isQueued(episode) || episode->downloaded == -1) return QStringLiteral("queued");
  if (episode->downloaded == 0) return QStringLiteral("not downloaded");
  if (episode->downloaded == 1) return QStringLiteral("failed");
  if (IsBrokenDownload(episode->downloaded)) return QStringLiteral("broken");
  return QString::number(episode->downloaded) + QStringLiteral(" bytes");
}

QString episodeLabel(const PodcastEpisode& episode) {
  return QString::number(episode->idx) + QStringLiteral(". ") + episode->title;
}

// The selection is a position in Episodes counted from 0, unlike an episode's idx, which is
// matched with the number given on the command line. The range is tested before the cast, since a
// negative index would become a huge one. The result is empty when nothing is selected.
PodcastEpisode selectedEpisode(const PodcastChannelClass& channel) {
  const qint64 index = channel.SelectedEpisodeIdx;
  if (index < 0 || index >= qint64(channel.Episodes.size())) return {};
  return channel.Episodes[size_t(index)];
}

// One line of eight fields separated by tabs. A dash stands in for a missing selection, so the
// later fields keep their places.
void printChannel(qsizetype position, const PodcastChannelClass& channel) {
  const PodcastEpisode selected = selectedEpisode(channel);
  app::printLine(QStringList{QString::number(position), channel.Name, channel.Serial, channel.URL,
                             QString::number(channel.Episodes.size()),
                             selected ? episodeLabel(selected) : QStringLiteral("-"),
                             selected ? stateText(selected) : QStringLiteral("-"),
                             channel.FeedLastChecked}
                     .join(u'\t'));
}

// The empty first field makes these lines begin with a tab, which tells them from the channel
// lines.
void printEpisodes(const PodcastChannelClass& channel) {
  for (const PodcastEpisode& episode : channel.Episodes)
    if (episode)
      app::printLine(
          QStringList{QString(), episodeLabel(episode), episode->duration, stateText(episode)}.join(
              u'\t'));
}

// Counts from 1, as the channel listing does: the first channel gives 0 + 1 = 1.
qsizetype positionOf(const PodcastChannel& channel) {
  const auto& list = PodcastModule::PodcastChannels;
  return std::find(list.begin(), list.end(), channel) - list.begin() + 1;
}

int listChannels() {
  // Empty entries are not printed but still counted, so a channel's number here agrees with
  // positionOf.
  for (size_t i = 0; i < PodcastModule::PodcastChannels.size(); ++i)
    if (PodcastModule::PodcastChannels[i])
      printChannel(qsizetype(i) + 1, *PodcastModule::PodcastChannels[i]);
  return 0;
}

// Get pressed for each channel, all requests under way at once; true for a channel that
// took a feed. Its last-checked text is set by every received feed and only then, so it
// is cleared for the wait and put back when no feed came.
std::vector<bool> fetchFeeds(const std::vector<PodcastChannel>& channels) {
  // Runs parallel to the channels: entry i is the old text of channel i.
  std::vector<QString> checkedBefore;
  for (const PodcastChannel& channel : channels) {
    checkedBefore.push_back(channel->FeedLastChecked);
    channel->FeedLastChecked.clear();
    channel->FirstURLGet = true;
    channel->GetFeed(true);
  }
  // An empty list ends the wait at once. After a time-out the results are still gathered, so
  // channels whose feed arrived in time count as successful.
  const bool ended = serveUntil(
      [&] {
        return std::none_of(channels.begin(), channels.end(), [](const PodcastChannel& channel) {
          return PodcastModule::FetchUnderWay(*channel);
        });
      },
      kFetchWaitMs);
  if (!ended) app::printLine(QStringLiteral("The feed requests did not end in 2 minutes."), stderr);
  std::vector<bool> took;
  for (size_t i = 0; i < channels.size(); ++i) {
    took.push_back(!channels[i]->FeedLastChecked.isEmpty());
    if (!took.back()) channels[i]->FeedLastChecked = checkedBefore[i];
  }
  return took;
}

int addChannel(const QString& name, const QString& url) {
  // "+", then the name typed into the new row's cell.
  const PodcastChannel channel = PodcastModule::NewChannel();
  channel->Save();
  // The rename goes to row 0, so the new channel must stand first in the list.
  const QString why = PodcastModule::RenameFolder(0, name.trimmed());
  // Success is read from the channel's own name; the returned text serves just to explain a
  // failure. This way out comes before the save below.
  if (channel->Name != name.trimmed()) {
    app::printLine(QStringLiteral("Could not name the channel \"%1\": %2.").arg(name, why), stderr);
    return 1;
  }
  // The address field keeps the text without blanks at its ends.
  channel->URL = url.trimmed();
  channel->MarkChanged();
  const bool took = fetchFeeds({channel}).front();
  // Saved whether or not a feed came: the channel stays in the list, and the exit code alone tells
  // of the failed fetch.
  saveChannels();
  printChannel(positionOf(channel), *channel);
  printEpisodes(*channel);
  return took ? 0 : 1;
}

int getFeeds(const QString& name) {
  std::vector<PodcastChannel> channels;
  if (name == kAll) {
    for (const PodcastChannel& channel : PodcastModule::PodcastChannels)
      if (channel) channels.push_back(channel);
  } else if (const PodcastChannel channel = channelNamed(name)) {
    channels.push_back(channel);
  } else {
    return usage(QStringLiteral("No podcast \"%1\".").arg(name));
  }
  const std::vector<bool> took = fetchFeeds(channels);
  saveChannels();
  for (const PodcastChannel& channel : channels) {
    printChannel(positionOf(channel), *channel);
    printEpisodes(*channel);
  }
  // One failed feed is enough for exit code 1. With --all and no channels nothing has failed, so
  // the result is 0.
  return std::all_of(took.begin(), took.end(), [](bool t) { return t; }) ? 0 : 1;
}

int downloadEpisode(const QString& name, const std::optional<qint64>& feedNumber) {
  const PodcastChannel channel = channelNamed(name);
  if (!channel) return usage(QStringLiteral("No podcast \"%1\".").arg(name));
  PodcastEpisode episode;
  if (feedNumber) {
    // Looks for the episode's feed number, not its place in the list. The loop runs on after a
    // match, so the last of several equal numbers is taken.
    for (const PodcastEpisode& e : channel->Episodes)
      if (e && e->idx == *feedNumber) episode = e;
    if (!episode)
      return usage(QStringLiteral("No episode %1 in \"%2\".").arg(*feedNumber).arg(name));
  } else {
    episode = selectedEpisode(*channel);
    if (!episode) {
      app::printLine(QStringLiteral("No episode selected in \"%1\".").arg(name), stderr);
      return 1;
    }
  }
  PodcastDownloader& downloader = PodcastModule::PodcastDownloader1();
  // The Size click takes an episode without a whole file; a complete one is left alone.
  if (episode->downloaded >= 0 && episode->downloaded < kSmallestWholeEpisodeBytes) {
    // The episode is marked and queued before DownloadFile is called, so the downloader finds it
    // waiting.
    episode->downloaded = -1;
    downloader.QueuedEpisodes.push_back(episode);
    downloader.UserInitiated = true;
    downloader.DownloadFile();
    // Both conditions are needed: the downloader can be idle while the episode still waits, and
    // the episode can have left the queue while its transfer is running.
    if (!serveUntil([&] { return !downloader.Busy && !isQueued(episode); }, kDownloadWaitMs)) {
      app::printLine(QStringLiteral("The download did not end."), stderr);
      return 1;
    }
  }
  const QFileInfo file(episode->downloadedFilePath);
  // The recorded size alone is not enough: the file must also exist and be large enough on disk.
  // Otherwise an episode whose file was deleted later would pass as complete.
  const bool complete = episode->downloaded >= kSmallestWholeEpisodeBytes && file.isFile() &&
                        file.size() >= kSmallestWholeEpisodeBytes;
  app::printLine(episode->downloadedFilePath + u'\t' +
                 QString::number(file.exists() ? file.size() : 0));
  return complete ? 0 : 1;
}

int runTimer(int seconds) {
  PodcastTimer& timer = PodcastModule::PodcastTimer1();
  timer.setSingleShot(false);
  // The first tick comes after 5 seconds, so a run of 12 seconds has room for ticks at 5 and 10,
  // and one of 3 seconds ends before the first.
  timer.start(5000);
  // The condition never holds, so this serves the event loop for the whole time asked for.
  serveUntil([] { return false; }, seconds * 1000);
  // Stopped before the wait below, so that no new tick can start another transfer meanwhile.
  timer.stop();
  // A transfer the last tick started ends before the channels are saved.
  PodcastDownloader& downloader = PodcastModule::PodcastDownloader1();
  serveUntil([&] { return !downloader.Busy; }, kFetchWaitMs);
  saveChannels();
  return 0;
}

}  // namespace

void AddPodcastOptions(QCommandLineParser& parser) {
  parser.addOptions({
      {kList, "Print the podcast channels."},
      {kAdd, "Add a podcast channel NAME with the feed address URL.", "NAME"},
      {kGet, "Fetch the feed of the channel NAME, or of every channel (--all).", "NAME"},
      {kDownload, "Download the selected episode of the channel NAME.", "NAME"},
      {kIdx, "With --podcast-download: the episode's number in the feed.", "N"},
      {kRun, "Run the podcast timer for SECONDS, then save.", "SECONDS"},
  });
}

// NAME is the option's own value, which leaves the feed address as the one positional argument.
qsizetype PodcastPositionalArguments(const QCommandLineParser& parser) {
  return parser.isSet(kAdd) ? 1 : 0;
}

// Gives no value when no podcast option is set, so the caller can tell "not a podcast command"
// from an exit code.
std::optional<int> RunPodcasts(const QCommandLineParser& parser,
                               const std::function<void()>& startUp) {
  const int commands = int(parser.isSet(kList)) + int(parser.isSet(kAdd)) +
                       int(parser.isSet(kGet)) + int(parser.isSet(kDownload)) +
                       int(parser.isSet(kRun));
  if (commands == 0) {
    // Without this, --idx alone would look like a command line that has nothing to do with
    // podcasts.
    if (parser.isSet(kIdx)) return usage(QStringLiteral("--idx goes with --podcast-download."));
    return std::nullopt;
  }
  if (commands > 1) return usage(QStringLiteral("Give one podcast sub-command."));
  if (parser.isSet(kIdx) && !parser.isSet(kDownload))
    return usage(QStringLiteral("--idx goes with --podcast-download."));

  QString url;
  if (parser.isSet(kAdd)) {
    // value(0) gives an empty string when the argument is missing, so one test covers both a
    // missing and a blank address.
    url = parser.positionalArguments().value(0).trimmed();
    if (parser.value(kAdd).trimmed().isEmpty() || url.isEmpty())
      return usage(QStringLiteral("--podcast-add needs NAME and URL."));
  }
  std::optional<qint64> feedNumber;
  if (parser.isSet(kIdx)) {
    bool isNumber = false;
    feedNumber = parser.value(kIdx).toLongLong(&isNumber);
    // Text that is not a number converts to 0 and clears the flag. Feed numbers start at 1, so 0
    // and negative numbers are refused too.
    if (!isNumber || *feedNumber < 1)
      return usage(
          QStringLiteral("Bad episode number \"%1\": give 1 or more.").arg(parser.value(kIdx)));
  }
  int seconds = 0;
  if (parser.isSet(kRun)) {
    bool isNumber = false;
    seconds = parser.value(kRun).toInt(&isNumber);
    if (!isNumber || seconds < 1)
      return usage(QStringLiteral("Bad time \"%1\": give whole seconds.").arg(parser.value(kRun)));
  }
  // The application fetches and downloads into the same folders.
  if (app::InstanceLock::heldByAnother()) {
    app::printLine(Module1::KVDisplayName +
                       QStringLiteral(" is running for this station; use its Podcasts page."),
                   stderr);
    return 3;
  }

  // Static because the registered pointer is still held after this function returns. It is
  // registered before start-up so that messages from start-up are printed as well.
  static PrintedDialogs dialogs;
  platform::registerDialogs(&dialogs);
  startUp();
  app::ReadPodcastChannels();
  if (parser.isSet(kList)) return listChannels();
  if (parser.isSet(kAdd)) return addChannel(parser.value(kAdd), url);
  if (parser.isSet(kGet)) return getFeeds(parser.value(kGet));
  if (parser.isSet(kDownload)) return downloadEpisode(parser.value(kDownload), feedNumber);
  // Exactly one command is set by now and the other four have been handled, so this is the timer
  // run and seconds is at least 1.
  return runTimer(seconds);
}

}  // namespace drive
