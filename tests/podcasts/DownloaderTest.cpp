#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <memory>

#include "engine/timing/TrackProperties.h"
#include "platform/Http.h"
#include "podcasts/DownloadStation.h"
#include "support/AudioFixtures.h"
#include "support/HttpsServer.h"
#include "trackprep/ProcessOverlaps.h"
#include "trackprep/TrackPrepDisplay.h"
#include "trackprep/TrackPrepRun.h"

namespace {

// Episodes fetched from a real web server on 127.0.0.1.
class DownloaderTest : public DownloadStation {
 protected:
  void SetUp() override {
    DownloadStation::SetUp();
    server = std::make_unique<HttpsServer>(home() + "/server");
    QString error;
    ASSERT_TRUE(server->start(&error)) << error.toStdString();
    platform::Http::setDefaultCaFile(server->caFile());
    channel = addChannel("Cast", "S1");
  }
  void TearDown() override {
    platform::Http::setDefaultCaFile({});
    server.reset();
    DownloadStation::TearDown();
  }

  // Fetches one episode from `path` on the plain http port to its end.
  PodcastEpisode fetch(const QString& path, bool user = false) {
    const PodcastEpisode episode = addEpisode(*channel, "Ep 1", server->plainAddress(path));
    queue(episode, user);
    EXPECT_TRUE(waitUntilIdle());
    return episode;
  }

  static bool exists(const QString& path) { return QFileInfo::exists(path); }

  std::unique_ptr<HttpsServer> server;
  PodcastChannel channel;
};

// The body takes the episode's name only once it is whole: the receipt shows on the
// channel and on the page, an older file and an older failure note give way, and the
// request carries the feed requests' user agent and none of their browser headers.
TEST_F(DownloaderTest, aWholeAudioFileTakesTheEpisodesNameAndIsRecorded) {
  PodcastModule::SelectedPodcast = channel;
  view.selectedChannelRow = 0;
  view.episodeTitles = QStringList{"Other", "EP 1"};
  const PodcastEpisode episode =
      addEpisode(*channel, "Ep 1", server->address("/mp3/16385"));  // https, the test's CA
  ASSERT_TRUE(writeFile(episode->downloadedFilePath, "an older file"));
  ASSERT_TRUE(writeFile(episode->downloadedFilePath + ".failed", "message=old\ncount=3\n"));

  queue(episode);
  EXPECT_TRUE(downloader().Busy) << "returns at once";
  EXPECT_EQ(view.downloadLabel, "Downloading: Cast - Ep 1");
  EXPECT_TRUE(view.downloadLabelVisible);
  EXPECT_TRUE(view.downloadProgressVisible);
  EXPECT_EQ(view.episodeSizes.value(1), "…") << "the row of the title, letter case ignored";
  ASSERT_TRUE(waitUntilIdle());

  const QByteArray body = readFile(episode->downloadedFilePath);
  EXPECT_EQ(body.size(), 16385);
  EXPECT_TRUE(body.startsWith("ID3"));
  EXPECT_FALSE(exists(episode->enclosureFiledPath));
  EXPECT_FALSE(exists(episode->downloadedFilePath + ".failed"));
  EXPECT_EQ(episode->downloaded, 16385);
  EXPECT_EQ(channel->LatestDownload, "Ep 1");
  EXPECT_EQ(channel->LastDownloaded, "2026-12-18 10:00:00");
  EXPECT_EQ(view.lastDownloaded, "Received: 2026-12-18 10:00:00");
  EXPECT_EQ(view.latestDownload, "Ep 1");
  EXPECT_TRUE(downloader().QueuedEpisodes.empty());
  EXPECT_FALSE(view.downloadLabelVisible);
  EXPECT_FALSE(view.downloadProgressVisible);
  EXPECT_EQ(view.downloadLabel, "");
  for (const QString& call : view.calls.filter("SetDownloadProgress("))
    EXPECT_LE(call.mid(20).chopped(1).toInt(), 200) << call.toStdString();

  ASSERT_EQ(server->requests().size(), 1);
  const HttpsServer::Request request = server->requests()[0];
  EXPECT_TRUE(request.header("User-Agent").startsWith("Mozilla/5.0 (Macintosh; macOS "));
  EXPECT_TRUE(request.header("User-Agent").contains(") Quillstone Scheduler/"));
  for (const char* browserHeader : {"Accept-Language", "Accept-Encoding", "Referer"})
    EXPECT_EQ(request.header(browserHeader), "") << browserHeader;
}

// An enclosure as feeds write it, with a literal space or "|" in its path, is fetched as
// the feed itself would be: encoded, so the file of that name arrives.
TEST_F(DownloaderTest, anEnclosureWithASpaceOrABarIsFetched) {
  for (const QString name : {QStringLiteral("show one.mp3"), QStringLiteral("show|two.mp3")}) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(server->put(name, "ID3" + QByteArray(20000, 'a')));
    const PodcastEpisode episode = fetch("/" + name);
    EXPECT_EQ(episode->downloaded, 20003);
    EXPECT_EQ(readFile(episode->downloadedFilePath).size(), 20003);
    EXPECT_FALSE(exists(episode->downloadedFilePath + ".failed"));
  }
}

