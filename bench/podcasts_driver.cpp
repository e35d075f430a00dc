// The podcast transfers as a whole process, for the podcasts benchmark to time beside curl
// on the same addresses. ROOT becomes QUILLSTONE_HOME.
//   podcasts_driver feeds ROOT URL...     one channel per feed address, every GetFeed at
//                                         once (their artwork follows each feed), to the end
//   podcasts_driver download ROOT URL     one episode through the downloader, to the end
// Prints one line of figures: the work's wall time, the longest gap between the firings of
// a 5 ms timer (how long the event loop stalled), the growth of the resident memory, the
// progress events of the download (all of them, and the most within any one second) and
// how many feeds, artworks or bytes arrived.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchTiming.h"
#include "log/Logging.h"
#include "podcasts/ChannelFetch.h"
#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastObjects.h"
#include "store/Module1.h"
#include "support/RecordingPodcastView.h"

namespace {

using bench::msSince;

// A figure of /proc/self/status in bytes: "VmRSS" the resident memory now, "VmHWM" the
// most this process has had since it started (ru_maxrss would also count the parent's
// memory at the fork).
qint64 statusBytes(const QByteArray& key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith(key + ':')) continue;
    return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
  }
  return 0;
}

// The window-blocked time beside the work (bench::LoopGap). The memory growth is the
// process's peak over its resident memory when the work began, so a peak inside one event
// counts too.
struct Watch {
  bench::LoopGap gap;
  qint64 baseRss = statusBytes("VmRSS");
  double growthMb() const { return double(statusBytes("VmHWM") - baseRss) / 1e6; }
};

// The page as the download's progress reaches it: when each progress event came. The
// downloader's reset of the bar to 0 as it hides the bar is no progress event.
class CountingView : public RecordingPodcastView {
 public:
  QElapsedTimer clock;
  std::vector<double> progressMs;
  int lastValue = -1;
  CountingView() { clock.start(); }
  void SetDownloadProgress(int value) override {
    progressMs.push_back(msSince(clock));
    lastValue = value;
    RecordingPodcastView::SetDownloadProgress(value);
  }
  void SetDownloadProgressVisible(bool visible) override {
    if (!visible && lastValue == 0 && !progressMs.empty()) progressMs.pop_back();
    lastValue = -1;
    RecordingPodcastView::SetDownloadProgressVisible(visible);
  }
  // The most events that came within any one second.
  int mostInOneSecond() const {
    int most = 0;
    size_t first = 0;
    for (size_t last = 0; last < progressMs.size(); ++last) {
      while (progressMs[last] - progressMs[first] >= 1000) ++first;
      most = std::max(most, int(last - first + 1));
    }
    return most;
  }
};

// Serves the event loop until `done` holds; false when ten minutes passed first. It sleeps
// between events as the application's loop does (the watch's timer wakes it every 5 ms).
template <typename Done>
bool serveUntil(Done done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.hasExpired(10 * 60 * 1000)) {
      std::fprintf(stderr, "the transfers did not end in 10 minutes\n");
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

PodcastChannel newChannel(int n, const QString& url) {
  auto channel = std::make_shared<PodcastChannelClass>();
  channel->Name = QStringLiteral("Bench %1").arg(n);
  channel->Serial = QStringLiteral("B%1").arg(n);
  channel->FolderName = PodcastModule::ChannelFolderName(channel->Name, channel->Serial);
  channel->URL = url;
  channel->FirstURLGet = true;
  PodcastModule::PodcastChannels.push_back(channel);
  return channel;
}

int feeds(const QStringList& urls) {
  std::vector<PodcastChannel> channels;
  for (int n = 0; n < urls.size(); ++n) channels.push_back(newChannel(n, urls[n]));
  Watch watch;
  QElapsedTimer timer;
  timer.start();
  for (const PodcastChannel& channel : channels) channel->GetFeed(false);
  if (!serveUntil([&] {
        return std::none_of(channels.begin(), channels.end(), [](const PodcastChannel& c) {
          return PodcastModule::FetchUnderWay(*c);
        });
      }))
    return 1;
  const double ms = msSince(timer);
  int fed = 0, pictured = 0;
  for (const PodcastChannel& channel : channels) {
    fed += channel->RAWfeed.isEmpty() ? 0 : 1;
    pictured += channel->image.isNull() ? 0 : 1;
  }
  std::printf("ms %.1f gap %.1f rss %.1f feeds %d artworks %d\n", ms, watch.gap.longestMs(),
              watch.growthMb(), fed, pictured);
  return fed == int(channels.size()) ? 0 : 1;
}

int download(const QString& url) {
  const PodcastChannel channel = newChannel(0, QStringLiteral("http://127.0.0.1/none.xml"));
  const QString episodes =
      PodcastModule::PodcastsFolder() + u'/' + channel->FolderName + QStringLiteral("/Episodes");
  QDir().mkpath(episodes);
  auto episode = std::make_shared<PodcastEpisodeClass>();
  episode->title = QStringLiteral("Long Episode");
  episode->guid = QStringLiteral("urn:bench:long");
  episode->enclosure = url;
  episode->Serial = channel->Serial;
  episode->ChannelName = channel->Name;
  episode->downloadedFilePath = episodes + QStringLiteral("/Long Episode.mp3");
  episode->enclosureFiledPath = episode->downloadedFilePath + QStringLiteral(".download");
  episode->downloaded = -1;
  channel->Episodes.push_back(episode);
  channel->episodesFolder = episodes;

  CountingView view;
  PodcastModule::SetPodcastPageView(&view);
  PodcastDownloader& downloader = PodcastModule::PodcastDownloader1();
  Watch watch;
  QElapsedTimer timer;
  timer.start();
  downloader.QueuedEpisodes.push_back(episode);
  downloader.DownloadFile();
  if (!serveUntil([&] { return !downloader.Busy && downloader.QueuedEpisodes.empty(); })) return 1;
  const double ms = msSince(timer);
  PodcastModule::SetPodcastPageView(nullptr);
  const qint64 size = QFileInfo(episode->downloadedFilePath).size();
  std::printf("ms %.1f gap %.1f rss %.1f progress %zu persecond %d bytes %lld\n", ms,
              watch.gap.longestMs(), watch.growthMb(), view.progressMs.size(),
              view.mostInOneSecond(), static_cast<long long>(size));
  return size > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: podcasts_driver feeds|download ROOT URL...\n");
    return 2;
  }
  qputenv("QUILLSTONE_HOME", argv[2]);
  QCoreApplication app(argc, argv);
  Logging::SetVersion(QStringLiteral("bench"), 0);
  Logging::Install();
  Module1::BuildTimeArrays();
  const QString mode = QString::fromLocal8Bit(argv[1]);
  QStringList urls;
  for (int i = 3; i < argc; ++i) urls << QString::fromLocal8Bit(argv[i]);
  if (mode == u"feeds") return feeds(urls);
  if (mode == u"download") return download(urls.front());
  std::fprintf(stderr, "unknown mode %s\n", argv[1]);
  return 2;
}
