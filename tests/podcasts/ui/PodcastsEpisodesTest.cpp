/*
 * Exercises the Episodes tab from the list to the preview player: how the rows are filled, what a
 * press on a heading or a Size cell does, and what selecting an episode loads. The fixture adds a
 * channel but does not select it, so a test first changes the episodes and then calls
 * selectChannel(0), which fills the list from them. The byte count stored in an episode decides
 * whether its file is loaded. Player tests work on the fixture's test players, except for the last
 * group, which puts the platform's own player in their place and runs in separate processes.
 */
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "log/Logging.h"
#include "podcasts/PodcastObjects.h"
#include "podcasts/ui/PodcastsWindowFixture.h"
#include "support/AudioFixtures.h"
#include "support/PageHarness.h"
#include "support/SoundServerProcess.h"
#include "ui/resources/Pictures.h"

namespace {

using PodcastModule::Preview;

class PodcastsEpisodesTest : public PodcastsWindowTest {
 protected:
  void SetUp() override {
    PodcastsWindowTest::SetUp();
    // Five episodes titled "Episode 1" to "Episode 5". The channel is not selected yet, which
    // leaves a test free to change them before the first fill.
    channel_ = addChannel("Cast", 5);
    showTab(PodcastsPage::EpisodesTab);
  }
  ui::Listbox* list() const { return page_->PodcastEpisodeListbox; }
  QStringList titles() const {
    QStringList texts;
    for (int r = 0; r < list()->listCount(); ++r) texts << list()->cell(r, 0);
    return texts;
  }
  // A downloaded file of the episode of `bytes` bytes.
  QString download(int index, qint64 bytes) {
    // The index is part of the file name, and tests give a file its length under that name:
    // episode 2 is "ep2.mp3" in players_.deck.durations.
    const QString path = home() + QStringLiteral("/ep%1.mp3").arg(index);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
    channel_->Episodes[size_t(index)]->downloadedFilePath = path;
    // Set to the true file size, as the page judges by this count whether the download is whole.
    channel_->Episodes[size_t(index)]->downloaded = bytes;
    return path;
  }
  // A negative row clears the selection, which also unloads the player.
  void selectEpisode(int row) { selectRows(list(), row < 0 ? QList<int>{} : QList<int>{row}); }
  bool showsPicture(ui::BevelButton* b, const QPixmap& picture) const {
    // Compared pixel by pixel, because the icon hands out a pixmap of its own. Asking for the
    // picture's own size avoids scaling, which would change the pixels.
    return b->icon().pixmap(picture.size()).toImage() == picture.toImage();
  }
  // Runs the timer's action at once, so that a test need not wait for the window's timer.
  void tick() { page_->PodcastPlayerTimer_Action(); }

  PodcastChannel channel_;
};

}  // namespace

TEST_F(PodcastsEpisodesTest, theRefillListsTheLimitWithTheirCellsAndKeepsTheSelectionByTitle) {
  auto& e = channel_->Episodes;
  // Each count stands for one look of the Size cell: 20000 bytes read "20 KB", 16383 are too few
  // for a whole file and leave two blanks, and -1 marks a waiting download with an ellipsis.
  e[0]->downloaded = 20000;
  e[1]->downloaded = 16383;
  e[2]->downloaded = -1;
  e[3]->playCount = 2;
  e[3]->lastPlayed = "2020-01-01 10:00:00";
  e[4]->Checked = false;
  // The channel's chosen episode is kept as an object and as an index, so both are set together.
  // It is expected in bold and is separate from the row the user has highlighted.
  channel_->SelectedEpisode = e[3];
  channel_->SelectedEpisodeIdx = 3;
  selectChannel(0);
  ASSERT_EQ(titles(),
            (QStringList{"Episode 1", "Episode 2", "Episode 3", "Episode 4", "Episode 5"}));
  EXPECT_EQ(list()->cell(0, 1), "20 KB");
  EXPECT_EQ(list()->cell(1, 1), "  ");
  EXPECT_EQ(list()->cell(2, 1), "…");
  EXPECT_EQ(list()->cell(4, 1), " ");
  EXPECT_EQ(list()->cell(0, 4), "0");
  EXPECT_TRUE(list()->cell(0, 5).isEmpty());
  EXPECT_EQ(list()->cell(3, 4), "2");
  EXPECT_TRUE(list()->items()->item(3, 0)->font().bold());
  EXPECT_FALSE(list()->items()->item(2, 0)->font().bold());
  EXPECT_TRUE(list()->cellCheck(0, 0));
  EXPECT_FALSE(list()->cellCheck(4, 0));

  // The selection comes back on the same title, letter case ignored.
  selectEpisode(2);
  // The refill looks for the title that was highlighted before, "Episode 3", and accepts the new
  // spelling. After the rename there is no match, and the selection must go rather than stay on
  // row 2 by position.
  e[2]->title = "EPISODE 3";
  PodcastModule::DisplayEpisodes();
  EXPECT_EQ(list()->listIndex(), 2);
  e[2]->title = "Renamed";
  PodcastModule::DisplayEpisodes();
  EXPECT_EQ(list()->listIndex(), -1);

  // A limit of 0 lists nothing, and one above the number of episodes lists the five there are.
  for (auto [limit, rows] : std::initializer_list<std::pair<int, int>>{{0, 0}, {1, 1}, {9999, 5}}) {
    channel_->LimitEpisodes = limit;
    PodcastModule::DisplayEpisodes();
    EXPECT_EQ(list()->listCount(), rows) << limit;
  }
}

