/*
 * Drives GetPodcast, first by direct calls on one program and then through a whole build into a
 * bundle. The fixture's hook answers lookups from the channels map and notes the names asked for,
 * so a test fills the map before it calls and afterwards reads the program's list, its running
 * length, its failed-line flag and the logs. A line that places an episode appends one item and
 * clears the flag. A line that fails sets the flag, leaves list and length alone and writes its
 * reason to both logs.
 */
#include <QDir>
#include <QFile>
#include <QMap>
#include <QUrl>
#include <vector>

#include "engine/builder/BuildStation.h"
#include "engine/builder/Builder.h"
#include "engine/inserts/PodcastItems.h"
#include "engine/output/ItemLine.h"
#include "platform/Calendar.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "support/AudioFixtures.h"

using engine::PodcastChannelSource;
using engine::PodcastEpisodeSource;

// Podcast lines against channels the test hands the build through the source hook; the
// episode files are real audio made by sox.
class PodcastItems : public BuildStation {
 protected:
  // The hook holds this fixture's address, so TearDown has to take it out again before the fixture
  // is destroyed.
  void SetUp() override {
    BuildStation::SetUp();
    QDir().mkpath(episodes());
    engine::SetPodcastSourceHook(
        [this](const QString& name) -> std::optional<PodcastChannelSource> {
          asked << name;
          // The map compares keys case-sensitively: a test that asks for "evening cast" must store
          // its channel under just that spelling. An unknown name gives nullopt, which is
          // different from a channel that has nothing to play.
          if (!channels.contains(name)) return std::nullopt;
          return channels.value(name);
        });
  }
  void TearDown() override {
    engine::SetPodcastSourceHook({});
    BuildStation::TearDown();
  }

  QString episodes() const { return home() + "/Podcasts/Evening Cast - 77/Episodes"; }
  // An episode of `frames` frames at 8 kHz, mono 16-bit: 16,000 bytes a second.
  QString episodeFile(const QString& name, qint64 frames = 16000) {
    // The default 16,000 frames at 8,000 a second last two seconds, so placing such an episode
    // moves totaltime on by 2.
    const QString path = episodes() + "/" + name;
    EXPECT_TRUE(testaudio::makeTone(path, frames, 8000)) << path.toStdString();
    return path;
  }
  // The serial ends up in field 1 of the item line, as "podcast:77:" and the guid, and the title
  // in field 8.
  static PodcastChannelSource channel(const PodcastEpisodeSource& episode) {
    PodcastChannelSource source;
    source.serial = "77";
    source.title = "The Evening Cast";
    source.hasEpisodes = true;
    source.selected = episode;
    return source;
  }
  PodcastEpisodeSource episode(const QString& path) const {
    PodcastEpisodeSource source;
    source.title = "Episode 12";
    source.guid = "https://example.net/ep/12?x=1";
    source.path = path;
    // The recorded size equals the file's real size, so the episode counts as fully downloaded
    // until a case changes something.
    source.downloaded = QFileInfo(path).size();
    return source;
  }

  // A program at 14:00 of the fixed day, its list already two seconds short of 15:00.
  FormatSegment& program() {
    // The program is made on the first call; later calls return the same object with whatever
    // state the test has left in it. Slot 28 counts half hours from midnight, hence 14:00. No
    // totaltime is set here, so a test that depends on it sets its own.
    if (Module1::FormatSet.empty()) {
      FormatSegment& p = addProgram("Evening", {}, 28);
      p.TOTP = topTime(28);
      p.preferenceset = "Set A";
    }
    return *Module1::FormatSet.front();
  }
  // Full encoding turns the blanks of the "Evening Cast - 77" folder into %20, the form expected
  // in field 2.
  static QString url(const QString& path) {
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
  }
  QString errorLogText() const { return QString::fromUtf8(readFile(Logging::ErrorLogPath())); }

  QMap<QString, PodcastChannelSource> channels;
  QStringList asked;
};

