/*
 * Checks the preference reader and writer against a file on disk, in both directions: the text a
 * write leaves and the settings a read produces. Tests typically put text in the file with
 * readFrom, look at the values in Module1 and behind Window(), then write and compare the bytes.
 * Those settings are shared by the whole process, so the fixture resets state around a test, and
 * tests that loop over cases or play a restart reset more by hand. Recording hooks stand in for
 * the window and the updater, and their call lists show what was called and in which order.
 */
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "log/Logging.h"
#include "platform/Calendar.h"
#include "platform/Folders.h"
#include "settings/PreferenceValues.h"
#include "settings/Preferences.h"
#include "settings/WindowSettings.h"
#include "store/Module1.h"
#include "support/FileSizeLimit.h"
#include "support/TestStation.h"

using Preferences::Window;
using Preferences::WindowBounds;

namespace {

// Records what the reader and writer ask of the window and the updater.
struct RecordingWindow : Preferences::WindowHooks {
  // Entries stand in call order, so a test can compare the whole sequence and not just the final
  // values.
  QStringList calls;
  // Plays a window the user has moved: when set, StoreControlSettings copies it into the settings;
  // when empty, the bounds already there stay.
  std::optional<WindowBounds> storeBounds;
  void HideWindow() override { calls << "hide"; }
  void ApplyWindowBounds(const WindowBounds& b) override {
    // The numbers stand in the order of the file's key, left, top, height, width, so height comes
    // before width.
    calls << QStringLiteral("bounds %1,%2,%3,%4").arg(b.left).arg(b.top).arg(b.height).arg(b.width);
  }
  // Which slider moved is not recorded. Tests tell sliders apart by value and order, as in "slider
  // 40" followed by "slider 18".
  void TrackPrepSliderSet(Preferences::TrackPrepSlider, int value) override {
    calls << QStringLiteral("slider %1").arg(value);
  }
  void RefreshCategoryMenu() override { calls << "categories"; }
  void StoreControlSettings(Preferences::WindowSettings& settings) override {
    calls << "store";
    if (storeBounds) settings.Bounds = storeBounds;
  }
};

// Both methods add to one list, so a test sees a feed choice and an automatic-check choice in the
// order they were made, and an empty list proves that neither was made.
struct RecordingUpdater : Preferences::UpdaterHooks {
  QStringList calls;
  void UsePrereleaseFeed(bool prerelease) override {
    calls << (prerelease ? "prerelease" : "release");
  }
  void SetAutomaticallyChecks(bool on) override { calls << (on ? "auto on" : "auto off"); }
};

}  // namespace

class PreferencesTest : public TestStation {
 protected:
  // The state is static and outlives the test object, so it is reset here and again in TearDown.
  // Without that, settings or log state from one test could decide the result of the next.
  void SetUp() override {
    TestStation::SetUp();
    Preferences::ResetState();
    Logging::ResetState();
  }
  void TearDown() override {
    Preferences::ResetState();
    Logging::ResetState();
    TestStation::TearDown();
  }

  QString file() const { return preferencesFolder() + "/Quillstone Scheduler Preferences"; }
  // Replaces the file's content and reads it at once. A failed ASSERT_TRUE leaves just this
  // helper, before the read, and the calling test runs on with the settings it had.
  void readFrom(const QByteArray& content) {
    ASSERT_TRUE(writeFile(file(), content));
    Module1::ReadPreferences();
  }
  // Saves the current settings and returns the file's lines. Splitting text that ends in LF yields
  // one empty piece more than there are lines, 47 pieces for 46 lines, and takeLast removes that
  // piece while checking it.
  QStringList writtenLines() {
    Module1::WritePreferences();
    QStringList lines = QString::fromUtf8(readFile(file())).split('\n');
    EXPECT_EQ(lines.takeLast(), "");  // every line ends with LF
    return lines;
  }
  // Performs a full write on each call, including the call to the window's store hook. The key is
  // matched together with its "=", so a longer key with the same beginning does not match, and the
  // text after that first "=" is returned whole.
  QString writtenValue(const QString& key) {
    for (const QString& line : writtenLines())
      if (line.startsWith(key + "=")) return line.mid(key.size() + 1);
    // Distinct from an empty value, so a test that expects "" fails when the key is not in the
    // file.
    return "<missing>";
  }
};

TEST_F(PreferencesTest, writesThe32KeysInOrderThenTheExtraKeys) {
  const QStringList lines = writtenLines();
  // 32 keys at indexes 0 to 31 and 14 extra ones at 32 to 45. The list compared from index 35
  // holds the last 11 of them, which pins the end of the file as well as its order.
  ASSERT_EQ(lines.size(), 46);
  EXPECT_EQ(Preferences::FilePath(), file());
  EXPECT_TRUE(lines[0].startsWith("ForceiTunes="));
  EXPECT_TRUE(lines[4].startsWith("Last Update Check="));
  EXPECT_EQ(lines[31], "AudioEditor1=…");
  EXPECT_EQ(lines[32], "ScriptTimeoutSecs=300");
  EXPECT_EQ(lines[33], "DJCommand=");
  EXPECT_EQ(lines[34], "MusicAppBusName=");
  EXPECT_EQ(lines.mid(35),
            QStringList({"SystemVersion=10.14", "UpdateFeedAddress=", "OnlineTutorialsURL=",
                         "UserForumsURL=", "ProductSiteURL=", "ScriptEditorCommand=",
                         "PodcastDirectoryPagePrefix=", "TaskUserNameKey=Wp4kRz8mQe2J",
                         "TaskPasswordKey=Hc6tLb3xNf9", "TaskShellTimeoutSecs=3600",
                         "MakerWebSite=quillstone.example"}));
  // The blank is the separator between two empty halves, search and replace, and not a value.
  EXPECT_EQ(lines[22], "LibraryPathReplace= ");
  // The file holds ten times the slider's position, so 180 stands for position 18.
  EXPECT_EQ(lines[8], "Overlap Threshold=180");
  // 21 empty labels are joined by 20 TABs, so the separators are written even when no label is
  // set.
  EXPECT_EQ(lines[6], "SpotCategories=" + QString(20, u'\t'));
}

