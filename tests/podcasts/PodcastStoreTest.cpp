/*
 * Checks how podcast channels go between memory and their folders under Podcasts: feed.xml,
 * settings.txt and the two episode lists. The tests share the global PodcastChannels list, which
 * they fill by hand or through Read, and then compare the files, the inodes or the records read
 * back. Saves run on their own thread, so a test has to end them with FinishSaves, directly or
 * through the fixture's readFile and inode, before it trusts what is on disk. Some tests leave
 * that wait out on purpose, to look at a save still under way or at a process that ends with saves
 * pending.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "log/Logging.h"
#include "platform/Folders.h"
#include "podcasts/PodcastModule.h"
#include "store/Module1.h"
#include "store/StateReset.h"
#include "store/Stores.h"
#include "store/TextValues.h"
#include "support/Fifo.h"
#include "support/FreshProcess.h"
#include "support/RecordingPodcastView.h"
#include "support/TestStation.h"

namespace {

// Hides the base class's readFile with one that waits for the saves, so a test body that calls
// readFile plainly gets finished files. The static helpers of TestStation do not wait, which the
// exit test at the end relies on.
class PodcastStore : public TestStation {
 protected:
  // A file as the channel saves left it: the saves asked so far end first (they run on
  // their own thread).
  static QByteArray readFile(const QString& path) {
    PodcastModule::FinishSaves();
    return TestStation::readFile(path);
  }
  void SetUp() override {
    TestStation::SetUp();
    // The module keeps a bare pointer to the view, so it is set once the station is up and cleared
    // again in TearDown, before the fixture and its view member are destroyed.
    PodcastModule::SetPodcastPageView(&view);
  }
  void TearDown() override {
    PodcastModule::SetPodcastPageView(nullptr);
    TestStation::TearDown();
  }

  QString podcasts() const { return musicFolder() + "/Podcasts"; }
  QString folder(const QString& name) const { return podcasts() + "/" + name; }
  // A channel folder as another run (or a person) left it.
  void writeChannel(const QString& name, const QByteArray& settings,
                    const QByteArray& feed = "<rss><channel></channel></rss>") {
    ASSERT_TRUE(writeFile(folder(name) + "/feed.xml", feed));
    // A null array means no settings.txt, while an empty but non-null one such as "" makes an
    // empty file. The feed has no such case: feed.xml is written even when it has no bytes,
    // because its presence is what makes the folder a channel.
    if (!settings.isNull()) {
      ASSERT_TRUE(writeFile(folder(name) + "/settings.txt", settings));
    }
  }
  QStringList channelFolders() const {
    return QDir(podcasts()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  }
  // Gives the names in list order, so comparing them checks the sorting as well as which channels
  // were loaded.
  QStringList names() const {
    QStringList out;
    for (const auto& channel : PodcastModule::PodcastChannels) out << channel->Name;
    return out;
  }
  // The channel is not in PodcastChannels and has no folder name yet. A test adds it to the list
  // itself, and the save derives the folder from name and serial.
  PodcastChannel channel(const QString& name, const QString& serial) {
    auto made = std::make_shared<PodcastChannelClass>();
    made->Name = name;
    made->Serial = serial;
    return made;
  }
  static PodcastEpisode episode(const QString& guid, const QString& title) {
    auto made = std::make_shared<PodcastEpisodeClass>();
    made->guid = guid;
    made->title = title;
    return made;
  }
  qsizetype errorLinesWith(const QString& text) const {
    // Counts occurrences of the text, not lines. Going through the waiting readFile means that
    // errors logged by the saves' thread are in the count too.
    return QString::fromUtf8(readFile(Logging::ErrorLogPath())).count(text);
  }
  // Tells whether a save replaced a file: a replacement brings a new inode, even when the bytes
  // are the same. A file that cannot be looked at gives 0, so two missing files would compare as
  // equal; a test should rule out 0 once before it relies on equality.
  static ino_t inode(const QString& path) {
    PodcastModule::FinishSaves();
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
  }

  RecordingPodcastView view;
};

TEST_F(PodcastStore, aSavedChannelComesBackWithEverySettingAndItsFeed) {
  // The equals sign stays as it is in the folder name but is written as [equals] in settings.txt,
  // where a bare one separates key and value.
  auto saved = channel("Morning = Show", "S1");
  saved->URL = "https://example.net/feed?a=1&b=2";
  saved->RAWfeed = QByteArray("<rss>\xC3\xA9 bytes as received\r\n</rss>");
  saved->CheckEveryMinutes = 360;
  saved->FeedLastChecked = "2026-12-01 08:00:00";
  // Settings take one line per key, so the line break is stored as a space. This is the one value
  // here that does not come back as it was set.
  saved->LatestDownload = "Ep = 1\nsecond line";
  saved->LastDownloaded = "2026-12-01 08:05:00";
  saved->KeepEpisodes = 1;
  saved->TrackPrep = "Light Overlap";
  saved->LimitEpisodes = 5;
  saved->Reverse = true;
  saved->SortColumn = 4;
  saved->SelectOrder = true;
  saved->SelectDuration = true;
  saved->SelectDurationSeconds = 1800;
  saved->SelectTitle = true;
  saved->SelectTitleText = "a=b";
  saved->SelectPlays = 3;
  PodcastModule::PodcastChannels = {saved};
  ASSERT_TRUE(PodcastModule::Save());

  const QString written = folder("Morning = Show - S1");
  EXPECT_EQ(readFile(written + "/feed.xml"), saved->RAWfeed);
  // Compares the whole text, so a change in key order, in the spelling of True or in an added key
  // shows up here.
  EXPECT_EQ(readFile(written + "/settings.txt"),
            "Serial=S1\nOrder=0\nName=Morning [equals] Show\n"
            "URL=https://example.net/feed?a[equals]1&b[equals]2\nCheckEveryMinutes=360\n"
            "FeedLastChecked=2026-12-01 08:00:00\nLatestDownload=Ep [equals] 1 second line\n"
            "LastDownloaded=2026-12-01 08:05:00\nKeepEpisodes=1\nTrackPrep=Light Overlap\n"
            "LimitEpisodes=5\nReverse=True\nSortColumn=4\nSelectOrder=True\nSelectDuration=True\n"
            "SelectDurationSeconds=1800\nSelectTitle=True\nSelectTitleText=a[equals]b\n"
            "SelectPlays=3\n");

  // Empties the memory first, so that what Read gives can have come from the files alone.
  PodcastModule::ResetState();
  ASSERT_TRUE(PodcastModule::Read());
  ASSERT_EQ(PodcastModule::PodcastChannels.size(), 1u);
  const PodcastChannelClass& read = *PodcastModule::PodcastChannels[0];
  EXPECT_EQ(read.FolderName, "Morning = Show - S1");
  EXPECT_EQ(read.RAWfeed, saved->RAWfeed);
  EXPECT_EQ(read.Name, "Morning = Show");
  EXPECT_EQ(read.URL, saved->URL);
  EXPECT_EQ(read.LatestDownload, "Ep = 1 second line");
  EXPECT_EQ(read.SelectTitleText, "a=b");
  // Comparing the two as settings text covers the fields not checked one by one. It also evens out
  // LatestDownload, which still has its line break in the saved record and a space in the read
  // one.
  EXPECT_EQ(PodcastModule::SettingsFileText(read), PodcastModule::SettingsFileText(*saved));
  EXPECT_EQ(view.channelRows, QStringList({"Morning = Show"}));
}

TEST_F(PodcastStore, settingsLinesReadInAnyCaseWithDefaultsForTheRest) {
  // Each row gives a settings text and the values expected after it. Keys that the text leaves out
  // must keep the record's defaults, such as a limit of 9999 and a last check of "Never".
  const struct {
    const char* name;
    QByteArray text;
    QString channelName;
    qint64 limit;
    QString lastChecked;
    bool reverse;
    qint64 sortColumn;
    QString url;
  } cases[] = {
      {"no lines", "", "New Podcast", 9999, "Never", false, 0, ""},
      {"keys in any case, CRLF", "NAME=Loud\r\nlimitepisodes=25\r\nREVERSE=tRuE\r\n", "Loud", 25,
       "Never", true, 0, ""},
      {"a value ends at the next =", "Name=a=b\nURL=x[equals]y\n", "a", 9999, "Never", false, 0,
       "x=y"},
      {"numbers from their start", "LimitEpisodes=12abc\nSortColumn=four\n", "New Podcast", 12,
       "Never", false, 0, ""},
      {"only a key sets an empty value", "Name\nFeedLastChecked\nReverse\n", "", 9999, "", false, 0,
       ""},
      {"garbage and unknown keys", "\xFF\xFE\x00zz\n=\n===\nColour=blue\nReverse=yes\n",
       "New Podcast", 9999, "Never", false, 0, ""},
  };
  for (const auto& c : cases) {
    PodcastChannelClass read;
    // Applied to a fresh record per row, so no value carries over. "Name=a=b" gives "a" because
    // the value stops at the second equals sign, "12abc" gives 12, "four" gives 0, and a Reverse
    // value other than true in some letter case gives false.
    PodcastModule::ApplySettingsText(read, c.text);
    EXPECT_EQ(read.Name, c.channelName) << c.name;
    EXPECT_EQ(read.LimitEpisodes, c.limit) << c.name;
    EXPECT_EQ(read.FeedLastChecked, c.lastChecked) << c.name;
    EXPECT_EQ(read.Reverse, c.reverse) << c.name;
    EXPECT_EQ(read.SortColumn, c.sortColumn) << c.name;
    EXPECT_EQ(read.URL, c.url) << c.name;
    // No row sets this key, so the default has to survive the garbage rows as well.
    EXPECT_EQ(read.CheckEveryMinutes, 30) << c.name;
  }
}

// Stored orders may be negative, fractional or absent. Here -4, 0, 1.9 and 2 sort first, then the
// two channels without an order by folder name, and the list is renumbered from 0 to 5.
TEST_F(PodcastStore, readSortsByStoredOrderAndSaveNumbersTheList) {
  writeChannel("Alpha - A", "Name=Alpha\nOrder=2\n");
  writeChannel("Bravo - B", "Name=Bravo\nOrder=0\n");
  writeChannel("Charlie - C", "Name=Charlie\nOrder=1.9\n");
  writeChannel("Delta - D", "Name=Delta\n");  // no Order: after the others, by folder name
  writeChannel("Echo - E", QByteArray());     // no settings.txt: the record's values
  writeChannel("Foxtrot - F", "Name=Foxtrot\nOrder=-4\n");
  // Has settings but no feed.xml, so it is no channel; its order of 0 would otherwise put it
  // beside Bravo.
  ASSERT_TRUE(writeFile(folder("Golf - G") + "/settings.txt", "Name=Golf\nOrder=0\n"));
  // A plain file among the channel folders must not be taken for a channel.
  ASSERT_TRUE(writeFile(podcasts() + "/mark", "S1\tguid\t2026-12-01 08:00:00\n"));

  // A fixed clock makes the next check time exact: 36000 plus the default 30 minutes is 37800
  // seconds.
  PodcastModule::SetMonotonicClock([] { return 36000.0; });
  ASSERT_TRUE(PodcastModule::Read());

  EXPECT_EQ(names(), QStringList({"Foxtrot", "Bravo", "Charlie", "Alpha", "Delta", "New Podcast"}));
  EXPECT_EQ(view.channelRows, names());
  // The old rows have to go before the new ones are added, or a second read would show the
  // channels twice.
  EXPECT_EQ(view.calls.first(), "DeleteAllChannelRows()");
  EXPECT_FALSE(PodcastModule::PodcastListBoxChanging);
  for (size_t i = 0; i < PodcastModule::PodcastChannels.size(); ++i)
    EXPECT_EQ(PodcastModule::PodcastChannels[i]->order, qint64(i));
  const PodcastChannelClass& unset = *PodcastModule::PodcastChannels.back();
  EXPECT_EQ(unset.FolderName, "Echo - E");
  EXPECT_EQ(unset.NextCheckTotalSeconds, 36000.0 + 30 * 60);

  ASSERT_TRUE(PodcastModule::Save());
  // Alpha was stored with order 2 but stands fourth in the list, so 3 is written. Foxtrot's -4
  // becomes 0 in the same way.
  EXPECT_TRUE(readFile(folder("Alpha - A") + "/settings.txt").contains("\nOrder=3\n"));
  EXPECT_TRUE(readFile(folder("Foxtrot - F") + "/settings.txt").contains("\nOrder=0\n"));
  // Echo had no serial: it is written back into the folder it came from.
  EXPECT_TRUE(readFile(folder("Echo - E") + "/settings.txt").contains("\nOrder=5\n"));
  // The save must not turn the folder that was passed over into a channel by giving it a feed.
  EXPECT_FALSE(QFileInfo::exists(folder("Golf - G") + "/feed.xml"));
}

TEST_F(PodcastStore, anEmptyFeedIsStillAChannelAndAMissingOneIsNone) {
  writeChannel("Empty - E", "Serial=E\nName=Empty\n", "");
  ASSERT_TRUE(writeFile(folder("Settings only - S") + "/settings.txt", "Name=Settings only\n"));
  ASSERT_TRUE(PodcastModule::Read());
  EXPECT_EQ(names(), QStringList({"Empty"}));

  // An empty feed has to be saved as an existing file of zero bytes. Were the file dropped, the
  // next read would no longer find the channel.
  ASSERT_TRUE(PodcastModule::Save());
  EXPECT_TRUE(QFileInfo::exists(folder("Empty - E") + "/feed.xml"));
  EXPECT_EQ(QFileInfo(folder("Empty - E") + "/feed.xml").size(), 0);
}

TEST_F(PodcastStore, saveKeepsOneFolderPerChannel) {
  // A case-only rename, and a folder renamed by hand, each end with one folder under the
  // derived name that holds the episodes.
  writeChannel("show - S1", "Serial=S1\nName=Show\n");
  // Stands for the downloads in the folder. It shows that the save renames the folder with its
  // contents rather than making a new one beside it.
  ASSERT_TRUE(writeFile(folder("show - S1") + "/Episodes/ep.mp3", "audio"));
  writeChannel("My old folder", "Serial=S2\nName=Talk\n");
  // A channel whose derived name is taken by another folder stays where it is.
  writeChannel("Taken - S3", "Serial=S3\nName=Taken\n");
  // Name and serial give "Taken - S3", which the channel above already occupies, so this one keeps
  // its own folder and neither overwrites the other.
  writeChannel("Loaded here", "Serial=S3\nName=Taken\n");
  ASSERT_TRUE(PodcastModule::Read());

  ASSERT_TRUE(PodcastModule::Save());
  EXPECT_EQ(channelFolders(), QStringList({"Loaded here", "Show - S1", "Taken - S3", "Talk - S2"}));
  EXPECT_TRUE(QFileInfo::exists(folder("Show - S1") + "/Episodes/ep.mp3"));
  QStringList folderNames;
  for (const auto& c : PodcastModule::PodcastChannels) folderNames << c->FolderName;
  // None of these channels has a stored order, and the list order is not the point here, so the
  // names are sorted before they are compared.
  folderNames.sort();
  EXPECT_EQ(folderNames, QStringList({"Loaded here", "Show - S1", "Taken - S3", "Talk - S2"}));
}

TEST_F(PodcastStore, anUnreadableSettingsFileIsNeverWrittenOver) {
  // The null settings leave the path free for the FIFO made next.
  writeChannel("Kept - K", QByteArray(), "kept feed");
  const QString settings = folder("Kept - K") + "/settings.txt";
  // A FIFO is there but is no regular file, and opening one for reading can block until a writer
  // comes. That is why Read and Save are run through runBesideFifo.
  ASSERT_TRUE(makeFifo(settings));
  writeChannel("Other - O", "Serial=O\nName=Other\nOrder=0\n");

  ASSERT_TRUE(runBesideFifo(settings, [] { PodcastModule::Read(); }));
  // The channel still gets a record, with default values: its name is "New Podcast", and without
  // an order it sorts after Other.
  ASSERT_EQ(names(), QStringList({"Other", "New Podcast"}));
  EXPECT_EQ(view.channelRows.size(), 2);
  EXPECT_EQ(errorLinesWith("Could not read the podcast settings file " + settings), 1);

  PodcastChannelClass& kept = *PodcastModule::PodcastChannels[1];
  // Both changes would show on disk if this channel were saved: the name would move the folder and
  // the feed would replace "kept feed".
  kept.Name = "Renamed";
  kept.RAWfeed = "changed";
  ASSERT_TRUE(runBesideFifo(settings, [] { PodcastModule::Save(); }));
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(settings).constData(), &info), 0);
  // A save that replaced the settings would have left a regular file here.
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(readFile(folder("Kept - K") + "/feed.xml"), "kept feed");
  EXPECT_EQ(channelFolders(), QStringList({"Kept - K", "Other - O"}));
  // One channel with unreadable settings does not keep the others from being saved.
  EXPECT_TRUE(readFile(folder("Other - O") + "/settings.txt").startsWith("Serial=O\nOrder=0\n"));
}

TEST_F(PodcastStore, anUnwritablePodcastsFolderIsLoggedOnceAndMemoryKept) {
  // With a file under the folder's name, no channel folder can be made below it, so each of the
  // saves that follow fails.
  ASSERT_TRUE(writeFile(podcasts(), "a file where the folder belongs"));
  PodcastModule::PodcastChannels = {channel("One", "1"), channel("Two", "2")};

  EXPECT_FALSE(PodcastModule::Save());
  EXPECT_FALSE(PodcastModule::Save());
  PodcastModule::PodcastChannels[0]->Save();
  // Three failed saves, two of the whole list and one of a single channel, leave one line in the
  // log.
  EXPECT_EQ(errorLinesWith("Could not save the podcasts"), 1);
  EXPECT_EQ(names(), QStringList({"One", "Two"}));
  EXPECT_EQ(readFile(podcasts()), "a file where the folder belongs");
}

TEST_F(PodcastStore, episodeListsKeepTheirEntriesAndTexts) {
  auto saved = channel("Lists", "L");
  auto first = episode("ep:12?x=1", "Title\twith tab");
  first->Checked = false;
  first->playCount = 7;
  first->lastPlayed = "2026-12-01 09:00:00";
  first->pubDate = "Mon, 30 Nov 2026 10:00:00 GMT";
  first->duration = "1:02:05";
  first->description = "Line one\nLine two\twith tab";
  auto second = episode("abc/def.MP3", "Second");
  // When an episode has both texts, the summary is the one written to the list and the description
  // is left out.
  second->summary = "The <br> summary\nwins";
  second->description = "not written";
  saved->Episodes = {first, second};
  auto archived = episode("old", "Old one");
  saved->ArchiveEpisodes = {archived, episode("older", "Older one")};
  PodcastModule::PodcastChannels = {saved};
  ASSERT_TRUE(PodcastModule::Save());

  const QString episodes = folder("Lists - L") + "/Episodes";
  // Fields are parted by tabs and entries by line breaks, so inside a text a tab becomes a space
  // and a line break becomes <br>.
  EXPECT_EQ(readFile(episodes + "/list.txt"),
            "ep:12?x=1\tFalse\t7\t2026-12-01 09:00:00\tTitle with tab\t"
            "Mon, 30 Nov 2026 10:00:00 GMT\t1:02:05\tLine one<br>Line two with tab\n"
            "abc/def.MP3\tTrue\t0\t\tSecond\t\t\tThe <br> summary<br>wins\n");
  EXPECT_EQ(readFile(episodes + "/Archive/list.txt"),
            "old\tTrue\t0\t\tOld one\t\t\t\nolder\tTrue\t0\t\tOlder one\t\t\t\n");

  PodcastChannelClass read;
  // A record that was never loaded has no folder, so the path is set by hand before the lists are
  // asked for.
  read.episodesFolder = episodes;
  read.GetEpisodeReferences(read.FolderName);
  ASSERT_EQ(read.EpisodeReferences.size(), 2u);
  const PodcastEpisodeClass& one = *read.EpisodeReferences[0];
  EXPECT_EQ(one.guid, "ep:12?x=1");
  EXPECT_FALSE(one.Checked);
  EXPECT_EQ(one.playCount, 7);
  EXPECT_EQ(one.title, "Title with tab");
  EXPECT_EQ(one.description, "Line one\nLine two with tab");
  // The <br> that was in the summary from the start cannot be told from a converted line break, so
  // it comes back as a break too. The text now stands in the description, whichever field it came
  // from.
  EXPECT_EQ(read.EpisodeReferences[1]->description, "The \n summary\nwins");
  EXPECT_TRUE(read.EpisodeReferences[1]->summary.isEmpty());
  // The same call also read Archive/list.txt, whose entries go straight into ArchiveEpisodes.
  ASSERT_EQ(read.ArchiveEpisodes.size(), 2u);
  EXPECT_EQ(read.ArchiveEpisodes[1]->title, "Older one");
}

TEST_F(PodcastStore, listLinesOfAnyShapeGiveEntries) {
  // Of the five lines the blank one gives no entry. Missing fields keep their defaults, so a lone
  // guid is checked; 3.9 plays count as 3, "x" counts as 0, fields after the description are
  // dropped, and bytes that are not UTF-8 do not cost the entry its other fields.
  const std::vector<PodcastEpisode> entries = PodcastModule::ReadListText(
      "only-guid\n\nshort\tfalse\t3.9\n"
      "long\tTrue\tx\tlp\tt\td\t1:00\tdesc\textra\tfields\n\xFF\xFE\tFALSE\n");
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0]->guid, "only-guid");
  EXPECT_TRUE(entries[0]->Checked);
  EXPECT_TRUE(entries[0]->title.isEmpty());
  EXPECT_FALSE(entries[1]->Checked);
  EXPECT_EQ(entries[1]->playCount, 3);
  EXPECT_EQ(entries[2]->playCount, 0);
  EXPECT_EQ(entries[2]->description, "desc");
  EXPECT_FALSE(entries[3]->Checked);
}

TEST_F(PodcastStore, aListIsReadAgainOnlyAfterItChanged) {
  const QString episodes = folder("Plays - P") + "/Episodes";
  ASSERT_TRUE(writeFile(episodes + "/list.txt", "g1\tTrue\t1\n"));
  PodcastChannelClass read;
  read.episodesFolder = episodes;
  read.GetEpisodeReferences({});
  ASSERT_EQ(read.EpisodeReferences.size(), 1u);
  // Reading a list that exists also makes the Archive folder beside it, unlike the missing list
  // further down.
  EXPECT_TRUE(QDir(episodes + "/Archive").exists());

  // Unchanged: the entries in memory stay (even ones a caller changed).
  read.EpisodeReferences[0]->playCount = 99;
  read.GetEpisodeReferences({});
  EXPECT_EQ(read.EpisodeReferences[0]->playCount, 99);

  // A missing list reads neither list and makes no Archive folder.
  PodcastChannelClass none;
  none.episodesFolder = folder("None - N") + "/Episodes";
  ASSERT_TRUE(QDir().mkpath(none.episodesFolder));
  none.GetEpisodeReferences({});
  EXPECT_FALSE(QDir(none.episodesFolder + "/Archive").exists());

  // A FIFO in the list's place is passed over.
  ASSERT_TRUE(QFile::remove(episodes + "/list.txt"));
  ASSERT_TRUE(makeFifo(episodes + "/list.txt"));
  // Clears the remembered file time. Otherwise the entries might stay just because the list seems
  // unchanged, and the FIFO would not be put to the test.
  read.listLastModified = 0;
  ASSERT_TRUE(runBesideFifo(episodes + "/list.txt", [&] { read.GetEpisodeReferences({}); }));
  EXPECT_EQ(read.EpisodeReferences[0]->playCount, 99);
}

// Bytes the calling thread has written through write calls since it started.
qint64 threadWrittenBytes() {
  // The entry for the calling thread alone, so bytes written by the saves' thread are not counted.
  // The wchar line counts bytes handed to write calls, whether or not they have reached the disk.
  QFile io(QStringLiteral("/proc/thread-self/io"));
  // A result of -1 means that there is no count; the test asserts against it, so a system without
  // this file fails rather than passing unmeasured.
  if (!io.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : io.readAll().split('\n'))
    if (line.startsWith("wchar:")) return line.mid(6).trimmed().toLongLong();
  return -1;
}

// A channel's full save is written on the saves' own thread: the calling thread writes
// next to nothing of two 4 MB feeds, and the second save, asked while the first may still
// run, ends after it, so the files hold the second.
TEST_F(PodcastStore, aFullSaveIsWrittenOffTheCallingThreadAndSavesEndInOrder) {
  auto saved = channel("Big", "B");
  saved->Episodes = {episode("g1", "One")};
  PodcastModule::PodcastChannels = {saved};
  saved->episodesFolder = folder("Big - B") + "/Episodes";
  saved->RAWfeed = QByteArray(4 << 20, 'a');
  const qint64 before = threadWrittenBytes();
  ASSERT_GE(before, 0);
  saved->Save();
  // Changed while the first save may still be running. The two feeds differ in each byte, so the
  // file shows which save came last.
  saved->RAWfeed = QByteArray(4 << 20, 'b');
  saved->Episodes[0]->playCount = 7;
  saved->MarkChanged();
  saved->Save();
  // Measured before anything waits for the saves, so it covers just the two calls to Save and the
  // changes between them.
  const qint64 written = threadWrittenBytes() - before;
  // Until the saves end, the lists are those they write.
  saved->GetEpisodeReferences({});
  ASSERT_EQ(saved->EpisodeReferences.size(), 1u);
  EXPECT_EQ(saved->EpisodeReferences[0]->playCount, 7);
  // The limit is 1,048,576 bytes against 4,194,304 for one feed, so writing even one of them on
  // this thread would break it, while small writes are allowed.
  EXPECT_LT(written, 1 << 20);
  EXPECT_EQ(readFile(folder("Big - B") + "/feed.xml"), saved->RAWfeed);
  const QByteArray list = readFile(saved->episodesFolder + "/list.txt");
  EXPECT_TRUE(list.startsWith("g1\tTrue\t7\t")) << list.toStdString();
}

// Every field of a list entry, as one text to compare.
static QString entryFields(const PodcastEpisodeClass& entry) {
  // The summary is part of the text, so two entries differ when one holds its words there and the
  // other in the description.
  return QStringList{entry.guid,
                     store::boolText(entry.Checked),
                     QString::number(entry.playCount),
                     entry.lastPlayed,
                     entry.title,
                     entry.pubDate,
                     entry.duration,
                     entry.description,
                     entry.summary}
      .join(u'|');
}

// While a save is under way the lists come from memory, and afterwards from the files. Both ways
// must give the same entries, so the in-memory way has to make the same changes to a text that
// writing and reading it back makes.
TEST_F(PodcastStore, listsReadDuringTheirSaveEqualTheFilesItWrites) {
  struct Case {
    QString guid, title, description, summary;
    qint64 plays;
    bool checked;
  };
  const QString bom = QString(QChar(0xFEFF)) + "begins with a mark";
  // Half a surrogate pair has no UTF-8 form, so it cannot come back from a file unchanged.
  const QString lone = QString("half ") + QChar(0xD800) + " pair";
  const QString nul = QString("nul") + QChar(0) + "inside";
  const std::vector<Case> cases = {
      {"tab\tcr\rlf\nguid", "Plain", "a<br>b\r\nc\td<b\nr>e", "", 2, true},
      {"g2", lone, "Ünïcode ✓ 🎙", "summary<br>wins\n", -3, false},
      {bom, bom, bom, "", 0, true},
      {"g4", nul, "", "", 9, false},
      {"", "", "", "", 0, true},
  };
  auto saved = channel("Read back", "R");
  for (const Case& c : cases) {
    auto made = episode(c.guid, c.title);
    made->description = c.description;
    made->summary = c.summary;
    made->playCount = c.plays;
    made->Checked = c.checked;
    // The awkward texts are put into the other fields as well, so that the cleaning is tried on
    // each column of the list.
    made->lastPlayed = c.title;
    made->pubDate = c.guid;
    made->duration = c.description;
    saved->Episodes.push_back(made);
  }
  saved->ArchiveEpisodes = saved->Episodes;
  PodcastModule::PodcastChannels = {saved};
  saved->episodesFolder = folder("Read back - R") + "/Episodes";
  saved->Save();

  // While the save is under way, then from the files it wrote.
  saved->GetEpisodeReferences({});
  // Taken without waiting for the save; a FinishSaves before this point would make both passes
  // read the files.
  QStringList during;
  for (const auto* list : {&saved->EpisodeReferences, &saved->ArchiveEpisodes})
    for (const PodcastEpisode& entry : *list) during << entryFields(*entry);
  PodcastModule::FinishSaves();
  saved->GetEpisodeReferences({});
  QStringList after;
  for (const auto* list : {&saved->EpisodeReferences, &saved->ArchiveEpisodes})
    for (const PodcastEpisode& entry : *list) after << entryFields(*entry);
  // Five entries in each of the two lists give ten, which also shows that the entry with empty
  // texts is not lost. The check comes first because the loop below indexes this list, while
  // value() gives an empty string if the other one is shorter.
  ASSERT_EQ(after.size(), qsizetype(2 * cases.size()));
  for (qsizetype i = 0; i < after.size(); ++i)
    EXPECT_EQ(during.value(i), after[i]) << "entry " << i;
}

// What a save does with the feed: a replaced feed of the same bytes is not written again,
// an empty feed whose file is missing is written, and a full save writes the feed over a
// file that was changed behind the channel's back.
TEST_F(PodcastStore, aSaveWritesTheFeedOnlyWhereItsFileDiffers) {
  auto saved = channel("Feeds", "F");
  PodcastModule::PodcastChannels = {saved};
  // Feed and file would both count as empty, yet the missing file must be made, since a folder
  // without feed.xml is not read as a channel.
  saved->Save();
  const QString feedFile = folder("Feeds - F") + "/feed.xml";
  PodcastModule::FinishSaves();
  ASSERT_TRUE(QFile::exists(feedFile));
  EXPECT_EQ(readFile(feedFile), "");

  saved->RAWfeed = "<rss><channel><title>one</title></channel></rss>";
  saved->SaveUnsaved();
  EXPECT_EQ(readFile(feedFile), saved->RAWfeed);
  const ino_t written = inode(feedFile);
  // A new array with equal bytes, as a feed fetched again without news would be. The unchanged
  // inode below shows that the content is compared, not merely the fact that the feed was set.
  saved->RAWfeed = QByteArray("<rss><channel><title>one</title></channel></rss>");
  saved->SaveUnsaved();
  EXPECT_EQ(readFile(feedFile), saved->RAWfeed);
  EXPECT_EQ(inode(feedFile), written);

  ASSERT_TRUE(writeFile(feedFile, "changed by hand"));
  // A full save does not go by what the channel last wrote, so the edit from outside is
  // overwritten.
  saved->Save();
  EXPECT_EQ(readFile(feedFile), saved->RAWfeed);
}

TEST_F(PodcastStore, twoSavesInOneSecondKeepThePlayBetweenThem) {
  auto saved = channel("Plays", "P");
  saved->Episodes = {episode("g1", "One")};
  PodcastModule::PodcastChannels = {saved};
  saved->episodesFolder = folder("Plays - P") + "/Episodes";
  saved->Save();
  PodcastModule::FinishSaves();
  saved->GetEpisodeReferences({});
  ASSERT_EQ(saved->EpisodeReferences.size(), 1u);
  EXPECT_EQ(saved->EpisodeReferences[0]->playCount, 0);

  const QString list = saved->episodesFolder + "/list.txt";
  // Kept so that the second save's file can be given the time of the first, which hides the change
  // from a check that looks at the time alone.
  const QDateTime firstTime = QFileInfo(list).lastModified();
  saved->Episodes[0]->playCount = 1;
  saved->Save();
  PodcastModule::FinishSaves();
  // The same file time, as a clock of whole seconds gives it: the list is read again anyway.
  {
    // Setting the time needs an open file, and the inner block closes it before the list is read
    // again.
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite) &&
                file.setFileTime(firstTime, QFileDevice::FileModificationTime));
  }
  saved->GetEpisodeReferences({});
  ASSERT_EQ(saved->EpisodeReferences.size(), 1u);
  EXPECT_EQ(saved->EpisodeReferences[0]->playCount, 1);

  // An empty episode list leaves the file as it was.
  saved->Episodes.clear();
  saved->Save();
  // The line from the previous save, with its one play, is still there: an empty list in memory
  // does not wipe the entries on disk.
  EXPECT_EQ(readFile(saved->episodesFolder + "/list.txt"), "g1\tTrue\t1\t\tOne\t\t\t\n");
}

TEST_F(PodcastStore, saveChangedWritesOnlyTheChannelsThatChanged) {
  // Loaded as they were stored: not due for a save, although their orders are now 0, 1.
  writeChannel("Quiet - Q", "Serial=Q\nName=Quiet\nOrder=5\n");
  writeChannel("Busy - B", "Serial=B\nName=Busy\nOrder=7\n");
  ASSERT_TRUE(PodcastModule::Read());
  // The inodes are noted after Read and before the first SaveChanged, so a file replaced without
  // need shows up as a new number.
  const ino_t quietFeed = inode(folder("Quiet - Q") + "/feed.xml");
  const ino_t quietSettings = inode(folder("Quiet - Q") + "/settings.txt");
  const ino_t busySettings = inode(folder("Busy - B") + "/settings.txt");
  const ino_t busyFeed = inode(folder("Busy - B") + "/feed.xml");
  // Makes sure the noted numbers are real, since inode gives 0 for a missing file.
  ASSERT_NE(quietFeed, 0u);

  PodcastModule::SaveChanged();  // nothing changed
  EXPECT_EQ(inode(folder("Busy - B") + "/settings.txt"), busySettings);

  // The stored orders 5 and 7 put Quiet at index 0 and Busy at index 1.
  PodcastChannelClass& busy = *PodcastModule::PodcastChannels[1];
  busy.LatestDownload = "Episode 9";
  PodcastModule::SaveChanged();
  EXPECT_NE(inode(folder("Busy - B") + "/settings.txt"), busySettings);
  EXPECT_TRUE(
      readFile(folder("Busy - B") + "/settings.txt").contains("LatestDownload=Episode 9\n"));
  EXPECT_EQ(inode(folder("Busy - B") + "/feed.xml"), busyFeed);  // only what changed
  EXPECT_EQ(inode(folder("Quiet - Q") + "/feed.xml"), quietFeed);
  EXPECT_EQ(inode(folder("Quiet - Q") + "/settings.txt"), quietSettings);

  // A new feed, or a list change marked by its maker, counts as well.
  PodcastChannelClass& quiet = *PodcastModule::PodcastChannels[0];
  quiet.RAWfeed = "<rss><channel><title>new</title></channel></rss>";
  PodcastModule::SaveChanged();
  EXPECT_EQ(readFile(folder("Quiet - Q") + "/feed.xml"), quiet.RAWfeed);
  quiet.Episodes = {episode("g", "Marked")};
  // The new episode list has to be announced with MarkChanged, whereas a changed feed or setting
  // is noticed by SaveChanged itself.
  quiet.MarkChanged();
  PodcastModule::SaveChanged();
  EXPECT_TRUE(readFile(folder("Quiet - Q") + "/Episodes/list.txt").contains("Marked"));

  // A feed file that went missing is written again with the next change.
  ASSERT_TRUE(QFile::remove(folder("Busy - B") + "/feed.xml"));
  busy.LatestDownload = "Episode 10";
  PodcastModule::SaveChanged();
  EXPECT_EQ(readFile(folder("Busy - B") + "/feed.xml"), busy.RAWfeed);
}

TEST_F(PodcastStore, theStoreIsReadAndSavedByItsName) {
  PodcastModule::RegisterStore();
  writeChannel("Listed - L", "Serial=L\nName=Listed\n");
  ASSERT_TRUE(store::ReadStores({"podcasts"}));
  EXPECT_EQ(names(), QStringList({"Listed"}));
  PodcastModule::PodcastChannels[0]->URL = "https://example.org/a=b";
  // Written with a capital here and without one in the read above: the store's name is matched in
  // either case.
  ASSERT_TRUE(store::SaveStores({"Podcasts"}));
  EXPECT_TRUE(readFile(folder("Listed - L") + "/settings.txt")
                  .contains("URL=https://example.org/a[equals]b\n"));

  // A podcasts folder that cannot be listed fails the read, and no save writes over it.
  PodcastModule::ResetState();
  ASSERT_TRUE(QDir(podcasts()).removeRecursively());
  // A file in the folder's place makes listing fail. That differs from having no podcasts, and
  // ReadFailed remembers it.
  ASSERT_TRUE(writeFile(podcasts(), "not a folder"));
  EXPECT_FALSE(store::ReadStores({"podcasts"}));
  EXPECT_TRUE(store::ReadFailed("podcasts"));
}

}  // namespace

// The stored feeds are made on parse threads while the channels before them are parsed;
// a feed that changed meanwhile (an answer taken in the events served before its parse)
// is parsed as it now stands.
TEST_F(PodcastStore, readParsesEachFeedAsItStandsWhenItsTurnComes) {
  // Builds a feed with one episode whose title and guid are the same word, so a title tells which
  // version of the feed was parsed.
  const auto feed = [](const QByteArray& title) {
    return "<rss><channel><title>Show</title><item><title>" + title + "</title><guid>" + title +
           "</guid><enclosure url=\"https://a.example/" + title + ".mp3\"/></item></channel></rss>";
  };
  writeChannel("First - S1", "Serial=S1\nOrder=0\nName=First\n", feed("One"));
  writeChannel("Second - S2", "Serial=S2\nOrder=1\nName=Second\n", feed("Two"));
  // At the first events served once the channels are in the list.
  QTimer change;
  change.setInterval(0);
  QObject::connect(&change, &QTimer::timeout, [&] {
    // The timer may fire before both channels are in the list; it then does nothing and tries
    // again at the next events.
    if (PodcastModule::PodcastChannels.size() < 2) return;
    // The stored feed, with "Two", may already have been parsed ahead on another thread. That
    // result must be dropped in favour of the feed the channel holds now.
    PodcastModule::PodcastChannels[1]->RAWfeed = feed("Three");
    change.stop();
  });
  change.start();
  ASSERT_TRUE(PodcastModule::Read());
  // The timer stops itself once it has changed the feed, so this shows that the change happened
  // during Read and not after it.
  EXPECT_FALSE(change.isActive());
  ASSERT_EQ(PodcastModule::PodcastChannels.size(), 2u);
  const auto titles = [](const PodcastChannel& channel) {
    QStringList out;
    for (const PodcastEpisode& episode : channel->Episodes) out << episode->title;
    return out;
  };
  EXPECT_EQ(titles(PodcastModule::PodcastChannels[0]), QStringList{"One"});
  EXPECT_EQ(titles(PodcastModule::PodcastChannels[1]), QStringList{"Three"});
  // Episodes carry the serial of their channel, including those from the feed that came in late.
  EXPECT_EQ(PodcastModule::PodcastChannels[1]->Episodes[0]->Serial, "S2");
  EXPECT_EQ(view.channelRows, QStringList({"First", "Second"}));
}

// What killed runs left in a channel folder goes at load when no live process owns it: the
// work files of saves and of artwork fetches. The channel, its files and live work stay.
TEST_F(PodcastStore, workFilesOfEndedRunsGoAtLoadAndTheChannelStays) {
  // A short-lived process supplies a process id that has no live owner any more.
  QProcess ended;
  ended.start("true", {});
  ASSERT_TRUE(ended.waitForStarted());
  // Has to be read while QProcess still counts the process as running; once it has finished,
  // processId() gives 0.
  const QString dead = QString::number(ended.processId());
  ASSERT_TRUE(ended.waitForFinished());
  // The parent of the test process is alive and is not the process doing the load, so its work
  // file counts as live work of another run.
  const QString live = QString::number(::getppid());
  const QByteArray feed = "<rss><channel><item><title>A</title></item></channel></rss>";
  writeChannel("Show - S1", "Serial=S1\nName=Show\n", feed);
  const QString channel = folder("Show - S1");
  ASSERT_TRUE(writeFile(channel + "/Episodes/list.txt", "g1\tTrue\t2\n"));
  const QStringList gone = {
      channel + "/.image-" + dead + "-Ab12Cd.download",
      channel + "/.image-Qw12Er.download",  // no owner, untouched for two hours
      channel + "/.qsw-" + dead + "-0-settings.txt",
      channel + "/Episodes/.qsw-" + dead + "-0-list.txt",
  };
  const QStringList stay = {channel + "/.image-" + live + "-Xy34Zw.download"};
  for (const QString& path : gone + stay) ASSERT_TRUE(writeFile(path, "work"));
  // The download without a process id in its name can be judged by age alone, so its file time is
  // set back 7200 seconds after it has been written.
  QFile old(gone[1]);
  ASSERT_TRUE(old.open(QIODevice::ReadWrite));
  ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addSecs(-7200),
                              QFileDevice::FileModificationTime));
  old.close();

  ASSERT_TRUE(PodcastModule::Read());
  EXPECT_EQ(names(), QStringList({"Show"}));
  for (const QString& path : gone) EXPECT_FALSE(QFileInfo::exists(path)) << path;
  for (const QString& path : stay) EXPECT_TRUE(QFileInfo::exists(path)) << path;
  EXPECT_EQ(readFile(channel + "/feed.xml"), feed);
  EXPECT_EQ(readFile(channel + "/Episodes/list.txt"), "g1\tTrue\t2\n");
}

// Quillstone DJ's hand-off and a download both save a channel and may end the process at
// once: the saves asked just before the end are written, and the process still ends.
TEST(PodcastSavesAtExit, savesAskedJustBeforeTheProcessEndsAreWrittenAndItEnds) {
  constexpr int kChannels = 6;
  // Builds the path from the given home folder, because the outer process, whose own folders lie
  // elsewhere, uses it as well to check the result.
  const auto settingsOf = [](const QString& home, int n) {
    return home + "/Music/" + Module1::KVFolder +
           QString("/Podcasts/Show %1 - S%1/settings.txt").arg(n);
  };
  // The test body runs twice: the outer run skips this block and starts a fresh process, and that
  // process runs the block and ends.
  if (InFreshProcess()) {
    const QString home = qEnvironmentVariable("QS_TEST_SAVE_HOME");
    qputenv("QUILLSTONE_HOME", home.toUtf8());
    // The home variable is set first; folders kept from before are then forgotten, so that the
    // store works below the new home.
    platform::Folders::forgetKept();
    store::ResetAllState();
    for (int n = 1; n <= kChannels; ++n) {
      ASSERT_TRUE(TestStation::writeFile(settingsOf(home, n),
                                         QString("Serial=S%1\nName=Show %1\n").arg(n).toUtf8()));
      ASSERT_TRUE(TestStation::writeFile(QFileInfo(settingsOf(home, n)).path() + "/feed.xml",
                                         "<rss><channel></channel></rss>"));
    }
    ASSERT_TRUE(PodcastModule::Read());
    ASSERT_EQ(PodcastModule::PodcastChannels.size(), size_t(kChannels));
    for (const PodcastChannel& channel : PodcastModule::PodcastChannels)
      channel->LatestDownload = "Episode of " + channel->Name;
    // One save per channel, each still on its way as the process ends.
    PodcastModule::SaveChanged();
    // Returns without FinishSaves on purpose: the saves have to be completed by the ending of the
    // process itself.
    return;
  }
  // Belongs to the outer process, so the files are still there after the inner one has ended.
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // Set before the process starts, so that it is inherited there.
  qputenv("QS_TEST_SAVE_HOME", home.path().toUtf8());
  // The text must match this test's suite and name; if the test is renamed, it has to change too.
  ExpectPassesInFreshProcess(
      "PodcastSavesAtExit.savesAskedJustBeforeTheProcessEndsAreWrittenAndItEnds");
  qunsetenv("QS_TEST_SAVE_HOME");
  // Reads with the station's own readFile, which waits for no saves. The inner process has ended
  // by now, so what it did not write is missing here.
  for (int n = 1; n <= kChannels; ++n)
    EXPECT_TRUE(TestStation::readFile(settingsOf(home.path(), n))
                    .contains(QString("LatestDownload=Episode of Show %1\n").arg(n).toUtf8()))
        << n;
}
