/*
 * Drives the podcasts page through its widgets and checks that a channel object and the controls
 * stay in step in both directions. A test writes values straight into a channel, then selects it
 * so that the page reads them; the page does not see such a write before it shows the channel
 * again. For the way back, a menu row is chosen, a box clicked or keys typed, and the channel's
 * fields are read. Clearing the selection must empty the page and cut that link, so that later
 * input reaches no channel.
 */
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "podcasts/ui/PodcastsWindowFixture.h"
#include "trackprep/Presets.h"

namespace {

using PodcastModule::PodcastChannels;

class PodcastsChannelViewTest : public PodcastsWindowTest {
 protected:
  void SetUp() override {
    PodcastsWindowTest::SetUp();
    // The preset rows must be in the menu before a channel is shown, since a stored preset is
    // found by its row. An empty preset list still gives the rows the tests rely on, such as "No
    // Gap" and "Don't process".
    page_->setTrackPrepPresetRows(trackprep::PodcastTrackPrepMenuRows({}));
  }
  // Chooses a menu row as the user does.
  static void choose(ui::PopupMenu* menu, int row) {
    // The row is set first so that a handler of activated finds the menu already on it. Qt's combo
    // box does not emit activated for setCurrentIndex, hence the emit by hand.
    menu->setCurrentIndex(row);
    emit menu->activated(row);
    QApplication::processEvents();
  }
  static QString shown(ui::PopupMenu* menu) {
    return menu->listIndex() < 0 ? QStringLiteral("<none>") : menu->rowText(menu->listIndex());
  }
};

}  // namespace

TEST_F(PodcastsChannelViewTest, showsTheChannelsValuesByTheMenusTables) {
  // Stored values come first, the expected row texts after them. 45 minutes lies between the 30
  // minute and 1 hour rows and shows the longer one; 0 shows no row. Limits without a row of their
  // own (0, 3) fall back to "All episodes", a preset name matches whatever its letter case, and an
  // unknown one reads "Don't process". Keep values other than 0 and 1, and 12 plays, show no row.
  struct Case {
    qint64 every, keep, limit, plays;
    const char* trackPrep;
    const char* everyRow;
    const char* keepRow;
    const char* limitRow;
    const char* prepRow;
    const char* playsRow;
  } cases[] = {
      {45, 1, 0, 3, "heavy overlap", "1 hour", "Delete", "All episodes", "Heavy Overlap", "3"},
      {0, 0, 3, 0, "", "<none>", "Archive", "All episodes", "Don't process", "any"},
      {1440, 5, 9999, 12, "Gone Preset", "1 day", "<none>", "All episodes", "Don't process",
       "<none>"},
      {30, -1, 25, 10, "No Gap", "30 minutes", "<none>", "25 episodes", "No Gap", "10"},
  };
  const PodcastChannel c = addChannel("A");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.every);
    c->CheckEveryMinutes = k.every;
    c->KeepEpisodes = k.keep;
    c->LimitEpisodes = k.limit;
    c->SelectPlays = k.plays;
    c->TrackPrep = QString::fromUtf8(k.trackPrep);
    // Each case uses the same channel, so the selection is cleared first; otherwise selecting row
    // 0 again would be no change and the page might keep the previous case's values.
    selectChannel(-1);
    selectChannel(0);
    EXPECT_EQ(shown(page_->PodcastCheckEveryMenu), k.everyRow);
    EXPECT_EQ(shown(page_->PodcastKeepDownloadsMenu), k.keepRow);
    EXPECT_EQ(shown(page_->PodcastLimitEpisodesMenu), k.limitRow);
    EXPECT_EQ(shown(page_->PodcastTrackPrepMenu), QString::fromUtf8(k.prepRow));
    EXPECT_EQ(shown(page_->PodcastSelectPlaysMenu), k.playsRow);
    // A fallback row is not written back by the showing.
    EXPECT_EQ(c->CheckEveryMinutes, k.every);
    EXPECT_EQ(c->LimitEpisodes, k.limit);
  }
}