TEST_F(PodcastsEpisodesTest, headingPressesChooseTheOrderAndNeverSortTheRows) {
  selectChannel(0);
  QHeaderView* header = list()->header();
  auto press = [&](int column) {
    // Emitting the header's signal presses a heading without depending on where it lies in pixels.
    emit header->sectionClicked(column);
    QApplication::processEvents();
  };
  press(4);
  EXPECT_EQ(channel_->SortColumn, 4);
  EXPECT_EQ(header->sortIndicatorSection(), 4);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
  // "Size" acts as "Episode": back to feed order, Reverse as it was.
  press(1);
  EXPECT_EQ(channel_->SortColumn, 0);
  EXPECT_FALSE(channel_->Reverse);
  // A second press on the sorted "Episode" turns it round, through the Reverse box.
  press(0);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  EXPECT_TRUE(page_->PodcastReverseCheckbox->isChecked());
  EXPECT_TRUE(channel_->Reverse);
  // Column 6 has no heading and is hidden. A press on it must leave both the sort column and the
  // direction as they were.
  press(6);
  EXPECT_EQ(channel_->SortColumn, 0);
  EXPECT_TRUE(channel_->Reverse);
  // The rows keep the order of the channel's episodes.
  QStringList order;
  for (const PodcastEpisode& e : channel_->Episodes) order << e->title;
  EXPECT_EQ(titles(), order);
}

TEST_F(PodcastsEpisodesTest, aClickOnTheSizeCellQueuesOnlyMissingOrBrokenEpisodes) {
  auto& e = channel_->Episodes;
  // The two sizes lie on either side of the limit: 16384 bytes still count as broken and may be
  // fetched again, 16385 count as whole. With episode 0 not downloaded and episode 3 already
  // waiting, rows 0 and 1 are the ones to be queued.
  e[1]->downloaded = 16384;
  e[2]->downloaded = 16385;
  e[3]->downloaded = -1;
  selectChannel(0);
  PodcastDownloader& downloader = PodcastModule::PodcastDownloader1();
  // The downloader is reached through the module and outlives this test's page actions, so its
  // queue is emptied before the clicks and again at the end, where Busy is reset too.
  downloader.QueuedEpisodes.clear();
  downloader.UserInitiated = false;
  // A transfer under way: the downloader starts none of the queued ones here.
  downloader.Busy = true;
  for (int row : {0, 1, 2, 3}) page_->PodcastEpisodeListbox_CellClick(row, 1);
  // Episode 4 is missing as well, but this click falls on the title column and must queue nothing.
  page_->PodcastEpisodeListbox_CellClick(4, 0);
  ASSERT_EQ(downloader.QueuedEpisodes.size(), 2u);
  EXPECT_EQ(downloader.QueuedEpisodes[0], e[0]);
  EXPECT_EQ(downloader.QueuedEpisodes[1], e[1]);
  EXPECT_TRUE(downloader.UserInitiated);
  // Queuing sets the count to -1, which turns the cell into an ellipsis and keeps a second click
  // from queuing the episode again.
  EXPECT_EQ(e[0]->downloaded, -1);
  EXPECT_EQ(list()->cell(0, 1), "…");
  EXPECT_EQ(list()->cell(2, 1), "16 KB");
  EXPECT_EQ(e[2]->downloaded, 16385);
  downloader.QueuedEpisodes.clear();
  downloader.Busy = false;
}

