#pragma once

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTabWidget>
#include <memory>

#include "podcasts/EpisodePlayer.h"
#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastPageView.h"
#include "podcasts/ui/PodcastsPage.h"
#include "support/ProgramsWindow.h"
#include "support/ScopedEnv.h"
#include "support/TestPlayer.h"
#include "window/ProgramList.h"

// The main window on the Podcasts page, with channels the test made in memory (their
// feeds empty, so showing a channel parses nothing of it) and preview players that need
// no audio device. The trash lies inside the test's station.
class PodcastsWindowTest : public ProgramsWindowTest {
 protected:
  void SetUp() override {
    ProgramsWindowTest::SetUp();
    dataHome_ = std::make_unique<ScopedEnv>("XDG_DATA_HOME", (home() + "/xdg").toUtf8());
    for (const char* part : {"files", "info"}) QDir().mkpath(home() + "/xdg/Trash/" + part);
    PodcastModule::ResetState();
    PodcastModule::ResetPreview();
    PodcastModule::SetMonotonicClock([this] { return clock_; });
    ProgramList& window = frontWindow();
    window.ViewPodcasts();
    page_ = window.podcastsPage();
    QApplication::processEvents();
  }
  void TearDown() override {
    ProgramsWindowTest::TearDown();
    PodcastModule::ResetPreview();
    PodcastModule::ResetState();
    dataHome_.reset();
  }

  // A channel at the end of the list with its row.
  PodcastChannel addChannel(const QString& name, int episodes = 0) {
    auto c = std::make_shared<PodcastChannelClass>();
    c->Name = name;
    c->Serial = QStringLiteral("S%1").arg(PodcastModule::PodcastChannels.size());
    c->FolderName = PodcastModule::ChannelFolderName(c->Name, c->Serial);
    for (int i = 1; i <= episodes; ++i) {
      auto e = std::make_shared<PodcastEpisodeClass>();
      e->title = QStringLiteral("Episode %1").arg(i);
      e->guid = QStringLiteral("g%1").arg(i);
      e->idx = i;
      e->duration = QStringLiteral("n/a");
      c->Episodes.push_back(e);
    }
    c->SelectedEpisodeIdx = -1;
    PodcastModule::PodcastChannels.push_back(c);
    page_->AddChannelRow(name);
    return c;
  }
  // Selects a channel row as a click does (-1: none); the page shows it.
  void selectChannel(int row) {
    selectRows(page_->PodcastListbox, row < 0 ? QList<int>{} : QList<int>{row});
  }
  void showTab(int tab) {
    page_->PodcastTabPanel->setCurrentIndex(tab);
    QApplication::processEvents();
  }
  // The channel's folder in the podcasts folder, made.
  static QString makeFolder(const PodcastChannelClass& c) {
    const QString path = QDir(PodcastModule::PodcastsFolder()).filePath(c.FolderName);
    QDir().mkpath(path);
    return path;
  }
  // A picture of a widget as it paints now.
  static QImage picture(QWidget* w) { return w->grab().toImage(); }

  PodcastsPage* page_ = nullptr;
  TestPlayers players_;
  double clock_ = 5000;
  std::unique_ptr<ScopedEnv> dataHome_;
};
