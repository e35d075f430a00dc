#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <functional>
#include <memory>

#include "log/Logging.h"
#include "platform/Dialogs.h"
#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastObjects.h"
#include "podcasts/PodcastPageView.h"
#include "support/RecordingPodcastView.h"
#include "support/TestStation.h"

// The message boxes a test would have seen.
class MessageBoxes : public platform::Dialogs {
 public:
  QStringList messages;
  void alert(const QString& message, const QString&, int) override { messages << message; }
  bool automationQuestion(const QString& message, const QString&, int) override {
    messages << message;
    return false;
  }
};

// A station whose podcast channels are made as a parse of their feeds leaves them: a
// channel folder with its Episodes folder, episodes with their file paths. The page is a
// recording view, message boxes are kept, and both clocks stand still until a test moves
// them.
class DownloadStation : public TestStation {
 protected:
  // A file as the channel saves left it: the saves asked so far end first (they run on
  // their own thread).
  static QByteArray readFile(const QString& path) {
    PodcastModule::FinishSaves();
    return TestStation::readFile(path);
  }
  void SetUp() override {
    TestStation::SetUp();
    PodcastModule::SetPodcastPageView(&view);
    platform::registerDialogs(&boxes);
    Logging::SetClock([this] { return wallClock; });
    PodcastModule::SetMonotonicClock([this] { return seconds; });
  }
  void TearDown() override {
    PodcastModule::SetMonotonicClock({});
    Logging::SetClock({});
    platform::registerDialogs(nullptr);
    PodcastModule::SetPodcastPageView(nullptr);
    TestStation::TearDown();
  }

  QString podcastsFolder() const { return musicFolder() + "/Podcasts"; }

  // A channel at the end of the list, with a row on the page.
  PodcastChannel addChannel(const QString& name, const QString& serial) {
    auto channel = std::make_shared<PodcastChannelClass>();
    channel->Name = name;
    channel->Serial = serial;
    channel->FolderName = name + " - " + serial;
    channel->episodesFolder = podcastsFolder() + "/" + channel->FolderName + "/Episodes";
    channel->NextCheckTotalSeconds = seconds + 3600;
    QDir().mkpath(channel->episodesFolder);
    PodcastModule::PodcastChannels.push_back(channel);
    view.channelRows << name;
    return channel;
  }

  // An episode at the end of the channel's list whose file is "<title>.mp3".
  PodcastEpisode addEpisode(PodcastChannelClass& channel, const QString& title,
                            const QString& enclosure = {}) {
    auto episode = std::make_shared<PodcastEpisodeClass>();
    episode->title = title;
    episode->guid = title;
    episode->enclosure = enclosure;
    episode->Serial = channel.Serial;
    episode->ChannelName = channel.Name;
    episode->idx = qint64(channel.Episodes.size()) + 1;
    episode->downloadedFilePath = channel.episodesFolder + "/" + title + ".mp3";
    episode->enclosureFiledPath = episode->downloadedFilePath + ".download";
    channel.Episodes.push_back(episode);
    channel.epFileNamesFromFeed << title + ".mp3";
    return episode;
  }

  // Queues the episode as the page's download click does.
  void queue(const PodcastEpisode& episode, bool user = false) {
    episode->downloaded = -1;
    downloader().QueuedEpisodes.push_back(episode);
    downloader().UserInitiated = user;
    downloader().DownloadFile();
  }

  // Serves the event loop until the downloader is idle; false after a minute.
  static bool waitUntilIdle() {
    return waitFor([] { return !downloader().Busy; });
  }
  static bool waitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(60000);
    while (!done()) {
      if (deadline.hasExpired()) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
  }

  static PodcastDownloader& downloader() { return PodcastModule::PodcastDownloader1(); }
  QString errorLog() const { return QString::fromUtf8(readFile(logsFolder() + "/Errors.log")); }

  RecordingPodcastView view;
  MessageBoxes boxes;
  QDateTime wallClock = QDateTime(QDate(2026, 12, 18), QTime(10, 0, 0));
  double seconds = 100000;
};