TEST_F(PreferencesTest, everySettingSurvivesAWriteAndARead) {
  Module1::ForceiTunes = true;
  // Within the limits the reader enforces (top at least 100, height 650 to 1600, width at least
  // 1052), so the bounds must come back unchanged.
  Window().Bounds = WindowBounds{40, 120, 700, 1100};
  Window().ProgramListBoxColumnWidths = "230,75,4000,0";
  Window().FlightsListBoxColumnWidths = "1,2,3,4,5,6";
  Module1::lastupdatecheck = "3/1/26";
  Module1::SubscribeToBetas = true;
  Module1::SpotCategories = QStringList(21, "label");
  // The reader sets the first label to "Default" whatever the file says, so another text here
  // would not survive the round trip.
  Module1::SpotCategories[0] = "Default";
  Module1::MonitorDJ = true;
  // The five positions lie inside the sliders' bounds, three of them right at an edge: -10 is the
  // lowest padding, 99 the greatest overlap and 0 the shortest fade. Position 24 travels through
  // the file as 240.
  Window().ThresholdSlider = 24;
  Window().AddSecondsSlider = -10;
  Window().StartTrimSlider = 49;
  Window().MaxOverlapCheckbox = 99;
  Window().FadeTimeSlider = 0;
  // Holds an "=", which this key writes as "[equals]"; the check after the write looks for that
  // form in the file. The other texts with "=" below must come back whole too.
  Module1::LastScheduledText = "Built a=b at 9:00";
  Module1::LastScheduledMark = "2026-03-09 10:00=x";
  Module1::CheckForUnscheduled = true;
  Module1::schBMins = 35;
  Module1::OpenAudioFilesToGetTimes = false;
  Module1::LAMEVBRCorrection = true;
  Module1::RunOverbookings = false;
  Module1::RemoteDJ = true;
  Module1::iTunesXMLLocation = "/music/lib=1.xml";
  Module1::LibraryPathSearch = "file:///Volumes/A/";
  Module1::LibraryPathReplace = "file:///srv/a=b/";
  Module1::AutoRefreshMenus = false;
  Module1::GetTrackProperties = false;
  Module1::UseComposerSeparation = false;
  Module1::OnlyShowPlaylistWithRegExMatch = "^(?=Show) = .*$";
  Module1::FadeiTunes = true;
  Window().ShowLogBuildingButton = false;
  Module1::RampOnlyToNotYetSet = true;
  Module1::ComboConnectorRotation = 7;
  Module1::AudioEditor1 = "Sound=Editor";
  Module1::ScriptTimeoutSecs = 45;
  Module1::DJCommand = "/opt/dj/quillstone-dj";
  Module1::MusicAppBusName = "org.mpris.MediaPlayer2.studio";
  Module1::ScriptEditorCommand = "gedit --new-window \"a b\"";
  PodcastModule::DirectoryPagePrefix = "https://directory.example/podcast/";
  Module1::WritePreferences();
  EXPECT_TRUE(readFile(file()).contains("LastScheduledText=Built a[equals]b at 9:00\n"));
  // A copy, taken because the reset below clears the settings behind Window() and the comparison
  // needs the old ones.
  const Preferences::WindowSettings written = Window();

  // Plays a restart: with the values, the preference values and the window settings all reset, the
  // file is the one place the expected values can come from.
  Module1::ResetState();
  Module1::ResetPreferenceValues();
  Preferences::ResetState();
  Module1::ReadPreferences();
  EXPECT_TRUE(Module1::ForceiTunes);
  EXPECT_EQ(Window().Bounds, written.Bounds);
  EXPECT_EQ(Window().ProgramListBoxColumnWidths, written.ProgramListBoxColumnWidths);
  EXPECT_EQ(Window().FlightsListBoxColumnWidths, written.FlightsListBoxColumnWidths);
  EXPECT_EQ(Module1::lastupdatecheck, "3/1/26");
  EXPECT_TRUE(Module1::SubscribeToBetas);
  QStringList labels(21, "label");
  labels[0] = "Default";
  EXPECT_EQ(Module1::SpotCategories, labels);
  EXPECT_TRUE(Module1::MonitorDJ);
  EXPECT_EQ(Window().ThresholdSlider, 24);
  EXPECT_EQ(Window().AddSecondsSlider, -10);
  EXPECT_EQ(Window().StartTrimSlider, 49);
  EXPECT_EQ(Window().MaxOverlapCheckbox, 99);
  EXPECT_EQ(Window().FadeTimeSlider, 0);
  EXPECT_EQ(Module1::LastScheduledText, "Built a=b at 9:00");
  // The label is no key of its own: reading LastScheduledText fills both the setting and the
  // label, with "[equals]" already turned back into "=".
  EXPECT_EQ(Window().NextLastScheduleLabel, "Built a=b at 9:00");
  EXPECT_EQ(Module1::LastScheduledMark, "2026-03-09 10:00=x");
  EXPECT_TRUE(Module1::CheckForUnscheduled);
  EXPECT_EQ(Module1::schBMins, 35);
  // Built from the 35 minutes read above, so a read must refresh the label as well as the number.
  EXPECT_EQ(Window().SchBLabel, "Normally auto builds 35 mins before program start time");
  EXPECT_FALSE(Module1::OpenAudioFilesToGetTimes);
  EXPECT_TRUE(Module1::LAMEVBRCorrection);
  EXPECT_FALSE(Module1::RunOverbookings);
  EXPECT_TRUE(Module1::RemoteDJ);
  EXPECT_EQ(Module1::iTunesXMLLocation, "/music/lib=1.xml");
  EXPECT_EQ(Module1::LibraryPathSearch, "file:///Volumes/A/");
  EXPECT_EQ(Module1::LibraryPathReplace, "file:///srv/a=b/");
  EXPECT_FALSE(Module1::AutoRefreshMenus);
  EXPECT_FALSE(Module1::GetTrackProperties);
  EXPECT_FALSE(Module1::UseComposerSeparation);
  EXPECT_EQ(Module1::OnlyShowPlaylistWithRegExMatch, "^(?=Show) = .*$");
  EXPECT_TRUE(Module1::FadeiTunes);
  EXPECT_FALSE(Window().ShowLogBuildingButton);
  EXPECT_TRUE(Module1::RampOnlyToNotYetSet);
  EXPECT_EQ(Module1::ComboConnectorRotation, 7);
  EXPECT_EQ(Module1::AudioEditor1, "Sound=Editor");
  EXPECT_EQ(Module1::ScriptTimeoutSecs, 45);
  EXPECT_EQ(Module1::DJCommand, "/opt/dj/quillstone-dj");
  EXPECT_EQ(Module1::MusicAppBusName, "org.mpris.MediaPlayer2.studio");
  EXPECT_EQ(Module1::ScriptEditorCommand, "gedit --new-window \"a b\"");
  EXPECT_EQ(PodcastModule::DirectoryPagePrefix, "https://directory.example/podcast/");
}