TEST_F(PodcastsEpisodesTest, untickingAnEpisodeStoresItAndKeepsTheScrollPosition) {
  // Brings the fixture's five episodes to forty, more than the list can show at once.
  for (int i = 6; i <= 40; ++i) {
    auto e = std::make_shared<PodcastEpisodeClass>();
    e->title = QStringLiteral("Episode %1").arg(i);
    e->idx = i;
    channel_->Episodes.push_back(e);
  }
  selectChannel(0);
  list()->verticalScrollBar()->setValue(list()->verticalScrollBar()->maximum());
  const int scrolled = list()->verticalScrollBar()->value();
  // Without a scrolled list the last check would compare 0 with 0 and prove nothing.
  ASSERT_GT(scrolled, 0);
  list()->items()->item(39, 0)->setCheckState(Qt::Unchecked);
  // The change may reach the channel through the event loop, so it is waited for; the events after
  // it let a refill finish before the scroll position is read.
  ASSERT_TRUE(serveUntil([&] { return !channel_->Episodes[39]->Checked; }, 5000));
  QApplication::processEvents();
  EXPECT_EQ(list()->listCount(), 40);
  EXPECT_FALSE(list()->cellCheck(39, 0));
  EXPECT_EQ(list()->verticalScrollBar()->value(), scrolled);
}

TEST_F(PodcastsEpisodesTest, selectingShowsTheTextAndLoadsOnlyAWholeDownload) {
  auto& e = channel_->Episodes;
  e[0]->summary = "the summary";
  e[0]->description = "the description";
  e[1]->description = "only description";
  // One byte separates the two files: 16384 bytes are not loaded, 16385 are.
  download(1, 16384);
  const QString whole = download(2, 16385);
  selectChannel(0);

  selectEpisode(0);
  EXPECT_EQ(page_->PodcastEpisodeDescField->toPlainText(), "the summary");
  EXPECT_EQ(Preview().state(), PodcastModule::EpisodePlayer::State::Empty);
  selectEpisode(1);
  EXPECT_EQ(page_->PodcastEpisodeDescField->toPlainText(), "only description");
  EXPECT_FALSE(page_->PodcastPlayButton->isEnabled());
  EXPECT_TRUE(showsPicture(page_->PodcastPlayButton, Pictures::playdisbtn()));

  // The length must be known before the selection loads the file. 2837.5 seconds are 47 minutes
  // and 17.5 seconds; the label drops the fraction.
  players_.deck.durations["ep2.mp3"] = 2837.5;
  selectEpisode(2);
  // An episode without any text still enables the field. It is disabled when no episode is
  // selected, as checked below.
  EXPECT_TRUE(page_->PodcastEpisodeDescField->isEnabled());
  EXPECT_TRUE(page_->PodcastEpisodeDescField->toPlainText().isEmpty());
  EXPECT_EQ(PodcastModule::selectedTrack, whole);
  EXPECT_TRUE(page_->PodcastPlayButton->isEnabled());
  EXPECT_TRUE(showsPicture(page_->PodcastPlayButton, Pictures::playbtn()));
  EXPECT_TRUE(page_->PodcastPlayerSlider->isEnabled());
  EXPECT_EQ(page_->PodcastRemainingLabel->text(), "-0:47:17");
  EXPECT_TRUE(ProgramList::instance().PodcastPlayerTimer->isActive());
  // The drag carries the loaded file.
  std::unique_ptr<QMimeData> drag(page_->PodcastEpisodeDragData());
  ASSERT_NE(drag, nullptr);
  EXPECT_EQ(drag->urls(), QList<QUrl>{QUrl::fromLocalFile(whole)});

  selectEpisode(-1);
  EXPECT_FALSE(page_->PodcastEpisodeDescField->isEnabled());
  EXPECT_TRUE(PodcastModule::selectedTrack.isEmpty());
  EXPECT_FALSE(ProgramList::instance().PodcastPlayerTimer->isActive());
  EXPECT_EQ(page_->PodcastRemainingLabel->text(), "-0:00:00");
  EXPECT_EQ(page_->PodcastEpisodeDragData(), nullptr);
}