TEST_F(PodcastItems, placesTheSelectedEpisodeAsOneItemLine) {
  const QString file = episodeFile("Episode 12.wav");
  channels["evening cast"] = channel(episode(file));
  FormatSegment& p = program();
  // 3598 seconds after 14:00 is 14:59:58; the two-second episode brings the list to 3600, which is
  // 15:00:00.
  p.totaltime = 3598;
  // Starts as failed, so the check below proves that a placed line clears the flag.
  p.previouslinefailed = true;

  p.GetPodcast("evening cast", "say hello", "L,0,3,30");

  EXPECT_EQ(asked, QStringList({"evening cast"}));
  EXPECT_FALSE(p.previouslinefailed);
  EXPECT_DOUBLE_EQ(p.totaltime, 3600);
  // The list ends at 3:00:00 PM with the episode in it; the AM/PM part is dropped.
  EXPECT_EQ(lastLine(), "(03:00:00)  Added " + file);
  ASSERT_TRUE(p.outprogram.endsWith('\r'));
  ASSERT_EQ(p.outprogram.count('\r'), 1);
  // The closing CR is cut off first, otherwise it would stick to the last of the fourteen fields.
  const QStringList fields = p.outprogram.chopped(1).split('\t');
  EXPECT_EQ(fields,
            QStringList({"podcast:77:https://example.net/ep/12?x=1", url(file), "false", "-1", "",
                         "Set A", "say hello", "The Evening Cast", "", "Episode 12", "", "L,0,3,30",
                         "", "Evening " + Module1::HourArray[28]}));

  // A second item leaves field 6 empty; the feed's TABs and line ends add no field or line.
  PodcastEpisodeSource second = episode(file);
  // A TAB in the feed's text becomes the literal <tab>, and the CR LF pair becomes a single blank.
  second.title = "Part\t2\r\nof 3";
  second.guid = "id\t9";
  channels["evening cast"] = channel(second);
  p.GetPodcast("evening cast", "", "");
  ASSERT_EQ(p.outprogram.count('\r'), 2);
  const QString line = p.outprogram.split('\r')[1];
  // Thirteen TABs separate fourteen fields, so the TABs in the title and the guid have added none.
  EXPECT_EQ(line.count('\t'), 13);
  EXPECT_EQ(ItemLine::field(line, 1), "podcast:77:id<tab>9");
  EXPECT_EQ(ItemLine::field(line, 6), "");
  EXPECT_EQ(ItemLine::field(line, 7), "");
  EXPECT_EQ(ItemLine::field(line, 10), "Part<tab>2 of 3");
  EXPECT_DOUBLE_EQ(p.totaltime, 3602);
}

// Runs one broken episode or channel at a time against a program in a known state, then shows that
// the same program still accepts an episode one byte over the limit.
TEST_F(PodcastItems, eachMissingPieceFailsTheLineAndLeavesTheList) {
  const QString good = episodeFile("good.wav");
  const QString notAudio = episodes() + "/page.mp3";
  // 20,000 bytes is more than the 16,384 of a broken download, so the size can't be what fails
  // this case; the missing audio length is.
  ASSERT_TRUE(writeFile(notAudio, QByteArray(20000, 'x')));
  const QString partial = episodeFile("arriving.wav");
  ASSERT_TRUE(writeFile(partial + ".download", QByteArray(5000, 'y')));
  const QString broken = episodes() + "/short.wav";
  // 8,170 frames of two bytes are 16,340 bytes, and the 44-byte WAV header brings the file to
  // 16,384.
  ASSERT_TRUE(testaudio::makeCountingWav(broken, 8170, 1));  // 16,384 bytes
  ASSERT_EQ(QFileInfo(broken).size(), 16384);
  const QString gone = episodes() + "/gone.mp3";

  // Starts from the good episode and lets the case change what it needs. A case that swaps the
  // path alone keeps the downloaded size of good.wav.
  auto with = [&](auto change) {
    PodcastEpisodeSource e = episode(good);
    change(e);
    return std::optional<PodcastChannelSource>(channel(e));
  };
  const QString title = "Episode 12";
  const QString forName = " for podcast: Evening Cast";
  struct Case {
    const char* name;
    std::optional<PodcastChannelSource> channel;
    QString reason;
  } cases[] = {
      {"no channel of that name", std::nullopt, "Unable to find named podcast: Evening Cast"},
      {"a channel without episodes",
       [&] {
         PodcastChannelSource c = channel(episode(good));
         // The next case has no selected episode either, so this flag alone decides between "No
         // episodes found" and "No episode selected".
         c.hasEpisodes = false;
         c.selected.reset();
         return std::optional(c);
       }(),
       "No episodes found in podcast: Evening Cast"},
      {"no episode selected",
       [&] {
         PodcastChannelSource c = channel(episode(good));
         c.selected.reset();
         return std::optional(c);
       }(),
       "No episode selected in podcast: Evening Cast"},
      {"no stored path", with([](auto& e) { e.path.clear(); }),
       "Can't find episode (" + title + ")" + forName},
      {"a relative path", with([](auto& e) { e.path = "Episodes/good.wav"; }),
       "Can't find episode (" + title + ")" + forName},
      {"the file is gone", with([&](auto& e) { e.path = gone; }),
       "Can't find episode (" + title + ") file: " + gone + forName},
      {"not audio", with([&](auto& e) { e.path = notAudio; }),
       "Episode has a length of zero (" + title + ") file: " + notAudio + forName},
      {"queued", with([](auto& e) { e.downloaded = -1; }),
       "Episode not completely downloaded (" + title + ") file: " + good + forName},
      {"a partial file beside it", with([&](auto& e) {
         e.path = partial;
         e.partialFile = true;
       }),
       "Episode not completely downloaded (" + title + ") file: " + partial + forName},
      {"16,384 bytes", with([&](auto& e) { e.path = broken; }),
       "Episode not completely downloaded (" + title + ") file: " + broken + forName},
  };
  // The scheduler log quotes this line number and text when a script line fails.
  Module1::CurrentScriptLine = 4;
  Module1::CurrentScriptLineText = "podcast Evening Cast";
  FormatSegment& p = program();
  // A list that already holds an item shows up both a stray append and a list that was cleared.
  const QString before = "1\tfile:///a.wav\tfalse\t-1\t\t\t\t\t\t\t\t\t\t\r";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearLog();
    // Two cases share the same reason, so text left over from the one before could satisfy the
    // check.
    QFile::remove(Logging::ErrorLogPath());
    channels.clear();
    if (c.channel) channels["Evening Cast"] = *c.channel;
    p.outprogram = before;
    p.totaltime = 100;
    p.previouslinefailed = false;

    p.GetPodcast("Evening Cast", "", "");

    EXPECT_TRUE(p.previouslinefailed);
    EXPECT_EQ(p.outprogram, before);
    EXPECT_EQ(p.totaltime, 100);
    EXPECT_TRUE(errorLogText().contains(" : " + c.reason + "\n")) << errorLogText().toStdString();
    QString because = c.reason;
    // The error log gives the reason as a sentence of its own; the scheduler log puts it after
    // "because", with a small first letter.
    because[0] = because[0].toLower();
    EXPECT_EQ(
        schedulerLines(),
        QStringList({"Line 4      *****Failing this script line (podcast Evening Cast) because " +
                     because}))
        << log().toStdString();
  }

  // Without the podcast subscriptions (no hook) no channel is found.
  engine::SetPodcastSourceHook({});
  clearLog();
  p.GetPodcast("Evening Cast", "", "");
  EXPECT_TRUE(p.previouslinefailed);
  EXPECT_TRUE(log().contains("because unable to find named podcast: Evening Cast"));

  // One byte more than a broken download airs.
  engine::SetPodcastSourceHook([this](const QString&) { return channels.value("Evening Cast"); });
  QFile file(broken);
  // Brings the file from 16,384 to 16,385 bytes; the WAV header still states the old length.
  ASSERT_TRUE(file.open(QIODevice::Append) && file.write("\0", 1) == 1);
  file.close();
  channels["Evening Cast"] = *with([&](auto& e) { e.path = broken; });
  p.outprogram = before;
  p.GetPodcast("Evening Cast", "", "");
  EXPECT_FALSE(p.previouslinefailed);
  // One CR belongs to the item that was there before, the other to the new episode.
  EXPECT_EQ(p.outprogram.count('\r'), 2);
}