TEST_F(PreferencesTest, lastUpdateCheckKeepsTheDateOfTheLastCheck) {
  readFrom("Last Update Check=2/28/26\n");
  // The date is carried as text in both directions, so "2/28/26" comes back without another format
  // or leading zeros.
  EXPECT_EQ(Module1::lastupdatecheck, "2/28/26");
  EXPECT_EQ(writtenValue("Last Update Check"), "2/28/26");
}

TEST_F(PreferencesTest, readsEachKeyByItsOwnRule) {
  struct Case {
    QByteArray lines;
    // Evaluated after the read. The lambdas capture nothing and look at the shared settings, so a
    // case states its expectation next to its input.
    std::function<bool()> holds;
    const char* what;
  };
  // A false-only key is switched off by "false" in any letter case and by nothing else here; a
  // true-only key needs "true". Numbers are read up to the first character that does not fit:
  // "12.9 mins" gives 12 and "1e5" gives 1. Fractions are cut toward zero, so -9.9 becomes -9, and
  // a threshold of 185 becomes position 18. When a key stands twice, the later line decides, even
  // a line without "=".
  const Case cases[] = {
      {"AutoRefreshMenus=no\n", [] { return Module1::AutoRefreshMenus; }, "false-only: no"},
      {"AutoRefreshMenus=\n", [] { return Module1::AutoRefreshMenus; }, "false-only: empty"},
      {"autorefreshmenus=FALSE\n", [] { return !Module1::AutoRefreshMenus; }, "false-only"},
      {"ShowLogWhenBuilding=False\n", [] { return !Window().ShowLogBuildingButton; }, "checkbox"},
      {"MonitorDJ=yes\n", [] { return !Module1::MonitorDJ; }, "true-only: yes"},
      {"monitordj=TRUE\n", [] { return Module1::MonitorDJ; }, "letter case"},
      {"MonitorDJ=true\nMonitorDJ\n", [] { return !Module1::MonitorDJ; }, "key without ="},
      {"Fade Time=5\nFade Time=7\n", [] { return Window().FadeTimeSlider == 7; }, "second wins"},
      {"Overlap Threshold=185\n", [] { return Window().ThresholdSlider == 18; }, "x10"},
      {"Overlap Padding=-9.9\n", [] { return Window().AddSecondsSlider == -9; }, "toward zero"},
      {"Schedule Mins Before Start=12.9 mins\n", [] { return Module1::schBMins == 12; },
       "fraction dropped"},
      {"Schedule Mins Before Start=-3.7\n", [] { return Module1::schBMins == 0; }, "negative"},
      {"Schedule Mins Before Start=soon\n", [] { return Module1::schBMins == 0; }, "no number"},
      {"ProgramColumn=230\n", [] { return Window().ProgramListBoxColumnWidths == "230,75,4000,0"; },
       "column"},
      {"Schedule Mins Before Start=1e5\n", [] { return Module1::schBMins == 1; }, "no exponent"},
      {"Schedule Mins Before Start=.5\n", [] { return Module1::schBMins == 0; }, "fraction only"},
      {"LastScheduledText=a [EQUALS] b[Equals]c\n",
       [] { return Module1::LastScheduledText == "a = b=c"; }, "[equals] in any case"},
      {"LibraryPathReplace=/Volumes/My Music\t/home/dj/My Music\n",
       [] {
         // With a TAB on the line the halves are split there, so blanks inside a path stay part of
         // it.
         return Module1::LibraryPathSearch == "/Volumes/My Music" &&
                Module1::LibraryPathReplace == "/home/dj/My Music";
       },
       "TAB between halves"},
      {"LastScheduledText=a [equals] b\n",
       [] {
         return Module1::LastScheduledText == "a = b" && Window().NextLastScheduleLabel == "a = b";
       },
       "[equals]"},
      {"OnlyShowPlaylistWithRegExMatch=^a=b=c$\r\n",
       [] { return Module1::OnlyShowPlaylistWithRegExMatch == "^a=b=c$"; }, "CRLF, ="},
      {"LibraryPathReplace=file:///a/ file:///b/ file:///c/\n",
       [] {
         // Without a TAB the halves are split at blanks: the first two fields are taken and the
         // third is dropped.
         return Module1::LibraryPathSearch == "file:///a/" &&
                Module1::LibraryPathReplace == "file:///b/";
       },
       "third field dropped"},
      {"LibraryPathReplace=file:///a/\n",
       [] {
         return Module1::LibraryPathSearch == "file:///a/" && Module1::LibraryPathReplace == "";
       },
       "one field"},
      {"Not A Key=true\nMonitor DJ=true\n", [] { return !Module1::MonitorDJ; }, "unknown keys"},
      {"ScriptTimeoutSecs=0\n", [] { return Module1::ScriptTimeoutSecs == 300; }, "timeout"},
      // For a task's shell command 0 means no time-out; a value that is no number is none.
      {"TaskShellTimeoutSecs=0\n", [] { return Module1::TaskShellTimeoutSecs == 0; }, "no limit"},
      {"TaskShellTimeoutSecs=\n", [] { return Module1::TaskShellTimeoutSecs == 3600; }, "empty"},
      {"TaskShellTimeoutSecs=-5\n", [] { return Module1::TaskShellTimeoutSecs == 3600; },
       "negative"},
      {"TaskShellTimeoutSecs=soon\n", [] { return Module1::TaskShellTimeoutSecs == 3600; },
       "no number"},
  };
  for (const Case& c : cases) {
    // A case's text holds just the keys it is about, so other settings would keep what the
    // previous case read. Both Module1 resets and the window reset are needed, as the predicates
    // look at all of them.
    Module1::ResetState();
    Module1::ResetPreferenceValues();
    Preferences::ResetState();
    readFrom(c.lines);
    EXPECT_TRUE(c.holds()) << c.what;
  }
}

