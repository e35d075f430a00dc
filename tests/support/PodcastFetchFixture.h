#pragma once

#include <QDateTime>
#include <QFile>

#include "log/Logging.h"
#include "platform/Dialogs.h"
#include "platform/Http.h"
#include "podcasts/ChannelFetch.h"
#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastPageView.h"
#include "store/Module1.h"
#include "support/HttpsServer.h"
#include "support/RecordingPodcastView.h"
#include "support/ServeUntil.h"
#include "support/TestStation.h"

// Message boxes as the window would show them, listed.
class RecordingAlerts : public platform::Dialogs {
 public:
  void alert(const QString& message, const QString&, int) override { messages << message; }
  bool automationQuestion(const QString&, const QString&, int) override { return false; }
  QStringList messages;
};

// A station with a recording page, a fixed clock and one web server (https and http) on
// 127.0.0.1 for the suite; its certificate is trusted by every request of the test.
class FetchFixture : public TestStation {
 protected:
  // A channel's save ends on the save worker: a file is read once the saves asked have ended.
  static QByteArray readFile(const QString& path) {
    PodcastModule::FinishSaves();
    return TestStation::readFile(path);
  }
  static void SetUpTestSuite() {
    server_ = new HttpsServer;
    QString error;
    if (!server_->start(&error)) startError_ = error;
  }
  static void TearDownTestSuite() { delete server_; }
  void SetUp() override {
    TestStation::SetUp();
    if (!startError_.isEmpty()) GTEST_FAIL() << startError_.toStdString();
    // Every file a channel writes must land in this station.
    ASSERT_TRUE(PodcastModule::PodcastsFolder().startsWith(home()))
        << PodcastModule::PodcastsFolder().toStdString();
    platform::Http::setDefaultCaFile(server_->caFile());
    platform::registerDialogs(&alerts);
    PodcastModule::SetPodcastPageView(&view);
    Logging::SetClock([] { return QDateTime(QDate(2026, 3, 9), QTime(14, 5, 6)); });
    PodcastModule::SetMonotonicClock([] { return 5000.0; });
    server_->forgetRequests();
  }
  void TearDown() override {
    PodcastModule::SetPodcastPageView(nullptr);
    platform::registerDialogs(nullptr);
    platform::Http::setDefaultCaFile({});
    TestStation::TearDown();
  }

  // A channel at the end of the list, its folder "NAME - SERIAL".
  PodcastChannel addChannel(const QString& name, const QString& serial, const QString& url) {
    auto channel = std::make_shared<PodcastChannelClass>();
    channel->Name = name;
    channel->Serial = serial;
    channel->URL = url;
    channel->FolderName = name + " - " + serial;
    PodcastModule::PodcastChannels.push_back(channel);
    return channel;
  }
  // Serves the event loop until no request of `channel` is under way.
  static bool settle(const PodcastChannel& channel, int ms = 30000) {
    return serveUntil([&] { return !PodcastModule::FetchUnderWay(*channel); }, ms);
  }
  QString errorLog() const { return QString::fromUtf8(readFile(Logging::ErrorLogPath())); }

  static inline HttpsServer* server_ = nullptr;
  static inline QString startError_;
  RecordingPodcastView view;
  RecordingAlerts alerts;
};