TEST_F(PodcastsEpisodesTest, thePlayerPlaysPausesCuesAndNoticesTheEnd) {
  players_.deck.durations["ep0.mp3"] = 2837.5;
  download(0, 20000);
  selectChannel(0);
  selectEpisode(0);
  // Taken after the selection, because loading the episode is what makes a player current.
  TestPlayer* player = players_.current();
  ASSERT_NE(player, nullptr);

  page_->PodcastPlayButton->click();
  EXPECT_TRUE(player->isPlaying());
  EXPECT_TRUE(showsPicture(page_->PodcastPlayButton, Pictures::pausebtn()));
  EXPECT_TRUE(page_->PodcastCueButton->isEnabled());
  EXPECT_TRUE(showsPicture(page_->PodcastCueButton, Pictures::cuebtn()));

  // The window's timer drives the labels and the slider.
  player->setPosition(307.9);
  // 307.9 seconds show as 5:07. The remaining 2529.6 show as 42:09, and 307.9 / 2837.5 of the
  // slider's 500 steps is 54.25, shown as 54.
  ASSERT_TRUE(serveUntil([&] { return page_->PodcastElapsedLabel->text() == "0:05:07"; }, 5000));
  EXPECT_EQ(page_->PodcastRemainingLabel->text(), "-0:42:09");
  EXPECT_EQ(page_->PodcastPlayerSlider->value(), 54);

  // The same file selected again goes on playing; the refill keeps it too.
  selectEpisode(0);
  PodcastModule::DisplayEpisodes();
  // The same player object means that the file was not loaded again, which would have stopped the
  // playing.
  EXPECT_EQ(players_.current(), player);
  EXPECT_TRUE(player->isPlaying());

  page_->PodcastPlayButton->click();
  EXPECT_FALSE(player->isPlaying());
  EXPECT_TRUE(showsPicture(page_->PodcastPlayButton, Pictures::playbtn()));
  page_->PodcastCueButton->click();
  EXPECT_EQ(player->position(), 0);
  EXPECT_FALSE(page_->PodcastCueButton->isEnabled());

  page_->PodcastPlayButton->click();
  player->runToEnd();
  // The end is noticed by the timer's action and not by the player itself, so one tick is needed
  // before the button and the counters go back to the start.
  tick();
  EXPECT_TRUE(showsPicture(page_->PodcastPlayButton, Pictures::playbtn()));
  EXPECT_FALSE(page_->PodcastCueButton->isEnabled());
  EXPECT_EQ(page_->PodcastElapsedLabel->text(), "0:00:00");
  EXPECT_EQ(page_->PodcastRemainingLabel->text(), "-0:47:17");
}

TEST_F(PodcastsEpisodesTest, theSliderSeeksWhenReleasedAndIsLeftAloneWhileHeld) {
  players_.deck.durations["ep0.mp3"] = 3000;
  download(0, 20000);
  selectChannel(0);
  selectEpisode(0);
  page_->PodcastPlayButton->click();
  TestPlayer* player = players_.current();
  QSlider* slider = page_->PodcastPlayerSlider;
  player->setPosition(30);
  tick();
  // 3000 seconds over 500 steps make 6 seconds a step, so position 30 is step 5.
  ASSERT_EQ(slider->value(), 5);

  // A press on the track moves the slider; while it is held, no seek, and the timer
  // leaves the slider where it is while both labels run on.
  const QPoint onTrack(slider->width() / 2, slider->height() / 2);
  QTest::mousePress(slider, Qt::LeftButton, {}, onTrack);
  const int held = slider->value();
  // Makes sure that the press moved the slider; if it still stood at 5, the checks below could not
  // tell a held slider from one set by the timer.
  ASSERT_NE(held, 5);
  EXPECT_DOUBLE_EQ(player->position(), 30);
  player->setPosition(60);
  tick();
  EXPECT_EQ(page_->PodcastElapsedLabel->text(), "0:01:00");
  EXPECT_EQ(slider->value(), held);
  QTest::mouseRelease(slider, Qt::LeftButton, {}, onTrack);
  // The block on the slider is lifted some time after the release, so the position is read once it
  // is gone. A slider held at 250 would seek to 1500 seconds.
  ASSERT_TRUE(serveUntil([] { return !Preview().sliderBlock(); }, 5000));
  EXPECT_DOUBLE_EQ(player->position(), 3000.0 / 500 * held);
  EXPECT_TRUE(player->isPlaying());
}