TEST_F(PreferencesTest, freeTextsReadBackAsWrittenAndLineBreaksAreDropped) {
  using Module1::LibraryPathReplace;
  using Module1::LibraryPathSearch;
  // `second` and `secondValue` serve the path pair, whose halves share one line and must be set
  // and checked together. Cases without a partner leave them at null and empty.
  const struct {
    QString* setting;
    QString value;
    QString readBack;
    QString* second = nullptr;
    QString secondValue = {};
  } cases[] = {
      {&LibraryPathSearch, "/Volumes/My Music", "/Volumes/My Music", &LibraryPathReplace,
       "/home/dj/My Music"},
      {&LibraryPathSearch, "file:///Volumes/A/", "file:///Volumes/A/", &LibraryPathReplace,
       "file:///srv/My%20Music/"},
      {&LibraryPathSearch, "", "", &LibraryPathReplace, "/only replace"},
      {&LibraryPathSearch, "/a\tb", "/ab"},
      {&Module1::iTunesXMLLocation, "/home/dj/My Music/Library=1.xml",
       "/home/dj/My Music/Library=1.xml"},
      {&Module1::iTunesXMLLocation, "/a\nMonitorDJ=true\r\n/b.xml", "/aMonitorDJ=true/b.xml"},
      {&Module1::AudioEditor1, "Audio\rEditor\tPro", "AudioEditor\tPro"},
      {&Module1::ScriptEditorCommand, "\"/opt/my editor/ed\" --wait\n",
       "\"/opt/my editor/ed\" --wait"},
      {&Module1::LastScheduledMark, "2026-03-09 10:00=x\ty", "2026-03-09 10:00=x\ty"},
      {&Module1::OnlyShowPlaylistWithRegExMatch, "^(Gold|Hits)\\s=\t.*$", "^(Gold|Hits)\\s=\t.*$"},
      {&Module1::LastScheduledText, "Built a=b\nnext", "Built a=bnext"},
  };
  for (const auto& c : cases) {
    Module1::ResetState();
    Module1::ResetPreferenceValues();
    *c.setting = c.value;
    // Both halves must be in place before the write, because they end up in the same line.
    if (c.second) *c.second = c.secondValue;
    Module1::WritePreferences();
    // One LF per key. A line break that slipped through from a value would add a line and make the
    // count too high.
    EXPECT_EQ(QString::fromUtf8(readFile(file())).count('\n'), Preferences::WrittenKeys().size())
        << c.value;
    Module1::ResetState();
    Module1::ResetPreferenceValues();
    Module1::ReadPreferences();
    // Shows which characters a key cannot hold. A TAB separates the path halves, so "/a\tb" comes
    // back as "/ab", while the editor's name keeps its TAB and loses just the CR.
    EXPECT_EQ(*c.setting, c.readBack) << c.value;
    if (c.second) {
      EXPECT_EQ(*c.second, c.secondValue) << c.secondValue;
    }
    // Guards against a value that becomes a setting: "/a", a line break and "MonitorDJ=true" must
    // stay one path, "/aMonitorDJ=true/b.xml", and not switch MonitorDJ on.
    EXPECT_FALSE(Module1::MonitorDJ) << c.value;
  }
  // Halves without blanks keep the original blank-separated form.
  Module1::ResetState();
  Module1::ResetPreferenceValues();
  LibraryPathSearch = "file:///a/";
  LibraryPathReplace = "file:///b/";
  EXPECT_EQ(writtenValue("LibraryPathReplace"), "file:///a/ file:///b/");

  // A TAB inside a category label stays inside it.
  Module1::SpotCategories[3] = "News\tWeather";
  Module1::SpotCategories[4] = "Line\nbreak";
  Module1::WritePreferences();
  Module1::ResetState();
  Module1::ResetPreferenceValues();
  Module1::ReadPreferences();
  // The label's own TAB must not be taken for a separator. If it were, "Weather" would move to
  // index 4 and the labels after it would shift, which the next checks would show.
  EXPECT_EQ(Module1::SpotCategories[3], "News\tWeather");
  EXPECT_EQ(Module1::SpotCategories[4], "Linebreak");
  EXPECT_EQ(Module1::SpotCategories[5], "");
  EXPECT_EQ(Module1::SpotCategories.size(), 21);
}

