/*
 * Checks how a parsed feed is joined with what the disk holds: file names, download state,
 * durations read from audio files, and the stored play state. Most tests put files in the
 * channel's folder first, then parse a feed and read the resulting episodes. Two tests let a
 * second parse run inside the first, at the point where it yields to the event loop, and expect
 * the first to give up. The last ones look at the page refresh and at saving.
 */
#include <QTimer>

#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastPageView.h"
#include "podcasts/PodcastStation.h"
#include "support/AudioFixtures.h"
#include "support/RecordingPodcastView.h"

class EpisodeStateTest : public PodcastStation {};

TEST_F(EpisodeStateTest, namesEachEpisodesFileByTitleAndKeyAndReadsItsState) {
  const PodcastChannel channel = addChannel();
  const QString folder = episodesFolder(channel);
  // Keyed names: the title's file-name part, " [", 8 hex digits of the key's MD5, "]".
  ASSERT_TRUE(putFile(channel, "News- 1-2 [0cc175b9].mp3", 20000));
  // A name ending in .download makes the episode queued (-1), and one ending in .failed makes it
  // failed (1). The size of such a file is not used.
  ASSERT_TRUE(putFile(channel, "Weekly [a95dcb8a].mp3.download", 100));
  ASSERT_TRUE(putFile(channel, "Weekly [62d7d518].mp3.failed", 60));
  ASSERT_TRUE(putFile(channel, "Talk [8277e091].M4A", 30000));
  // Written before names carried the key: one that a single episode maps to is its file;
  // one that two same-title episodes map to belongs to neither.
  ASSERT_TRUE(putFile(channel, "Old.mp3", 16385));
  ASSERT_TRUE(putFile(channel, "Weekly.mp3", 18000));
  ASSERT_TRUE(putFile(channel, "notes.txt", 5));

  // The feed order fixes the order of the expected table below. In the first title ":" and "/"
  // become "-" for the file name, and the query after ".mp3" in the address is not taken into the
  // extension.
  parse(channel, rss(item("News: 1/2", "a", "https://a.example/a.mp3?dl=1") +
                     item("Weekly", "w1", "https://a.example/w1.mp3") +
                     item("Weekly", "w2", "https://a.example/w2.mp3") +
                     item("Talk", "d", "https://a.example/d.aac") +
                     item("Old", "e", "https://a.example/e.mp3",
                          "<itunes:duration>1:00</itunes:duration>")));

  // Each entry is the name the episode maps to, even if no such file exists. The .aac address
  // gives the name .m4a, and the file spelled .M4A does not count for it, so Talk stays at 0.
  const struct {
    const char* file;
    qint64 downloaded;
  } expected[] = {
      {"News- 1-2 [0cc175b9].mp3", 20000},
      {"Weekly [a95dcb8a].mp3", -1},
      {"Weekly [62d7d518].mp3", 1},
      {"Talk [8277e091].m4a", 0},
      {"Old.mp3", 16385},
  };
  ASSERT_EQ(channel->Episodes.size(), std::size(expected));
  QStringList names;
  for (size_t k = 0; k < std::size(expected); ++k) {
    const PodcastEpisodeClass& episode = *channel->Episodes[k];
    SCOPED_TRACE(expected[k].file);
    EXPECT_EQ(episode.downloadedFilePath, folder + u'/' + expected[k].file);
    EXPECT_EQ(episode.enclosureFiledPath, folder + u'/' + expected[k].file + ".download");
    EXPECT_EQ(episode.downloaded, expected[k].downloaded);
    names.append(expected[k].file);
  }
  // One list holds the mapped names in feed order, the other the audio files found in the folder,
  // in their spelling on disk. The second is sorted here because its order is not part of the
  // check. It leaves out the .download, .failed and .txt files but keeps Weekly.mp3, which no
  // episode claims.
  EXPECT_EQ(channel->epFileNamesFromFeed, names);
  EXPECT_EQ(channel->episodesFolder, folder);
  QStringList listed = channel->epFileNames;
  listed.sort();
  EXPECT_EQ(listed, (QStringList{"News- 1-2 [0cc175b9].mp3", "Old.mp3", "Talk [8277e091].M4A",
                                 "Weekly.mp3"}));
}

TEST_F(EpisodeStateTest, catchesUpWithTheFolderWithoutReadingTheFeedAgain) {
  const PodcastChannel channel = addChannel();
  parse(channel, rss(item("One", "a", "https://a.example/1.mp3")));
  // Copies the pointers, so the comparison after the update shows that the very same episode
  // objects are still in the list, not equal copies.
  const std::vector<PodcastEpisode> held = channel->Episodes;
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0]->downloaded, 0);
  ASSERT_TRUE(putFile(channel, "One [0cc175b9].mp3", 17000));
  // The feed text changed but is not taken: only the folder and the state are.
  channel->RAWfeed = rss(item("Other", "b", "https://a.example/2.mp3"));
  // A mark left from before. It must be gone after the update, since the episode's file is now in
  // the folder.
  channel->EpisodeIdxsNeedingDownload = {0};
  channel->UpdateLocalState();
  EXPECT_EQ(channel->Episodes, held);
  EXPECT_EQ(held[0]->downloaded, 17000);
  EXPECT_EQ(channel->epFileNames, QStringList{"One [0cc175b9].mp3"});
  EXPECT_TRUE(channel->EpisodeIdxsNeedingDownload.empty());
}

