/*
 * Runs podcast commands of qs-drive against a local server and checks their exit codes, printed
 * columns and files, then lets the scheduler air the downloaded episode. Each command is its own
 * process, so what one learns reaches the next only through the station's folders. SetUp builds
 * the station, starts the server, makes the media and only then writes the feed, which quotes the
 * media's sizes. The tests also tell apart three failures by exit code: 1 for a feed that gives no
 * episodes, 2 for bad arguments or an unknown channel, 3 for a station whose lock is held.
 */
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUrl>

#include "app/DriveRun.h"
#include "app/ShellStation.h"
#include "support/AudioFixtures.h"
#include "support/HttpsServer.h"

// A podcast subscribed, fetched and downloaded with qs-drive, then aired by the
// application's own `--build`: a station of sox tones and a feed of two ffmpeg-made
// episodes served over plain http on 127.0.0.1.
namespace {

// Call it after the media files exist: each enclosure's length is read from the file on disk, and
// QFileInfo gives 0 for a missing one.
QString feedText(const HttpsServer& server) {
  QString items;
  // The arguments follow from n: episode 1 gets 02 Jan and a duration of 0:04, episode 2 gets 01
  // Jan and 0:05. That makes episode 1 the newer by date as well as the first in the feed.
  for (int n = 1; n <= 2; ++n) {
    const QString file = QString("media/episode-%1.mp3").arg(n);
    const qint64 size = QFileInfo(server.root() + "/" + file).size();
    // Episode 1 is the newest and comes first.
    items += QString(
                 "<item><title>Episode %1</title><guid isPermaLink=\"false\">talk-%1</guid>"
                 "<pubDate>Thu, 0%2 Jan 2026 18:00:00 +0000</pubDate>"
                 "<itunes:duration>0:0%3</itunes:duration>"
                 "<enclosure url=\"%4\" length=\"%5\" type=\"audio/mpeg\"/></item>\n")
                 .arg(n)
                 .arg(3 - n)
                 .arg(n + 3)
                 .arg(server.plainAddress("/" + file))
                 .arg(size);
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<rss version=\"2.0\" xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\">\n"
         "<channel><title>The Talk Feed</title><link>" +
         server.plainAddress("/") + "</link><description>Two episodes.</description>\n" + items +
         "</channel></rss>\n";
}

class PodcastDrive : public ShellStation {
 protected:
  void SetUp() override {
    ShellStation::SetUp();
    writeLibrary();
    writePreferences();
    ASSERT_TRUE(serverDir_.isValid());
    QString error;
    ASSERT_TRUE(server_.start(&error)) << error.toStdString();
    QDir().mkpath(server_.root() + "/media");
    // Episode 1 is the newest: first in the feed, the one the channel selects.
    ASSERT_TRUE(testaudio::makeEncoded(server_.root() + "/media/episode-1.mp3", 4));
    // The 4 and 5 passed for the two files agree with the durations feedText writes.
    ASSERT_TRUE(testaudio::makeEncoded(server_.root() + "/media/episode-2.mp3", 5));
    ASSERT_TRUE(server_.put("talk.xml", feedText(server_).toUtf8()));
  }

  QString feedAddress() const { return server_.plainAddress("/talk.xml"); }
  static QStringList lines(const QString& text) { return text.split('\n', Qt::SkipEmptyParts); }

  // Declared before server_, whose initializer takes this folder's path; members are destroyed in
  // reverse, so the server goes before its folder does.
  QTemporaryDir serverDir_;
  HttpsServer server_{serverDir_.path()};
};

// The channel's line of --podcasts: position, Name, Serial, URL, episodes, selected, its
// state, last checked.
QStringList channelLine(const DriveRun& run) {
  // With no output, value(0) is an empty string and the split gives one field, so the callers'
  // check for 8 fields fails instead of an index going out of range. Empty columns are kept, which
  // holds the later ones in place.
  return run.out.split('\n', Qt::SkipEmptyParts).value(0).split('\t');
}

}  // namespace

TEST_F(PodcastDrive, anEpisodeAddedAndDownloadedByTheDriverIsAiredByABuild) {
  const DriveRun added = drive({"--podcast-add", "Talk Cast", feedAddress()});
  ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
  const QStringList channel = channelLine(added);
  ASSERT_EQ(channel.size(), 8) << added.out.toStdString();
  EXPECT_EQ(channel[1], "Talk Cast");
  // The serial is made by the program, so the test reads it here and reuses it for the folder's
  // name and the hand-off's kind field.
  const QString serial = channel[2];
  EXPECT_FALSE(serial.isEmpty());
  EXPECT_EQ(channel[3], feedAddress());
  EXPECT_EQ(channel[4], "2");
  EXPECT_EQ(channel[5], "1. Episode 1");
  EXPECT_EQ(channel[6], "not downloaded");
  EXPECT_NE(channel[7], "Never");
  EXPECT_EQ(lines(added.out).size(), 3) << added.out.toStdString();
  const QString folder = musicFolder() + "/Podcasts/Talk Cast - " + serial;
  // The feed is kept byte for byte as it was served.
  EXPECT_EQ(readFile(folder + "/feed.xml"), readFile(server_.root() + "/talk.xml"));

  // The channel was added as "Talk Cast"; the lower-case name must find it too.
  const DriveRun downloaded = drive({"--podcast-download", "talk cast"});
  ASSERT_EQ(downloaded.exitCode, 0) << downloaded.err.toStdString();
  // The command prints the episode's path and its size in bytes, separated by a tab.
  const QStringList file = lines(downloaded.out).value(0).split('\t');
  ASSERT_EQ(file.size(), 2) << downloaded.out.toStdString();
  EXPECT_TRUE(file[0].startsWith(folder + "/Episodes/")) << file[0].toStdString();
  EXPECT_EQ(readFile(file[0]), readFile(server_.root() + "/media/episode-1.mp3"));
  EXPECT_EQ(file[1].toLongLong(), QFileInfo(server_.root() + "/media/episode-1.mp3").size());

  // What the next process reads back from the channel's folder.
  const DriveRun listed = drive({"--podcasts"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
  const QStringList after = channelLine(listed);
  ASSERT_EQ(after.size(), 8) << listed.out.toStdString();
  // Fields 1 to 5 are Name, Serial, URL, episode count and selection, which a download must not
  // change. The state in field 6 does change, from "not downloaded" to the size, and is checked
  // next.
  EXPECT_EQ(after.mid(1, 5), channel.mid(1, 5));
  EXPECT_EQ(after[6], file[1] + " bytes");

  // A program that airs the channel by its name in other letters, then a tone.
  ProgramFileFields fields;
  // The program's start slot is the one passed to --slot below.
  fields.startSlots = "12";
  fields.lengthMins = 30;
  fields.script = {scriptLine("podcast", "TALK CAST"), scriptLine("pick", "Tones")};
  ASSERT_TRUE(writeProgramFile(1, "Talk Hour", fields));
  QProcess build;
  build.setProcessChannelMode(QProcess::MergedChannels);
  // This runs the scheduler itself and not qs-drive, so drive() cannot be used.
  build.start(QStringLiteral(QS_SCHEDULER), {"--build", "Talk Hour", "--slot", "12"});
  ASSERT_TRUE(build.waitForFinished(120000));
  const QString output = QString::fromUtf8(build.readAll());
  ASSERT_EQ(build.exitCode(), 0) << output.toStdString();
  const QStringList items = QString::fromUtf8(readFile(handOff())).split('\r', Qt::SkipEmptyParts);
  // One item for each of the two script lines, the podcast first.
  ASSERT_EQ(items.size(), 2) << output.toStdString();
  const QStringList podcast = items[0].split('\t');
  ASSERT_EQ(podcast.size(), 14);
  // The kind joins the channel's serial and the episode's guid, here talk-1 from the feed.
  EXPECT_EQ(podcast[0], "podcast:" + serial + ":talk-1");
  // The hand-off holds the downloaded file as an encoded URL, while --podcast-download printed the
  // plain path.
  EXPECT_EQ(podcast[1], QString::fromUtf8(QUrl::fromLocalFile(file[0]).toEncoded()));
  EXPECT_EQ(podcast[7], "The Talk Feed");
  EXPECT_EQ(podcast[9], "Episode 1");
  EXPECT_TRUE(output.contains(")  Added " + file[0])) << output.toStdString();
}

// The add reports failure with 1 but still lists the channel, with 0 episodes and "Never" as its
// last check. A later --podcast-get of it fails with 1 again, where a name that matches no channel
// gives 2.
TEST_F(PodcastDrive, aFeedThatIsNoFeedAddsTheChannelWithoutEpisodes) {
  ASSERT_TRUE(server_.put("page.html", "<html><body>Not a feed</body></html>"));
  const DriveRun added = drive({"--podcast-add", "Page", server_.plainAddress("/page.html")});
  EXPECT_EQ(added.exitCode, 1) << added.out.toStdString();
  const QStringList channel = channelLine(added);
  ASSERT_EQ(channel.size(), 8) << added.out.toStdString();
  EXPECT_EQ(channel[4], "0");
  EXPECT_EQ(channel[7], "Never");
  EXPECT_EQ(drive({"--podcast-get", "Page"}).exitCode, 1);
  EXPECT_EQ(drive({"--podcast-get", "Nobody"}).exitCode, 2);
}

TEST_F(PodcastDrive, badArgumentsAreRefusedBeforeAnythingStarts) {
  // In turn: a missing address, an interval that is no number, an interval of 0, an index of 0,
  // --idx without its command, a stray argument, and two commands at once.
  for (const QStringList& arguments :
       {QStringList{"--podcast-add", "Only A Name"}, QStringList{"--podcast-run", "soon"},
        QStringList{"--podcast-run", "0"}, QStringList{"--podcast-download", "X", "--idx", "0"},
        QStringList{"--idx", "2"}, QStringList{"--podcasts", "extra"},
        QStringList{"--podcasts", "--podcast-get", "--all"}}) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const DriveRun run = drive(arguments);
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
  }

  // The lock of a running application: this test's own process holds it.
  ASSERT_TRUE(writeFile(preferencesFolder() + "/Scheduler.lock",
                        QByteArray::number(qint64(::getpid())) + "\nquillstone-scheduler\n" +
                            QSysInfo::machineHostName().toUtf8() + "\n"));
  // These arguments are well formed, so the lock alone stops them, and the code is 3 instead of 2.
  for (const QStringList& arguments :
       {QStringList{"--podcasts"}, QStringList{"--podcast-add", "Talk Cast", feedAddress()},
        QStringList{"--podcast-run", "5"}}) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const DriveRun run = drive(arguments);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.contains("is running for this station")) << run.err.toStdString();
  }
  // The server was up and its address was passed to --podcast-add, so an empty request list shows
  // that no refused run got as far as fetching. The missing Podcasts folder shows the same for the
  // disk.
  EXPECT_TRUE(server_.requests().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(musicFolder() + "/Podcasts"));
}
