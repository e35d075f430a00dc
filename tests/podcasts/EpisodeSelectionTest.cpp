/*
 * Checks how a channel picks its selected episode, when that choice reaches the page, and how its
 * episode list is sorted. The tests start from the same five-episode channel and change only the
 * fields a case is about, so the expected index follows from that change. Selection results are
 * read from the channel, or from the module's shown podcast and a recording view when the page is
 * involved.
 */
#include <functional>

#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastPageView.h"
#include "support/RecordingPodcastView.h"
#include "support/TestStation.h"

namespace {

// Five episodes in feed order, all checked, with an address, never fetched, 30 minutes
// long, never played, titled "Part 1" … "Part 5".
PodcastChannel fiveEpisodes() {
  auto channel = std::make_shared<PodcastChannelClass>();
  channel->Serial = QStringLiteral("S1");
  for (int k = 1; k <= 5; ++k) {
    auto episode = std::make_shared<PodcastEpisodeClass>();
    episode->title = QStringLiteral("Part %1").arg(k);
    episode->enclosure = QStringLiteral("https://a.example/%1.mp3").arg(k);
    episode->DurationSeconds = 1800;
    // idx counts from 1, while SelectedEpisodeIdx is a position in the list and counts from 0.
    episode->idx = k;
    channel->Episodes.push_back(episode);
  }
  return channel;
}

}  // namespace

class EpisodeSelectionTest : public TestStation {};

TEST_F(EpisodeSelectionTest, choosesByTheChannelsRules) {
  using Setup = std::function<void(PodcastChannelClass&)>;
  // Lets a case change episode 0, the default choice. If the change disqualifies it, the selection
  // moves on to index 1.
  const auto first = [](PodcastChannelClass& c) -> PodcastEpisodeClass& { return *c.Episodes[0]; };
  const struct {
    const char* name;
    Setup setup;
    qint64 selected;
  } cases[] = {
      {"first qualifying", [](auto&) {}, 0},
      {"no episodes", [](auto& c) { c.Episodes.clear(); }, -1},
      {"limit 0 leaves no candidate", [](auto& c) { c.LimitEpisodes = 0; }, -1},
      {"last within the limit",
       [](auto& c) {
         // The limit cuts the list before the order counts: of the first three episodes the last
         // one is index 2, not 4.
         c.SelectOrder = true;
         c.LimitEpisodes = 3;
       },
       2},
      {"last of all", [](auto& c) { c.SelectOrder = true; }, 4},
      {"limit 1 first", [](auto& c) { c.LimitEpisodes = 1; }, 0},
      {"limit 1 last",
       [](auto& c) {
         // With one candidate left, first and last are the same episode.
         c.LimitEpisodes = 1;
         c.SelectOrder = true;
       },
       0},
      {"last skips what fails",
       [](auto& c) {
         // The search runs backwards from the end, so a failing index 4 leads to 3.
         c.SelectOrder = true;
         c.Episodes[4]->Checked = false;
       },
       3},
      {"unchecked", [&](auto& c) { first(c).Checked = false; }, 1},
      {"only one, unchecked",
       [](auto& c) {
         // When nothing qualifies, the index is -1 and the selected episode is null.
         c.Episodes.resize(1);
         c.Episodes[0]->Checked = false;
       },
       -1},
      {"no address", [&](auto& c) { first(c).enclosure.clear(); }, 1},
      {"queued", [&](auto& c) { first(c).downloaded = -1; }, 0},
      {"failed", [&](auto& c) { first(c).downloaded = 1; }, 1},
      {"broken at 16,384 bytes", [&](auto& c) { first(c).downloaded = 16384; }, 1},
      {"whole at 16,385 bytes", [&](auto& c) { first(c).downloaded = 16385; }, 0},
      {"longer than, equal fails",
       [&](auto& c) {
         // The comparison is strict: the four episodes of exactly 1800 s fail and only the one of
         // 1801 s passes.
         c.SelectDurationSeconds = 1800;
         c.Episodes[1]->DurationSeconds = 1801;
       },
       1},
      {"shorter than, equal fails",
       [&](auto& c) {
         // SelectDuration turns the test round to shorter than, still strict: 1799 passes, 1800
         // does not.
         c.SelectDuration = true;
         c.SelectDurationSeconds = 1800;
         c.Episodes[1]->DurationSeconds = 1799;
       },
       1},
      {"unknown duration passes both ways",
       [&](auto& c) {
         // The other four, at 1800 s, are not below 60. Only the episode with duration 0, which
         // stands for unknown, is left.
         c.SelectDuration = true;
         c.SelectDurationSeconds = 60;
         c.Episodes[2]->DurationSeconds = 0;
       },
       2},
      {"plays fewer than 1",
       [&](auto& c) {
         // Counts 1 and 2 are not below 1, so the first episode that was never played wins, at
         // index 2.
         c.SelectPlays = 1;
         first(c).playCount = 1;
         c.Episodes[1]->playCount = 2;
       },
       2},
      {"any plays", [&](auto& c) { first(c).playCount = 50; }, 0},
      {"title contains, case ignored",
       [](auto& c) {
         // The rule and the title differ in case on purpose; only index 2 contains the text.
         c.SelectTitleText = "part 3";
         c.Episodes[2]->title = "PART 3 Live";
       },
       2},
      {"title does not contain",
       [](auto& c) {
         // SelectTitle turns the rule into an exclusion: "Part 1" drops out and index 1 follows.
         c.SelectTitle = true;
         c.SelectTitleText = "PART 1";
       },
       1},
      {"empty title text, either way", [](auto& c) { c.SelectTitle = true; }, 0},
  };
  for (const auto& c : cases) {
    // A fresh channel for each case keeps one setup from affecting the next.
    const PodcastChannel channel = fiveEpisodes();
    c.setup(*channel);
    channel->GetSelectedEpisode();
    EXPECT_EQ(channel->SelectedEpisodeIdx, c.selected) << c.name;
    if (c.selected < 0)
      EXPECT_FALSE(channel->SelectedEpisode) << c.name;
    else
      EXPECT_EQ(channel->SelectedEpisode, channel->Episodes[size_t(c.selected)]) << c.name;
  }
}

