#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <functional>
#include <memory>

#include "engine/timing/TrackProperties.h"
#include "library/MenuLists.h"
#include "log/Logging.h"
#include "platform/Dialogs.h"
#include "platform/MusicApp.h"
#include "settings/PreferenceValues.h"
#include "store/Module1.h"
#include "store/TextValues.h"
#include "support/AudioFixtures.h"
#include "support/Fifo.h"
#include "support/FileSizeLimit.h"
#include "support/TestStation.h"
#include "trackprep/PageSettings.h"
#include "trackprep/ProcessOverlaps.h"
#include "trackprep/Selection.h"
#include "trackprep/TrackPrepDisplay.h"
#include "trackprep/TrackPrepRun.h"

using ProcessOverlaps::kModeProcess;
using ProcessOverlaps::kModeRemove;
using ProcessOverlaps::kModeSetRamp;

namespace {

const QString kHeavySetting = QStringLiteral("180:-3:50:36:20");

// The recording display, with a hook on every row as it arrives.
class WatchedDisplay : public ProcessOverlaps::RecordingTrackPrepDisplay {
 public:
  void AppendResult(const QStringList& cells) override {
    RecordingTrackPrepDisplay::AppendResult(cells);
    if (onRow) onRow(cells);
  }
  std::function<void(const QStringList&)> onRow;
};

// A music application whose selection is a fixed text; it notes whether the busy marker
// stood while it was asked.
class SelectionMusicApp : public platform::MusicApp {
 public:
  SelectionMusicApp(QString answer, QString marker)
      : answer_(std::move(answer)), marker_(std::move(marker)) {}
  platform::TrackOrderAnswer playlistTrackOrder(const QString&, platform::MusicAppKind) override {
    return {};
  }
  QString selection(platform::MusicAppKind) override {
    markerStood = QFile::exists(marker_);
    return answer_;
  }
  bool markerStood = false;

 private:
  QString answer_, marker_;
};

class RecordingDialogs : public platform::Dialogs {
 public:
  void alert(const QString& message, const QString& explanation, int icon) override {
    calls << QStringLiteral("alert %1|%2|%3").arg(message, explanation).arg(icon);
  }
  bool automationQuestion(const QString& message, const QString& explanation, int icon) override {
    calls << QStringLiteral("question %1|%2|%3").arg(message, explanation).arg(icon);
    return false;
  }
  QStringList calls;
};

class TrackPrepRunTest : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    ProcessOverlaps::SetTrackPrepDisplay(&display);
    platform::registerDialogs(&dialogs);
    audio = home() + "/audio";
    QDir().mkpath(audio);
  }
  void TearDown() override {
    ProcessOverlaps::SetTrackPrepDisplay(nullptr);
    platform::registerDialogs(nullptr);
    platform::MusicApp::setInstance(nullptr);
    TestStation::TearDown();
  }

  // A mono tone of `seconds` with `silence` seconds of silence after it, by sox.
  QString tone(const QString& name, double seconds, double silence = 5, int rate = 8000) {
    const QString path = audio + "/" + name;
    EXPECT_TRUE(testaudio::run("sox", {"-D", "-n", "-r", QString::number(rate), "-c", "1", "-b",
                                       "16", path, "synth", QString::number(seconds), "sine", "440",
                                       "vol", "-6dB", "pad", "0", QString::number(silence)}));
    return path;
  }

  // Serves the event loop until the job queue is empty (30 s at most on a loaded machine).
  static bool drainJobs() {
    QDeadlineTimer deadline(30000);
    while (trackprep::JobsPending() && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !trackprep::JobsPending();
  }

  // One run over `files` as the dropped selection.
  void runOver(const QStringList& files, int mode, bool interactive = true) {
    trackprep::HoldDroppedFiles(files);
    ProcessOverlaps::ProcessiTunesSelection(mode, QString(), interactive);
    ASSERT_TRUE(drainJobs());
  }

  void selectionAnswers(const QString& text) {
    auto app = std::make_unique<SelectionMusicApp>(text, musicFolder() + "/iTunesBusy");
    musicApp = app.get();
    platform::MusicApp::setInstance(std::move(app));
  }

  static TrackProperties trailer(const QString& path) {
    TrackProperties values;
    EXPECT_EQ(SaveRestoreResources::ReadProperties(path, values),
              SaveRestoreResources::TrailerStatus::Found)
        << path.toStdString();
    return values;
  }
  QStringList statuses() const {
    QStringList list;
    for (const QStringList& row : display.rows) list << row[1];
    return list;
  }
  QString errorLog() const { return QString::fromUtf8(readFile(Logging::ErrorLogPath())); }

  // The page ended in its idle state, with the idle texts.
  void expectIdle() const {
    ASSERT_FALSE(display.calls.isEmpty());
    EXPECT_EQ(display.calls.filter("ShowIdle").size(), display.calls.filter("ShowRunning").size());
    EXPECT_EQ(display.toolbarCaption, "Track Prep");
    EXPECT_EQ(display.processMenuText, "Track Prep Process");
    EXPECT_FALSE(ProcessOverlaps::cancelling);
    EXPECT_FALSE(ProcessOverlaps::Running());
  }

  WatchedDisplay display;
  RecordingDialogs dialogs;
  SelectionMusicApp* musicApp = nullptr;
  QString audio;
};

