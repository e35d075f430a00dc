#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <memory>

#include "podcasts/ChannelFetch.h"
#include "podcasts/EpisodePlayer.h"
#include "podcasts/PodcastModule.h"
#include "podcasts/ui/PodcastsPage.h"
#include "store/Stores.h"
#include "support/ProgramsWindow.h"
#include "support/ScopedEnv.h"
#include "support/ServeUntil.h"
#include "support/TestPlayer.h"
#include "ui/menu/Menu.h"
#include "window/ProgramList.h"

// What a new user does on the Podcasts page of the demo station, through the real window,
// with the demo's feed served by scripts/podcast-demo-server (on a port of its own, the
// station's addresses moved to it): the demo channel as stored, a new channel named,
// given the demo's address and fetched while the window goes on, an episode downloaded
// and previewed, a fetch that fails keeping the episodes, and the channels after a restart.
namespace {

constexpr char kDemoPort[] = "127.0.0.1:8765";

class PodcastWalkthrough : public ProgramsWindowTest {
 protected:
  void SetUp() override {
    ProgramsWindowTest::SetUp();
    dataHome_ = std::make_unique<ScopedEnv>("XDG_DATA_HOME", (home() + "/xdg").toUtf8());
    PodcastModule::ResetState();
    PodcastModule::ResetPreview();
    PodcastModule::RegisterStore();
  }
  void TearDown() override {
    stopServer();
    ProgramsWindowTest::TearDown();
    PodcastModule::ResetPreview();
    PodcastModule::ResetState();
    dataHome_.reset();
  }

  // The demo server on a free port; the feed and the demo channel's address moved there.
  void startServer() {
    server_ = std::make_unique<QProcess>();
    server_->start(qEnvironmentVariable("QS_SCRIPTS_DIR") + "/podcast-demo-server",
                   {home(), "--port", port_.isEmpty() ? "0" : port_.section(':', 1)});
    ASSERT_TRUE(server_->waitForReadyRead(60000)) << server_->readAllStandardError().constData();
    const QString line = QString::fromUtf8(server_->readLine());
    port_ = line.section("http://", 1).section('/', 0, 0);
    ASSERT_TRUE(port_.startsWith("127.0.0.1:")) << line.toStdString();
    for (const QString& file :
         {home() + "/Feeds/demo.xml", demoFolder() + "/feed.xml", demoFolder() + "/settings.txt"}) {
      QByteArray text = readFile(file);
      text.replace(kDemoPort, port_.toUtf8());
      ASSERT_TRUE(writeFile(file, text));
    }
  }
  void stopServer() {
    if (!server_) return;
    server_->kill();
    server_->waitForFinished(5000);
    server_.reset();
  }
  QString feedAddress() const { return "http://" + port_ + "/demo.xml"; }
  QString demoFolder() const {
    const QDir podcasts(musicFolder() + "/Podcasts");
    return podcasts.filePath(podcasts.entryList({"Demo Cast - *"}, QDir::Dirs).value(0));
  }

  // The window as start-up leaves it, the channels read as its first housekeeping tick
  // reads them.
  static PodcastsPage& openPodcasts() {
    frontWindow();
    store::ReadStores({QString::fromLatin1(PodcastModule::kStoreName)});
    EXPECT_TRUE(Menu::instance().choose("ViewPodcasts"));
    QApplication::processEvents();
    return *window().podcastsPage();
  }
  static QStringList rows(ui::Listbox* list, int column = 0) {
    QStringList texts;
    for (int row = 0; row < list->listCount(); ++row) texts << list->cell(row, column);
    return texts;
  }
  static QString selectedEpisodeTitle() {
    const PodcastChannel& shown = PodcastModule::SelectedPodcast;
    if (!shown || shown->SelectedEpisodeIdx < 0 ||
        shown->SelectedEpisodeIdx >= qint64(shown->Episodes.size()))
      return {};
    return shown->Episodes[size_t(shown->SelectedEpisodeIdx)]->title;
  }
  static void showTab(PodcastsPage& p, int tab) {
    p.PodcastTabPanel->setCurrentIndex(tab);
    QApplication::processEvents();
  }

  std::unique_ptr<ScopedEnv> dataHome_;
  std::unique_ptr<QProcess> server_;
  QString port_;
  TestPlayers players_;
};

}  // namespace

