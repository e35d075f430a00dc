#include <sys/resource.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "BenchTiming.h"
#include "PodcastFeeds.h"
#include "log/Logging.h"
#include "podcasts/ParseSteps.h"
#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastPageView.h"
#include "podcasts/ui/PodcastsPage.h"
#include "store/Module1.h"
#include "ui/controls/Listbox.h"
#include "ui/controls/Pages.h"
#include "window/ProgramList.h"

// The podcast subscriptions at work, release build, with their peers on the same input:
//   (a) the feed parse: a generated well-formed 5 MB feed of 2,000 items; a changed parse
//       on one core (target 100 ms, median of 20: a feed is parsed on one thread, off the
//       window's thread), the unchanged parse, and python3's
//       xml.etree.ElementTree parse with an item walk on the same bytes, timed inside
//       python, with the ratio; the time of HTMLDecode on the feed; the feed prepared on one
//       core (target 100 ms) beside `xmllint --stream` on the same file, and the
//       window-blocked time of a changed feed's arrival;
//   (b) PodcastModule::Read of 50 channels of 500 items (target 1 s), the longest gap
//       between the events it serves (target 50 ms);
//   (c) 50 GetFeed at once against a server on 127.0.0.1 (1 MB feeds and artwork) in a
//       process of its own: its event loop's longest stall (target 50 ms) and its time
//       beside `curl --parallel` on the same addresses (target 1.5 times curl's);
//   (d) a 300 MB episode through the downloader in a process of its own beside
//       `curl -s -o` (target 1.2 times curl's), its memory growth (target 32 MB), stalls
//       (target 50 ms) and progress events (target 10 within any one second);
//   (e) the save after a download among 50 channels of 1 MB feeds (target 20 ms, one
//       channel written), and the full save beside it;
//   (f) selecting the channel of the 5 MB feed on the Podcasts page of the real window,
//       offscreen, until the page is filled (target 100 ms);
//   (g) five plays reported by Quillstone DJ on a 30 MB feed (target 50 ms, one save);
//   (h) the full save of that channel (target: off the window's thread).
// The window-blocked time is bench::LoopGap's: the longest gap between two event-loop
// turns while the work runs as an event.
// The figures are printed against their targets; a missed target does not fail the run.
namespace {

using bench::cpuMs;
using bench::median;
using bench::msSince;
using bench::timed;
using bench::verdict;

constexpr int kParseRuns = 20;
constexpr int kBigItems = 2000;
constexpr int kBigItemBytes = 2300;  // 2,000 items: about 5 MB
constexpr int kChannels = 50;
constexpr int kChannelItems = 500;
constexpr int kChannelItemBytes = 2048;  // 500 items: about 1 MB
constexpr qint64 kEpisodeBytes = 300LL * 1024 * 1024;
constexpr int kTransferRuns = 3;
constexpr int kEpisodeRuns = 7;  // a transfer of half a second or so: more rounds

double childCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct ProcessRun {
  double ms = 0, cpuMs = 0;
  int exitCode = -1;
  QString out;
};

ProcessRun runProcess(const QString& program, const QStringList& arguments) {
  ProcessRun run;
  QProcess process;
  const double cpuBefore = childCpuMs();
  QElapsedTimer timer;
  timer.start();
  process.start(program, arguments);
  process.waitForFinished(600000);
  run.ms = msSince(timer);
  run.cpuMs = childCpuMs() - cpuBefore;
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
  if (run.exitCode != 0)
    std::printf("    %s ended with %d: %s\n", qPrintable(program), run.exitCode,
                process.readAllStandardError().left(400).constData());
  return run;
}

// A figure of the driver's line "ms 12.3 gap 4.5 …".
double figure(const QString& line, const QString& name) {
  const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
  const qsizetype at = words.indexOf(name);
  return at >= 0 ? words.value(at + 1).toDouble() : -1;
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// (a) ---------------------------------------------------------------------------------

PodcastChannel parseChannel(const QString& name) {
  auto channel = std::make_shared<PodcastChannelClass>();
  channel->Name = name;
  channel->Serial = QStringLiteral("P") + name;
  channel->FolderName = PodcastModule::ChannelFolderName(channel->Name, channel->Serial);
  return channel;
}

const char* const kPythonParse = R"PY(
import statistics, sys, time
import xml.etree.ElementTree as ET
data = open(sys.argv[1], 'rb').read()
ns = {'itunes': 'http://www.itunes.com/dtds/podcast-1.0.dtd'}
times = []
for _ in range(int(sys.argv[2])):
    start = time.perf_counter()
    root = ET.fromstring(data)
    items = []
    for item in root.iter('item'):
        enclosure = item.find('enclosure')
        items.append((item.findtext('title'), item.findtext('guid'), item.findtext('pubDate'),
                      item.findtext('description'), item.findtext('itunes:duration', None, ns),
                      item.findtext('itunes:summary', None, ns),
                      enclosure.get('url') if enclosure is not None else None))
    times.append((time.perf_counter() - start) * 1000)
print('%.2f %d' % (statistics.median(times), len(items)))
)PY";

// A changed feed as a fetch takes it: made on the thread pool while the event loop turns,
// then parsed on the window's thread. The longest the window was blocked meanwhile.
double arrivalGap(const PodcastChannel& channel, const QByteArray& feed) {
  namespace steps = podcasts::parse;
  bench::LoopGap gap;
  QEventLoop loop;
  QFutureWatcher<std::shared_ptr<steps::PreparedFeed>> made;
  QObject::connect(&made, &QFutureWatcherBase::finished, &loop, [&] {
    channel->PreparedFeed = made.result();
    channel->RAWfeed = feed;
    channel->ParseXMLtoChannel();
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
  });
  gap.restart();
  made.setFuture(
      steps::PrepareFeedInBackground(feed, channel->URL, steps::EpisodesFolderOf(*channel)));
  loop.exec();
  return gap.longestMs();
}

// The 5 MB feed prepared on one core (the worker's whole work for a changed feed), beside
// `xmllint --stream` reading the same file, and the window-blocked time of its arrival.
void timePrepare(const QString& file, const PodcastChannel& channel, const QByteArray& feed,
                 const QByteArray& changed) {
  namespace steps = podcasts::parse;
  std::vector<double> prepared;
  double cpu = 0;
  for (int run = 0; run < kParseRuns; ++run) {
    const double before = cpuMs();
    prepared.push_back(timed([&] { steps::PrepareFeed(feed, channel->URL); }));
    cpu += cpuMs() - before;
  }
  std::vector<double> peer;
  for (int run = 0; run < 5; ++run)
    peer.push_back(runProcess("xmllint", {"--stream", "--noout", file}).ms);
  std::vector<double> gaps;
  for (int run = 0; run < 5; ++run) gaps.push_back(arrivalGap(channel, run % 2 ? feed : changed));
  const double ours = median(prepared);
  std::printf(
      "    the feed prepared on one core %.2f ms (median of %d, target 100 ms) %s, %.2f ms of "
      "CPU; xmllint --stream on the same file %.2f ms (median of 5, a whole process)\n"
      "    a changed feed's arrival (made on the pool, parsed on the window's thread): window "
      "blocked at most %.1f ms (median of 5; the parse's local steps)\n",
      ours, kParseRuns, verdict(ours, 100), cpu / kParseRuns, median(peer), median(gaps));
}

PodcastChannel timeParse(const QString& root) {
  const QString base = QStringLiteral("https://cdn.example.org/show");
  const QByteArray feeds[2] = {bench::podcastFeed(kBigItems, kBigItemBytes, base, 1),
                               bench::podcastFeed(kBigItems, kBigItemBytes, base, 2)};
  const PodcastChannel channel = parseChannel(QStringLiteral("Big"));
  channel->RAWfeed = feeds[0];
  channel->ParseXMLtoChannel();  // the first parse makes the channel's folders
  std::vector<double> changed, unchanged;
  double changedCpu = 0;
  for (int run = 0; run < kParseRuns; ++run) {
    channel->RAWfeed = feeds[(run + 1) % 2];
    const double cpu = cpuMs();
    changed.push_back(timed([&] { channel->ParseXMLtoChannel(); }));
    changedCpu += cpuMs() - cpu;
  }
  for (int run = 0; run < kParseRuns; ++run)
    unchanged.push_back(timed([&] { channel->ParseXMLtoChannel(); }));

  const QString file = root + "/big-feed.xml";
  writeBytes(file, feeds[0]);
  const ProcessRun python =
      runProcess("python3", {"-c", kPythonParse, file, QString::number(kParseRuns)});
  const double pythonMs = python.out.section(u' ', 0, 0).toDouble();
  const double ours = median(changed);
  std::printf(
      "(a) feed parse, %.1f MB, %d items, %zu episodes made:\n"
      "    changed parse %.2f ms (median of %d, target 100 ms on one core) %s, %.2f ms of CPU a "
      "parse (the "
      "feed made on the calling thread, as no feed was made ahead: a fetched or stored feed "
      "is made on the thread pool, see its arrival below)\n"
      "    unchanged parse %.2f ms (median of %d)\n"
      "    python3 ElementTree parse and item walk %.2f ms (median of %d inside python, %s "
      "items): ours takes %.2f times as long\n",
      double(feeds[0].size()) / 1e6, kBigItems, channel->Episodes.size(), ours, kParseRuns,
      verdict(ours, 100), changedCpu / kParseRuns, median(unchanged), kParseRuns, pythonMs,
      kParseRuns, qPrintable(python.out.section(u' ', 1, 1)), pythonMs > 0 ? ours / pythonMs : 0);
  if (channel->Episodes.size() != size_t(kBigItems))
    std::printf("    the parse made %zu episodes of %d items\n", channel->Episodes.size(),
                kBigItems);

  // The feed text cleaning of the whole feed, once per changed feed, on the parse's worker.
  const double decodeMs = timed([&] { PodcastChannelClass::HTMLDecode(feeds[0]); });
  std::printf("    HTMLDecode of the 5 MB feed: %.2f ms\n", decodeMs);
  timePrepare(file, channel, feeds[0], feeds[1]);
  return channel;
}

// (b) and (e) -------------------------------------------------------------------------

void writeChannels(const QString& podcasts) {
  for (int n = 0; n < kChannels; ++n) {
    const QString name = QStringLiteral("Channel %1").arg(n);
    const QString serial = QStringLiteral("S%1").arg(n);
    const QString folder = podcasts + u'/' + PodcastModule::ChannelFolderName(name, serial);
    writeBytes(folder + "/feed.xml",
               bench::podcastFeed(kChannelItems, kChannelItemBytes,
                                  QStringLiteral("https://cdn.example.org/c%1").arg(n), n));
    writeBytes(folder + "/settings.txt",
               QStringLiteral("Serial=%1\nOrder=%2\nName=%3\nURL=https://example.org/%2.xml\n")
                   .arg(serial)
                   .arg(n)
                   .arg(name)
                   .toUtf8());
  }
}

void timeRead(const QString& podcasts) {
  writeChannels(podcasts);
  PodcastModule::PodcastChannels.clear();
  bench::LoopGap watch;
  const double cpu = cpuMs();
  const double ms = timed([] { PodcastModule::Read(); });
  const double gap = watch.longestMs();
  qint64 episodes = 0;
  for (const PodcastChannel& channel : PodcastModule::PodcastChannels)
    episodes += qint64(channel->Episodes.size());
  std::printf(
      "(b) Read of %d channels of %d items (%zu channels, %lld episodes loaded):\n"
      "    %.1f ms (target 1000 ms) %s, %.1f ms of CPU; window blocked at most %.1f ms "
      "(target 50 ms) %s\n",
      kChannels, kChannelItems, PodcastModule::PodcastChannels.size(),
      static_cast<long long>(episodes), ms, verdict(ms, 1000), cpuMs() - cpu, gap,
      verdict(gap, 50));
}

// When each channel's two files were last written.
std::vector<QDateTime> writeTimes(const QString& podcasts) {
  std::vector<QDateTime> times;
  for (const PodcastChannel& channel : PodcastModule::PodcastChannels)
    for (const char* file : {"/feed.xml", "/settings.txt"})
      times.push_back(QFileInfo(podcasts + u'/' + channel->FolderName + file)
                          .fileTime(QFileDevice::FileModificationTime));
  return times;
}

int channelsWritten(const std::vector<QDateTime>& before, const std::vector<QDateTime>& after) {
  int written = 0;
  for (size_t i = 0; i + 1 < std::min(before.size(), after.size()); i += 2)
    written += before[i] != after[i] || before[i + 1] != after[i + 1] ? 1 : 0;
  return written;
}

void timeSaves(const QString& podcasts) {
  if (PodcastModule::PodcastChannels.size() < size_t(kChannels)) {
    std::printf("(e) save after a download: Read loaded %zu of the %d channels\n",
                PodcastModule::PodcastChannels.size(), kChannels);
    return;
  }
  const std::vector<QDateTime> start = writeTimes(podcasts);
  // The saves run on their own thread: their time is counted until they are written.
  const double fullMs = timed([] {
    PodcastModule::Save();
    PodcastModule::FinishSaves();
  });
  const std::vector<QDateTime> full = writeTimes(podcasts);
  // A download changes one channel: its episode's state and its "last downloaded".
  const PodcastChannel& changed = PodcastModule::PodcastChannels[kChannels / 2];
  changed->LastDownloaded = QStringLiteral("2026-03-05 06:40:00");
  changed->MarkChanged();
  const double changedMs = timed([] {
    PodcastModule::SaveChanged();
    PodcastModule::FinishSaves();
  });
  const std::vector<QDateTime> after = writeTimes(podcasts);
  const int written = channelsWritten(full, after);
  std::printf(
      "(e) save after a download, %d channels of 1 MB feeds:\n"
      "    %.2f ms (target 20 ms) %s, %d channel%s written (target 1) %s; the full save "
      "%.1f ms, %d channels written\n",
      kChannels, changedMs, verdict(changedMs, 20), written, written == 1 ? "" : "s",
      written == 1 ? "met" : "MISSED", fullMs, channelsWritten(start, full));
}

// (c) and (d) -------------------------------------------------------------------------

const char* const kServer = R"PY(
import functools, http.server, sys
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
class Server(http.server.ThreadingHTTPServer):
    # 100 connections at once: the default backlog of 5 resets or delays the rest.
    request_queue_size = 256
server = Server(('127.0.0.1', 0), functools.partial(Quiet, directory=sys.argv[1]))
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

struct Server {
  QProcess process;
  int port = 0;
  bool start(const QString& folder) {
    process.start("python3", {"-c", kServer, folder});
    if (!process.waitForStarted(10000) || !process.waitForReadyRead(20000)) return false;
    port = process.readLine().trimmed().toInt();
    return port > 0;
  }
  ~Server() {
    process.kill();
    process.waitForFinished(5000);
  }
  QString address(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1/").arg(port) + path;
  }
};

QString driver() { return QCoreApplication::applicationDirPath() + "/drivers/podcasts_driver"; }

void timeFeeds(const Server& server, const QString& served, const QString& scratch) {
  QStringList feeds, all;
  QByteArray artwork("\x89PNG\r\n\x1a\n", 8);
  artwork += QByteArray(1024 * 1024 - artwork.size(), '\0');
  for (int n = 0; n < kChannels; ++n) {
    const QString base = server.address(QStringLiteral("c/%1").arg(n));
    writeBytes(served + QStringLiteral("/c/%1/feed.xml").arg(n),
               bench::podcastFeed(kChannelItems, kChannelItemBytes, base, n));
    writeBytes(served + QStringLiteral("/c/%1/art.png").arg(n), artwork);
    feeds << base + "/feed.xml";
    all << base + "/feed.xml" << base + "/art.png";
  }
  QStringList curlArguments{"-s", "--parallel", "--parallel-max", QString::number(2 * kChannels)};
  for (const QString& url : all)
    curlArguments << "-o"
                  << "/dev/null" << url;

  std::vector<double> ours, oursCpu, gaps, curls, curlsCpu;
  QString last;
  for (int run = 0; run < kTransferRuns; ++run) {
    const QString root = scratch + QStringLiteral("/feeds%1").arg(run);
    const ProcessRun drive = runProcess(driver(), QStringList{"feeds", root} + feeds);
    ours.push_back(drive.ms);
    oursCpu.push_back(drive.cpuMs);
    gaps.push_back(figure(drive.out, "gap"));
    last = drive.out;
    const ProcessRun curl = runProcess("curl", curlArguments);
    curls.push_back(curl.ms);
    curlsCpu.push_back(curl.cpuMs);
    QDir(root).removeRecursively();
  }
  const double ratio = median(ours) / median(curls);
  std::printf(
      "(c) %d GetFeed at once, 1 MB feeds and 1 MB artwork, each a whole process (median of "
      "%d):\n"
      "    ours %.1f ms (%.1f ms of CPU; its transfers and parses %.1f ms), curl --parallel "
      "on the same %lld addresses %.1f ms (%.1f ms of CPU): %.2f times curl's (target 1.5) "
      "%s\n"
      "    longest event-loop stall %.1f ms (target 50 ms) %s; %s\n",
      kChannels, kTransferRuns, median(ours), median(oursCpu), figure(last, "ms"),
      static_cast<long long>(all.size()), median(curls), median(curlsCpu), ratio,
      verdict(ratio, 1.5), bench::worst(gaps), verdict(bench::worst(gaps), 50), qPrintable(last));
}

void timeEpisode(const Server& server, const QString& served, const QString& scratch) {
  const QString file = served + "/big.mp3";
  {
    QFile out(file);
    // An ID3 header, then a hole: audio first bytes without 300 MB of disk.
    if (!out.open(QIODevice::WriteOnly) || out.write("ID3\x03\x00\x00\x00\x00\x00\x00", 10) != 10 ||
        !out.resize(kEpisodeBytes)) {
      std::printf("(d) could not make the 300 MB episode\n");
      return;
    }
  }
  const QString url = server.address("big.mp3");
  std::vector<double> ours, oursCpu, curls, curlsCpu, gaps, rss, rates;
  QString last;
  const auto runOurs = [&](int run) {
    const QString root = scratch + QStringLiteral("/episode%1").arg(run);
    const ProcessRun drive = runProcess(driver(), {"download", root, url});
    ours.push_back(drive.ms);
    oursCpu.push_back(drive.cpuMs);
    gaps.push_back(figure(drive.out, "gap"));
    rss.push_back(figure(drive.out, "rss"));
    // The limit holds for every second of the transfer: the count of the busiest one.
    rates.push_back(figure(drive.out, "persecond"));
    last = drive.out;
    QDir(root).removeRecursively();
  };
  const auto runCurl = [&] {
    const QString copy = scratch + "/curl-copy.mp3";
    const ProcessRun curl = runProcess("curl", {"-s", "-o", copy, url});
    curls.push_back(curl.ms);
    curlsCpu.push_back(curl.cpuMs);
    QFile::remove(copy);
  };
  // Each goes first in every other round, so neither always meets the other's written-back
  // pages or the server just woken.
  for (int run = 0; run < kEpisodeRuns; ++run) {
    if (run % 2 == 0) {
      runOurs(run);
      runCurl();
    } else {
      runCurl();
      runOurs(run);
    }
  }
  QFile::remove(file);
  const double ratio = median(ours) / median(curls);
  std::printf(
      "(d) a 300 MB episode, each a whole process (median of %d):\n"
      "    ours %.1f ms (%.1f ms of CPU), curl -s -o %.1f ms (%.1f ms of CPU): %.2f times "
      "curl's (target 1.2) %s\n"
      "    memory growth %.1f MB at most (target 32 MB) %s; longest stall %.1f ms (target 50 "
      "ms) %s; at most %.0f progress events within one second (target 10) %s; %s\n",
      kEpisodeRuns, median(ours), median(oursCpu), median(curls), median(curlsCpu), ratio,
      verdict(ratio, 1.2), bench::worst(rss), verdict(bench::worst(rss), 32), bench::worst(gaps),
      verdict(bench::worst(gaps), 50), bench::worst(rates), verdict(bench::worst(rates), 10),
      qPrintable(last));
}

// (g) and (h) -------------------------------------------------------------------------

constexpr int kHugeItems = 13000;  // about 30 MB
constexpr int kPlays = 5;
constexpr int kMarkRuns = 7;

// Runs `work` as an event of the loop, with the loop's blocked time measured around it;
// the work's own time and the window-blocked time.
std::pair<double, double> timedInLoop(const std::function<void()>& work) {
  bench::LoopGap gap;
  QEventLoop loop;
  double ms = 0;
  QTimer::singleShot(2, &loop, [&] {
    ms = timed(work);
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
  });
  loop.exec();
  return {ms, gap.longestMs()};
}

// A channel of a 30 MB feed, parsed and saved as a station has it.
PodcastChannel hugeChannel() {
  const PodcastChannel channel = parseChannel(QStringLiteral("Huge"));
  channel->URL = QStringLiteral("https://cdn.example.org/huge/feed.xml");
  channel->RAWfeed =
      bench::podcastFeed(kHugeItems, kBigItemBytes, QStringLiteral("https://cdn.example.org/huge"));
  PodcastModule::PodcastChannels.push_back(channel);
  channel->ParseXMLtoChannel();
  channel->Save();
  return channel;
}

// (g) Quillstone DJ reports five plays of the channel's episodes in its "mark" file; the
// podcast timer's pass counts them.
void timeMarkPlays(const PodcastChannel& channel) {
  const QString mark = PodcastModule::PodcastsFolder() + QStringLiteral("/mark");
  std::vector<double> times, gaps;
  qint64 counted = 0;
  for (int run = 0; run < kMarkRuns; ++run) {
    QByteArray lines;
    for (int k = 0; k < kPlays; ++k)
      lines += channel->Serial.toUtf8() + '\t' +
               channel->Episodes[size_t(k * 7 % channel->Episodes.size())]->guid.toUtf8() +
               "\t12/28/2026 06:0" + QByteArray::number(k) + "\n";
    writeBytes(mark, lines);
    const auto [ms, gap] = timedInLoop([] { PodcastModule::MarkPlays(); });
    times.push_back(ms);
    gaps.push_back(gap);
  }
  for (const PodcastEpisode& episode : channel->Episodes) counted += episode->playCount;
  // Where a pass's time goes: its two steps for the one channel, timed on their own.
  channel->MarkChanged();
  const double saveMs = timed([&] { channel->SaveUnsaved(); });
  channel->MarkPlayed = true;
  const double parseMs = timed([&] { channel->ParseXMLtoChannel(); });
  PodcastModule::FinishSaves();
  std::printf(
      "(g) %d plays reported by Quillstone DJ on a %.1f MB feed (%zu episodes):\n"
      "    %.1f ms (median of %d, target 50 ms, one save) %s; window blocked at most %.1f ms; "
      "%lld plays counted of %d\n"
      "    where the time goes: the lists' save handed to its worker %.1f ms (a copy of "
      "every episode's list fields; the worker makes the text), the parse after the plays "
      "%.1f ms (the stored state, files and selection of every episode)\n",
      kPlays, double(channel->RAWfeed.size()) / 1e6, channel->Episodes.size(), median(times),
      kMarkRuns, verdict(median(times), 50), bench::worst(gaps), static_cast<long long>(counted),
      kPlays * kMarkRuns, saveMs, parseMs);
}

// (h) The channel's full save after a new feed arrived: the feed, settings and lists.
// The window's thread copies the lists' fields; the save worker makes the lists' text,
// compares the feed with its saved copy, and writes and syncs the files.
void timeFullSave(const PodcastChannel& channel) {
  std::vector<double> asked, written, gaps;
  for (int run = 0; run < 3; ++run) {
    channel->RAWfeed.append('\n');  // another feed's bytes, so the feed is written
    QElapsedTimer whole;
    whole.start();
    const auto [ms, gap] = timedInLoop([&] { channel->Save(); });
    PodcastModule::FinishSaves();
    asked.push_back(ms);
    written.push_back(msSince(whole));
    gaps.push_back(gap);
  }
  const double blocked = bench::worst(gaps);
  std::printf(
      "(h) the full save of the channel of the %.1f MB feed:\n"
      "    written in %.1f ms (median of 3) on the save worker; the window's thread %.1f ms, "
      "blocked at most %.1f ms (target 16 ms: off the window's thread) %s%s\n",
      double(channel->RAWfeed.size()) / 1e6, median(written), median(asked), blocked,
      verdict(blocked, 16),
      blocked > 16 ? ": the window's thread copies every episode's list fields and finds "
                     "the entries still awaiting the sweep before it hands them over"
                   : "");
}

// (f) ---------------------------------------------------------------------------------

void timeSelection(const PodcastChannel& big) {
  ProgramList& window = ProgramList::makeUnopened();
  window.Open();
  window.show();
  QApplication::processEvents();
  PodcastsPage* page = window.podcastsPage();
  PodcastPageView* view = PodcastModule::CurrentPodcastPageView();
  if (!page || !view) {
    std::printf("(f) the window registered no Podcasts page\n");
    ProgramList::destroyInstance();
    return;
  }
  window.viewPage(ui::Page::Podcasts);
  PodcastModule::PodcastChannels.push_back(big);
  view->DeleteAllChannelRows();
  for (const PodcastChannel& channel : PodcastModule::PodcastChannels)
    view->AddChannelRow(channel->Name);
  QApplication::processEvents();
  const int row = int(PodcastModule::PodcastChannels.size()) - 1;
  std::vector<double> times;
  for (int run = 0; run < 5; ++run) {
    page->PodcastListbox->setListIndex(0);
    QApplication::processEvents();
    times.push_back(timed([&] {
      page->PodcastListbox->setListIndex(row);
      QApplication::processEvents();
    }));
  }
  const bool shown = PodcastModule::SelectedPodcast == big;
  std::printf(
      "(f) selecting the channel of the 5 MB feed (%zu episodes), offscreen, until the page "
      "is filled:\n    %.1f ms (median of %zu, target 100 ms) %s, the first %.1f ms%s\n",
      big->Episodes.size(), median(times), times.size(), verdict(median(times), 100), times.front(),
      shown ? "" : "; the page did not show the channel");
  ProgramList::destroyInstance();
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir root;
  if (!root.isValid()) return 1;
  qputenv("QUILLSTONE_HOME", root.path().toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Logging::SetVersion(QStringLiteral("bench"), 0);
  Logging::Install();
  Module1::BuildTimeArrays();
  std::printf("podcasts: the podcast subscriptions, release build\n");

  // A first argument of section letters ("ab") runs only those sections.
  const QByteArray only = argc > 1 ? QByteArray(argv[1]) : QByteArray();
  const auto wanted = [&only](char section) { return only.isEmpty() || only.contains(section); };
  const PodcastChannel big = wanted('a') || wanted('f') ? timeParse(root.path()) : nullptr;
  const QString podcasts = PodcastModule::PodcastsFolder();
  if (wanted('b') || wanted('e')) timeRead(podcasts);
  if (wanted('e')) timeSaves(podcasts);
  if (wanted('g') || wanted('h')) {
    const PodcastChannel huge = hugeChannel();
    if (wanted('g')) timeMarkPlays(huge);
    if (wanted('h')) timeFullSave(huge);
    std::erase(PodcastModule::PodcastChannels, huge);
  }

  QTemporaryDir served, scratch;
  Server server;
  if (!wanted('c') && !wanted('d')) {
    // Neither transfer section asked for.
  } else if (served.isValid() && scratch.isValid() && server.start(served.path())) {
    if (wanted('c')) timeFeeds(server, served.path(), scratch.path());
    if (wanted('d')) timeEpisode(server, served.path(), scratch.path());
  } else {
    std::printf("(c), (d): the python3 server on 127.0.0.1 did not start\n");
  }
  if (wanted('f')) timeSelection(big);
  return 0;
}