// A job asked for while another works runs after it, never inside it, in the order asked.
TEST_F(TrackPrepRunTest, jobsRunOneAtATimeInTheOrderAsked) {
  QStringList order;
  trackprep::QueueJob("first", [&] {
    order << "first begins";
    trackprep::QueueJob("second", [&] { order << "second"; });
    trackprep::QueueJob("third", [&] { order << "third"; });
    // The file loop lets events in: a queued job must not start here.
    QCoreApplication::processEvents();
    order << "first ends";
  });
  EXPECT_TRUE(order.isEmpty()) << "a job starts from the event loop, not from the request";
  ASSERT_TRUE(drainJobs());
  EXPECT_EQ(order, (QStringList{"first begins", "first ends", "second", "third"}));
  EXPECT_TRUE(QString::fromUtf8(readFile(Logging::DailyLogPath(Logging::Now().date())))
                  .contains("second waits"));
}

// Process, process again, override, set ramps, keep set ramps, remove: the rows and what
// each mode leaves in the files.
TEST_F(TrackPrepRunTest, theThreeModesInTurnOnTheSameFiles) {
  const QStringList files = {tone("a.wav", 12), tone("b.wav", 9, 3)};
  runOver(files, kModeProcess);
  EXPECT_TRUE(display.calls.contains("ShowTrackPrepPage"));
  EXPECT_TRUE(display.calls.contains("SetToolbarCaption Track Prep\u2022"));
  EXPECT_TRUE(display.calls.contains("SetProcessMenuText Cancel Track Prep Processing"));
  expectIdle();
  ASSERT_EQ(statuses(), QStringList({"Changed properties", "Changed properties"}));
  EXPECT_EQ(display.rows[0][0], "00001");
  EXPECT_EQ(display.rows[1][0], "00002");
  EXPECT_EQ(display.rows[1][7], files[1]);
  EXPECT_EQ(display.lastCurrent, 2);
  EXPECT_EQ(display.lastTotal, 2);
  const TrackProperties processed = trailer(files[0]);
  EXPECT_EQ(processed.process, kHeavySetting.toUtf8());
  EXPECT_GT(processed.stop.toDouble(), 0) << "the silent tail is trimmed";
  EXPECT_EQ(display.rows[0][3], store::formatNumber(processed.stop.toDouble() / 10, u"00.0"));
  EXPECT_TRUE(trackprep::HeldFiles().isEmpty()) << "the dropped files are used up by the run";

  const QStringList firstRow = display.rows[0];
  const QByteArray before = readFile(files[0]);
  runOver(files, kModeProcess);
  ASSERT_EQ(statuses(), QStringList({"No change", "No change"}));
  EXPECT_EQ(display.rows[0].mid(2), firstRow.mid(2)) << "the stored values are shown";
  EXPECT_EQ(readFile(files[0]), before) << "a file left alone is not written";

  ProcessOverlaps::Page().OverrideCheckbox = true;
  runOver(files, kModeProcess);
  EXPECT_EQ(statuses(), QStringList({"Changed properties", "Changed properties"}));
  ProcessOverlaps::Page().OverrideCheckbox = false;

  ProcessOverlaps::ramp = 125;
  runOver(files, kModeSetRamp);
  ASSERT_EQ(statuses(), QStringList({"Set ramp to 12.5", "Set ramp to 12.5"}));
  EXPECT_EQ(display.rows[0].mid(2), firstRow.mid(2));
  EXPECT_EQ(trailer(files[0]).ramp, "125");

  Module1::RampOnlyToNotYetSet = true;
  ProcessOverlaps::ramp = 30;
  runOver(files, kModeSetRamp);
  EXPECT_EQ(statuses(), QStringList({"Ramp already set to 12.5", "Ramp already set to 12.5"}));
  EXPECT_EQ(display.rows[0][2], "");
  EXPECT_EQ(trailer(files[1]).ramp, "125");
  // With the box ticked a file without a ramp still gets one; with it off a set ramp is
  // replaced.
  const QString fresh = tone("fresh.wav", 3, 1);
  runOver({files[0], fresh}, kModeSetRamp);
  EXPECT_EQ(statuses(), QStringList({"Ramp already set to 12.5", "Set ramp to 3.0"}));
  Module1::RampOnlyToNotYetSet = false;
  ProcessOverlaps::ramp = 40;
  runOver({fresh}, kModeSetRamp);
  EXPECT_EQ(statuses(), QStringList({"Set ramp to 4.0"}));
  EXPECT_EQ(trailer(fresh).ramp, "40");

  const QString plain = tone("plain.wav", 3, 1);
  runOver(files + QStringList{plain}, kModeRemove);
  EXPECT_EQ(statuses(), QStringList({"Removed properties", "Removed properties"}))
      << "a file without properties gets no row";
  const TrackProperties removed = trailer(files[0]);
  EXPECT_EQ(removed.ramp, "125");
  EXPECT_TRUE(removed.chain.isEmpty() && removed.stop.isEmpty() && removed.fade.isEmpty() &&
              removed.start.isEmpty() && removed.fadein.isEmpty() && removed.process.isEmpty());
  expectIdle();
}

