/*
 * Pins the values new podcast records start with and the byte range that IsBrokenDownload accepts.
 */
#include <gtest/gtest.h>

#include "podcasts/PodcastModule.h"

TEST(PodcastRecords, newChannelAndEpisodeStartFromTheirCreationValues) {
  const PodcastChannelClass channel;
  EXPECT_EQ(channel.Name, "New Podcast");
  EXPECT_EQ(channel.CheckEveryMinutes, 30);
  EXPECT_EQ(channel.FeedLastChecked, "Never");
  EXPECT_EQ(channel.LimitEpisodes, 9999);
  EXPECT_EQ(channel.KeepEpisodes, 0);
  EXPECT_TRUE(channel.FirstURLGet);
  // Index 0 goes with a null SelectedEpisode here, so the index alone does not show that an
  // episode is selected.
  EXPECT_EQ(channel.SelectedEpisodeIdx, 0);
  EXPECT_FALSE(channel.SelectedEpisode);
  EXPECT_TRUE(channel.image.isNull());

  const PodcastEpisodeClass episode;
  EXPECT_TRUE(episode.Checked);
  EXPECT_EQ(episode.playCount, 0);
  EXPECT_EQ(episode.downloaded, 0);
  EXPECT_EQ(episode.idx, 0);
}

TEST(PodcastRecords, aBrokenDownloadIsOneTo16384Bytes) {
  const struct {
    qint64 downloaded;
    bool broken;
  } cases[] = {{-1, false}, {0, false}, {1, true}, {16384, true}, {16385, false}};
  // The rows sit on both sides of each limit.
  for (const auto& c : cases) EXPECT_EQ(IsBrokenDownload(c.downloaded), c.broken) << c.downloaded;
}
