#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <optional>

#include "engine/timing/TrackProperties.h"
#include "podcasts/DownloadStation.h"
#include "support/AudioFixtures.h"
#include "trackprep/TrackPrepRun.h"

namespace {

class ArchiveTest : public DownloadStation {
 protected:
  void SetUp() override {
    DownloadStation::SetUp();
    channel = addChannel("Cast", "S1");
  }
  PodcastEpisode entry(const QString& title, const QString& key = {}) {
    auto made = std::make_shared<PodcastEpisodeClass>();
    made->title = title;
    made->guid = key.isEmpty() ? title : key;
    channel->EpisodeReferences.push_back(made);
    return made;
  }
  QStringList titles(const std::vector<PodcastEpisode>& entries) const {
    QStringList list;
    for (const PodcastEpisode& e : entries) list << e->title + "|" + e->guid;
    return list;
  }
  PodcastChannel channel;
};

// The entry whose episode file the name is moves to the archive list, found whatever the
// letter case, with ":" and "/" of its title, with the key suffix that tells same-titled
// episodes apart, and with ".mp3" inside its title; one entry per call.
TEST_F(ArchiveTest, movesTheEntryWhoseEpisodeFileTheNameIs) {
  const QString keyed =
      " [" + QCryptographicHash::hash("k2", QCryptographicHash::Md5).toHex().left(8) + "]";
  const struct {
    QString name;
    QString moved;  // "title|key", empty for none
  } cases[] = {
      {"GONE.MP3", "Gone|Gone"},
      {"News- 1-2.mp3", "News: 1/2|News: 1/2"},
      {"Same" + keyed + ".m4a", "Same|k2"},
      {"Live.mp3 Edit.mp3", "Live.mp3 Edit|Live.mp3 Edit"},
      {"Twin.mp3", "Twin|t1"},
      {"Twin.mp3", "Twin|t2"},
      {"Twin.mp3", ""},
      {"Nothing.mp3", ""},
  };
  for (const char* title : {"Gone", "News: 1/2", "Live.mp3 Edit"}) entry(title);
  entry("Same", "k1");
  entry("Same", "k2");
  entry("Twin", "t1");
  entry("Twin", "t2");
  QStringList archived;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const QStringList before = titles(channel->EpisodeReferences);
    channel->ArchiveIt(c.name);
    if (c.moved.isEmpty()) {
      EXPECT_EQ(titles(channel->EpisodeReferences), before);
    } else {
      QStringList after = before;
      after.removeOne(c.moved);
      EXPECT_EQ(titles(channel->EpisodeReferences), after);
      archived << c.moved;
    }
    EXPECT_EQ(titles(channel->ArchiveEpisodes), archived);
  }
}

// The moved entry is the same object, and the channel's files hold it in the archive list.
TEST_F(ArchiveTest, theMovedEntryIsSavedInTheArchiveList) {
  const PodcastEpisode gone = entry("Gone");
  gone->playCount = 4;
  channel->ArchiveIt("Gone.mp3");
  ASSERT_EQ(channel->ArchiveEpisodes.size(), 1u);
  EXPECT_EQ(channel->ArchiveEpisodes[0], gone);
  const QByteArray list = readFile(channel->episodesFolder + "/Archive/list.txt");
  EXPECT_TRUE(list.startsWith("Gone\tTrue\t4\t")) << list.toStdString();
}

// Preparation goes through track prep's queue with the channel's preset (letter case
// ignored); `done` always comes, at once when the channel prepares nothing, and after the
// queue's turn otherwise, whether or not a preset of that name is still there.
TEST_F(ArchiveTest, preparesWithTheChannelsPresetAndAlwaysSaysWhenDone) {
  const QString file = channel->episodesFolder + "/Ep.mp3";
  ASSERT_TRUE(testaudio::makeEncoded(file, 6));
  const QByteArray original = readFile(file);
  for (const char* none : {"", "Don't process", "DON'T PROCESS"}) {
    SCOPED_TRACE(none);
    channel->TrackPrep = none;
    bool done = false;
    channel->DoTrackPrep(file, [&] { done = true; });
    EXPECT_TRUE(done) << "at once";
  }
  channel->TrackPrep = "No Such Preset";
  bool done = false;
  channel->DoTrackPrep(file, [&] { done = true; });
  EXPECT_FALSE(done) << "the queue's turn first";
  ASSERT_TRUE(waitFor([&] { return done; }));
  EXPECT_EQ(readFile(file), original);

  channel->TrackPrep = "LIGHT OVERLAP";
  done = false;
  channel->DoTrackPrep(file, [&] { done = true; });
  ASSERT_TRUE(waitFor([&] { return done; }));
  TrackProperties properties;
  ASSERT_EQ(SaveRestoreResources::ReadProperties(file, properties),
            SaveRestoreResources::TrailerStatus::Found);
  EXPECT_EQ(properties.process, "240:0:40:36:20");
}

}  // namespace