TEST_F(PreferencesTest, aPipeInPlaceOfTheFileIsLoggedAndNeverWaitedFor) {
  // mkfifo does not create folders, so the parent has to exist first.
  ASSERT_TRUE(QDir().mkpath(preferencesFolder()));
  // Opening a pipe for reading waits until some process opens it for writing, and none does here.
  // The reader must therefore look at the file's type before it opens it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(file()).constData(), 0600), 0);
  Module1::ReadPreferences();  // would wait for a writer for ever if it opened the pipe
  EXPECT_TRUE(Module1::OpenAudioFilesToGetTimes);
  EXPECT_TRUE(readFile(logsFolder() + "/Errors.log").contains("not a regular file"));
}

TEST_F(PreferencesTest, aFileThatCannotBeReadIsNotRewrittenUntilAReadSucceeds) {
  ASSERT_TRUE(QDir().mkpath(preferencesFolder()));
  ASSERT_EQ(::mkfifo(QFile::encodeName(file()).constData(), 0600), 0);
  // The failed read does more than return false: it also blocks the writes below, since the
  // defaults now in memory would otherwise replace a file whose content is unknown.
  EXPECT_FALSE(Module1::ReadPreferences());
  // Every save point of the run: the watcher after each build, quit.
  EXPECT_FALSE(Module1::WritePreferences());
  EXPECT_FALSE(Module1::WritePreferences());
  struct stat info {};
  // stat tells the file's type without opening it, so the check itself cannot hang on the pipe.
  ASSERT_EQ(::stat(QFile::encodeName(file()).constData(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  const QString errors = QString::fromUtf8(readFile(logsFolder() + "/Errors.log"));
  // Two refused writes, one message: the refusal is reported once and not at each save point.
  EXPECT_EQ(errors.count("Preferences not saved this run: " + file() +
                         " could not be read, so it is kept as it is"),
            1)
      << errors;

  // Once the file reads again, it is written again.
  ASSERT_TRUE(QFile::remove(file()));
  ASSERT_TRUE(writeFile(file(), "Schedule Mins Before Start=12\n"));
  // A read that succeeds lifts the block, and the write after it returns true again.
  EXPECT_TRUE(Module1::ReadPreferences());
  EXPECT_EQ(Module1::schBMins, 12);
  EXPECT_TRUE(Module1::WritePreferences());
  EXPECT_TRUE(readFile(file()).contains("Schedule Mins Before Start=12\n"));
}

TEST_F(PreferencesTest, spotCategoriesAreAlways21LabelsBeginningWithDefault) {
  QStringList labels;
  // 25 labels are four too many. L1 gives way to "Default", L2 to L21 keep their places, and L22
  // to L25 are dropped.
  for (int i = 1; i <= 25; ++i) labels << QStringLiteral("L%1").arg(i);
  readFrom("SpotCategories=" + labels.join('\t').toUtf8() + "\n");
  ASSERT_EQ(Module1::SpotCategories.size(), 21);
  EXPECT_EQ(Module1::SpotCategories[0], "Default");
  EXPECT_EQ(Module1::SpotCategories[1], "L2");
  EXPECT_EQ(Module1::SpotCategories[20], "L21");

  readFrom("SpotCategories=a\tb\tc\n");
  // Three labels are read, the first is replaced, and 18 empty ones bring the list to 21.
  EXPECT_EQ(Module1::SpotCategories,
            QStringList({"Default", "b", "c"}) + QStringList(18, QString()));
  readFrom("SpotCategories=\n");
  EXPECT_EQ(Module1::SpotCategories, QStringList({"Default"}) + QStringList(20, QString()));
  // Unchanged, the labels are written back as they were read; changed, all 21 are written.
  EXPECT_EQ(writtenValue("SpotCategories"), "");
  Module1::SpotCategories[2] = "Retail";
  // Two TABs stand before index 2 and 18 after it, 20 in all, the number that separates 21 labels.
  EXPECT_EQ(writtenValue("SpotCategories"), "Default\t\tRetail" + QString(18, u'\t'));
}

// A write changes only the settings that changed: every other line keeps its bytes.
TEST_F(PreferencesTest, aWriteKeepsEveryValueAsItWasReadUntilItsSettingChanges) {
  // Gives a file with all keys in it, so a later write has no key to add and a difference can come
  // just from a changed value.
  Module1::WritePreferences();
  QByteArray saved = readFile(file());
  // Values the settings read into another form, as a station's file may hold them.
  for (const auto& [key, value] : {std::pair<QByteArray, QByteArray>{"SpotCategories", ""},
                                   {"MonitorDJ", "no"},
                                   {"LibraryPathReplace", "/a /b /c"},
                                   {"AutoRefreshMenus", "yes"}}) {
    // The LF in front ties the match to the start of a line, and adding 1 steps past it. When
    // nothing is found, indexOf gives -1 and `at` becomes 0, which the assertion catches. The
    // first line has no LF before it, so a key there could not be found this way.
    const qsizetype at = saved.indexOf("\n" + key + "=") + 1;
    ASSERT_GT(at, 0) << key.constData();
    // The value begins after the key and its "=": for "MonitorDJ" that is 9 + 1 characters past
    // `at`. The replacement runs up to the LF and leaves it in place.
    const qsizetype from = at + key.size() + 1;
    saved.replace(from, saved.indexOf('\n', at) - from, value);
  }
  readFrom(saved);
  // Reading alone must not touch the file, and the write that follows, with no setting changed,
  // must give the same bytes.
  EXPECT_EQ(readFile(file()), saved);
  Module1::WritePreferences();
  EXPECT_EQ(readFile(file()), saved);
  Module1::MonitorDJ = true;
  Module1::WritePreferences();
  // Just the changed line takes the writer's own form, "True"; the "yes" and the three-field path
  // stay as they were. The copy is needed because replace changes the array it is called on.
  EXPECT_EQ(readFile(file()), QByteArray(saved).replace("MonitorDJ=no", "MonitorDJ=True"));
}

// Other stores keep files in the same folder: start-up removes only the work files that
// ended saves left.
TEST_F(PreferencesTest, theReadRemovesOnlyTheWorkFilesOfEndedSaves) {
  ASSERT_TRUE(writeFile(file(), "MonitorDJ=True\n"));
  const QString folder = preferencesFolder();
  // Two kinds of leftover, both carrying the preferences file's own name: one with the name at the
  // end, one with it at the start. Both must be gone after the read.
  ASSERT_TRUE(writeFile(folder + "/.qsw-999999999-0-Quillstone Scheduler Preferences", "Mon"));
  ASSERT_TRUE(writeFile(folder + "/Quillstone Scheduler Preferences.JBgOwz", "MonitorDJ=Fa"));
  // Near misses that must stay: a key file, a hidden file, a backup next to its file, and a work
  // file that belongs to a task in a subfolder.
  const QMap<QString, QByteArray> others{{"Credentials Key", "key\n"},
                                         {".hidden", "kept\n"},
                                         {"Presets", "kept\n"},
                                         {"Presets.backup", "kept\n"},
                                         {"Tasks/.qsw-999999999-0-001 - T", "a task's\n"}};
  for (auto it = others.cbegin(); it != others.cend(); ++it) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder + "/" + it.key()).path()));
    ASSERT_TRUE(writeFile(folder + "/" + it.key(), it.value()));
  }
  Module1::ReadPreferences();
  EXPECT_TRUE(Module1::MonitorDJ);
  // Hidden must be asked for, since entryList leaves out names that begin with a dot and one of
  // the leftovers does. The Tasks folder is not listed here; the loop below checks its file.
  QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
  names.sort();
  EXPECT_EQ(names, (QStringList{".hidden", "Credentials Key", "Presets", "Presets.backup",
                                "Quillstone Scheduler Preferences"}));
  for (auto it = others.cbegin(); it != others.cend(); ++it)
    EXPECT_EQ(readFile(folder + "/" + it.key()), it.value()) << it.key().toStdString();
  EXPECT_EQ(readFile(file()), "MonitorDJ=True\n");
}