// Entries as the music application gives them: "alias ", protected files by any case of
// ".m4p", files that are gone, entries that name no file.
TEST_F(TrackPrepRunTest, entriesThatCannotBeProcessedGetTheirRowsAndTheRunGoesOn) {
  const QString song = tone("song.wav", 8, 2);
  const QString gone = audio + "/gone.wav";
  selectionAnswers("alias " + song + "\t" + audio + "/bought.M4P\t" + gone + "\trelative.wav\t");
  ProcessOverlaps::ProcessiTunesSelection(kModeProcess, QString(), false);
  ASSERT_TRUE(drainJobs());
  EXPECT_TRUE(musicApp->markerStood);
  EXPECT_FALSE(QFile::exists(musicFolder() + "/iTunesBusy"));
  EXPECT_FALSE(display.calls.contains("ShowTrackPrepPage")) << "not interactive";
  ASSERT_EQ(statuses(),
            QStringList({"Changed properties", "Unable to process DRM'd file",
                         "Unable to parse wave", "iTunes is missing this file location"}));
  EXPECT_EQ(display.rows[0][7], song);
  EXPECT_EQ(display.rows[1][7], audio + "/bought.M4P");
  EXPECT_EQ(display.rows[3][7], "relative.wav");
  EXPECT_EQ(display.lastCurrent, 3) << "skipped entries move no counter";
  EXPECT_EQ(display.lastTotal, 4);
  EXPECT_TRUE(errorLog().contains(gone));
  EXPECT_FALSE(QFile::exists(gone)) << "nothing is created";
  expectIdle();

  // Mode 0 gives a missing file no row; the Music application names itself.
  Module1::UseMusicAPI = true;
  ProcessOverlaps::ProcessiTunesSelection(kModeRemove, QString(), false);
  ASSERT_TRUE(drainJobs());
  EXPECT_EQ(statuses(), QStringList({"Removed properties", "Unable to process DRM'd file",
                                     "Music is missing this file location"}));
}

// The length limit trims what plays beyond it on top of the trim found; a shorter track
// keeps the values of the search.
TEST_F(TrackPrepRunTest, theLengthLimitLeavesExactlyTheLimitToPlay) {
  const QString path = tone("long.wav", 60, 10);
  ProcessOverlaps::SliderValues sliders = ProcessOverlaps::CurrentSliders();
  sliders.FadeTimeSlider = 35;
  ProcessOverlaps::SetSliders(sliders);
  ProcessOverlaps::ProcessiTunesSelection(kModeProcess, path, true);
  ASSERT_TRUE(drainJobs());
  const double foundStop = trailer(path).stop.toDouble();
  ASSERT_GT(foundStop, 0) << "the silent tail is trimmed";

  ProcessOverlaps::Page().MaxTrimBox = true;
  ProcessOverlaps::Page().MaxLengthField = "40";
  ProcessOverlaps::ProcessiTunesSelection(kModeProcess, path, true);
  ASSERT_TRUE(drainJobs());
  const TrackProperties limited = trailer(path);
  const double plays = 70.0 - limited.start.toDouble() / 10 - limited.stop.toDouble() / 10;
  EXPECT_NEAR(plays, 40.0, 0.01) << limited.stop.toStdString();
  EXPECT_EQ(limited.fade, "35");
  EXPECT_EQ(limited.process, "180:-3:50:36:35:40");

  ProcessOverlaps::Page().MaxLengthField = "100";
  ProcessOverlaps::ProcessiTunesSelection(kModeProcess, path, true);
  ASSERT_TRUE(drainJobs());
  EXPECT_DOUBLE_EQ(trailer(path).stop.toDouble(), foundStop);
}