TEST_F(EpisodeSelectionTest, showsTheChoiceOnlyWhenThePageShowsTheChannel) {
  RecordingPodcastView view;
  PodcastModule::SetPodcastPageView(&view);
  const PodcastChannel channel = fiveEpisodes();
  // The page holds its own channel object, not the one that selects. They are matched by Serial
  // without regard to case, "S1" against "s1".
  PodcastModule::SelectedPodcast = fiveEpisodes();
  PodcastModule::SelectedPodcast->Serial = "s1";
  channel->SelectOrder = true;

  // Both conditions are needed, a selected row and a matching serial. Here the serial matches but
  // no row is selected; below there is a row but the serial differs. Neither call may touch the
  // view or the shown podcast's index.
  channel->GetSelectedEpisode();  // no row selected
  PodcastModule::SelectedPodcast->Serial = "OTHER";
  view.selectedChannelRow = 0;
  channel->GetSelectedEpisode();  // another channel shown
  EXPECT_TRUE(view.calls.isEmpty());
  EXPECT_EQ(PodcastModule::SelectedPodcast->SelectedEpisodeIdx, 0);

  PodcastModule::SelectedPodcast->Serial = "s1";
  // The shown podcast still has the default order, which would pick 0, so the 4 can only have been
  // copied from the channel.
  channel->GetSelectedEpisode();
  EXPECT_EQ(view.calls, (QStringList{"RedrawSelectedEpisode()"}));
  EXPECT_EQ(PodcastModule::SelectedPodcast->SelectedEpisodeIdx, 4);
  // The view is local to this test, so the module must let go of it before it goes out of scope.
  PodcastModule::SetPodcastPageView(nullptr);
}

TEST_F(EpisodeSelectionTest, sortsByColumnWithReverseTurningTies) {
  const auto sorted = [](qint64 column, bool reverse,
                         const std::function<void(PodcastChannelClass&)>& setup) {
    const PodcastChannel channel = fiveEpisodes();
    // Runs before the shuffle below, so Episodes[k] is still the episode with idx k + 1.
    setup(*channel);
    channel->Reverse = reverse;
    std::reverse(channel->Episodes.begin() + 1, channel->Episodes.end() - 1);  // 1 4 3 2 5
    channel->SortEpisodes(column);
    std::vector<qint64> order;
    for (const PodcastEpisode& episode : channel->Episodes) order.push_back(episode->idx);
    return order;
  };
  const auto none = [](PodcastChannelClass&) {};
  const auto plays = [](PodcastChannelClass& c) {
    c.Episodes[0]->playCount = 2;  // idx 1
    c.Episodes[3]->playCount = 1;  // idx 4
  };
  // Texts, not dates: "10/…" sorts before "9/…"; letter case does not count.
  const auto lastPlayed = [](PodcastChannelClass& c) {
    c.Episodes[0]->lastPlayed = "9/30/2026";
    c.Episodes[1]->lastPlayed = "10/01/2026 am";
    c.Episodes[2]->lastPlayed = "10/01/2026 AM";
  };
  using Order = std::vector<qint64>;
  EXPECT_EQ(sorted(0, false, none), (Order{1, 2, 3, 4, 5}));
  EXPECT_EQ(sorted(0, true, none), (Order{5, 4, 3, 2, 1}));
  // Plays are 2 for idx 1, 1 for idx 4 and 0 for the rest. Fewest come first, and the three ties
  // follow in ascending order.
  EXPECT_EQ(sorted(4, false, plays), (Order{2, 3, 5, 4, 1}));
  // Reverse turns only the ties, 2 3 5 into 5 3 2; 4 and 1 stay last because their counts differ.
  EXPECT_EQ(sorted(4, true, plays), (Order{5, 3, 2, 4, 1}));
  // Empty texts sort first (4, 5), then the equal "10/01/2026 am" and "AM" (2, 3), then
  // "9/30/2026" (1). Reverse turns each of the two pairs but not the groups.
  EXPECT_EQ(sorted(5, false, lastPlayed), (Order{4, 5, 2, 3, 1}));
  EXPECT_EQ(sorted(5, true, lastPlayed), (Order{5, 4, 3, 2, 1}));
  // These columns have no sort, so the shuffled order must come back untouched.
  for (qint64 column : {1, 2, 3, 6, -1})
    EXPECT_EQ(sorted(column, false, none), (Order{1, 4, 3, 2, 5}));
}
