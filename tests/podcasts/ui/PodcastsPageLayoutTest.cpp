/*
 * Compares the live Podcasts page with the table in the fixture header: the parent and creation
 * order of its controls, how they move when the window grows, and what each tab shows while there
 * is no channel. The tests find widgets by the names in that table, so a control added to the page
 * needs a row there and a row in the growth test. Anything measured or grabbed on a tab comes
 * after showTab() has brought that tab to the front.
 */
#include <QPushButton>
#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "podcasts/ui/PodcastsPageFixture.h"

// The table is walked in its own order, and each row takes its parent from the live widget. No tab
// has to be shown, because the lookup by name also reaches hidden tabs.
TEST_F(PodcastsPageTest, createsTheControlsOfEachContainerInOrder) {
  std::vector<page_checks::Control> rows;
  std::set<const QWidget*> containers;
  for (const PodcastControl& c : PodcastControls()) {
    QWidget* w = control(c.name);
    // Stops the test here, since the next lines call parentWidget() on the pointer.
    ASSERT_NE(w, nullptr) << c.name;
    rows.push_back({c.name, w, page_checks::kindNamed(c.kind), w->parentWidget()});
    containers.insert(w->parentWidget());
  }
  // The set keeps each distinct parent once: one for the controls on the page itself and one for
  // each of the three tabs.
  ASSERT_EQ(containers.size(), 4u);
  page_checks::expectCreationOrder(rows);
}

// Growing the window by 300 x 200: how far each control moves (dx, dy) and stretches
// (dw, dh).
TEST_F(PodcastsPageTest, controlsFollowTheirAnchorsWhenTheWindowGrows) {
  // PodcastURLField is 568 wide from x 365 and so ends at 933, 19 short of PodcastURLGetButton at
  // 952. After growing by 300 the field ends at 1233 and the button starts at 1252, so the gap is
  // kept.
  const std::vector<page_checks::Move> rows = {
      {"PodcastListbox", 0, 0, 0, 200},
      {"NewPodcastButton", 0, 200, 0, 0},
      {"DeletePodcastButton", 0, 200, 0, 0},
      {"PodcastTabPanel", 0, 0, 300, 200},
      {"PodcastDownloadLabel", 0, 200, 300, 0},
      {"PodCastDownloadProgressBar", 300, 200, 0, 0},

      {"PodcastURLLabel", 0, 0, 0, 0},
      {"PodcastURLField", 0, 0, 300, 0},
      {"PodcastURLGetButton", 300, 0, 0, 0},
      {"PodcastLinkLabel", 0, 0, 0, 0},
      {"PodcastLinkField", 0, 0, 300, 0},
      {"PodcastLinkButton", 300, 0, 0, 0},
      {"PodcastTitleLabel", 0, 0, 0, 0},
      {"PodcastTitleField", 0, 0, 300, 0},
      {"PodcastSummaryLabel", 0, 0, 0, 0},
      {"PodcastDescriptionField", 0, 0, 300, 0},
      {"PodcastArtCanvas", 300, 0, 0, 0},
      {"PodcastCheckEveryLabel", 0, 0, 0, 0},
      {"PodcastCheckEveryMenu", 0, 0, 0, 0},
      {"Label34", 0, 0, 0, 0},
      {"Label37", 0, 0, 0, 0},
      {"PodcastLastCheckedLabel", 0, 0, 0, 0},
      {"PodcastLatestDownloadStatic", 0, 0, 0, 0},
      {"PodcastLatestDownloadLabel", 0, 0, 300, 0},
      {"PodcastLastDownloadedLabel", 0, 0, 0, 0},
      {"PodcastKeepDownloadsMenu", 0, 0, 0, 0},
      {"PodcastKeepDownloadsLabel", 0, 0, 0, 0},
      {"PodcastSelectedEpisodeStatic", 0, 0, 0, 0},
      {"PodcastSelectedEpisodeCanvas", 0, 0, 300, 0},
      {"PodcastTrackPrepStatic", 0, 0, 0, 0},
      {"PodcastTrackPrepMenu", 0, 0, 0, 0},

      {"PodcastKeepDownloadsLabel1", 0, 0, 0, 0},
      {"PodcastLimitEpisodesMenu", 0, 0, 0, 0},
      {"PodcastReverseCheckbox", 0, 0, 0, 0},
      {"Separator5", 0, 0, 0, 0},
      {"PodcastSelectLabel", 0, 0, 0, 0},
      {"PodcastSelectOrderMenu", 0, 0, 0, 0},
      {"PodcastSelectDurationLabel", 0, 0, 0, 0},
      {"PodcastSelectDurationMenu", 0, 0, 0, 0},
      {"PodcastSelectDurationField", 0, 0, 0, 0},
      {"PodcastSelectPlaycountLabel", 0, 0, 0, 0},
      {"PodcastSelectPlaysMenu", 0, 0, 0, 0},
      {"PodcastHelpLabel", 0, 0, 0, 0},
      {"PodcastSelectTitleLabel", 0, 0, 0, 0},
      {"PodcastSelectTitleMenu", 0, 0, 0, 0},
      {"PodcastSelectTitleField", 0, 0, 0, 0},
      {"PodcastEpisodeListbox", 0, 0, 300, 200},
      {"PodcastCueButton", 0, 200, 0, 0},
      {"PodcastPlayButton", 0, 200, 0, 0},
      {"PodcastElapsedLabel", 0, 200, 0, 0},
      {"PodcastPlayerSlider", 0, 200, 300, 0},
      {"PodcastPlayerNotice", 0, 200, 300, 0},
      {"PodcastRemainingLabel", 300, 200, 0, 0},
      {"PodcastEpisodeDescField", 0, 200, 300, 0},

      {"PodcastXMLField", 0, 0, 300, 200},
  };
  // Catches a control added to one table and forgotten in the other.
  ASSERT_EQ(rows.size(), PodcastControls().size());

  // Where each control is at the design size, every tab shown in turn (a caption wider
  // than its box has already widened it).
  std::map<std::string, QRect> before;
  // Controls of a tab are recorded only while it is in front. Those on the page itself are
  // recorded in each pass, and the last pass stands.
  for (int tab = 0; tab < 3; ++tab) {
    showTab(tab);
    for (const PodcastControl& c : PodcastControls())
      if (c.tab == tab || c.tab == kOnPage) before[c.name] = ui::windowRect(control(c.name));
  }
  harness_->grow(300, 200);
  // The tabs are shown again after the growth, so that each is laid out at the new size before it
  // is compared.
  for (int tab = 0; tab < 3; ++tab) {
    showTab(tab);
    std::vector<page_checks::Move> shown;
    for (const page_checks::Move& row : rows) {
      const std::string name = row.control.label();
      // The iterator is dereferenced at once, so each row's name has to be present in
      // PodcastControls().
      const auto* c =
          &*std::find_if(PodcastControls().begin(), PodcastControls().end(),
                         [&](const PodcastControl& p) { return std::string(p.name) == name; });
      // Controls on the page itself are checked once, along with tab 0, rather than again for each
      // tab.
      if (c->tab == tab || (c->tab == kOnPage && tab == 0)) shown.push_back(row);
    }
    page_checks::expectMovedBy(harness_->root(), shown, before);
  }
}