// Goes from a full channel to a sparse one and then to none, so that anything left over from the
// previous showing makes a check fail.
TEST_F(PodcastsChannelViewTest, showsTextsLinksAndStatusLinesAndEmptiesThePageAgain) {
  const PodcastChannel a = addChannel("A");
  a->URL = "https://example.org/feed";
  a->Title = "A Title";
  // The upper-case scheme must still enable the Visit button, while B's link without a scheme
  // leaves it off.
  a->Link = "HTTPS://example.org";
  a->Description = "desc";
  a->Summary = "sum";
  a->FeedLastChecked = "2020-05-01 14:03:22";
  a->LastDownloaded = "2020-05-02 10:00:00";
  a->LatestDownload = "Episode 9";
  a->SelectDurationSeconds = 95;
  // A true flag stands for the second row of its menu: "Last", "less than" and "doesn't contain".
  a->SelectOrder = a->SelectDuration = a->SelectTitle = a->Reverse = true;
  a->SelectTitleText = "news";
  const PodcastChannel b = addChannel("B");
  b->Link = "example.org";
  b->Description = "only desc";

  selectChannel(0);
  EXPECT_EQ(page_->PodcastURLField->text(), "https://example.org/feed");
  EXPECT_TRUE(page_->PodcastURLGetButton->isEnabled());
  EXPECT_EQ(page_->PodcastTitleField->text(), "A Title");
  EXPECT_TRUE(page_->PodcastLinkButton->isEnabled());
  // The summary wins over the description; B has no summary and so shows its description.
  EXPECT_EQ(page_->PodcastDescriptionField->toPlainText(), "sum");
  EXPECT_EQ(page_->PodcastLastCheckedLabel->text(), "Last checked: 2020-05-01 14:03:22");
  EXPECT_EQ(page_->PodcastLatestDownloadLabel->text(), "Episode 9");
  EXPECT_EQ(page_->PodcastLastDownloadedLabel->text(), "Received: 2020-05-02 10:00:00");
  // 95 seconds are 1 * 60 + 35.
  EXPECT_EQ(page_->PodcastSelectDurationField->text(), "1:35");
  EXPECT_EQ(shown(page_->PodcastSelectOrderMenu), "Last");
  EXPECT_EQ(shown(page_->PodcastSelectDurationMenu), "less than");
  EXPECT_EQ(shown(page_->PodcastSelectTitleMenu), "doesn't contain");
  EXPECT_EQ(page_->PodcastSelectTitleField->text(), "news");
  EXPECT_TRUE(page_->PodcastReverseCheckbox->isChecked());

  selectChannel(1);
  EXPECT_TRUE(page_->PodcastURLField->isEnabled());
  EXPECT_FALSE(page_->PodcastURLGetButton->isEnabled());
  EXPECT_FALSE(page_->PodcastLinkButton->isEnabled());
  EXPECT_EQ(page_->PodcastDescriptionField->toPlainText(), "only desc");
  // A channel that was not checked yet says "Never", unlike the bare caption shown when no channel
  // is selected.
  EXPECT_EQ(page_->PodcastLastCheckedLabel->text(), "Last checked: Never");
  EXPECT_TRUE(page_->PodcastLastDownloadedLabel->text().isEmpty());
  EXPECT_EQ(page_->PodcastSelectDurationField->text(), "0:00");

  selectChannel(-1);
  EXPECT_EQ(PodcastModule::SelectedPodcast, nullptr);
  EXPECT_EQ(page_->PodcastLastCheckedLabel->text(), "Last checked:");
  for (QWidget* w : std::initializer_list<QWidget*>{
           page_->DeletePodcastButton, page_->PodcastURLField, page_->PodcastURLGetButton,
           page_->PodcastTitleField, page_->PodcastLinkButton, page_->PodcastCheckEveryMenu,
           page_->PodcastTrackPrepMenu, page_->PodcastReverseCheckbox,
           page_->PodcastSelectDurationField, page_->PodcastSelectPlaysMenu})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_TRUE(page_->PodcastURLField->text().isEmpty());
  EXPECT_EQ(page_->PodcastSelectPlaysMenu->listIndex(), -1);
  EXPECT_FALSE(page_->PodcastReverseCheckbox->isChecked());
}