TEST_F(EpisodeStateTest, readsTheLengthOfADownloadedFileWhoseFeedGaveNone) {
  const PodcastChannel channel = addChannel();
  // The folder must exist before the audio file can be written, as no parse has run yet.
  QDir().mkpath(episodesFolder(channel));
  ASSERT_TRUE(testaudio::makeEncoded(episodesFolder(channel) + "/Tide [913ac19d].mp3", 10.0));
  // Only the first item lacks a duration, so its length has to come from the 10 s file. The second
  // has no file and keeps the feed's value: 3600 + 2 * 60 + 3 = 3723 s.
  parse(channel, rss(item("Tide", "ep12", "https://a.example/tide.mp3") +
                     item("Far", "ep13", "https://a.example/far.mp3",
                          "<itunes:duration>1:02:03</itunes:duration>")));
  ASSERT_EQ(channel->Episodes.size(), 2u);
  EXPECT_EQ(channel->Episodes[0]->duration, "0:10");
  EXPECT_EQ(channel->Episodes[0]->DurationSeconds, 10);
  // Confirms that the encoded file is large enough to count as a whole download.
  EXPECT_GT(channel->Episodes[0]->downloaded, 16384);
  EXPECT_EQ(channel->Episodes[1]->duration, "1:02:03");
  EXPECT_EQ(channel->Episodes[1]->DurationSeconds, 3723);
}

TEST_F(EpisodeStateTest, carriesTheStoredStateOfTheFirstEntryOfEachKey) {
  const PodcastChannel channel = addChannel();
  QDir().mkpath(episodesFolder(channel));
  // Tab-separated fields: key, checked, play count, last played, title. "EP1" and "ep1" are the
  // same key, as case does not count, and the first line wins: 3 plays, not 9.
  ASSERT_TRUE(writeFile(episodesFolder(channel) + "/list.txt",
                        "EP1\tFalse\t3\t12/01/2026 10:00\tOne\t\t\t\n"
                        "ep1\tTrue\t9\t12/02/2026 10:00\tOne\t\t\t\n"
                        "ep2\tTrue\t1\t12/03/2026 10:00\tTwo\t\t\t\n"));
  parse(channel, rss(item("One", "ep1", "https://a.example/1.mp3") +
                     item("Two", "ep2", "https://a.example/2.mp3") +
                     item("Three", "ep3", "https://a.example/3.mp3")));
  ASSERT_EQ(channel->Episodes.size(), 3u);
  EXPECT_FALSE(channel->Episodes[0]->Checked);
  EXPECT_EQ(channel->Episodes[0]->playCount, 3);
  EXPECT_EQ(channel->Episodes[0]->lastPlayed, "12/01/2026 10:00");
  EXPECT_EQ(channel->Episodes[1]->playCount, 1);
  // There is no stored line for ep3, so it starts checked and unplayed.
  EXPECT_TRUE(channel->Episodes[2]->Checked);
  EXPECT_EQ(channel->Episodes[2]->playCount, 0);
  // The first episode is unchecked: the selection takes the second.
  EXPECT_EQ(channel->SelectedEpisodeIdx, 1);
}

TEST_F(EpisodeStateTest, aParseThatRunsDuringTheYieldEndsTheOuterPass) {
  // Every reading of the clock is a second later, so every duration reading yields.
  double now = 0;
  // The code under test decides by this clock when to yield. Moving it on by a second at each
  // reading makes the yield certain instead of dependent on the speed of the machine.
  PodcastModule::SetMonotonicClock([&now] { return now += 1; });
  const PodcastChannel channel = addChannel();
  QDir().mkpath(episodesFolder(channel));
  for (const char* name : {"/A [0cc175b9].mp3", "/B [92eb5ffe].mp3"})
    ASSERT_TRUE(testaudio::makeEncoded(episodesFolder(channel) + name, 1.0));
  // Gives the channel a known list first. Z has no file, so there is no length to read here.
  parse(channel, rss(item("Z", "z", "https://a.example/z.mp3")));

  const QByteArray changed =
      rss(item("A", "a", "https://a.example/a.mp3") + item("B", "b", "https://a.example/b.mp3") +
          item("Z", "z", "https://a.example/z.mp3"));
  const QByteArray newer =
      rss(item("C", "c", "https://a.example/c.mp3") + item("A", "a", "https://a.example/a.mp3") +
          item("B", "b", "https://a.example/b.mp3") + item("Z", "z", "https://a.example/z.mp3"));
  int inner = 0;
  // A zero timer fires only when events are processed, which happens when the parse below yields.
  // The inner parse therefore runs in the middle of the outer one.
  QTimer::singleShot(0, [&] {
    ++inner;
    parse(channel, newer);
  });
  // A and B have audio files and no duration in the feed, so this pass has lengths to read and
  // yields while doing so.
  parse(channel, changed);

  // Without this check the test could pass with no nesting at all.
  ASSERT_EQ(inner, 1);
  // Four episodes with C in front is the inner feed; the outer one had three. A file path on each
  // shows that the inner pass ran to its end.
  ASSERT_EQ(channel->Episodes.size(), 4u);
  EXPECT_EQ(channel->Episodes[0]->title, "C");
  for (const PodcastEpisode& episode : channel->Episodes)
    EXPECT_FALSE(episode->downloadedFilePath.isEmpty()) << episode->title.toStdString();
  // Only the inner parse marked: C against A, B and Z. The outer pass stopped and added
  // no marks of its own.
  EXPECT_EQ(channel->EpisodeIdxsNeedingDownload, (std::vector<qint64>{0}));
}