TEST_F(PreferencesTest, forceiTunesAndTheUpdaterFeed) {
  RecordingUpdater updater;
  Preferences::SetUpdaterHooks(&updater);
  // Three cases follow: at minor version 15 the flag stays on when iTunes is not forced, at 14 it
  // goes off regardless, and at 15 it goes off when iTunes is forced.
  Module1::CurrentOSMinorVersion = 15;
  Module1::UseMusicAPI = true;
  readFrom("ForceiTunes=False\nSubscribeToBetas=False\n");
  EXPECT_TRUE(Module1::UseMusicAPI);
  EXPECT_EQ(updater.calls, QStringList({"release"}));

  // UseMusicAPI is still true from the case above, so the false checked below comes from this
  // read.
  Module1::CurrentOSMinorVersion = 14;
  readFrom("ForceiTunes=False\nSubscribeToBetas=true\n");
  EXPECT_FALSE(Module1::UseMusicAPI);
  EXPECT_TRUE(Module1::SubscribeToBetas);
  EXPECT_EQ(updater.calls.last(), "prerelease");

  Module1::CurrentOSMinorVersion = 15;
  Module1::UseMusicAPI = true;
  readFrom("ForceiTunes=TRUE\n");
  EXPECT_TRUE(Module1::ForceiTunes);
  EXPECT_FALSE(Module1::UseMusicAPI);
  EXPECT_EQ(updater.calls.size(), 2);  // the feed is left alone without the key
}

TEST_F(PreferencesTest, windowBoundsAreKeptOnTheScreensAndAtTheMinimumSize) {
  struct Case {
    QByteArray value;
    WindowBounds expected;
  };
  // On a span of 0 to 1920 the left edge may be at most 868, which is 1920 - 1052: the minimum
  // width counts here and not the window's own 1200. Fields that are too small or absent go up to
  // the minimum, so "10,200" gets 650 and 1052.
  const Case cases[] = {
      {"-5000,20,300,800", {0, 100, 650, 1052}},
      {"900,50,700,1200", {868, 100, 700, 1200}},
      {"10,200", {10, 200, 650, 1052}},
      {"-100,300,900,1400", {0, 100, 900, 1400}},
  };
  Preferences::SetScreens(Preferences::ScreenSpan{0, 1920});
  for (const Case& c : cases) {
    RecordingWindow window;
    Preferences::SetWindowHooks(&window);
    readFrom("Left,Top,Height,Width=" + c.value + "\n");
    EXPECT_EQ(Window().Bounds, c.expected) << c.value.constData();
    // Just the first two calls are compared, as the read goes on to other calls. The window must
    // be hidden before it is moved.
    EXPECT_EQ(window.calls.mid(0, 2), QStringList({"hide", QStringLiteral("bounds %1,%2,%3,%4")
                                                               .arg(c.expected.left)
                                                               .arg(c.expected.top)
                                                               .arg(c.expected.height)
                                                               .arg(c.expected.width)}));
    // The hook is held by address and `window` ends with this pass of the loop, so it is detached
    // first.
    Preferences::SetWindowHooks(nullptr);
  }
  // Without a screen span from the application, any position a display holds is accepted.
  Preferences::SetScreens(std::nullopt);
  readFrom("Left,Top,Height,Width=-5000,300,700,1100\n");
  EXPECT_EQ(Window().Bounds, (WindowBounds{-5000, 300, 700, 1100}));
}