TEST_F(PodcastsChannelViewTest, theFeedTextFillsOnlyWhileItsTabShows) {
  const PodcastChannel c = addChannel("A");
  // The é takes more than one byte in UTF-8, so a feed shown without decoding would not match.
  c->RAWfeed = "<rss><channel>é</channel></rss>";
  selectChannel(0);
  EXPECT_TRUE(page_->PodcastXMLField->toPlainText().isEmpty());
  showTab(PodcastsPage::FeedXmlTab);
  EXPECT_EQ(page_->PodcastXMLField->toPlainText(), QString::fromUtf8(c->RAWfeed));
}

TEST_F(PodcastsChannelViewTest, settingsChangesStoreTheControlsAndRulesShowTheChannelAgain) {
  const PodcastChannel c = addChannel("A");
  c->CheckEveryMinutes = 30;
  c->NextCheckTotalSeconds = 7;
  selectChannel(0);

  clock_ = 10000;
  choose(page_->PodcastCheckEveryMenu, 3);  // "1 hour"
  EXPECT_EQ(c->CheckEveryMinutes, 60);
  // One hour from the clock's 10000 gives 13600. The starting value of 7 makes sure that the
  // menu's change wrote it.
  EXPECT_DOUBLE_EQ(c->NextCheckTotalSeconds, 10000 + 3600);
  EXPECT_EQ(c->downloadWait, 3);
  clock_ = 20000;
  // Choosing the row that is already set must not put the check off: with the clock at 20000 a new
  // computation would give 23600.
  choose(page_->PodcastCheckEveryMenu, 3);
  EXPECT_DOUBLE_EQ(c->NextCheckTotalSeconds, 10000 + 3600);

  choose(page_->PodcastLimitEpisodesMenu, 7);
  EXPECT_EQ(c->LimitEpisodes, 9999);
  choose(page_->PodcastSelectPlaysMenu, 0);
  EXPECT_EQ(c->SelectPlays, 0);
  choose(page_->PodcastKeepDownloadsMenu, 1);
  EXPECT_EQ(c->KeepEpisodes, 1);
  choose(page_->PodcastTrackPrepMenu, 2);
  // The preset is stored by its text and not by its row number, so the channel's choice survives
  // when rows move in a refill.
  EXPECT_EQ(c->TrackPrep, page_->PodcastTrackPrepMenu->rowText(2));
  page_->PodcastReverseCheckbox->click();
  EXPECT_TRUE(c->Reverse);
  // The rule's change showed the channel again: its controls are filled from it.
  EXPECT_TRUE(page_->PodcastReverseCheckbox->isChecked());

  // Blanks never reach the address; only blanks leave it empty with Get off.
  page_->PodcastURLField->setFocus();
  QTest::keyClicks(page_->PodcastURLField, " http://x.org/f ");
  EXPECT_EQ(page_->PodcastURLField->text(), "http://x.org/f");
  EXPECT_EQ(c->URL, "http://x.org/f");
  EXPECT_TRUE(page_->PodcastURLGetButton->isEnabled());
  page_->PodcastURLField->clear();
  QTest::keyClicks(page_->PodcastURLField, "   ");
  EXPECT_TRUE(page_->PodcastURLField->text().isEmpty());
  EXPECT_FALSE(page_->PodcastURLGetButton->isEnabled());

  // With no channel shown nothing is stored.
  selectChannel(-1);
  c->KeepEpisodes = 0;
  // Without a channel the page disables the menu, so it is enabled by hand to let the choice reach
  // the handler. The stored 0 would turn to 1 if the handler still wrote to the old channel.
  page_->PodcastKeepDownloadsMenu->setEnabled(true);
  choose(page_->PodcastKeepDownloadsMenu, 1);
  EXPECT_EQ(c->KeepEpisodes, 0);
}