// A track that plays exactly the length limit is left as the search found it; one a
// second longer gets the limit's end trim and the page's fade.
TEST_F(TrackPrepRunTest, aTrackOfExactlyTheLimitIsNotTrimmed) {
  const QString path = tone("exact.wav", 40, 0);
  ProcessOverlaps::Page().OverrideCheckbox = true;
  ProcessOverlaps::SliderValues sliders = ProcessOverlaps::CurrentSliders();
  sliders.StartTrimSlider = 49;
  sliders.FadeTimeSlider = 35;
  ProcessOverlaps::SetSliders(sliders);
  ProcessOverlaps::ProcessiTunesSelection(kModeProcess, path, true);
  ASSERT_TRUE(drainJobs());
  const TrackProperties found = trailer(path);

  ProcessOverlaps::Page().MaxTrimBox = true;
  const struct {
    const char* limit;
    bool trimmed;
  } cases[] = {{"40", false}, {"39", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    ProcessOverlaps::Page().MaxLengthField = c.limit;
    ProcessOverlaps::ProcessiTunesSelection(kModeProcess, path, true);
    ASSERT_TRUE(drainJobs());
    const TrackProperties limited = trailer(path);
    if (c.trimmed) {
      EXPECT_NEAR(40.0 - limited.stop.toDouble() / 10, 39.0, 0.01) << limited.stop.toStdString();
      EXPECT_EQ(limited.fade, "35");
    } else {
      EXPECT_EQ(limited.stop, found.stop);
      EXPECT_EQ(limited.fade, found.fade);
    }
  }
}

// The start trim slider's top (49) turns the front search off; one step below it still
// trims the silence before the tone.
TEST_F(TrackPrepRunTest, theStartTrimIsSearchedUpToTheStepBelowTheSlidersTop) {
  const QString path = audio + "/late.wav";
  ASSERT_TRUE(testaudio::run("sox", {"-D", "-n", "-r", "8000", "-c", "1", "-b", "16", path, "synth",
                                     "20", "sine", "440", "vol", "-6dB", "pad", "2", "5"}));
  ProcessOverlaps::Page().OverrideCheckbox = true;
  const struct {
    int slider;
    bool trimmed;
  } cases[] = {{48, true}, {49, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slider);
    ProcessOverlaps::SliderValues sliders = ProcessOverlaps::CurrentSliders();
    sliders.StartTrimSlider = c.slider;
    ProcessOverlaps::SetSliders(sliders);
    ProcessOverlaps::ProcessiTunesSelection(kModeProcess, path, true);
    ASSERT_TRUE(drainJobs());
    const TrackProperties found = trailer(path);
    if (c.trimmed)
      EXPECT_NEAR(found.start.toDouble(), 20, 2) << found.start.toStdString();
    else
      EXPECT_EQ(found.start, "");
  }
}

// An MP3 without a Xing or Info frame count, whose first frames (noise) take far more bits
// than the rest: its length is that of its frames, not an estimate from its first bit
// rate (about 34 s for these 75 s), so the tail window ends at the file's real end and the
// length limit leaves exactly the limit to play.
TEST_F(TrackPrepRunTest, anMp3WithoutAFrameCountIsMeasuredByItsFrames) {
  const QString noise = audio + "/noise.wav", body = audio + "/body.wav",
                wav = audio + "/whole.wav", mp3 = audio + "/whole.mp3";
  ASSERT_TRUE(testaudio::run("sox", {"-D", "-n", "-r", "44100", "-c", "2", "-b", "16", noise,
                                     "synth", "3", "whitenoise", "vol", "-12dB"}));
  ASSERT_TRUE(
      testaudio::run("sox", {"-D", "-n", "-r", "44100", "-c", "2", "-b", "16", body, "synth", "60",
                             "sine", "440", "vol", "-6dB", "pad", "0", "12"}));
  ASSERT_TRUE(testaudio::run("sox", {"-D", noise, body, wav}));
  ASSERT_TRUE(testaudio::run("ffmpeg", {"-nostdin", "-loglevel", "error", "-y", "-i", wav, "-c:a",
                                        "libmp3lame", "-q:a", "2", "-write_xing", "0", mp3}));
  const QByteArray head = readFile(mp3).left(8192);
  ASSERT_FALSE(head.contains("Xing") || head.contains("Info")) << "the file has no frame count";

  ProcessOverlaps::ProcessiTunesSelection(kModeProcess, mp3, true);
  ASSERT_TRUE(drainJobs());
  ASSERT_EQ(statuses(), QStringList{"Changed properties"});
  // The last 30 s hold 12 s of silence: the overlap is capped and the rest cut.
  const TrackProperties found = trailer(mp3);
  EXPECT_EQ(found.chain, "50");
  EXPECT_NEAR(found.stop.toDouble(), 73, 1) << found.stop.toStdString();
  EXPECT_EQ(found.fade, "20");
  EXPECT_EQ(found.start, "");
  EXPECT_EQ(display.rows[0][2], "5.0");

  ProcessOverlaps::Page().OverrideCheckbox = true;
  ProcessOverlaps::Page().MaxTrimBox = true;
  ProcessOverlaps::Page().MaxLengthField = "60";
  ProcessOverlaps::ProcessiTunesSelection(kModeProcess, mp3, true);
  ASSERT_TRUE(drainJobs());
  const TrackProperties limited = trailer(mp3);
  EXPECT_NEAR(75.0 - limited.stop.toDouble() / 10, 60.0, 0.2) << limited.stop.toStdString();
  EXPECT_EQ(limited.chain, "50");
}

// A cancel stops the run after the file in work; one asked after a run's last look does not
// stop the next run.
TEST_F(TrackPrepRunTest, aCancelStopsAfterTheFileInWorkAndNeverReachesTheNextRun) {
  const QStringList files = {tone("1.wav", 6, 2), tone("2.wav", 6, 2), tone("3.wav", 6, 2)};
  display.onRow = [](const QStringList&) { ProcessOverlaps::Cancel(); };
  runOver(files, kModeProcess);
  ASSERT_EQ(display.rows.size(), 1);
  EXPECT_EQ(display.rows[0][7], files[0]);
  EXPECT_EQ(display.calls.last(), "SetProcessMenuText Track Prep Process");
  expectIdle();
  EXPECT_TRUE(trackprep::HeldFiles().isEmpty());

  // Asked during the last file: the flag would still stand for the next run.
  display.onRow = [&](const QStringList& row) {
    if (row[7] == files[2]) ProcessOverlaps::Cancel();
  };
  runOver(files, kModeProcess);
  EXPECT_EQ(display.rows.size(), 3);
  display.onRow = {};
  runOver(files, kModeProcess);
  EXPECT_EQ(statuses(), QStringList({"No change", "No change", "No change"}));
}

// A file that cannot be read, or that is no audio under an audio name, gets its row and a
// log line; nothing is written to it and the run goes on to the next file.
TEST_F(TrackPrepRunTest, unreadableAndFalseAudioFilesAreReportedAndTheRunEndsIdle) {
  const QString first = tone("first.wav", 6, 2);
  const QString fifo = audio + "/fifo.wav";
  ASSERT_TRUE(makeFifo(fifo));
  const QString text = audio + "/text.mp3";
  ASSERT_TRUE(writeFile(text, QByteArray("not audio at all\n").repeated(20)));
  const QString last = tone("last.wav", 6, 2);
  runOver({first, fifo, text, last}, kModeProcess);
  EXPECT_EQ(statuses(), QStringList({"Changed properties", "Unable to parse wave",
                                     "Unable to parse wave", "Changed properties"}));
  EXPECT_TRUE(errorLog().contains(fifo));
  EXPECT_EQ(readFile(text), QByteArray("not audio at all\n").repeated(20));
  expectIdle();
}

// A FIFO, or a link to a device, under an audio name is logged in every mode with the
// reason it cannot be used, not with whatever error an earlier call left behind.
TEST_F(TrackPrepRunTest, filesThatAreNoRegularFilesAreLoggedWithTheirOwnReason) {
  const QString fifo = audio + "/fifo.wav";
  ASSERT_TRUE(makeFifo(fifo));
  const QString device = audio + "/device.mp3";
  ASSERT_TRUE(QFile::link("/dev/null", device));
  ProcessOverlaps::ramp = 20;
  for (const int mode : {kModeProcess, kModeRemove, kModeSetRamp}) runOver({fifo, device}, mode);
  const QStringList lines = errorLog().split('\n', Qt::SkipEmptyParts);
  for (const QString& path : {fifo, device}) {
    SCOPED_TRACE(path.toStdString());
    const QStringList about = lines.filter(path);
    EXPECT_EQ(about.size(), 3) << errorLog().toStdString();
    for (const QString& line : about)
      EXPECT_TRUE(line.contains(path + ": not a regular file") ||
                  line.contains(path + ": it does not open as audio: not a regular file"))
          << line.toStdString();
  }
  EXPECT_EQ(readFile("/dev/null"), QByteArray());
}

// A trailer that cannot be written (the disk is full) is logged with the reason; the file
// keeps every byte.
TEST_F(TrackPrepRunTest, aTrailerThatCannotBeWrittenIsLoggedWithTheReason) {
  const QString path = tone("full.wav", 3, 1);
  const QByteArray before = readFile(path);
  ProcessOverlaps::ramp = 20;
  for (const int mode : {kModeProcess, kModeSetRamp}) {
    SCOPED_TRACE(mode);
    {
      const FileSizeLimit full(rlim_t(before.size() + 100));
      runOver({path}, mode);
    }
    EXPECT_EQ(statuses().last(), "Unable to write to file");
    EXPECT_EQ(readFile(path), before);
  }
  EXPECT_EQ(errorLog().count("Unable to write to file: File too large " + path), 2)
      << errorLog().toStdString();
}

// An episode's preparation asked for during a run waits for it and runs with its own preset.
TEST_F(TrackPrepRunTest, aPodcastEpisodeDuringARunIsPreparedAfterItWithItsPreset) {
  const QStringList files = {tone("a.wav", 6, 2), tone("b.wav", 6, 2)};
  const QString episode = tone("episode.wav", 6, 2);
  QStringList seen;
  bool asked = false;
  std::optional<bool> done;
  display.onRow = [&](const QStringList& row) {
    seen << row[7].section('/', -1) + " " + ProcessOverlaps::ProcessSetting;
    if (!asked) {
      asked = true;
      ProcessOverlaps::DoTrackPrep("light overlap", episode, [&](bool ok) { done = ok; });
    }
  };
  runOver(files, kModeProcess);
  EXPECT_EQ(seen, QStringList({"a.wav " + kHeavySetting, "b.wav " + kHeavySetting,
                               "episode.wav 240:0:40:36:20"}));
  EXPECT_EQ(done, std::optional<bool>(true));
  EXPECT_EQ(trailer(episode).process, "240:0:40:36:20");
  EXPECT_EQ(trailer(files[1]).process, kHeavySetting.toUtf8());
  EXPECT_EQ(ProcessOverlaps::Page().TrackPrepPresetMenu, 2);
  EXPECT_TRUE(display.calls.contains("SelectPresetRow 2"));

  done.reset();
  ProcessOverlaps::DoTrackPrep("No Such Preset", episode, [&](bool ok) { done = ok; });
  ASSERT_TRUE(drainJobs());
  EXPECT_EQ(done, std::optional<bool>(false));
  ProcessOverlaps::DoTrackPrep("Don't process", episode, [&](bool ok) { done = ok; });
  EXPECT_EQ(done, std::optional<bool>(false)) << "answered at once";
}

// The failure texts of the selection, in any case: the page idle, the dialog, no rows.
TEST_F(TrackPrepRunTest, selectionFailuresShowTheirDialogsAndEndIdle) {
  struct Case {
    QString answer;
    bool music;
    int osMinor;
    bool readBack;
    QString dialog;  // kind and message
  };
  const Case cases[] = {
      {"ITUNES UNABLE TO RETURN LOCATION", false, 14, false,
       "question iTunes gave an error trying to get a selection"},
      {"iTunes unable to return location", false, 13, false,
       "alert iTunes gave an error trying to get a selection"},
      {"music unable to return location", true, 15, false,
       "question Music gave an error trying to get a selection"},
      {"Music unable to return location", true, 15, true,
       "question Music didn't provide a selection"},
      {"Music gave an error", true, 15, true,
       "question Music gave an error trying to get a selection"},
      {"Failed to get from iTunes after 5 minutes", false, 15, false,
       "alert iTunes didn't complete the request after 5 mins"},
      {"failed to get from music after 5 minutes", true, 15, true,
       "alert Music didn't complete the request after 5 mins"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.toStdString());
    selectionAnswers(c.answer);
    Module1::UseMusicAPI = c.music;
    Module1::CurrentOSMinorVersion = c.osMinor;
    dialogs.calls.clear();
    display.calls.clear();
    if (c.readBack) {
      ProcessOverlaps::GetProcessSettingFromiTunes();
    } else {
      ProcessOverlaps::ProcessiTunesSelection(kModeProcess, QString(), true);
    }
    ASSERT_TRUE(drainJobs());
    ASSERT_EQ(dialogs.calls.size(), 1);
    EXPECT_TRUE(dialogs.calls[0].startsWith(c.dialog + "|")) << dialogs.calls[0].toStdString();
    EXPECT_TRUE(dialogs.calls[0].endsWith("|1"));
    EXPECT_TRUE(display.rows.isEmpty());
    EXPECT_TRUE(display.calls.contains("ShowIdle"));
    EXPECT_FALSE(QFile::exists(musicFolder() + "/iTunesBusy"));
  }
}

// The read-back puts a file's stored settings into the sliders, the box and the field; the
// dropped files stay for the run.
TEST_F(TrackPrepRunTest, theReadBackSetsTheControlsFromTheFirstSelectedFile) {
  const QString song = tone("song.wav", 3, 1);
  TrackProperties values;
  values.process = "185:-3:50:36:20:240";
  ASSERT_TRUE(SaveRestoreResources::WriteProperties(song, values));
  const QString other = tone("other.wav", 3, 1);
  trackprep::HoldDroppedFiles({song, other});
  ProcessOverlaps::GetProcessSettingFromiTunes();
  ASSERT_TRUE(drainJobs());
  EXPECT_EQ(ProcessOverlaps::CurrentSliders(), (ProcessOverlaps::SliderValues{18, -3, 50, 36, 20}));
  EXPECT_TRUE(ProcessOverlaps::Page().MaxTrimBox);
  EXPECT_EQ(ProcessOverlaps::Page().MaxLengthField, "240");
  EXPECT_EQ(display.calls.filter("SetSliderValue").size(), 5);
  EXPECT_EQ(display.calls.last(), "ShowSettings");
  EXPECT_EQ(display.shownSettings, ProcessOverlaps::Page());
  EXPECT_EQ(trackprep::HeldFiles(), QStringList({song, other}));

  trackprep::HoldDroppedFiles({other});
  ProcessOverlaps::GetProcessSettingFromiTunes();
  ASSERT_TRUE(drainJobs());
  EXPECT_EQ(dialogs.calls,
            QStringList({"alert Unable to find any process settings in the selected file in "
                         "iTunes||1"}));
  EXPECT_EQ(ProcessOverlaps::Page().MaxLengthField, "240");
}

// The ramp dialog's Cancel starts nothing; its OK sets the ramp typed on the selection.
TEST_F(TrackPrepRunTest, setRampRunsOnlyWhenTheDialogWasConfirmed) {
  const QString song = tone("song.wav", 3, 1);
  trackprep::HoldDroppedFiles({song});
  display.rampAnswer = [] { ProcessOverlaps::ramp = -1; };
  ProcessOverlaps::SetRamp();
  ASSERT_TRUE(drainJobs());
  EXPECT_FALSE(display.calls.contains("ShowRunning"));
  EXPECT_EQ(trackprep::HeldFiles(), QStringList({song}));

  display.rampAnswer = [] { ProcessOverlaps::ramp = 23; };
  ProcessOverlaps::SetRamp();
  ASSERT_TRUE(drainJobs());
  EXPECT_EQ(statuses(), QStringList({"Set ramp to 2.3"}));
  EXPECT_EQ(trailer(song).ramp, "23");
}

// Set Ramp writes only into files that open as audio: an empty ".mp3" and text files, by an
// audio name or not, keep every byte, each is logged by name, and the run goes on.
TEST_F(TrackPrepRunTest, setRampLeavesFilesThatAreNoAudioAsTheyAre) {
  const QString wav = tone("song.wav", 3, 1);
  const QString mp3 = audio + "/encoded.mp3";
  ASSERT_TRUE(testaudio::makeEncoded(mp3, 3));
  const QByteArray text("Station notes: run the promo at the top of the hour.\n");
  const struct {
    QString name;
    QByteArray bytes;
  } notAudio[] = {{"empty.mp3", ""},
                  {"notes.txt", text},
                  {"notes.wav", text.repeated(40)},
                  {"notes.mp3", text.repeated(40)}};
  QStringList files{wav};
  for (const auto& file : notAudio) {
    ASSERT_TRUE(writeFile(audio + "/" + file.name, file.bytes));
    files << audio + "/" + file.name;
  }
  // Raw MPEG frames: no ID3 header and no Xing or Info frame before the audio.
  const QString headerless = audio + "/headerless.mp3";
  ASSERT_TRUE(testaudio::run(
      "ffmpeg", {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=duration=3",
                 "-c:a", "libmp3lame", "-write_xing", "0", "-id3v2_version", "0", headerless}));
  const QByteArray rawFrames = readFile(headerless);
  ASSERT_EQ(quint8(rawFrames.at(0)), 0xff) << "the file starts with a frame";
  files << mp3 << headerless;
  trackprep::HoldDroppedFiles(files);
  display.rampAnswer = [] { ProcessOverlaps::ramp = 45; };
  ProcessOverlaps::SetRamp();
  ASSERT_TRUE(drainJobs());

  EXPECT_EQ(statuses(),
            QStringList({"Set ramp to 4.5", "Unable to write to file", "Unable to write to file",
                         "Unable to write to file", "Unable to write to file", "Set ramp to 4.5",
                         "Set ramp to 4.5"}));
  EXPECT_EQ(trailer(wav).ramp, "45");
  EXPECT_EQ(trailer(mp3).ramp, "45");
  EXPECT_EQ(trailer(headerless).ramp, "45");
  // The trailer follows the frames: every byte of the audio stays as it was.
  EXPECT_TRUE(readFile(headerless).startsWith(rawFrames));
  for (const auto& file : notAudio) {
    const QString path = audio + "/" + file.name;
    EXPECT_EQ(readFile(path), file.bytes) << file.name.toStdString();
    EXPECT_TRUE(errorLog().contains("Track prep could not handle " + path + ": "))
        << file.name.toStdString() << "\n"
        << errorLog().toStdString();
  }
  expectIdle();
}

// "tprp": the preset and the track source are chosen when the request's turn comes; the
// answer comes when the run has ended.
TEST_F(TrackPrepRunTest, presetRequestsChooseTheirPresetAndSourceAndAnswerAfterTheRun) {
  Module1::ITPlaylists = {"", "", "Jazz [3]"};
  Module1::ExistingPlaylists = {"", "", "Jazz"};
  const QString song = tone("song.wav", 6, 2);
  struct Case {
    QString parameter;
    bool answer;
    int rows;
  };
  const Case cases[] = {
      {"", false, 0},
      {"Nothing Like It", false, 0},
      {"Light Overlap:Rock", true, 0},
      {"ULTRA OVERLAP", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameter.toStdString());
    display.rows.clear();
    trackprep::HoldDroppedFiles({song});
    std::optional<bool> answer;
    ProcessOverlaps::QueuePresetRun(c.parameter, [&](bool ok) { answer = ok; });
    ASSERT_TRUE(drainJobs());
    EXPECT_EQ(answer, std::optional<bool>(c.answer));
    EXPECT_EQ(display.rows.size(), c.rows);
  }
  EXPECT_EQ(trailer(song).process, "120:-3:50:36:20");
  EXPECT_FALSE(display.calls.contains("ShowTrackPrepPage"));
  EXPECT_EQ(ProcessOverlaps::Page().TrackPrepPlaylistMenu, 0);

  // A playlist row is found by its name, whatever its count; an unknown preset keeps it.
  ProcessOverlaps::QueuePresetRun("Soft:jazz", {});
  ASSERT_TRUE(drainJobs());
  EXPECT_EQ(ProcessOverlaps::Page().TrackPrepPlaylistMenu, 1);
  EXPECT_EQ(ProcessOverlaps::Page().playlist, "Jazz");
  EXPECT_TRUE(display.calls.contains("SelectPlaylistRow 1"));
}

// Names from outside (a downloaded file's name, a channel's preset) reach the log with their
// line breaks and escapes written out: no line of the log can be forged by them.
TEST_F(TrackPrepRunTest, outsideNamesInTheLogCannotForgeALine) {
  const QString episode = tone(QStringLiteral("ep\nFORGED line\x1b[2J.wav"), 3, 1);
  const QString broken = tone(QStringLiteral("bad\nFORGED too.wav"), 3, 1);
  std::optional<bool> done;
  ProcessOverlaps::DoTrackPrep(QStringLiteral("No Such\nFORGED preset"), episode,
                               [&](bool ok) { done = ok; });
  ASSERT_TRUE(drainJobs());
  EXPECT_EQ(done, std::optional<bool>(false));
  runOver({broken}, kModeProcess);
  const QString log = errorLog();
  for (const QString& line : log.split(u'\n'))
    EXPECT_FALSE(line.contains(QStringLiteral("FORGED")) &&
                 !line.contains(QStringLiteral("\\nFORGED")))
        << line.toStdString();
  EXPECT_FALSE(log.contains(QChar(0x1b)));
  EXPECT_TRUE(log.contains(QStringLiteral("no preset is named No Such\\nFORGED preset")))
      << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("ep\\nFORGED line\\e[2J.wav"))) << log.toStdString();
  // A selected path with a line break is left out of the run, and says so in one line.
  EXPECT_TRUE(log.contains(QStringLiteral("a selected path was left out: ") + audio +
                           QStringLiteral("/bad\\nFORGED too.wav")))
      << log.toStdString();
}

}  // namespace