TEST_F(PodcastWalkthrough, theDemoChannelANewOneFetchedAndDownloadedAndBothAfterARestart) {
  ASSERT_EQ(makeDemoStation(), "");
  startServer();
  PodcastsPage* p = &openPodcasts();
  EXPECT_EQ(window().currentPage(), 9);
  ASSERT_EQ(rows(p->PodcastListbox), QStringList({"Demo Cast"}));

  // The demo channel as stored: artwork, the last check, three episodes, the newest selected.
  selectRows(p->PodcastListbox, {0});
  ASSERT_TRUE(PodcastModule::SelectedPodcast);
  EXPECT_EQ(p->PodcastTitleField->text(), "Demo Cast");
  EXPECT_TRUE(p->PodcastLastCheckedLabel->text().startsWith("Last checked: 20"))
      << p->PodcastLastCheckedLabel->text().toStdString();
  EXPECT_FALSE(PodcastModule::SelectedPodcast->image.isNull());
  showTab(*p, PodcastsPage::EpisodesTab);
  ASSERT_EQ(p->PodcastEpisodeListbox->listCount(), 3);
  EXPECT_EQ(selectedEpisodeTitle(), "Evening Tones");
  EXPECT_TRUE(p->PodcastEpisodeListbox->cell(0, 0).contains("Evening Tones"));
  EXPECT_FALSE(p->PodcastEpisodeListbox->cell(0, 1).trimmed().isEmpty());  // its size

  // "+", the name typed into the new row, Return: the channel's folder takes the name.
  QTest::mouseClick(p->NewPodcastButton, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(PodcastModule::PodcastChannels.size(), 2u);
  const PodcastChannel added = PodcastModule::PodcastChannels.front();
  auto* editor =
      qobject_cast<QLineEdit*>(p->PodcastListbox->indexWidget(p->PodcastListbox->currentIndex()));
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "Morning Cast");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(added->Name, "Morning Cast");
  EXPECT_TRUE(QFileInfo(musicFolder() + "/Podcasts/Morning Cast - " + added->Serial).isDir());

  // The demo address pasted, Get: the feed arrives while a timer of the window goes on.
  showTab(*p, PodcastsPage::SettingsTab);
  p->PodcastURLField->setFocus();
  p->PodcastURLField->insert(feedAddress());
  ASSERT_TRUE(p->PodcastURLGetButton->isEnabled());
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  timer.start(5);
  QTest::mouseClick(p->PodcastURLGetButton, Qt::LeftButton);
  ASSERT_TRUE(serveUntil([&] { return added->Episodes.size() == 3; }, 60000));
  EXPECT_GT(ticks, 0);
  EXPECT_EQ(p->PodcastTitleField->text(), "Demo Cast");

  // A Size click: "…" and the progress bar, then the size.
  showTab(*p, PodcastsPage::EpisodesTab);
  ASSERT_EQ(p->PodcastEpisodeListbox->listCount(), 3);
  const QString episodeFile = added->Episodes[1]->downloadedFilePath;
  p->PodcastEpisodeListbox_CellClick(1, 1);
  EXPECT_EQ(p->PodcastEpisodeListbox->cell(1, 1), QString(QChar(0x2026)));
  ASSERT_TRUE(serveUntil([&] { return added->Episodes[1]->downloaded > 16384; }, 60000));
  ASSERT_TRUE(serveUntil(
      [&] { return !p->PodcastEpisodeListbox->cell(1, 1).startsWith(QChar(0x2026)); }, 10000));
  EXPECT_FALSE(p->PodcastEpisodeListbox->cell(1, 1).trimmed().isEmpty());
  EXPECT_EQ(QFileInfo(episodeFile).size(),
            QFileInfo(home() + "/Feeds/media/demo-cast-2.mp3").size());

  // The downloaded episode in the preview player: its length, Play, then Cue.
  selectRows(p->PodcastEpisodeListbox, {1});
  EXPECT_EQ(PodcastModule::Preview().state(), PodcastModule::EpisodePlayer::State::Loaded);
  EXPECT_FALSE(p->PodcastRemainingLabel->text().isEmpty());
  p->PodcastPlayButton->click();
  EXPECT_EQ(PodcastModule::Preview().state(), PodcastModule::EpisodePlayer::State::Playing);
  p->PodcastCueButton->click();
  EXPECT_NE(PodcastModule::Preview().state(), PodcastModule::EpisodePlayer::State::Playing);

  // Without the server Get fails, says so, and the episodes stay.
  stopServer();
  showTab(*p, PodcastsPage::SettingsTab);
  bool told = false;
  answerModal<QMessageBox>(
      [&told](QMessageBox* box) {
        told = true;
        box->accept();
      },
      60000);
  QTest::mouseClick(p->PodcastURLGetButton, Qt::LeftButton);
  serveUntil([&] { return told && !PodcastModule::FetchUnderWay(*added); }, 60000);
  EXPECT_TRUE(told);
  EXPECT_EQ(added->Episodes.size(), 3u);

  // Quit and start again: the same channels, order and selected episodes.
  const QStringList before = rows(p->PodcastListbox);
  const QString selectedBefore = selectedEpisodeTitle();
  ASSERT_TRUE(store::SaveStores({QString::fromLatin1(PodcastModule::kStoreName)}));
  ProgramList::destroyInstance();
  PodcastModule::ResetState();
  store::ResetStores();
  PodcastModule::RegisterStore();
  p = &openPodcasts();
  EXPECT_EQ(rows(p->PodcastListbox), before);
  ASSERT_EQ(before, QStringList({"Morning Cast", "Demo Cast"}));
  selectRows(p->PodcastListbox, {0});
  EXPECT_EQ(selectedEpisodeTitle(), selectedBefore);
  EXPECT_EQ(PodcastModule::SelectedPodcast->Episodes.size(), 3u);
  EXPECT_GT(PodcastModule::SelectedPodcast->Episodes[1]->downloaded, 16384);
  selectRows(p->PodcastListbox, {1});
  EXPECT_EQ(selectedEpisodeTitle(), "Evening Tones");
}