TEST_F(PodcastsPageTest, writesAPictureOfEachTab) {
  const std::vector<std::pair<int, QString>> tabs = {
      {PodcastsPage::SettingsTab, "page-9-podcasts-settings.png"},
      {PodcastsPage::EpisodesTab, "page-9-podcasts-episodes.png"},
      {PodcastsPage::FeedXmlTab, "page-9-podcasts-feed-xml.png"},
  };
  // What each picture shows: its tab in front with that tab's controls, no channel, so
  // only the channel list and its plus button take input.
  const std::map<int, std::pair<QString, QWidget*>> shownOn = {
      {PodcastsPage::SettingsTab, {"Settings", page_->PodcastURLField}},
      {PodcastsPage::EpisodesTab, {"Episodes", page_->PodcastEpisodeListbox}},
      {PodcastsPage::FeedXmlTab, {"Feed XML", page_->PodcastXMLField}},
  };
  for (const auto& [tab, file] : tabs) {
    showTab(tab);
    EXPECT_TRUE(harness_->grab(file)) << file;
    // Adds the picture's name to failures from here to the end of this pass; the check above
    // prints it itself.
    SCOPED_TRACE(file.toStdString());
    EXPECT_EQ(page_->PodcastTabPanel->tabText(page_->PodcastTabPanel->currentIndex()),
              shownOn.at(tab).first);
    // With Episodes in front, for example, PodcastEpisodeListbox must be visible and the URL and
    // XML fields must not.
    for (const auto& [other, shown] : shownOn)
      EXPECT_EQ(shown.second->isVisible(), other == tab) << shown.first.toStdString();
    EXPECT_EQ(page_->PodcastListbox->listCount(), 0);
    EXPECT_TRUE(page_->PodcastListbox->isEnabled());
    EXPECT_TRUE(page_->NewPodcastButton->isEnabled());
    EXPECT_FALSE(page_->DeletePodcastButton->isEnabled());
  }
  // Enabled state and text can be read from hidden widgets, so these checks run once, whichever
  // tab was left in front.
  EXPECT_FALSE(page_->PodcastURLField->isEnabled());
  EXPECT_TRUE(page_->PodcastURLField->text().isEmpty());
  EXPECT_FALSE(page_->PodcastURLGetButton->isEnabled());
  EXPECT_EQ(page_->PodcastEpisodeListbox->listCount(), 0);
  EXPECT_FALSE(page_->PodcastPlayButton->isEnabled());
  EXPECT_TRUE(page_->PodcastXMLField->toPlainText().isEmpty());
}
