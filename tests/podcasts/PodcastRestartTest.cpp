#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/DriveRun.h"
#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "platform/Calendar.h"
#include "podcasts/PodcastModule.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "support/AudioFixtures.h"
#include "support/HttpsServer.h"
#include "support/StoredTree.h"
#include "support/TestStation.h"

// Channels fetched, downloaded and read back by qs-drive, each run a process of its own,
// against a feed of two ffmpeg-made episodes served over plain http on 127.0.0.1.
namespace {

QStringList lines(const QString& text) { return text.split('\n', Qt::SkipEmptyParts); }

class PodcastRestart : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    ASSERT_TRUE(serverDir_.isValid());
    QString error;
    ASSERT_TRUE(server_.start(&error)) << error.toStdString();
    QDir().mkpath(server_.root() + "/media");
    for (int n = 1; n <= 2; ++n)
      ASSERT_TRUE(
          testaudio::makeEncoded(server_.root() + QString("/media/episode-%1.mp3").arg(n), 3 + n));
    ASSERT_TRUE(server_.put("talk.xml", wholeFeed()));
  }

  QByteArray item(int n) const {
    return QString(
               "<item><title>Episode %1</title><guid isPermaLink=\"false\">talk-%1</guid>"
               "<pubDate>Thu, 0%2 Jan 2026 18:00:00 +0000</pubDate>"
               "<enclosure url=\"%3\" type=\"audio/mpeg\"/></item>\n")
        .arg(n)
        .arg(4 - n)
        .arg(server_.plainAddress(QString("/media/episode-%1.mp3").arg(n)))
        .toUtf8();
  }
  static QByteArray rss(const QByteArray& items) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\">\n"
           "<channel><title>The Talk Feed</title>\n" +
           items + "</channel></rss>\n";
  }
  QByteArray wholeFeed() const { return rss(item(1) + item(2)); }
  QString feedAddress() const { return server_.plainAddress("/talk.xml"); }

  static QStringList tree(const QString& folder) { return storedTree(folder); }
  QTemporaryDir serverDir_;
  HttpsServer server_{serverDir_.path()};
};

// The Serial of a channel line of --podcasts or --podcast-add.
QString serialOf(const DriveRun& run) { return lines(run.out).value(0).section('\t', 2, 2); }

}  // namespace

