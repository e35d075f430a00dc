/*
 * Runs PodcastModule::MarkPlays over a "mark" file in the podcasts folder and checks which of its
 * tab-separated lines (channel Serial, episode guid, time) count as plays. SetUp gives the station
 * one channel with two episodes; the tests put a mark file in place, run the pass and read
 * playCount and lastPlayed from the channel in memory. Saves run on a thread of their own, so
 * FinishSaves, which readFile also calls, has to come before a look at what they wrote.
 */
#include <sys/inotify.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimer>

#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastStation.h"
#include "support/AudioFixtures.h"
#include "support/Fifo.h"

class PlayMarksTest : public PodcastStation {
 protected:
  void SetUp() override {
    PodcastStation::SetUp();
    channel_ = addChannel();
    parse(channel_, rss(item("One", "ep1", "https://a.example/1.mp3") +
                        item("Two", "ep2", "https://a.example/2.mp3")));
  }

  QString markPath() const { return podcastsFolder() + "/mark"; }
  // A pass reads the marks under this name, which leaves "mark" free for new lines.
  QString readingPath() const { return markPath() + ".reading"; }
  bool writeMarks(const QByteArray& lines) const { return writeFile(markPath(), lines); }
  // QFile sets a time only on an open file; ReadWrite keeps the lines in it, where WriteOnly alone
  // would truncate them.
  static bool setModified(const QString& path, const QDateTime& time) {
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(time, QFileDevice::FileModificationTime);
  }
  PodcastEpisodeClass& episode(size_t k) const { return *channel_->Episodes.at(k); }

  PodcastChannel channel_;
};

namespace {

// The files put in place in a folder (a save renames its work file over each), by name,
// as many times as they were, while it lives. The work files' creations are watched too:
// the kernel merges an event with the one queued just before it when the two are alike.
class PlacedFiles {
 public:
  // Without IN_NONBLOCK the last read in names() would wait for another event instead of ending
  // the loop.
  explicit PlacedFiles(const QString& folder) : fd_(inotify_init1(IN_NONBLOCK)) {
    if (fd_ >= 0) inotify_add_watch(fd_, folder.toLocal8Bit().constData(), IN_MOVED_TO | IN_CREATE);
  }
  ~PlacedFiles() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool watching() const { return fd_ >= 0; }
  // Reading takes the events off the queue, so a second call returns only what was placed since
  // the first.
  QStringList names() {
    QStringList placed;
    alignas(inotify_event) char buffer[8192];
    for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;)
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && (event->mask & IN_MOVED_TO))
          placed.append(QString::fromLocal8Bit(event->name));
        // Events vary in size: the header is followed by len bytes of name, padding included, and
        // the next event starts after them.
        at += ssize_t(sizeof(inotify_event) + event->len);
      }
    return placed;
  }

 private:
  int fd_;
};

}  // namespace

// A batch of plays is one save of the lists; the feed, unchanged, is never written again.
TEST_F(PlayMarksTest, savesTheListsOnceForABatchOfPlaysAndLeavesTheFeed) {
  // This first save creates feed.xml and the Episodes folder, and it must end before the watches
  // start, or its own renames would be counted.
  channel_->Save();  // the channel as stored
  PodcastModule::FinishSaves();
  const QString folder = QFileInfo(episodesFolder(channel_)).path();
  ASSERT_TRUE(QFileInfo::exists(folder + "/feed.xml"));
  const QByteArray feed = readFile(folder + "/feed.xml");
  PlacedFiles channelFolder(folder);
  PlacedFiles lists(episodesFolder(channel_));
  ASSERT_TRUE(channelFolder.watching() && lists.watching());
  // ep1 has the lines a, c and e, ep2 has b and d: counts 3 and 2, with e and d as the last plays.
  ASSERT_TRUE(writeMarks("HL1\tep1\ta\nHL1\tep2\tb\nHL1\tep1\tc\nHL1\tep2\td\nHL1\tep1\te\n"));
  PodcastModule::MarkPlays();
  PodcastModule::FinishSaves();
  EXPECT_EQ(episode(0).playCount, 3);
  EXPECT_EQ(episode(1).playCount, 2);
  // The read does not wait, so the saves must have ended by here. A save per play would list
  // list.txt several times.
  const QStringList placedLists = lists.names();
  EXPECT_EQ(placedLists, QStringList{"list.txt"}) << placedLists.join(",").toStdString();
  EXPECT_FALSE(channelFolder.names().contains("feed.xml"));
  EXPECT_EQ(readFile(folder + "/feed.xml"), feed);
  const QByteArray list = readFile(episodesFolder(channel_) + "/list.txt");
  EXPECT_TRUE(list.startsWith("ep1\tTrue\t3\te\t")) << list.toStdString();
  EXPECT_TRUE(list.contains("\nep2\tTrue\t2\td\t")) << list.toStdString();
}