TEST_F(PreferencesTest, absurdWindowBoundsEndAtTheLargestWindowAndTheFarthestEdge) {
  struct Case {
    QByteArray value;
    WindowBounds expected;
  };
  // Tries numbers at and past the ends of 32 bits. Without a screen span, positions stop at 32000
  // on either side, height at 1600 and width at 32000. "1e30" ends at the minimum top of 100 and
  // not at the far edge, so its exponent is not taken.
  const Case cases[] = {
      {"0,100,2147483647,1052", {0, 100, 1600, 1052}},
      {"-2147483648,2147483647,-2147483648,2147483647", {-32000, 32000, 650, 32000}},
      {"99999999999999999999,1e30,1600,32001", {32000, 100, 1600, 32000}},
  };
  for (const Case& c : cases) {
    readFrom("Left,Top,Height,Width=" + c.value + "\n");
    EXPECT_EQ(Window().Bounds, c.expected) << c.value.constData();
  }
  Preferences::SetScreens(Preferences::ScreenSpan{0, 1920});
  readFrom("Left,Top,Height,Width=2147483647,2147483647,2147483647,2147483647\n");
  // With a span the left edge is again 1920 - 1052 = 868, even for a window 32000 wide.
  EXPECT_EQ(Window().Bounds, (WindowBounds{868, 100, 1600, 32000}));
  // Bounding counts as a change: the file gets the bounded numbers and not the ones it held.
  EXPECT_EQ(writtenValue("Left,Top,Height,Width"), "868,100,1600,32000");
}

TEST_F(PreferencesTest, boundedValuesAreReadIntoTheirBoundsLoggedAndWrittenBounded) {
  struct Case {
    const char* key;
    QString value;
    // A pointer to the member lets one table cover the sliders and, through nullptr, the lead
    // time, which lives in Module1 and has no slider call to check.
    int Preferences::WindowSettings::*slider;  // nullptr: the build lead time
    int kept;
    QString written;
  };
  // For the threshold the bound applies after the division by ten: 5000 gives 500, is held at 48
  // and is written as 480; 59 gives 5, is raised to 6 and is written as 60.
  const Case cases[] = {
      {"Schedule Mins Before Start", "-5", nullptr, 0, "0"},
      {"Schedule Mins Before Start", "1000", nullptr, 999, "999"},
      {"Schedule Mins Before Start", "99999999999", nullptr, 999, "999"},
      {"Overlap Threshold", "5000", &Preferences::WindowSettings::ThresholdSlider, 48, "480"},
      {"Overlap Threshold", "59", &Preferences::WindowSettings::ThresholdSlider, 6, "60"},
      {"Overlap Padding", "-11", &Preferences::WindowSettings::AddSecondsSlider, -10, "-10"},
      {"Start Threshold", "0", &Preferences::WindowSettings::StartTrimSlider, 24, "24"},
      {"Maximum Overlap", "100", &Preferences::WindowSettings::MaxOverlapCheckbox, 99, "99"},
      {"Fade Time", "-2147483648", &Preferences::WindowSettings::FadeTimeSlider, 0, "0"},
  };
  for (const Case& c : cases) {
    // Both the logging state and the log file start afresh, so the single message counted below
    // belongs to this case.
    Logging::ResetState();
    QFile::remove(logsFolder() + "/Errors.log");
    RecordingWindow window;
    Preferences::SetWindowHooks(&window);
    // Twice in the file: the second line is bounded as well, but not logged again.
    const QString line = QString::fromLatin1(c.key) + "=" + c.value + "\n";
    readFrom((line + line).toUtf8());
    const int read = c.slider ? Window().*c.slider : Module1::schBMins;
    EXPECT_EQ(read, c.kept) << c.key << " " << c.value.toStdString();
    if (c.slider) {
      // The handler must get the bounded position, not the number from the file.
      EXPECT_EQ(window.calls.first(), QStringLiteral("slider %1").arg(c.kept)) << c.key;
    }
    EXPECT_EQ(writtenValue(c.key), c.written) << c.key;
    const QString errors = QString::fromUtf8(readFile(logsFolder() + "/Errors.log"));
    EXPECT_EQ(errors.count(QString::fromLatin1(c.key)), 1) << errors.toStdString();
    // The message quotes the line as it stood in the file, so the value that was replaced can
    // still be found in the log.
    EXPECT_TRUE(errors.contains(line.trimmed())) << errors.toStdString();
    Preferences::SetWindowHooks(nullptr);
  }
  // Values within the bounds are taken as they stand and log nothing.
  QFile::remove(logsFolder() + "/Errors.log");
  // 489 is above 480, yet it is within bounds: the division drops the 9 and leaves 48.
  readFrom("Schedule Mins Before Start=999\nStart Threshold=49\nOverlap Threshold=489\n");
  EXPECT_EQ(Module1::schBMins, 999);
  EXPECT_EQ(Window().StartTrimSlider, 49);
  EXPECT_EQ(Window().ThresholdSlider, 48);
  EXPECT_FALSE(QFile::exists(logsFolder() + "/Errors.log"));
}

TEST_F(PreferencesTest, theWindowIsAskedForItsControlsBeforeAWrite) {
  RecordingWindow window;
  window.storeBounds = WindowBounds{5, 150, 800, 1300};
  Preferences::SetWindowHooks(&window);
  // The bounds reach the file without any read, so the writer has to call the store hook before it
  // puts its text together.
  EXPECT_EQ(writtenValue("Left,Top,Height,Width"), "5,150,800,1300");
  // A write neither hides nor moves the window.
  EXPECT_EQ(window.calls, QStringList({"store"}));
  Preferences::SetWindowHooks(nullptr);
}

TEST_F(PreferencesTest, slidersRunTheirHandlersAsTheyAreRead) {
  RecordingWindow window;
  Preferences::SetWindowHooks(&window);
  readFrom("Start Threshold=40\nOverlap Threshold=185\n");
  // The handlers run in the order of the file's lines, here Start Threshold before Overlap
  // Threshold, and the category menu is refreshed once after them.
  EXPECT_EQ(window.calls, QStringList({"slider 40", "slider 18", "categories"}));
  // 185 was cut to position 18, and ten times 18 is written, so the last digit is lost.
  EXPECT_EQ(writtenValue("Overlap Threshold"), "180");
  Preferences::SetWindowHooks(nullptr);
}