// Two downloaded episodes; then answers that are no whole feed, each fetched in one process
// and again after a restart, and a tick of the timer in a third: every file of the channel,
// its feed and both lists, stays byte for byte, and a build still airs its episode.
TEST_F(PodcastRestart, anAnswerThatIsNoWholeFeedChangesNothingStoredAcrossRestarts) {
  const DriveRun added = drive({"--podcast-add", "Talk Cast", feedAddress()});
  ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
  const QString serial = serialOf(added);
  for (const char* idx : {"1", "2"}) {
    const DriveRun downloaded = drive({"--podcast-download", "Talk Cast", "--idx", idx});
    ASSERT_EQ(downloaded.exitCode, 0) << downloaded.err.toStdString();
  }
  // The whole feed once more: its load reads the durations of the files into the list.
  ASSERT_EQ(drive({"--podcast-get", "Talk Cast"}).exitCode, 0);
  const QString folder = musicFolder() + "/Podcasts/Talk Cast - " + serial;
  const QStringList before = tree(folder);
  ASSERT_EQ(readFile(folder + "/feed.xml"), wholeFeed());
  ASSERT_EQ(lines(QString::fromUtf8(readFile(folder + "/Episodes/list.txt"))).size(), 2);
  ASSERT_EQ(before.filter(QRegularExpression("^Episodes/[^/]*\\.mp3: ")).size(), 2)
      << before.join("\n").toStdString();

  const QByteArray whole = wholeFeed();
  const struct {
    const char* what;
    QByteArray answer;
    QString logged;
  } cases[] = {
      {"cut in the middle of an item",
       whole.left(whole.indexOf("<enclosure", whole.indexOf(item(2)))),
       "is not a whole feed (it ends at line"},
      {"a channel without items", rss(""), "has no episodes in the answer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(server_.put("talk.xml", c.answer));
    for (int run = 0; run < 2; ++run) {
      const DriveRun got = drive({"--podcast-get", "Talk Cast"});
      EXPECT_EQ(got.exitCode, 1) << got.err.toStdString();
      EXPECT_TRUE(got.err.contains(c.logged)) << got.err.toStdString();
      EXPECT_EQ(tree(folder), before);
    }
  }
  // A tick after a restart: no file left the feed, so none is archived or deleted.
  const DriveRun ticked = drive({"--podcast-run", "6"});
  EXPECT_EQ(ticked.exitCode, 0) << ticked.err.toStdString();
  EXPECT_EQ(tree(folder), before);

  // The store as a fresh start reads it, and a build's podcast line.
  Logging::Install();
  Module1::BuildTimeArrays();
  PodcastModule::registerBuildHooks();
  ASSERT_TRUE(PodcastModule::Read());
  FormatSegment program;
  program.name = "Talk Hour";
  program.currentStarttime = 36;
  program.TOTP = platform::LocalSeconds::from(QDate(2026, 3, 5), QTime(18, 0));
  program.GetPodcast("Talk Cast", {}, {});
  EXPECT_FALSE(program.previouslinefailed) << Logging::OnScreen().text().toStdString();
  EXPECT_EQ(program.outprogram.section('\t', 0, 0), "podcast:" + serial + ":talk-1");
}

// A channel whose name begins with "." has a hidden folder, and the next start reads it.
TEST_F(PodcastRestart, aChannelNamedWithALeadingDotComesBack) {
  const DriveRun added = drive({"--podcast-add", ".Late Show", feedAddress()});
  ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
  const DriveRun listed = drive({"--podcasts"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
  ASSERT_EQ(lines(listed.out).size(), 1) << listed.out.toStdString();
  EXPECT_EQ(lines(listed.out)[0].section('\t', 1, 4), lines(added.out)[0].section('\t', 1, 4));
}

// Channels made within one second by two processes, one after the other, each keep a
// Serial of their own, so both come back. Pairs are made until one falls within one
// second (a loaded machine may never make one; every pair is checked all the same).
TEST_F(PodcastRestart, channelsMadeWithinOneSecondByTwoProcessesKeepTheirOwnSerials) {
  // The seconds a Serial's number begins with.
  const auto secondsOf = [](const QString& serial) {
    return QByteArray::fromBase64(serial.toLatin1()).left(10);
  };
  QStringList made;
  bool sameSecond = false;
  for (int attempt = 0; attempt < 10 && !sameSecond; ++attempt) {
    const QString a = QString("First %1").arg(attempt), b = QString("Second %1").arg(attempt);
    const DriveRun first = drive({"--podcast-add", a, feedAddress()});
    const DriveRun second = drive({"--podcast-add", b, feedAddress()});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    made << a << b;
    sameSecond = secondsOf(serialOf(first)) == secondsOf(serialOf(second));
    EXPECT_NE(serialOf(first), serialOf(second));
  }
  const DriveRun listed = drive({"--podcasts"});
  QStringList names, serials;
  for (const QString& line : lines(listed.out)) {
    names << line.section('\t', 1, 1);
    serials << line.section('\t', 2, 2);
  }
  names.sort();
  made.sort();
  EXPECT_EQ(names, made);
  serials.removeDuplicates();
  EXPECT_EQ(serials.size(), made.size());
}

namespace {

// A copy of the files under `from` in `to`, which is emptied first.
void copyTree(const QString& from, const QString& to) {
  QDir(to).removeRecursively();
  QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    ASSERT_TRUE(TestStation::writeFile(to + "/" + QDir(from).relativeFilePath(path),
                                       TestStation::readFile(path)));
  }
}

// The tree with the time of the last check blanked: it is the moment of each run.
QStringList withoutCheckTime(QStringList files) {
  static const QRegularExpression checked("FeedLastChecked=[^\n]*");
  for (QString& file : files) file.replace(checked, "FeedLastChecked=");
  return files;
}

}  // namespace

// A fetch that changes the channel, killed at its 1st, 2nd, … rename, unlink or sync in
// turn until one run ends by itself: after each kill the next start finds the channel's
// files exactly as they were before the fetch or as a whole fetch leaves them, and no work
// file is left.
TEST_F(PodcastRestart, aKillAtAnyStepOfAFetchLeavesTheOldChannelOrTheNew) {
  ASSERT_TRUE(server_.put("talk.xml", rss(item(1))));
  const DriveRun added = drive({"--podcast-add", "Talk Cast", feedAddress()});
  ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
  const QString folder = musicFolder() + "/Podcasts/Talk Cast - " + serialOf(added);
  const QString saved = home() + "/old channel";
  copyTree(folder, saved);
  const QStringList before = withoutCheckTime(tree(folder));

  ASSERT_TRUE(server_.put("talk.xml", wholeFeed()));
  ASSERT_EQ(drive({"--podcast-get", "Talk Cast"}).exitCode, 0);
  const QStringList after = withoutCheckTime(tree(folder));
  ASSERT_NE(after, before);

  for (const QString calls : {"rename,renameat,renameat2", "unlink,unlinkat", "fsync,fdatasync"}) {
    bool ended = false;
    for (int n = 1; n <= 30 && !ended; ++n) {
      const QString what = calls + " #" + QString::number(n);
      copyTree(saved, folder);
      QProcess killed;
      killed.setProcessChannelMode(QProcess::MergedChannels);
      // The leak check cannot run under a tracer.
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert("ASAN_OPTIONS", "detect_leaks=0");
      killed.setProcessEnvironment(environment);
      killed.start("strace", {"-f", "-qq", "-o", "/dev/null", "-e", "trace=" + calls, "-e",
                              "inject=" + calls + ":signal=KILL:when=" + QString::number(n),
                              QStringLiteral(QS_DRIVE), "--podcast-get", "Talk Cast"});
      ASSERT_TRUE(killed.waitForFinished(60000)) << what.toStdString();
      ended = killed.exitStatus() == QProcess::NormalExit;
      if (ended)
        EXPECT_EQ(killed.exitCode(), 0) << what.toStdString() << killed.readAll().toStdString();
      const DriveRun listed = drive({"--podcasts"});
      ASSERT_EQ(listed.exitCode, 0) << what.toStdString() << listed.err.toStdString();
      const QStringList found = withoutCheckTime(tree(folder));
      EXPECT_TRUE(found == before || found == after) << what.toStdString() << "\n"
                                                     << found.join("\n---\n").toStdString();
      if (ended) EXPECT_EQ(found, after) << what.toStdString();
    }
    EXPECT_TRUE(ended) << calls.toStdString() << ": no run ended by itself";
  }
}

// A whole feed cut to fewer than half its items (a feed server's short answer) is taken
// as the channel's feed, and its fetch runs to its end; the episodes that left it keep
// their files and their lines of the list, also after a restart, whose first parse finds
// the cut again from the stored list and holds the sweep of the timer's tick.
TEST_F(PodcastRestart, aFeedCutToFewerThanHalfItsItemsKeepsTheEpisodesAcrossARestart) {
  ASSERT_TRUE(testaudio::makeEncoded(server_.root() + "/media/episode-3.mp3", 6));
  ASSERT_TRUE(server_.put("talk.xml", rss(item(1) + item(2) + item(3))));
  const DriveRun added = drive({"--podcast-add", "Talk Cast", feedAddress()});
  ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
  for (const char* idx : {"1", "2", "3"}) {
    const DriveRun downloaded = drive({"--podcast-download", "Talk Cast", "--idx", idx});
    ASSERT_EQ(downloaded.exitCode, 0) << downloaded.err.toStdString();
  }
  // The whole feed once more: its load reads the durations of the files into the list.
  ASSERT_EQ(drive({"--podcast-get", "Talk Cast"}).exitCode, 0);
  const QString folder = musicFolder() + "/Podcasts/Talk Cast - " + serialOf(added);
  const QStringList before = withoutCheckTime(tree(folder));
  ASSERT_EQ(before.filter(QRegularExpression("^Episodes/[^/]*\\.mp3: ")).size(), 3)
      << before.join("\n").toStdString();
  ASSERT_EQ(lines(QString::fromUtf8(readFile(folder + "/Episodes/list.txt"))).size(), 3);

  // What the channel stores once it took the cut feed: that feed, all else as it was.
  const QByteArray cut = rss(item(1));
  QStringList after = before;
  for (QString& file : after)
    if (file.startsWith("feed.xml: ")) file = "feed.xml: " + QString::fromUtf8(cut);
  ASSERT_TRUE(server_.put("talk.xml", cut));
  // Each parse that finds the cut says so in the error log.
  const auto cutsLogged = [] {
    return QString::fromUtf8(readFile(Logging::ErrorLogPath()))
        .count("Podcast feed of Talk Cast has 1 of its 3 episodes; its files are kept");
  };
  const DriveRun got = drive({"--podcast-get", "Talk Cast"});
  EXPECT_EQ(got.exitCode, 0) << got.err.toStdString();
  EXPECT_EQ(cutsLogged(), 1);
  EXPECT_EQ(withoutCheckTime(tree(folder)), after);

  // A restart and a tick of the timer, which sweeps the files that left a feed.
  const DriveRun ticked = drive({"--podcast-run", "6"});
  EXPECT_EQ(ticked.exitCode, 0) << ticked.err.toStdString();
  EXPECT_EQ(cutsLogged(), 2);
  EXPECT_EQ(withoutCheckTime(tree(folder)), after);
  // The channel as the next start reads it: the one episode of its feed.
  const DriveRun listed = drive({"--podcasts"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
  ASSERT_EQ(lines(listed.out).size(), 1) << listed.out.toStdString();
  EXPECT_EQ(lines(listed.out)[0].section('\t', 4, 5), "1\t1. Episode 1")
      << listed.out.toStdString();
}