// After a download only the channels that changed are written again, not every channel.
TEST_F(DownloaderTest, onlyTheChannelOfTheDownloadIsWrittenAgain) {
  const PodcastChannel other = addChannel("Other", "S2");
  PodcastModule::Save();
  PodcastModule::FinishSaves();
  const QString castSettings = podcastsFolder() + "/Cast - S1/settings.txt";
  const QString otherSettings = podcastsFolder() + "/Other - S2/settings.txt";
  ASSERT_TRUE(QFile::remove(castSettings));
  ASSERT_TRUE(QFile::remove(otherSettings));
  fetch("/mp3/20000");
  EXPECT_TRUE(readFile(castSettings).contains("2026-12-18 10:00:00"));
  EXPECT_FALSE(exists(otherSettings));
}

// An answer that is not a whole audio file is deleted and noted; the episode counts as
// failed, nothing under its audio name, and the log line says why.
TEST_F(DownloaderTest, answersThatAreNoWholeAudioFileLeaveANoteAndNoAudio) {
  ASSERT_TRUE(server->put("page.html", "<html>" + QByteArray(20000, 'x') + "</html>"));
  const struct {
    const char* path;
    const char* reason;
  } cases[] = {
      {"/status/404/nothing", "HTTP 404"},
      {"/status/404/page.html", "HTTP 404"},  // an error page long enough to pass for audio
      {"/status/500/nothing", "HTTP 500"},
      {"/page.html", "not audio"},
      {"/empty", "empty"},
      {"/mp3/16384", "too small"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    channel->Episodes.clear();
    const PodcastEpisode episode = fetch(c.path);
    const QString message =
        "No file or file too small for: " + server->plainAddress(c.path) + " (" + c.reason + ")";
    EXPECT_EQ(episode->downloaded, 1);
    EXPECT_FALSE(exists(episode->downloadedFilePath));
    EXPECT_FALSE(exists(episode->enclosureFiledPath));
    const auto note = PodcastModule::ReadFailedDownload(episode->downloadedFilePath);
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(note->message, message);
    EXPECT_EQ(note->count, 1);
    EXPECT_EQ(note->time, wallClock);
    EXPECT_TRUE(errorLog().contains(message));
    EXPECT_TRUE(downloader().QueuedEpisodes.empty());
    QFile::remove(episode->downloadedFilePath + ".failed");
  }
  EXPECT_TRUE(boxes.messages.isEmpty()) << "the timer's downloads fail quietly";

  // A refused answer leaves a file already under the name alone; the user sees why.
  channel->Episodes.clear();
  ASSERT_TRUE(writeFile(channel->episodesFolder + "/Ep 1.mp3", "kept"));
  const PodcastEpisode episode = fetch("/status/404/nothing", true);
  EXPECT_EQ(readFile(episode->downloadedFilePath), "kept");
  EXPECT_EQ(boxes.messages,
            QStringList{"No file or file too small for: " +
                        server->plainAddress("/status/404/nothing") + " (HTTP 404)"});
}

// A transfer that fails leaves no partial file and no audio-named stub; the note counts
// the failures in a row, and the next success removes it.
TEST_F(DownloaderTest, failedTransfersAreCountedInTheirNoteUntilOneSucceeds) {
  ASSERT_TRUE(server->put("ep.mp3", "ID3" + QByteArray(30000, '\0')));
  downloader().setTimeoutSeconds(1);
  const QStringList failing = {server->plainAddress("/short/ep.mp3"),
                               server->plainAddress("/stall/ep.mp3"), "ftp://127.0.0.1/ep.mp3"};
  const PodcastEpisode episode = addEpisode(*channel, "Ep 1");
  for (int i = 0; i < failing.size(); ++i) {
    SCOPED_TRACE(failing[i].toStdString());
    episode->enclosure = failing[i];
    queue(episode, true);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(episode->downloaded, 1);
    EXPECT_FALSE(exists(episode->downloadedFilePath));
    EXPECT_FALSE(exists(episode->enclosureFiledPath));
    const auto note = PodcastModule::ReadFailedDownload(episode->downloadedFilePath);
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(note->count, i + 1);
    const QString prefix =
        "Podcast download error for Channel: Cast for Enclosure: " + failing[i] + " : ";
    EXPECT_TRUE(note->message.startsWith(prefix)) << note->message.toStdString();
    EXPECT_TRUE(errorLog().contains(prefix));
    ASSERT_EQ(boxes.messages.size(), i + 1);
    EXPECT_TRUE(boxes.messages.last().startsWith(prefix));
  }
  EXPECT_TRUE(boxes.messages.last().endsWith(" : not an http(s) address"));

  downloader().setTimeoutSeconds(0);  // the usual minute, however loaded the machine
  episode->enclosure = server->plainAddress("/mp3/20000");
  queue(episode);
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(episode->downloaded, 20000);
  EXPECT_FALSE(exists(episode->downloadedFilePath + ".failed"));
}

// A body that drips a byte at a time, never stalling, ends at the whole-transfer limit as
// a failed transfer: noted and logged, no partial file, and the downloader free again.
TEST_F(DownloaderTest, aDownloadThatOnlyDripsEndsAtTheTotalLimit) {
  downloader().setTotalLimitSeconds(2);
  const PodcastEpisode episode = fetch("/trickle/100/1000000", true);
  EXPECT_FALSE(downloader().Busy);
  EXPECT_TRUE(downloader().QueuedEpisodes.empty());
  EXPECT_EQ(episode->downloaded, 1);
  EXPECT_FALSE(exists(episode->downloadedFilePath));
  EXPECT_FALSE(exists(episode->downloadedFilePath + ".download"));
  const auto note = PodcastModule::ReadFailedDownload(episode->downloadedFilePath);
  ASSERT_TRUE(note.has_value());
  EXPECT_EQ(note->count, 1);
  EXPECT_TRUE(errorLog().contains("Podcast download error for Channel: Cast for Enclosure: " +
                                  server->plainAddress("/trickle/100/1000000") + " : "));
}

// One transfer at a time: a second DownloadFile while one runs starts nothing, and the
// end of a transfer never starts the next (the timer does). An episode whose channel was
// removed meanwhile still gets its state, and nothing else changes.
TEST_F(DownloaderTest, fetchesOneEpisodeAtATimeAndNeverStartsTheNext) {
  const PodcastChannel other = addChannel("Other", "S2");
  const PodcastEpisode first = addEpisode(*other, "First", server->plainAddress("/mp3/20000"));
  const PodcastEpisode second = addEpisode(*channel, "Second", server->plainAddress("/mp3/30000"));
  queue(first);
  queue(second);
  PodcastModule::PodcastChannels.erase(PodcastModule::PodcastChannels.begin() + 1);
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(first->downloaded, 20000);
  EXPECT_EQ(other->LatestDownload, "");
  EXPECT_EQ(second->downloaded, -1);
  ASSERT_EQ(downloader().QueuedEpisodes.size(), 1u);
  EXPECT_EQ(downloader().QueuedEpisodes.front(), second);
  EXPECT_EQ(server->requestedPaths(), QStringList{"/mp3/20000"});

  downloader().DownloadFile();
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(second->downloaded, 30000);
  EXPECT_EQ(channel->LatestDownload, "Second");
  EXPECT_TRUE(downloader().QueuedEpisodes.empty());
}

// A received file that cannot take the episode's name (a folder stands there) ends the
// handler all the same: logged, the head off the queue, the downloader free.
TEST_F(DownloaderTest, aFileThatCannotBePutInPlaceStillEndsTheHandler) {
  ASSERT_TRUE(QDir().mkpath(channel->episodesFolder + "/Ep 1.mp3/inside"));
  const PodcastEpisode episode = fetch("/mp3/20000");
  EXPECT_EQ(episode->downloaded, 1);
  EXPECT_FALSE(exists(episode->enclosureFiledPath));
  EXPECT_TRUE(downloader().QueuedEpisodes.empty());
  EXPECT_FALSE(downloader().Busy);
  EXPECT_TRUE(errorLog().contains("(not put in place: "));
}

// A track-prep display that notes, for each file prepared, whether the downloader was busy.
class WatchingDisplay : public ProcessOverlaps::RecordingTrackPrepDisplay {
 public:
  void AppendResult(const QStringList& cells) override {
    RecordingTrackPrepDisplay::AppendResult(cells);
    busyWhilePrepared << PodcastModule::PodcastDownloader1().Busy;
  }
  QList<bool> busyWhilePrepared;
};

// The received file is prepared with the channel's preset through track prep's own queue,
// and the downloader stays busy until that has ended.
TEST_F(DownloaderTest, aReceivedFileIsPreparedBeforeTheDownloaderIsFree) {
  WatchingDisplay display;
  ProcessOverlaps::SetTrackPrepDisplay(&display);
  const auto unregister = qScopeGuard([] { ProcessOverlaps::SetTrackPrepDisplay(nullptr); });
  ASSERT_TRUE(testaudio::makeEncoded(server->root() + "/tone.mp3", 6));
  channel->TrackPrep = "light overlap";
  const PodcastEpisode episode = fetch("/tone.mp3");
  EXPECT_EQ(display.busyWhilePrepared, QList<bool>{true});
  ASSERT_EQ(display.rows.size(), 1);
  EXPECT_EQ(display.rows[0].value(7), episode->downloadedFilePath);
  TrackProperties properties;
  ASSERT_EQ(SaveRestoreResources::ReadProperties(episode->downloadedFilePath, properties),
            SaveRestoreResources::TrailerStatus::Found);
  EXPECT_EQ(properties.process, "240:0:40:36:20");
  EXPECT_TRUE(downloader().QueuedEpisodes.empty());
  EXPECT_FALSE(trackprep::JobsPending());
}

}  // namespace
