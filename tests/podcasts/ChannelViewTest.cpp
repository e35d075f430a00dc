/*
 * Checks what PodcastModule does when the page's selected row has no channel behind it, both for a
 * row beyond the list and for no selection at all. The module's state is static, so it is reset
 * before and after each test, and a recording view notes the page calls made.
 */
#include <gtest/gtest.h>

#include "podcasts/PodcastModule.h"
#include "support/QtPrinters.h"
#include "support/RecordingPodcastView.h"

namespace {

class ChannelViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PodcastModule::ResetState();
    PodcastModule::SetPodcastPageView(&view_);
  }
  void TearDown() override {
    // The module was given the bare address of view_, so that is withdrawn before the fixture
    // destroys the view.
    PodcastModule::SetPodcastPageView(nullptr);
    PodcastModule::ResetState();
  }
  RecordingPodcastView view_;
};

}  // namespace

// A row that no channel stands behind ends the showing before anything changes; the guard
// is down again after every way out.
TEST_F(ChannelViewTest, aRowPastTheChannelsChangesNothing) {
  const auto shown = std::make_shared<PodcastChannelClass>();
  PodcastModule::SelectedPodcast = shown;
  view_.selectedChannelRow = 2;
  PodcastModule::PodcastListboxChange();
  EXPECT_EQ(PodcastModule::SelectedPodcast, shown);
  EXPECT_TRUE(view_.calls.isEmpty());
  EXPECT_FALSE(PodcastModule::PodcastListBoxChanging);

  // Row 2 is still selected, so the address on the page must not reach the shown channel.
  view_.settings.URL = "http://x";
  PodcastModule::PodcastInterfaceChange();
  EXPECT_TRUE(shown->URL.isEmpty());
}

TEST_F(ChannelViewTest, withoutAShownChannelTheEpisodeListIsEmptiedAndTheTrackForgotten) {
  PodcastModule::selectedTrack = "/music/ep.mp3";
  view_.selectedChannelRow = -1;
  PodcastModule::PodcastListboxChange();
  EXPECT_EQ(PodcastModule::SelectedPodcast, nullptr);
  EXPECT_EQ(view_.calls, (QStringList{"SetDeleteButtonEnabled(false)", "ShowEmptyPage()"}));
  view_.calls.clear();
  PodcastModule::DisplayEpisodes();
  EXPECT_EQ(view_.calls, QStringList{"DeleteAllEpisodeRows()"});
  EXPECT_TRUE(PodcastModule::selectedTrack.isEmpty());
}
