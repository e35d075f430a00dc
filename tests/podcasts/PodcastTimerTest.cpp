#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <vector>

#include "podcasts/DownloadStation.h"
#include "traffic/FlightLogs.h"

namespace {

// Ticks of the podcast timer on a clock that stands still between them. Downloads the
// walk starts are looked at in the queue and dropped; nothing is fetched.
class PodcastTimerTest : public DownloadStation {
 protected:
  void tick() { PodcastModule::PodcastTimer1().Action(); }
  void dropDownloads() { downloader().reset(); }
  // The walk's last step looks at the flight logs, which makes their folder.
  bool walkCompleted() const { return QFileInfo::exists(TrafficModule::FlightLogFolder()); }
  void forgetWalk() const { QDir(TrafficModule::FlightLogFolder()).removeRecursively(); }
  // The audio files of a folder, in QDir's name order.
  static QStringList files(const QString& folder) {
    return QDir(folder).entryList({"*.mp3", "*.m4a"}, QDir::Files, QDir::Name);
  }
};

// A busy downloader ends the tick before anything; an idle one with a queue starts its
// head and ends it there.
TEST_F(PodcastTimerTest, theDownloadQueueComesFirstAndAloneInATick) {
  const PodcastChannel channel = addChannel("Cast", "S1");
  channel->NextCheckTotalSeconds = seconds - 1;
  const PodcastEpisode broken = addEpisode(*channel, "Broken");
  broken->downloaded = 100;
  ASSERT_TRUE(writeFile(broken->enclosureFiledPath, "part"));
  PodcastModule::CanCloseGetterWindow = true;

  downloader().Busy = true;
  tick();
  EXPECT_TRUE(QFileInfo::exists(broken->enclosureFiledPath));
  EXPECT_EQ(channel->NextCheckTotalSeconds, seconds - 1);
  EXPECT_TRUE(PodcastModule::CanCloseGetterWindow);
  EXPECT_FALSE(walkCompleted());

  downloader().Busy = false;
  const PodcastEpisode waiting = addEpisode(*channel, "Waiting");
  downloader().QueuedEpisodes.push_back(waiting);
  tick();
  EXPECT_TRUE(downloader().Busy);
  EXPECT_EQ(view.downloadLabel, "Downloading: Cast - Waiting");
  EXPECT_TRUE(QFileInfo::exists(broken->enclosureFiledPath));
  EXPECT_EQ(channel->NextCheckTotalSeconds, seconds - 1);
  EXPECT_TRUE(PodcastModule::CanCloseGetterWindow);
  EXPECT_FALSE(walkCompleted());
}

// With the downloader idle, the partial files of broken downloads go (a length of 1 to
// 16,384, or -1 left from a transfer that never ended); a file under the final name stays.
TEST_F(PodcastTimerTest, theSweepDeletesThePartialFilesOfBrokenDownloads) {
  const PodcastChannel channel = addChannel("Cast", "S1");
  const PodcastChannel untouched = addChannel("Other", "S2");
  const struct {
    qint64 downloaded;
    bool partialGoes;
  } cases[] = {{-1, true}, {1, true}, {16384, true}, {16385, false}, {0, false}};
  std::vector<PodcastEpisode> episodes;
  for (const auto& c : cases) {
    const PodcastEpisode episode = addEpisode(*channel, "Ep " + QString::number(c.downloaded));
    episode->downloaded = c.downloaded;
    ASSERT_TRUE(writeFile(episode->enclosureFiledPath, "part"));
    ASSERT_TRUE(writeFile(episode->downloadedFilePath, "final"));
    episodes.push_back(episode);
  }
  const PodcastEpisode gone = addEpisode(*untouched, "No partial");
  gone->downloaded = -1;

  tick();
  for (size_t i = 0; i < episodes.size(); ++i) {
    SCOPED_TRACE(cases[i].downloaded);
    EXPECT_EQ(QFileInfo::exists(episodes[i]->enclosureFiledPath), !cases[i].partialGoes);
    EXPECT_TRUE(QFileInfo::exists(episodes[i]->downloadedFilePath));
  }
  EXPECT_TRUE(walkCompleted());
}

// A file whose name the feed's file names do not hold (byte for byte, anywhere) is
// archived, deleted or kept as the channel says; a name taken in Archive gives the next
// free one; a file already dealt with is passed over on the next ticks.
TEST_F(PodcastTimerTest, filesThatLeftTheFeedAreArchivedDeletedOrKept) {
  for (const qint64 keep : {0, 1, 2}) {
    SCOPED_TRACE(keep);
    PodcastModule::PodcastChannels.clear();
    const PodcastChannel channel = addChannel("Cast " + QString::number(keep), "S1");
    channel->KeepEpisodes = keep;
    const QString episodes = channel->episodesFolder;
    channel->epFileNamesFromFeed = QStringList{"oldshow.mp3", "Title.mp3"};
    channel->epFileNames = QStringList{"Gone.mp3", "show.mp3", "Title.MP3", "Title.mp3"};
    for (const QString& name : channel->epFileNames)
      ASSERT_TRUE(writeFile(episodes + "/" + name, name.toUtf8()));
    ASSERT_TRUE(writeFile(episodes + "/Archive/Gone.mp3", "archived before"));
    ASSERT_TRUE(writeFile(episodes + "/Archive/Gone (2).mp3", "archived before"));
    for (const char* title : {"Gone", "GONE", "Title"}) {
      auto entry = std::make_shared<PodcastEpisodeClass>();
      entry->title = title;
      channel->EpisodeReferences.push_back(entry);
    }

    tick();
    tick();
    const QStringList stay = {"Title.mp3", "show.mp3"};
    const QStringList all = {"Gone.mp3", "Title.MP3", "Title.mp3", "show.mp3"};
    EXPECT_EQ(files(episodes), keep == 2 ? all : stay);
    if (keep == 0) {
      EXPECT_EQ(files(episodes + "/Archive"),
                QStringList({"Gone (2).mp3", "Gone (3).mp3", "Gone.mp3", "Title.MP3"}));
      EXPECT_EQ(readFile(episodes + "/Archive/Gone (3).mp3"), "Gone.mp3");
      // One entry per file, once: the second "GONE" stays on the later tick.
      ASSERT_EQ(channel->ArchiveEpisodes.size(), 2u);
      EXPECT_EQ(channel->ArchiveEpisodes[0]->title, "Gone");
      EXPECT_EQ(channel->ArchiveEpisodes[1]->title, "Title");
      ASSERT_EQ(channel->EpisodeReferences.size(), 1u);
      EXPECT_EQ(channel->EpisodeReferences[0]->title, "GONE");
    } else {
      EXPECT_TRUE(channel->ArchiveEpisodes.empty());
    }
    EXPECT_FALSE(errorLog().contains("Could not")) << errorLog().toStdString();
  }
}

// A feed that lists no episode file (an answer without items), or one the parse found cut
// to fewer than half its items, costs the channel no file; the next whole feed does.
TEST_F(PodcastTimerTest, aFeedWithoutEpisodesOrCutShortLeavesTheFilesAlone) {
  const PodcastChannel empty = addChannel("Empty", "S1");
  const PodcastChannel shrunk = addChannel("Shrunk", "S2");
  for (const PodcastChannel& channel : {empty, shrunk}) {
    channel->KeepEpisodes = 1;
    channel->epFileNames = QStringList{"Old.mp3"};
    ASSERT_TRUE(writeFile(channel->episodesFolder + "/Old.mp3", "audio"));
  }
  shrunk->epFileNamesFromFeed = QStringList{"New.mp3"};
  shrunk->FeedShrunk = true;
  tick();
  EXPECT_TRUE(QFileInfo::exists(empty->episodesFolder + "/Old.mp3"));
  EXPECT_TRUE(QFileInfo::exists(shrunk->episodesFolder + "/Old.mp3"));
  shrunk->FeedShrunk = false;
  tick();
  EXPECT_FALSE(QFileInfo::exists(shrunk->episodesFolder + "/Old.mp3"));
}

// One feed check at most per tick, and it ends the tick; its due time moves first, at
// least five minutes on; a channel due exactly now is not due yet.
TEST_F(PodcastTimerTest, aDueFeedEndsTheTickAndMovesItsDueTime) {
  const PodcastChannel first = addChannel("First", "S1");
  const PodcastChannel second = addChannel("Second", "S2");
  const PodcastChannel third = addChannel("Third", "S3");
  first->CheckEveryMinutes = 0;
  first->NextCheckTotalSeconds = seconds - 1;
  first->UserInitiated = true;
  second->NextCheckTotalSeconds = seconds - 1;
  third->NextCheckTotalSeconds = seconds;
  third->downloadWait = 2;

  tick();
  EXPECT_EQ(first->NextCheckTotalSeconds, seconds + 300);
  EXPECT_FALSE(first->UserInitiated);
  EXPECT_EQ(second->NextCheckTotalSeconds, seconds - 1);
  EXPECT_EQ(third->downloadWait, 2);
  EXPECT_FALSE(walkCompleted());

  seconds += 1;
  tick();
  EXPECT_EQ(first->NextCheckTotalSeconds, seconds - 1 + 300) << "not due again";
  EXPECT_EQ(second->NextCheckTotalSeconds, seconds + 30 * 60);
  EXPECT_EQ(third->downloadWait, 2);
  EXPECT_FALSE(walkCompleted());

  seconds -= 1;  // back to the moment the third is due at: not due
  tick();
  EXPECT_EQ(third->NextCheckTotalSeconds, seconds);
  EXPECT_EQ(third->downloadWait, 1);
  EXPECT_TRUE(walkCompleted()) << "a complete walk ends with the flight logs";
}

// After a settings change (downloadWait 3) three ticks pass before the channel's next
// download.
TEST_F(PodcastTimerTest, downloadWaitHoldsThreeTicks) {
  const PodcastChannel channel = addChannel("Cast", "S1");
  const PodcastEpisode episode = addEpisode(*channel, "Ep");
  channel->downloadWait = 3;
  for (int i = 0; i < 3; ++i) {
    tick();
    EXPECT_TRUE(downloader().QueuedEpisodes.empty()) << i;
  }
  EXPECT_EQ(channel->downloadWait, 0);
  tick();
  ASSERT_EQ(downloader().QueuedEpisodes.size(), 1u);
  EXPECT_EQ(downloader().QueuedEpisodes.front(), episode);
}

// Which episode the walk queues: the selected one (0 for none), the first one, else the
// last position the parse marked new, used up whether or not it is taken. A failed
// episode is taken again once its note's wait is over (10 minutes, doubled per failure).
TEST_F(PodcastTimerTest, theWalkQueuesTheSelectedFirstOrMarkedEpisode) {
  const struct {
    const char* what;
    qint64 selected;
    std::vector<qint64> downloaded;
    std::vector<qint64> marked;
    int failures;  // a note for episode 0 with this count, written `minutesAgo`
    int minutesAgo;
    int expected;  // -1: none
    std::vector<qint64> markedAfter;
  } cases[] = {
      {"selected", 2, {0, 0, 0}, {}, 0, 0, 2, {}},
      {"none selected", -1, {0, 0}, {}, 0, 0, 0, {}},
      {"selected past the end", 7, {0}, {}, 0, 0, 0, {}},
      {"selected downloaded", 1, {0, 20000}, {}, 0, 0, 0, {}},
      {"marked (2, 5)", 1, {20000, 20000, 0, 0, 0, 0}, {2, 5}, 0, 0, 5, {2}},
      {"marked downloaded", 1, {20000, 20000, 0, 0, 0, 20000}, {2, 5}, 0, 0, -1, {2}},
      {"marked past the end", 0, {20000}, {9}, 0, 0, -1, {}},
      {"queued already", 0, {-1, 16384}, {}, 0, 0, -1, {}},
      {"failed, wait over", 0, {1}, {}, 1, 10, 0, {}},
      {"failed, waiting", 0, {1}, {}, 1, 9, -1, {}},
      {"failed thrice, waiting", 0, {1}, {}, 3, 39, -1, {}},
      {"failed thrice, wait over", 0, {1}, {}, 3, 40, 0, {}},
      {"failed without a note", 0, {1}, {}, 0, 0, -1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PodcastModule::PodcastChannels.clear();
    dropDownloads();
    const PodcastChannel channel = addChannel("Cast", "S1");
    for (size_t i = 0; i < c.downloaded.size(); ++i)
      addEpisode(*channel, "Ep " + QString::number(i))->downloaded = c.downloaded[i];
    channel->SelectedEpisodeIdx = c.selected;
    channel->EpisodeIdxsNeedingDownload = c.marked;
    QFile::remove(channel->Episodes[0]->downloadedFilePath + ".failed");
    if (c.failures > 0)
      ASSERT_TRUE(writeFile(
          channel->Episodes[0]->downloadedFilePath + ".failed",
          "message=failed\ncount=" + QByteArray::number(c.failures) + "\ntime=" +
              wallClock.addSecs(-60 * c.minutesAgo).toString("yyyy-MM-dd HH:mm:ss").toUtf8() +
              "\n"));
    downloader().UserInitiated = true;

    tick();
    if (c.expected < 0) {
      EXPECT_TRUE(downloader().QueuedEpisodes.empty());
    } else {
      ASSERT_EQ(downloader().QueuedEpisodes.size(), 1u);
      EXPECT_EQ(downloader().QueuedEpisodes.front(), channel->Episodes[size_t(c.expected)]);
      EXPECT_EQ(channel->Episodes[size_t(c.expected)]->downloaded, -1);
      EXPECT_FALSE(downloader().UserInitiated);
      EXPECT_TRUE(downloader().Busy);
    }
    EXPECT_EQ(channel->EpisodeIdxsNeedingDownload, c.markedAfter);
  }
}

// Two channels with a candidate in one tick: both are queued in channel order, the first
// one starts and the second waits for a later tick.
TEST_F(PodcastTimerTest, twoChannelsQueueInOrderAndOneStarts) {
  const PodcastEpisode first = addEpisode(*addChannel("First", "S1"), "One");
  const PodcastEpisode second = addEpisode(*addChannel("Second", "S2"), "Two");
  tick();
  ASSERT_EQ(downloader().QueuedEpisodes.size(), 2u);
  EXPECT_EQ(downloader().QueuedEpisodes[0], first);
  EXPECT_EQ(downloader().QueuedEpisodes[1], second);
  EXPECT_EQ(view.downloadLabel, "Downloading: First - One");
  EXPECT_TRUE(walkCompleted());
}

// A page view that lets the timer tick once more while the page is being set, as a
// handler serving the event loop there would.
class ReenteringView : public RecordingPodcastView {
 public:
  void SetDownloadProgress(int value) override {
    RecordingPodcastView::SetDownloadProgress(value);
    if (reentered) return;
    reentered = true;
    nestedTickFoundTicking = PodcastModule::PodcastTimer1().Ticking();
    PodcastModule::PodcastTimer1().Action();
  }
  bool reentered = false;
  bool nestedTickFoundTicking = false;
};

// A tick that finds a tick running does nothing: the walk of the outer tick goes on to the
// due channel after the page was set, and that feed check ends it.
TEST_F(PodcastTimerTest, aTickInsideARunningTickDoesNothing) {
  ReenteringView reentering;
  PodcastModule::SetPodcastPageView(&reentering);
  const PodcastChannel first = addChannel("First", "S1");
  const PodcastEpisode placeless = addEpisode(*first, "Nowhere");
  placeless->downloadedFilePath.clear();  // the downloader drops it and resets the page
  const PodcastChannel due = addChannel("Due", "S2");
  due->NextCheckTotalSeconds = seconds - 1;

  tick();
  EXPECT_TRUE(reentering.reentered);
  EXPECT_TRUE(reentering.nestedTickFoundTicking);
  EXPECT_EQ(due->NextCheckTotalSeconds, seconds + 30 * 60) << "checked once, by the outer tick";
  EXPECT_FALSE(walkCompleted());
  PodcastModule::SetPodcastPageView(&view);
}

}  // namespace

// An episode leaves the feed; a save (the downloader's, say) and a parse (the page's) come
// before the next tick: the sweep still moves the file with its entry, plays and all, into
// the archive list, and the entry is in one list at every step.
TEST_F(PodcastTimerTest, anArchivedFileKeepsItsEntryWhenASaveComesBeforeTheSweep) {
  const PodcastChannel channel = addChannel("Cast", "S1");
  const auto feed = [](const QByteArray& items) {
    return "<rss version=\"2.0\"><channel><title>Cast</title>" + items + "</channel></rss>";
  };
  const QByteArray one =
      "<item><title>One</title><guid>g1</guid><enclosure url=\"https://cast.example/1.mp3\"/>"
      "</item>";
  const QByteArray two =
      "<item><title>Two</title><guid>g2</guid><enclosure url=\"https://cast.example/2.mp3\"/>"
      "</item>";
  const QString episodes = channel->episodesFolder;
  ASSERT_TRUE(writeFile(episodes + "/One.mp3", "audio one"));
  ASSERT_TRUE(writeFile(episodes + "/Two.mp3", "audio two"));
  channel->RAWfeed = feed(one + two);
  channel->ParseXMLtoChannel();
  ASSERT_EQ(channel->Episodes.size(), 2u);
  channel->Episodes[1]->playCount = 3;
  channel->Save();
  const auto list = [&](const QString& path) {
    return QString::fromUtf8(readFile(path)).split('\n', Qt::SkipEmptyParts);
  };
  ASSERT_EQ(list(episodes + "/list.txt").size(), 2);

  channel->Event_ContentReceived("https://cast.example/feed.xml", 200, feed(one));
  ASSERT_EQ(channel->Episodes.size(), 1u);
  channel->Save();
  channel->ParseXMLtoChannel();
  // Until the sweep the entry stays in the episode list.
  EXPECT_EQ(list(episodes + "/list.txt").size(), 2);
  tick();
  EXPECT_EQ(readFile(episodes + "/Archive/Two.mp3"), "audio two");
  EXPECT_FALSE(QFileInfo::exists(episodes + "/Two.mp3"));
  const QStringList archived = list(episodes + "/Archive/list.txt");
  ASSERT_EQ(archived.size(), 1) << archived.join("\n").toStdString();
  EXPECT_TRUE(archived[0].startsWith("g2\tTrue\t3\t\tTwo\t")) << archived[0].toStdString();
  const QStringList listed = list(episodes + "/list.txt");
  ASSERT_EQ(listed.size(), 1);
  EXPECT_TRUE(listed[0].startsWith("g1\t"));
  EXPECT_FALSE(errorLog().contains("Could not")) << errorLog().toStdString();
}