TEST_F(PodcastItems, aBuildGoesOnPastFailedPodcastLinesAndBundlesTheEpisode) {
  writeLibrary(1);
  const QString file = episodeFile("Episode 12.wav");
  channels["Evening Cast"] = channel(episode(file));
  PodcastChannelSource none = channel(episode(file));
  none.selected.reset();
  // The channel exists but has no selection, so its line fails for that reason and not for an
  // unknown name.
  channels["Nothing Qualifies"] = none;

  // The "d" makes the pick depend on the line before it: it is skipped when that line failed.
  const QString pick = scriptLine({"pick", "", "", "", "d", "Hits"});
  addProgram("Evening",
             {scriptLine({"podcast", "", "", "", "", "Nothing Qualifies"}), pick,
              scriptLine({"podcast", "", "", "", "s", "Evening Cast", "", "", "say hello"}), pick,
              scriptLine({"podcast", "", "", "", "S", "Evening Cast", "", "", "say hello"})},
             28);
  const QString out = musicFolder() + "/Programs/Evening.kvppb";
  QDir().mkpath(musicFolder() + "/Programs");
  ASSERT_TRUE(build(0, true, out));
  EXPECT_EQ(engine::LastBuildOutcome().end, engine::builder::BuildEnd::Completed)
      << log().toStdString();

  // The line without a selection failed and so skipped the dependent pick; the placed
  // episode let the next one run. Only the lower-case "s" hands on the AppleScript.
  QStringList lines = QString::fromUtf8(readFile(out + "/program.kvprg")).split('\r');
  // The first piece is the header; the empty pieces come from the closing CRs.
  lines.removeFirst();
  lines.removeAll(QString());
  ASSERT_EQ(lines.size(), 3) << log().toStdString();
  QStringList kinds, locations, scripts;
  for (const QString& line : lines) {
    kinds << ItemLine::field(line, 1);
    locations << ItemLine::field(line, 2);
    scripts << ItemLine::field(line, 7);
  }
  EXPECT_EQ(kinds[0], "podcast:77:https://example.net/ep/12?x=1");
  EXPECT_EQ(kinds[1], "1");
  EXPECT_EQ(kinds[2], kinds[0]);
  EXPECT_EQ(scripts[0], "say hello");
  EXPECT_EQ(scripts[2], "");
  // The episode is copied once for each line that places it. The pick between them takes 002, so
  // the second copy is 003.
  EXPECT_EQ(locations[0], "kvdjp:001-Episode 12.wav");
  EXPECT_EQ(locations[2], "kvdjp:003-Episode 12.wav");
  EXPECT_EQ(readFile(out + "/001-Episode 12.wav"), readFile(file));
  EXPECT_TRUE(log().contains("because no episode selected in podcast: Nothing Qualifies"));
}