TEST_F(PodcastsEpisodesTest, writesPicturesOfBothTabsLightAndDark) {
  channel_->URL = "https://example.org/feed.xml";
  channel_->Title = "Cast";
  channel_->Summary = "A channel for the pictures.";
  channel_->Episodes[1]->downloaded = 2000000;
  channel_->Episodes[2]->downloaded = 100;
  channel_->SelectedEpisode = channel_->Episodes[0];
  channel_->SelectedEpisodeIdx = 0;
  addChannel("Second", 12);
  selectChannel(0);
  ProgramList& window = ProgramList::instance();
  for (bool dark : {false, true}) {
    QPalette palette = QApplication::palette();
    if (dark) {
      palette.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
      palette.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
      palette.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
      palette.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    }
    // The palette belongs to the whole application. It is put back at the end of each round, or
    // the dark colours would carry over into later tests.
    const QPalette kept = QApplication::palette();
    QApplication::setPalette(palette);
    for (int tab : {PodcastsPage::SettingsTab, PodcastsPage::EpisodesTab}) {
      showTab(tab);
      const QString name = QStringLiteral("page-9-podcasts-%1-%2.png")
                               .arg(tab == PodcastsPage::SettingsTab ? "settings" : "episodes",
                                    dark ? "dark" : "light");
      EXPECT_TRUE(grabScreen(&window, name)) << name.toStdString();
    }
    if (dark) {
      // Even rows take the dark band.
      EXPECT_EQ(picture(list()->viewport()).pixelColor(list()->viewport()->width() - 3, 3),
                QColor(0x22, 0x22, 0x22));
    }
    QApplication::setPalette(kept);
  }
}

// The system's player where no audio output is: no sound server, or a real server with
// no sink. Play says so in the slider's place, nothing plays and the counters stand.
namespace {

class PodcastsNoOutput : public PodcastsEpisodesTest {
 protected:
  void expectNoOutputSaid(const QString& reason) {
    // An empty factory takes the test players out, so the episode is played by the platform's
    // player.
    platform::Player::setFactory({});
    const QString path = home() + "/ep0.wav";
    ASSERT_TRUE(testaudio::makeTone(path, 44100 * 5));
    channel_->Episodes[0]->downloadedFilePath = path;
    // The real size of five seconds of sound is well above the 16384 byte limit, so the episode
    // loads and Play is enabled.
    channel_->Episodes[0]->downloaded = QFileInfo(path).size();
    selectChannel(0);
    selectEpisode(0);
    ASSERT_TRUE(page_->PodcastPlayButton->isEnabled());
    EXPECT_FALSE(page_->PodcastPlayerNotice->isVisible());

    page_->PodcastPlayButton->click();
    // Ten ticks over about 200 ms give the failure time to arrive, and would let the elapsed time
    // run on if something were playing after all.
    for (int i = 0; i < 10; ++i) {
      tick();
      QTest::qWait(20);
    }
    const QString said = "No audio output device: " + reason;
    EXPECT_TRUE(showsPicture(page_->PodcastPlayButton, Pictures::playbtn()));
    EXPECT_FALSE(page_->PodcastCueButton->isEnabled());
    EXPECT_EQ(page_->PodcastElapsedLabel->text(), "0:00:00");
    EXPECT_EQ(page_->PodcastRemainingLabel->text(), "-0:00:05");
    EXPECT_TRUE(page_->PodcastPlayerNotice->isVisible());
    EXPECT_EQ(page_->PodcastPlayerNotice->text(), said);
    EXPECT_FALSE(page_->PodcastPlayerSlider->isVisible());
    // The log carries the same sentence as the notice, with the file's path in front.
    EXPECT_TRUE(QString::fromUtf8(readFile(Logging::ErrorLogPath()))
                    .contains("The episode " + path + " cannot be played: " + said));
    // Another episode: the slider is back until its own play.
    selectEpisode(1);
    EXPECT_FALSE(page_->PodcastPlayerNotice->isVisible());
    EXPECT_TRUE(page_->PodcastPlayerSlider->isVisible());
  }
};

TEST_F(PodcastsNoOutput, withoutASoundServerThePlayerSaysSo) {
  // The test starts itself again: the first run passes its own name to the helper, and the run in
  // the fresh process does the checks. The name in the string must therefore follow any renaming
  // of the suite or the test.
  if (InFreshProcess()) return expectNoOutputSaid("no sound server is reachable");
  ExpectPassesWithoutSoundServer("PodcastsNoOutput.withoutASoundServerThePlayerSaysSo");
}

TEST_F(PodcastsNoOutput, aSoundServerWithoutASinkIsNamedAsSuch) {
  // Here a server answers but has no sink, so the reason must differ from that of a server that
  // cannot be reached.
  if (InFreshProcess()) return expectNoOutputSaid("the sound server lists no audio output");
  ExpectPassesWithBareSoundServer("PodcastsNoOutput.aSoundServerWithoutASinkIsNamedAsSuch");
}

}  // namespace