TEST_F(PreferencesTest, aMissingFileKeepsTheDefaultsAndTurnsOnUpdateChecks) {
  RecordingWindow window;
  RecordingUpdater updater;
  Preferences::SetWindowHooks(&window);
  Preferences::SetUpdaterHooks(&updater);
  Module1::ReadPreferences();
  EXPECT_TRUE(Module1::OpenAudioFilesToGetTimes);
  EXPECT_EQ(Module1::schBMins, 20);
  EXPECT_TRUE(Module1::AutoRefreshMenus);
  EXPECT_EQ(Module1::SpotCategories, QStringList(21, QString()));
  EXPECT_EQ(window.calls, QStringList({"categories"}));  // neither hidden nor moved
  EXPECT_FALSE(Window().Bounds.has_value());
  EXPECT_EQ(Window().SchBLabel, "Normally auto builds 20 mins before program start time");
  // "auto on" comes from the absence of the file; an empty file does not cause it, as the next
  // test shows. No feed is chosen, since no key asked for one.
  EXPECT_EQ(updater.calls, QStringList({"auto on"}));
  const QDateTime week = platform::LocalSeconds::toDateTime(Module1::WeekViewDate);
  EXPECT_EQ(platform::dayOfWeek(week.date()), 1);
  EXPECT_EQ(week.time(), QTime(0, 0));
  // The date lies at most six days back, so together with the day-of-week check above it must be
  // the start of the current week.
  EXPECT_LE(week.date().daysTo(QDate::currentDate()), 6);
  EXPECT_TRUE(QFileInfo(preferencesFolder()).isDir());
  Preferences::SetWindowHooks(nullptr);
  Preferences::SetUpdaterHooks(nullptr);
}

TEST_F(PreferencesTest, anEmptyFileOnlyRunsTheCompletion) {
  RecordingUpdater updater;
  Preferences::SetUpdaterHooks(&updater);
  readFrom("");
  EXPECT_TRUE(Module1::OpenAudioFilesToGetTimes);
  // An existing file, even an empty one, is no first start, so the updater is left alone.
  EXPECT_TRUE(updater.calls.isEmpty());
  Preferences::SetUpdaterHooks(nullptr);
}

TEST_F(PreferencesTest, anUnreadableFileIsLoggedAndTheDefaultsStay) {
  // A folder in the file's place exists but cannot be read as a file.
  ASSERT_TRUE(QDir().mkpath(file()));
  Module1::ReadPreferences();
  EXPECT_TRUE(Module1::OpenAudioFilesToGetTimes);
  // The label is still filled in after a failed read, from the default of 20 minutes.
  EXPECT_EQ(Window().SchBLabel, "Normally auto builds 20 mins before program start time");
  EXPECT_TRUE(readFile(logsFolder() + "/Errors.log").contains("Preferences could not be"));
}

// A full disk under the preferences is logged naming the file and its folder.
TEST_F(PreferencesTest, aWriteOnAFullDiskNamesTheFileAndFolder) {
  Module1::WritePreferences();
  const QByteArray previous = readFile(file());
  const QString errorLog = logsFolder() + "/Errors.log";
  // QFileInfo gives 0 for a file that does not exist, so this also holds when nothing has been
  // logged yet.
  const qint64 logged = QFileInfo(errorLog).size();
  // Room for the error line below the limit, none for the preferences.
  ASSERT_GT(previous.size(), logged + 600);
  Module1::schBMins = 44;
  {
    // The block ends the limit before the checks below, which must run under normal conditions.
    FileSizeLimit limit(rlim_t(logged + 600));
    EXPECT_FALSE(Module1::WritePreferences());
  }
  EXPECT_EQ(readFile(file()), previous);
  const QString errors = QString::fromUtf8(readFile(errorLog));
  EXPECT_TRUE(errors.contains("Preferences not saved, the previous file is kept: " + file() +
                              " (in the folder " + preferencesFolder() + ")"))
      << errors.toStdString();
}

TEST_F(PreferencesTest, aFailedWriteLeavesThePreviousFile) {
  Module1::schBMins = 33;
  Module1::WritePreferences();
  const QByteArray previous = readFile(file());
  ASSERT_FALSE(previous.isEmpty());
  Module1::schBMins = 44;
  {
    // 64 bytes cannot hold the new text, so the write breaks off part way. The previous content
    // must still be there in full, which rules out writing over the file in place.
    FileSizeLimit limit(64);
    Module1::WritePreferences();
  }
  EXPECT_EQ(readFile(file()), previous);
  EXPECT_EQ(QDir(preferencesFolder()).entryList(QDir::Files),
            QStringList({file().section('/', -1)}));

  // A write that cannot replace the file is logged.
  ASSERT_TRUE(QFile::remove(file()));
  // The folder is given content because a file cannot be renamed over a folder that holds
  // something.
  ASSERT_TRUE(QDir().mkpath(file() + "/inner"));
  Module1::WritePreferences();
  EXPECT_TRUE(QFileInfo(file()).isDir());
  EXPECT_TRUE(readFile(logsFolder() + "/Errors.log").contains("Preferences not saved"));

  // A preferences folder that cannot be made: nothing is written and nothing fails.
  Module1::KVFolder = "Blocked";
  // A plain file under the folder's name stops the folder from being created.
  ASSERT_TRUE(writeFile(home() + "/Preferences/Blocked", "a file"));
  Module1::WritePreferences();
  EXPECT_EQ(readFile(home() + "/Preferences/Blocked"), QByteArray("a file"));
}
