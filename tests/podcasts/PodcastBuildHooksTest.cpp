/*
 * Runs FormatSegment::GetPodcast through the registered podcast hooks and checks which episode a
 * line gets, or why it gets none. addChannel fills the global PodcastChannels list, whose order
 * decides between channels of one name. place() then runs one line and turns its result into a
 * single string: the item's kind field on success, the logged reason on failure.
 */
#include <QDir>
#include <QFile>

#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "platform/Calendar.h"
#include "podcasts/PodcastModule.h"
#include "podcasts/PodcastObjects.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "support/AudioFixtures.h"
#include "support/TestStation.h"

// A "podcast" line of a build against channels in the podcast subscriptions' list, with
// the hooks the start-up registers.
class PodcastBuildHooks : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    // place() takes the reason for a failure from the on-screen log.
    Logging::Install();
    Module1::BuildTimeArrays();
    PodcastModule::registerBuildHooks();
    program.name = "Evening";
    program.currentStarttime = 36;
    program.TOTP = platform::LocalSeconds::from(QDate(2026, 3, 5), QTime(18, 0));
    QDir().mkpath(episodes());
  }
  void TearDown() override {
    // The downloader's queue does not belong to the fixture, so an episode left in it could reach
    // the next test.
    PodcastModule::PodcastDownloader1().QueuedEpisodes.clear();
    TestStation::TearDown();
  }

  QString episodes() const { return home() + "/Episodes"; }
  // A channel at the end of the list whose selected episode is a one-second tone.
  PodcastChannel addChannel(const QString& name, const QString& serial) {
    auto channel = std::make_shared<PodcastChannelClass>();
    channel->Name = name;
    channel->Serial = serial;
    channel->Title = name + " (feed)";
    auto episode = std::make_shared<PodcastEpisodeClass>();
    episode->title = "Episode of " + serial;
    episode->guid = "guid-" + serial;
    episode->downloadedFilePath = episodes() + "/" + serial + ".wav";
    // Only the path is set here; no partial file exists until a test writes one.
    episode->enclosureFiledPath = episode->downloadedFilePath + ".download";
    EXPECT_TRUE(testaudio::makeTone(episode->downloadedFilePath, 16000, 16000));
    // Holds the file's size in bytes once the download is complete; the cases below use -1 for one
    // being fetched.
    episode->downloaded = QFileInfo(episode->downloadedFilePath).size();
    channel->Episodes.push_back(episode);
    channel->SelectedEpisodeIdx = 0;
    channel->SelectedEpisode = episode;
    PodcastModule::PodcastChannels.push_back(channel);
    return channel;
  }
  // The line's outcome: the item's kind field, or the reason it failed.
  QString place(const QString& name) {
    // The old item and the old log text go first, so that what is read below comes from this line
    // alone.
    program.outprogram.clear();
    Logging::OnScreen().setText({});
    program.GetPodcast(name, {}, {});
    if (!program.previouslinefailed) return program.outprogram.section('\t', 0, 0);
    // Section 1 onwards is everything after the first " because ", so a reason that contains the
    // word again stays whole.
    return Logging::OnScreen().text().section(" because ", 1).trimmed();
  }

  FormatSegment program;
};

TEST_F(PodcastBuildHooks, theLineTakesTheFirstChannelOfTheNameAndItsSelectedEpisode) {
  addChannel("Evening Cast", "A");
  addChannel("EVENING cast", "B");
  EXPECT_EQ(place("evening CAST"), "podcast:A:guid-A");
  // Field 7, counted from 0, is the channel's Title, not the Name the line was matched by.
  EXPECT_EQ(program.outprogram.section('\t', 7, 7), "Evening Cast (feed)");

  // Another order of the list, another channel.
  std::swap(PodcastModule::PodcastChannels[0], PodcastModule::PodcastChannels[1]);
  EXPECT_EQ(place("Evening Cast"), "podcast:B:guid-B");
  EXPECT_EQ(place("Morning Cast"), "unable to find named podcast: Morning Cast");
}

TEST_F(PodcastBuildHooks, whatTheChannelHoldsDecidesWhetherTheEpisodeAirs) {
  const PodcastChannel channel = addChannel("Evening Cast", "A");
  // This pointer keeps the episode alive while a case clears the channel's list, and puts it back
  // afterwards.
  const PodcastEpisode episode = channel->Episodes.front();
  const QString file = episode->downloadedFilePath;
  const QString incomplete = "episode not completely downloaded (Episode of A) file: " + file +
                             " for podcast: Evening Cast";
  // Each case changes one thing in a channel that would air. SelectedEpisode is left set
  // throughout, so the cases with index -1 and 1 show that the index decides: with one episode
  // only 0 is valid.
  struct Case {
    const char* name;
    std::function<void()> change;
    QString outcome;
  } cases[] = {
      {"as selected", [] {}, "podcast:A:guid-A"},
      {"queued for a new download",
       [&] { PodcastModule::PodcastDownloader1().QueuedEpisodes.push_back(episode); }, incomplete},
      {"being fetched", [&] { episode->downloaded = -1; }, incomplete},
      {"a partial file beside it",
       [&] { ASSERT_TRUE(TestStation::writeFile(episode->enclosureFiledPath, "part")); },
       incomplete},
      {"no episode qualifies", [&] { channel->SelectedEpisodeIdx = -1; },
       "no episode selected in podcast: Evening Cast"},
      {"an index past the list", [&] { channel->SelectedEpisodeIdx = 1; },
       "no episode selected in podcast: Evening Cast"},
      {"no episodes", [&] { channel->Episodes.clear(); },
       "no episodes found in podcast: Evening Cast"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An ASSERT that fails in a change returns from that lambda only; the case still goes on to
    // place().
    c.change();
    EXPECT_EQ(place("Evening Cast"), c.outcome) << Logging::OnScreen().text().toStdString();
    // Back to the channel as it was.
    PodcastModule::PodcastDownloader1().QueuedEpisodes.clear();
    // The resets undo every change whichever case ran, so no case depends on the one before it.
    episode->downloaded = QFileInfo(file).size();
    QFile::remove(episode->enclosureFiledPath);
    channel->Episodes = {episode};
    channel->SelectedEpisodeIdx = 0;
  }
}