TEST_F(EpisodeStateTest, aParseOfTheSameFeedDuringTheYieldAlsoEndsTheOuterPass) {
  double now = 0;
  PodcastModule::SetMonotonicClock([&now] { return now += 1; });
  const PodcastChannel channel = addChannel();
  QDir().mkpath(episodesFolder(channel));
  ASSERT_TRUE(testaudio::makeEncoded(episodesFolder(channel) + "/A [0cc175b9].mp3", 1.0));
  // Parses the text the channel already holds, so the episodes stay the same. The outer pass must
  // still notice that another parse ran.
  QTimer::singleShot(0, [&] { channel->ParseXMLtoChannel(); });
  parse(channel,
        rss(item("A", "a", "https://a.example/a.mp3") + item("B", "b", "https://a.example/b.mp3") +
            item("Z", "z", "https://a.example/z.mp3")));
  // One name per episode, in list order: the outer pass added none after the inner one.
  EXPECT_EQ(channel->epFileNamesFromFeed,
            (QStringList{"A [0cc175b9].mp3", "B [92eb5ffe].mp3", "Z [fbade9e3].mp3"}));
  EXPECT_EQ(channel->Episodes[0]->duration, "0:01");
}

TEST_F(EpisodeStateTest, refreshesThePageOnlyForTheShownChannel) {
  RecordingPodcastView view;
  PodcastModule::SetPodcastPageView(&view);
  const PodcastChannel hidden = addChannel(QStringLiteral("Hidden"), QStringLiteral("H1"));
  const PodcastChannel shown = addChannel(QStringLiteral("Shown"), QStringLiteral("S1"));
  // The rows are matched by channel name: Hidden is row 0, Shown is row 1 and the selected one.
  view.channelRows = QStringList{"Hidden", "Shown"};
  view.selectedChannelRow = 1;
  view.lastDownloaded = "Received: earlier";

  // A channel that is not shown gets its row redrawn and nothing else; the details on the page
  // belong to the other channel.
  parse(hidden, rss(item("T", "t", "https://a.example/t.mp3")));
  EXPECT_EQ(view.calls, (QStringList{"RedrawChannelRow(0)"}));

  view.calls.clear();
  shown->FeedLastChecked = "2026-12-15 06:00:00";
  shown->LatestDownload = "Tide";
  // The feed's own title, "Shown Show", goes to the title label, while the row is still found
  // under the name "Shown".
  parse(shown, rss(item("T", "t", "https://a.example/t.mp3"),
                   "<title>Shown "
                   "Show</title><link>https://s.example</link><description>About</description>"));
  EXPECT_TRUE(view.calls.contains("RedrawChannelRow(1)"));
  EXPECT_EQ(view.title, "Shown Show");
  EXPECT_EQ(view.link, "https://s.example");
  EXPECT_EQ(view.description, "About");
  EXPECT_EQ(view.lastChecked, "Last checked: 2026-12-15 06:00:00");
  EXPECT_EQ(view.latestDownload, "Tide");
  // No receipt yet: the label keeps its text.
  EXPECT_EQ(view.lastDownloaded, "Received: earlier");
  // The flag must be down again after the refresh.
  EXPECT_FALSE(PodcastModule::PodcastListBoxChanging);
  // Detaches the local view before it is destroyed.
  PodcastModule::SetPodcastPageView(nullptr);
}

TEST_F(EpisodeStateTest, savesTheChannelAfterPlayMarks) {
  const PodcastChannel channel = addChannel();
  parse(channel, rss(item("T", "t", "https://a.example/t.mp3")));
  const QString settings = podcastsFolder() + u'/' + channel->FolderName + "/settings.txt";
  // A plain parse writes no settings, so the file found at the end comes from the second parse.
  ASSERT_FALSE(QFileInfo::exists(settings));
  // The request is used up by the parse: it clears the flag and saves the channel, so the next
  // parse does not mark again.
  channel->MarkPlayed = true;
  channel->ParseXMLtoChannel();
  EXPECT_FALSE(channel->MarkPlayed);
  // Completes pending saves before the file is looked for.
  PodcastModule::FinishSaves();
  EXPECT_TRUE(QFileInfo::exists(settings));
}