// A refill of the presets keeps the shown channel's preset while its name is listed; once
// it is gone the menu shows none and the channel holds none either, not the stale name.
TEST_F(PodcastsChannelViewTest, aPresetRefillKeepsTheShownChannelInStepWithTheMenu) {
  Module1::TPPreset morning;
  morning.pname = "Morning";
  page_->setTrackPrepPresetRows(trackprep::PodcastTrackPrepMenuRows({morning}));
  const PodcastChannel c = addChannel("A");
  c->TrackPrep = "Morning";
  selectChannel(0);
  ASSERT_EQ(shown(page_->PodcastTrackPrepMenu), "Morning");

  Module1::TPPreset evening;
  evening.pname = "Evening";
  // "Evening" goes in front so that "Morning" changes its row; keeping the old row number would
  // now show the wrong preset.
  page_->setTrackPrepPresetRows(trackprep::PodcastTrackPrepMenuRows({evening, morning}));
  EXPECT_EQ(shown(page_->PodcastTrackPrepMenu), "Morning");
  EXPECT_EQ(c->TrackPrep, "Morning");

  page_->setTrackPrepPresetRows(trackprep::PodcastTrackPrepMenuRows({evening}));
  EXPECT_EQ(shown(page_->PodcastTrackPrepMenu), "<none>");
  EXPECT_EQ(c->TrackPrep, "");
}

TEST_F(PodcastsChannelViewTest, theDurationFieldFiltersKeysAndIsTidiedWhenLeft) {
  const PodcastChannel c = addChannel("A");
  selectChannel(0);
  showTab(PodcastsPage::EpisodesTab);
  // Gives the keys pressed, the text while typing, the text after leaving and the stored seconds.
  // "5300" gains its colon and stores 53 * 60 = 3180. 499 minutes are brought down to 495, which
  // is 29700 seconds. A lone 5 counts as seconds, and letters and blanks are dropped.
  struct Case {
    const char* keys;
    const char* typed;
    const char* left;
    qint64 seconds;
  } cases[] = {
      {"5300", "53:00", "53:00", 3180},
      {"499", "499:", "495:00", 29700},
      {"5", "5", "0:05", 5},
      {"", "", "0:00", 0},
      {"a b", "", "0:00", 0},
      {":30", "00:30", "0:30", 30},
  };
  ui::TextField* field = page_->PodcastSelectDurationField;
  // Holds what the channel had before the current case, so that a store made too early, during
  // typing, is noticed.
  qint64 stored = c->SelectDurationSeconds;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keys);
    field->setFocus();
    QApplication::processEvents();
    field->selectAll();
    // The old text is removed with a key press, so the emptying too passes through the field's key
    // handling.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, QString::fromUtf8(k.keys));
    EXPECT_EQ(field->text(), QString::fromUtf8(k.typed));
    // Typing stores nothing yet; leaving the field stores it and shows the channel again.
    EXPECT_EQ(c->SelectDurationSeconds, stored);
    // Moving the focus to another field is what makes the duration field tidy its text and store
    // it.
    page_->PodcastSelectTitleField->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(field->text(), QString::fromUtf8(k.left));
    EXPECT_EQ(c->SelectDurationSeconds, k.seconds);
    stored = k.seconds;
  }
  // A second ":" cannot be typed; arrows move the caret and change nothing.
  field->setFocus();
  field->setText("12:34");
  // The caret starts behind the last character, at 5. The refused ":" leaves it there and Left
  // brings it to 4, so the final position also shows that no character slipped in.
  field->setCursorPosition(5);
  QTest::keyClick(field, ':');
  QTest::keyClick(field, Qt::Key_Left);
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(field->text(), "12:34");
  EXPECT_EQ(field->cursorPosition(), 4);
}