TEST_F(PlayMarksTest, countsEachPlayOfAKnownEpisodeAndConsumesTheFile) {
  // The first two lines count for ep1: case, a CRLF end and an extra field do not matter. The
  // third counts for ep2 with an empty time and ends at a lone CR. The padded key, the unknown
  // guid, the unknown channel and the line without a guid count for nothing, yet they do not stop
  // the pass.
  ASSERT_TRUE(
      writeMarks("hl1\tEP1\t12/15/2026 06:00\r\n"
                 "HL1\tep1\t12/15/2026 07:00\textra\n"
                 "HL1\tep2\t\r"
                 " HL1\tep2\tpadded key\n"
                 "HL1\tep9\tgone episode\n"
                 "nobody\tep1\tno channel\n"
                 "HL1\n"));
  PodcastModule::MarkPlays();
  EXPECT_EQ(episode(0).playCount, 2);
  EXPECT_EQ(episode(0).lastPlayed, "12/15/2026 07:00");
  EXPECT_EQ(episode(1).playCount, 1);
  EXPECT_EQ(episode(1).lastPlayed, "");
  EXPECT_FALSE(channel_->MarkPlayed);
  EXPECT_FALSE(QFileInfo::exists(markPath()));
  EXPECT_FALSE(QFileInfo::exists(readingPath()));
  // The plays are in the saved list and survive the next parse.
  const QByteArray list = readFile(episodesFolder(channel_) + "/list.txt");
  EXPECT_TRUE(list.startsWith("ep1\tTrue\t2\t12/15/2026 07:00\t")) << list.toStdString();
  channel_->ParseXMLtoChannel();
  EXPECT_EQ(episode(0).playCount, 2);
}

TEST_F(PlayMarksTest, readsAFileOfTheRecordedTimeOrLaterOnly) {
  const QDateTime noon(QDate(2026, 12, 15), QTime(12, 0));
  ASSERT_TRUE(writeMarks("HL1\tep1\tfirst\n"));
  ASSERT_TRUE(setModified(markPath(), noon));
  PodcastModule::MarkPlays();
  EXPECT_EQ(episode(0).playCount, 1);
  // The recorded time is in seconds with a fraction, hence the division by 1000.0.
  EXPECT_EQ(PodcastModule::MarkPlaysLastModified, noon.toMSecsSinceEpoch() / 1000.0);

  // An equal time must still be read, since a play can be written within the same clock tick as
  // the last one.
  ASSERT_TRUE(writeMarks("HL1\tep1\tsame time\n"));
  ASSERT_TRUE(setModified(markPath(), noon));
  PodcastModule::MarkPlays();
  EXPECT_EQ(episode(0).playCount, 2);

  ASSERT_TRUE(writeMarks("HL1\tep1\tearlier\n"));
  // One second before the recorded time is enough: the line is not counted and the file stays.
  ASSERT_TRUE(setModified(markPath(), noon.addSecs(-1)));
  PodcastModule::MarkPlays();
  EXPECT_EQ(episode(0).playCount, 2);
  EXPECT_TRUE(QFileInfo::exists(markPath()));
}

TEST_F(PlayMarksTest, leavesTheFileAloneWithoutChannels) {
  ASSERT_TRUE(writeMarks("HL1\tep1\tx\n"));
  PodcastModule::PodcastChannels.clear();
  PodcastModule::MarkPlays();
  EXPECT_TRUE(QFileInfo::exists(markPath()));
  // Still 0, so the time of the unread file does not count as seen.
  EXPECT_EQ(PodcastModule::MarkPlaysLastModified, 0);
}

TEST_F(PlayMarksTest, consumesAnEmptyFile) {
  ASSERT_TRUE(writeMarks(""));
  PodcastModule::MarkPlays();
  EXPECT_FALSE(QFileInfo::exists(markPath()));
  EXPECT_EQ(episode(0).playCount, 0);
}

TEST_F(PlayMarksTest, readsTheFileOfAnUnfinishedPassFirst) {
  ASSERT_TRUE(writeFile(readingPath(), "HL1\tep1\tleft over\n"));
  ASSERT_TRUE(writeMarks("HL1\tep1\tnew\n"));
  PodcastModule::MarkPlays();
  EXPECT_EQ(episode(0).playCount, 2);
  // "new" as the last play shows the order: the leftover was counted first, then the fresh file,
  // both in one pass.
  EXPECT_EQ(episode(0).lastPlayed, "new");
  EXPECT_FALSE(QFileInfo::exists(readingPath()));
  EXPECT_FALSE(QFileInfo::exists(markPath()));
}

TEST_F(PlayMarksTest, keepsALineWrittenWhileThePassRuns) {
  // The play's reparse reads a file's length, and the yield there lets the playout
  // application (a timer here) write its next play to a new "mark".
  double now = 0;
  PodcastModule::SetMonotonicClock([&now] { return now += 1; });
  ASSERT_TRUE(testaudio::makeEncoded(episodesFolder(channel_) + "/Two [c491deee].mp3", 1.0));
  // rss() writes this title by default, so the replace finds it and the feed text differs from the
  // one SetUp parsed.
  channel_->RAWfeed.replace("<title>Show</title>", "<title>Show again</title>");
  ASSERT_TRUE(writeMarks("HL1\tep1\tfirst\n"));
  // A zero timer fires only once events are processed, so this write happens inside MarkPlays and
  // not before it.
  QTimer::singleShot(0, [this] { writeMarks("HL1\tep1\twhile reading\n"); });
  PodcastModule::MarkPlays();
  EXPECT_EQ(episode(0).playCount, 1);
  // The late line is in a new "mark", which the first pass neither counted nor removed; the second
  // pass picks it up.
  ASSERT_TRUE(QFileInfo::exists(markPath()));
  PodcastModule::MarkPlays();
  EXPECT_EQ(episode(0).playCount, 2);
  EXPECT_EQ(episode(0).lastPlayed, "while reading");
}

TEST_F(PlayMarksTest, passesOverAFifoInPlaceOfTheFile) {
  // Opening a FIFO for reading normally blocks until a writer comes, so a pass that opened it like
  // a plain file could hang.
  ASSERT_TRUE(makeFifo(markPath()));
  EXPECT_TRUE(runBesideFifo(markPath(), [] { PodcastModule::MarkPlays(); }));
  EXPECT_EQ(episode(0).playCount, 0);
}
