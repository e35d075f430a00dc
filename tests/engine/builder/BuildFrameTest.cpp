#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

#include "engine/builder/BuildEnds.h"
#include "engine/builder/BuildStation.h"
#include "engine/builder/Builder.h"
#include "engine/builder/DJLaunch.h"
#include "log/Logging.h"
#include "platform/Calendar.h"
#include "platform/Processes.h"
#include "settings/PreferenceValues.h"
#include "settings/WindowSettings.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "support/Fifo.h"
#include "support/FileSizeLimit.h"

using engine::builder::BuildEnd;

namespace {

// Records each display call with the build flags as they stand at that moment.
class FlagDisplay : public engine::BuildDisplay {
 public:
  void ShowBuilding() override { note("ShowBuilding"); }
  void RestartBuildTimers() override { note("RestartBuildTimers"); }
  void ShowLogPage() override { note("ShowLogPage"); }
  void ShowIdle() override { note("ShowIdle"); }
  QStringList calls;

 private:
  void note(const QString& call) {
    calls << call + QString(" scheduling=%1 stop=%2")
                        .arg(int(Module1::Scheduling))
                        .arg(int(Module1::stopScheduling));
  }
};

QString sqlText(double seconds) {
  return platform::sqlDateTimeText(platform::LocalSeconds::toDateTime(seconds));
}

}  // namespace

class BuildFrame : public BuildStation {
 protected:
  QString spotLine() const { return scriptLine({"spot", "", "", "", "", "1"}); }
  QString pickLine() const { return scriptLine({"pick", "", "", "", "", "Hits"}); }
};

TEST_F(BuildFrame, displayCallsAndFlagsComeInTheStartsOrder) {
  FlagDisplay display;
  engine::SetBuildDisplay(&display);
  QList<engine::WakeHold> holds;
  engine::SetWakeForActivityHook([&](engine::WakeHold hold) { holds << hold; });
  FormatSegment& drive = addProgram("Drive", {spotLine()});
  drive.PreScheduleScriptName = "pre";
  drive.PostScheduleScriptName = "post";
  drive.artistsepmin = 60;
  drive.AlbumSepMin = 120;
  drive.TitleSepMin = 30;
  drive.SilSenProf = "Studio";
  Module1::CurrentOSVersion = "Debian GNU/Linux 12";
  writeMarkerScript("pre");
  writeMarkerScript("post");
  Module1::programnumber = 0;
  drive.ManualBuild = true;
  ASSERT_TRUE(Module1::BeginScheduling());
  EXPECT_EQ(markers(), QStringList({"pre", "post"}));
  EXPECT_EQ(display.calls, QStringList({"ShowBuilding scheduling=0 stop=0",
                                        "RestartBuildTimers scheduling=1 stop=0",
                                        "ShowLogPage scheduling=1 stop=0"}));
  EXPECT_TRUE(Module1::Scheduling);
  EXPECT_TRUE(Module1::stopScheduling);
  engine::RecordBuildEnd();
  EXPECT_FALSE(Module1::Scheduling || Module1::stopScheduling || Module1::CancelScheduling);
  EXPECT_EQ(holds, QList<engine::WakeHold>({engine::WakeHold::Manual, engine::WakeHold::Release}));
  EXPECT_TRUE(log().contains("\"Drive\" (Start time: 7:00 AM Length: 60 mins) started on "));
  EXPECT_TRUE(log().contains(" mins) started on ") && log().contains("(Manual) -----------"));
  EXPECT_TRUE(log().contains(QString("Scheduler version %1 (%2) macOS version Debian GNU/Linux 12")
                                 .arg(Logging::ShortVersion())
                                 .arg(Logging::NonReleaseVersion())));
  EXPECT_TRUE(log().contains("Separations: Artist=60, Album=120, Title=30"));
  EXPECT_TRUE(log().contains("DJ Preference Set=, DJ Voices=, Silence Sensor=Studio"));
  EXPECT_TRUE(lastLine().startsWith("----------- Programming Segment Drive finished at "));
  EXPECT_TRUE(QFileInfo::exists(preferencesFolder() + "/Last Scheduler Log"));
  EXPECT_TRUE(readFile(preferencesFolder() + "/Quillstone Scheduler Preferences")
                  .contains("LastScheduledMark=" + sqlText(topTime()).toUtf8()));
  EXPECT_EQ(engine::LastBuildOutcome().end, BuildEnd::Completed);

  // Without the setting the log page stays where it is; an automatic build says so.
  display.calls.clear();
  holds.clear();
  Preferences::Window().ShowLogBuildingButton = false;
  ASSERT_TRUE(build(0, false));
  EXPECT_EQ(display.calls.size(), 2);
  EXPECT_EQ(holds.first(), engine::WakeHold::Automatic);
  EXPECT_TRUE(log().contains("(Auto) -----------"));
}

TEST_F(BuildFrame, aStartDuringABuildIsRefusedAndLoggedWhileTheFirstCompletes) {
  addProgram("Drive", {spotLine()});
  addProgram("Other", {spotLine()}, 15);
  bool secondStarted = true;
  // The clock's trigger fires at the build's first pass of the event loop.
  QTimer::singleShot(0, [&] {
    Module1::programnumber = 1;
    Module1::FormatSet[1]->ManualBuild = false;
    secondStarted = Module1::BeginScheduling(home() + "/other.kvprg");
  });
  ASSERT_TRUE(build(0));
  EXPECT_FALSE(secondStarted);
  EXPECT_TRUE(log().contains("Build of \"Other\" (7:30 AM) refused: a build is already running"));
  EXPECT_TRUE(Module1::FormatSet[1]->programFile.isEmpty());
  EXPECT_TRUE(lastLine().startsWith("----------- Programming Segment Drive finished at "));
  EXPECT_TRUE(Module1::LastScheduledText.startsWith("Last scheduled: \"Drive\" (7:00 AM) on Thu "));
}

TEST_F(BuildFrame, refusalsLogTheirReasonAndLeaveNoOutputFile) {
  FormatSegment& drive = addProgram("Drive", {spotLine()});
  const QString output = home() + "/drive.kvprg";
  struct Case {
    std::function<void()> arrange;
    QString line;
    bool stationFault = false;  // the station's own files refused: the asker is told why
  };
  std::unique_ptr<QLockFile> otherProcess;
  std::optional<FileSizeLimit> fullDisk;
  const QString lock = supportFolder() + "/Build.lock";
  const QString refusedLock = "Build of \"Drive\" (7:00 AM) refused: the build lock " + lock;
  const std::vector<Case> cases = {
      {[&] {
         // What a second process of this instance holds while it builds.
         otherProcess = std::make_unique<QLockFile>(supportFolder() + "/Build.lock");
         ASSERT_TRUE(otherProcess->tryLock(0));
       },
       "Build of \"Drive\" (7:00 AM) refused: another process of this station is building a "
       "program"},
      {[&] {
         otherProcess.reset();
         drive.currentStarttime = 48;
       },
       "Build of \"Drive\" (slot 48) refused: the start slot is outside 0 to 47"},
      {[&] {
         drive.currentStarttime = 14;
         Module1::programnumber = 3;
       },
       "Build of \"program number 4\" (slot -1) refused: there is no such program"},
      // What stands in the lock's place is named; a FIFO is not waited on.
      {[&] { ASSERT_TRUE(QDir().mkpath(lock)); }, refusedLock + " is a folder", true},
      {[&] {
         ASSERT_TRUE(QDir(lock).removeRecursively());
         ASSERT_TRUE(makeFifo(lock));
       },
       refusedLock + " is a FIFO, device or socket", true},
      // A lock that cannot be written is no lock held by another build.
      {[&] {
         ASSERT_TRUE(QFile::remove(lock));
         fullDisk.emplace(0);
       },
       refusedLock + " cannot be written: " + QString::fromLocal8Bit(std::strerror(EFBIG)), true},
      {[&] {
         QDir(supportFolder()).removeRecursively();
         ASSERT_TRUE(writeFile(supportFolder(), "a file in the folder's place"));
       },
       "Build of \"Drive\" (7:00 AM) refused: the folder " + supportFolder() + " cannot be made",
       true},
  };
  QDir().mkpath(supportFolder());
  for (const Case& c : cases) {
    Module1::programnumber = 0;
    c.arrange();
    bool started = true;
    EXPECT_TRUE(runBesideFifo(lock, [&] { started = Module1::BeginScheduling(output); }));
    fullDisk.reset();
    EXPECT_FALSE(started) << c.line;
    EXPECT_EQ(lastLine().trimmed(), c.line);
    EXPECT_FALSE(Module1::Scheduling);
    EXPECT_TRUE(drive.programFile.isEmpty());
    EXPECT_EQ(engine::LastBuildOutcome().end, BuildEnd::Refused);
    const QString reason = c.line.section(" refused: ", 1);
    EXPECT_EQ(engine::LastBuildOutcome().startError, c.stationFault ? reason : QString());
  }
  QFile::remove(supportFolder());
  EXPECT_TRUE(build(0, true, output));
  EXPECT_TRUE(QFile::exists(output));
  EXPECT_TRUE(drive.programFile.isEmpty());
}

TEST_F(BuildFrame, aCancelAtEachPointEndsWithTheCancelFooterAndNothingElse) {
  struct Case {
    const char* point;
    std::function<void()> arrange;
  };
  const std::vector<Case> cases = {
      {"wait for a launched DJ",
       [&] {
         writeStandInDJ("exit 0");
         onPause = [] { Module1::CancelScheduling = true; };
       }},
      {"framework road after a failed read",
       [&] {
         Module1::UseMusicAPI = true;
         onPause = [] { Module1::CancelScheduling = true; };
       }},
      {"library-XML road after a failed read", [&] { Module1::CancelScheduling = true; }},
      {"wait between library-XML tries",
       [&] {
         onPause = [this] {
           if (log().contains("Retry 1/10")) Module1::CancelScheduling = true;
         };
       }},
  };
  writeMarkerScript("post");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    Module1::FormatSet.clear();
    FormatSegment& program = addProgram("Drive", {pickLine(), spotLine()});
    program.PostScheduleScriptName = "post";
    QFile::remove(libraryPath());
    QFile::remove(handOffPath());  // the last case's completed build wrote one
    c.arrange();
    const QString output = home() + "/drive.kvprg";
    ASSERT_TRUE(build(0, true, output));
    EXPECT_TRUE(lastLine().startsWith("----------- Programming Segment Drive canceled by user at "))
        << lastLine();
    EXPECT_EQ(engine::LastBuildOutcome().end, BuildEnd::Cancelled);
    EXPECT_FALSE(databaseExists());
    EXPECT_FALSE(QFile::exists(handOffPath()));
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_TRUE(program.programFile.isEmpty());
    EXPECT_TRUE(program.outprogram.isEmpty());
    EXPECT_TRUE(markers().isEmpty());
    EXPECT_LE(log().count("Retry "), 1);

    // The next build starts from a cleared state and runs to its end.
    onPause = nullptr;
    Module1::RemoteDJ = true;
    Module1::UseMusicAPI = false;
    writeLibrary(2);
    ASSERT_TRUE(build(0));
    EXPECT_TRUE(lastLine().startsWith("----------- Programming Segment Drive finished at "));
    EXPECT_EQ(markers(), QStringList({"post"}));
    QFile::remove(home() + "/markers");
    clearLog();
  }
}

TEST_F(BuildFrame, theQueueEndGivesTheBaseTimeOrEndsTheBuild) {
  struct Case {
    double queueEnd;  // from the top time; NAN: the DJ knows no end
    bool interruptLine;
    BuildEnd end;
    double base;
    QStringList lines;
  };
  const double none = std::nan("");
  const std::vector<Case> cases = {
      {-600,
       false,
       BuildEnd::Completed,
       -600,
       {"= Total Time: -0:10:00", "Current DJ program queue ends at -0:10:00 relative to start"}},
      {-1500,
       false,
       BuildEnd::Completed,
       -1500,
       {"= Total Time: -0:25:00", "Current DJ program queue ends at -0:25:00 relative to start"}},
      {-1501,
       false,
       BuildEnd::Completed,
       0,
       {"Current DJ program queue end is more than auto schedule time 20+5=25 minutes before "
        "program start time",
        "Therefore Scheduling Program Start Time will be used as the base time for this "
        "scheduling"}},
      {none,
       false,
       BuildEnd::Completed,
       0,
       {"= Total Time: +0:00:00", "Current DJ program queue ends at +0:00:00 relative to start"}},
      {3600,
       false,
       BuildEnd::Covered,
       3600,
       {"Current program in DJ already extends beyond the scope of this segment so exiting"}},
      // The line's interrupt time then moves the running position to 10:00.
      {3600, true, BuildEnd::Completed, 600, {"queue ends at +1:00:00 relative to start"}},
  };
  writeMarkerScript("post");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queueEnd);
    clearLog();
    QFile::remove(home() + "/markers");
    Module1::FormatSet.clear();
    QStringList lines = {spotLine()};
    if (c.interruptLine) lines << scriptLine({"spot", "10:00", "", "", "", "1"});
    addProgram("Drive", lines).PostScheduleScriptName = "post";
    writeQueuePoint(std::isnan(c.queueEnd) ? 0 : topTime() + c.queueEnd);
    ASSERT_TRUE(build(0));
    EXPECT_EQ(engine::LastBuildOutcome().end, c.end);
    EXPECT_EQ(engine::LastBuildOutcome().totaltime, c.base);
    for (const QString& line : c.lines) EXPECT_TRUE(log().contains(line)) << line;
    EXPECT_EQ(markers(), QStringList({"post"}));
    EXPECT_TRUE(lastLine().startsWith("----------- Programming Segment Drive finished at "));
    EXPECT_FALSE(databaseExists());
  }
}

TEST_F(BuildFrame, onlyAnAutomaticRepeatOfTheSameSlotIsSuppressed) {
  struct Case {
    bool manual;
    int slot;
    BuildEnd end;
  };
  const std::vector<Case> cases = {{false, 14, BuildEnd::Suppressed},
                                   {true, 14, BuildEnd::Completed},
                                   {false, 16, BuildEnd::Completed}};
  writeMarkerScript("post");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.manual << " " << c.slot);
    clearLog();
    QFile::remove(home() + "/markers");
    Module1::FormatSet.clear();
    FormatSegment& program = addProgram("Drive", {spotLine()}, c.slot);
    program.PostScheduleScriptName = "post";
    writeQueuePoint(topTime() - 600);
    writeProgramPlaylist("Drive " + Module1::HourArray[c.slot]);
    // The last build was of slot 14.
    Module1::LastScheduledMark = sqlText(topTime(14));
    Module1::LastScheduledText = "Last scheduled: earlier";
    ASSERT_TRUE(build(0, c.manual));
    EXPECT_EQ(engine::LastBuildOutcome().end, c.end);
    EXPECT_EQ(log().contains("Suppressing this automatic scheduling after finding tracks in DJ's "
                             "queue already present from this program and time last time it "
                             "scheduled."),
              c.end == BuildEnd::Suppressed);
    EXPECT_EQ(markers(), QStringList({"post"}));
    EXPECT_TRUE(Module1::LastScheduledText.startsWith(
        "Last scheduled: \"Drive\" (" + Module1::HourArray[c.slot] + ") on Thu Mar 5, 2026 @ "))
        << Module1::LastScheduledText;
    EXPECT_EQ(Module1::LastScheduledMark, sqlText(topTime(c.slot)));
  }
}

TEST_F(BuildFrame, aLaunchedDJIsWaitedForUntilItRewritesItsQueuePoint) {
  struct Case {
    const char* what;
    QString body;  // of the stand-in DJ; QP is its "Queue Point"
    bool waitsItOut;
  };
  const std::vector<Case> cases = {
      {"rewritten after 0.3 s", "sleep 0.3; touch \"$QP\"", false},
      {"never rewritten", "exit 0", true},
      {"deleted, then written anew", "rm -f \"$QP\"; sleep 0.3; echo '1' > \"$QP\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearLog();
    Module1::FormatSet.clear();
    addProgram("Drive", {spotLine()});
    writeQueuePoint(topTime() - 600);
    // Written before the launch moment, so only a rewrite counts.
    QFile queuePoint(preferencesFolder() + "/Queue Point");
    ASSERT_TRUE(queuePoint.open(QIODevice::ReadWrite));
    ASSERT_TRUE(queuePoint.setFileTime(clock.addSecs(-600), QFileDevice::FileModificationTime));
    queuePoint.close();
    writeStandInDJ("QP=\"" + preferencesFolder() + "/Queue Point\"; " + c.body);
    useFastRealWait();
    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_TRUE(build(0));
    // The whole wait is 30 s on the tenfold clock: 3 s here.
    EXPECT_EQ(elapsed.elapsed() >= 2900, c.waitsItOut) << elapsed.elapsed();
    EXPECT_TRUE(
        log().contains("Quillstone DJ found not running. Launching and waiting for DJ to "
                       "be ready..."));
    EXPECT_EQ(engine::LastBuildOutcome().end, BuildEnd::Completed);
  }
}

TEST_F(BuildFrame, theDJCheckLogsRunningAndNotFoundAndIsSkippedForARemoteDJ) {
  addProgram("Drive", {spotLine()});
  writeStandInDJ("sleep 20");
  QProcess running;
  running.start(Module1::DJCommand);
  ASSERT_TRUE(running.waitForStarted());
  for (int tries = 0; tries < 100 && !platform::Processes::isRunning(standInName); ++tries)
    QThread::msleep(20);
  ASSERT_TRUE(build(0));
  EXPECT_TRUE(log().contains("            Quillstone DJ found running"));
  running.kill();
  running.waitForFinished();

  // The command is one program run with no shell, so shell text in it runs nothing.
  for (const QString& command :
       {home() + "/bin/no-such-dj", "true; touch '" + home() + "/shell-ran'"}) {
    clearLog();
    Module1::DJCommand = command;
    ASSERT_TRUE(build(0));
    EXPECT_TRUE(log().contains("            Quillstone DJ not found")) << command;
  }
  EXPECT_FALSE(QFile::exists(home() + "/shell-ran"));
  EXPECT_EQ(Module1::SendAEtoDJ(false), "skipped");

  clearLog();
  Module1::MonitorDJ = true;
  ASSERT_TRUE(build(0));
  EXPECT_FALSE(log().contains("Quillstone DJ"));
}

TEST_F(BuildFrame, aFullDiskEndsTheLoadAtOnceWithItsFirstError) {
  writeLibrary();
  addProgram("Drive", {spotLine(), pickLine()});
  Module1::LastScheduledText = "Last scheduled: earlier";
  {
    // Room for the build's small files, not for the scheduling database's table.
    FileSizeLimit full(4096);
    ASSERT_TRUE(build(0));
  }
  EXPECT_EQ(log().count("Unable To create database file For scheduling: disk I/O error"), 1)
      << log().toStdString();
  EXPECT_TRUE(log().contains("The disk is full: the scheduling database cannot hold the library"));
  EXPECT_FALSE(log().contains("Retry "));
  EXPECT_FALSE(log().contains("no such table"));
  EXPECT_TRUE(lastLine().startsWith("----------- Programming Segment Drive finished at "));
  EXPECT_EQ(Module1::LastScheduledText, "Last scheduled: earlier");
  EXPECT_EQ(engine::LastBuildOutcome().end, BuildEnd::LibraryGaveUp);
  EXPECT_FALSE(QFile::exists(handOffPath()));

  // The framework road tries no further track line.
  clearLog();
  Module1::UseMusicAPI = true;
  Module1::FormatSet[0]->Script = QStringList({pickLine(), pickLine(), pickLine()}).join('\r');
  {
    FileSizeLimit full(4096);
    ASSERT_TRUE(build(0));
  }
  EXPECT_EQ(log().count("Unable To create database file For scheduling: "), 1)
      << log().toStdString();
  EXPECT_EQ(log().count("The disk is full: "), 1);
  EXPECT_TRUE(log().contains("could not be read at any of the 1 track lines"));
}

TEST_F(BuildFrame, theLibraryXmlRoadGivesUpAfterElevenAttempts) {
  writeMarkerScript("post");
  addProgram("Drive", {spotLine(), pickLine()}).PostScheduleScriptName = "post";
  Module1::LastScheduledText = "Last scheduled: earlier";
  Module1::LastScheduledMark = "2026-03-04 07:00:00";
  ASSERT_TRUE(build(0));
  for (int retry = 1; retry <= 10; ++retry)
    EXPECT_TRUE(log().contains(QString("Retry %1/10 in 5 seconds").arg(retry))) << retry;
  EXPECT_EQ(log().count("Retry "), 10);
  EXPECT_EQ(log().count("Failed to find iTunes XML file"), 11);
  EXPECT_TRUE(log().contains("10 attempts to read XML Library failed, stopping."));
  EXPECT_GT(ticks, 10 * 300.0);
  EXPECT_EQ(markers(), QStringList({"post"}));
  EXPECT_TRUE(lastLine().startsWith("----------- Programming Segment Drive finished at "));
  EXPECT_EQ(Module1::LastScheduledText, "Last scheduled: earlier");
  EXPECT_EQ(Module1::LastScheduledMark, "2026-03-04 07:00:00");
  EXPECT_EQ(engine::LastBuildOutcome().end, BuildEnd::LibraryGaveUp);
  EXPECT_FALSE(QFile::exists(handOffPath()));
  EXPECT_FALSE(databaseExists());
}

TEST_F(BuildFrame, aLibraryThatAppearsDuringTheWaitsLoadsAtTheNextAttempt) {
  // After more than five failed tries the build is not recorded as the last one.
  for (const auto& [failedTries, recorded] : {std::pair{2, true}, std::pair{6, false}}) {
    SCOPED_TRACE(failedTries);
    clearLog();
    Module1::FormatSet.clear();
    QFile::remove(libraryPath());
    addProgram("Drive", {pickLine()});
    Module1::LastScheduledText = "Last scheduled: earlier";
    bool written = false;
    onPause = [&, failedTries = failedTries] {
      if (!written && log().contains(QString("Retry %1/10").arg(failedTries))) {
        writeLibrary(3);
        written = true;
      }
    };
    ASSERT_TRUE(build(0));
    EXPECT_EQ(log().count("Retry "), failedTries);
    EXPECT_EQ(engine::LastBuildOutcome().end, BuildEnd::Completed);
    EXPECT_TRUE(lastLine().startsWith("----------- Programming Segment Drive finished at "));
    EXPECT_EQ(Module1::LastScheduledText.startsWith("Last scheduled: \"Drive\""), recorded);
    EXPECT_FALSE(databaseExists());
  }
}

TEST_F(BuildFrame, theFrameworkRoadTriesOnceAtEachTrackLineAndSaysOnceThatItFailed) {
  Module1::UseMusicAPI = true;
  addProgram("Drive", {pickLine(), spotLine(), scriptLine({"date+2", "", "", "", "", "Hits"}),
                       scriptLine({"time"}), scriptLine({"FILL", "", "", "", "", "Hits"})});
  ASSERT_TRUE(build(0));
  EXPECT_EQ(log().count("Retry "), 0);
  EXPECT_EQ(ticks, 3 * 3.0);  // one 0.05 s pause before each attempt
  EXPECT_TRUE(log().contains(
      "The music library could not be read at any of the 3 track lines; the build goes on "
      "without it"));
  EXPECT_EQ(errorLog().count("could not be read at any of the 3 track lines"), 1);
  EXPECT_TRUE(lastLine().startsWith("----------- Programming Segment Drive finished at "));
  EXPECT_EQ(engine::LastBuildOutcome().end, BuildEnd::Completed);

  // A library that loads at the first track line: no more attempts, no line.
  clearLog();
  ticks = 0;
  writeLibrary(2);
  ASSERT_TRUE(build(0));
  EXPECT_EQ(ticks, 2 * 3.0);
  EXPECT_FALSE(log().contains("could not be read"));
}

TEST_F(BuildFrame, trackLinesAreTheListedCommandsAndAnyLowerCaseDate) {
  const std::vector<std::pair<QString, bool>> cases = {
      {"date+2", true}, {"date=", true}, {"xdatey", true}, {"PLAY", true},  {"Month", true},
      {"twin", true},   {"fill", true},  {"pick", true},   {"DATE", false}, {"Date-1", false},
      {"spot", false},  {"load", false}, {"time", false},  {"", false},     {"picks", false},
  };
  for (const auto& [command, track] : cases)
    EXPECT_EQ(engine::builder::IsTrackLine(command + "\t\t\t\t\tHits\t"), track) << command;
}

TEST_F(BuildFrame, anUnreadableRecentArtistsListStopsTheBuildWithALoggedError) {
  writeMarkerScript("post");
  FormatSegment& program = addProgram("Drive", {spotLine()});
  program.PostScheduleScriptName = "post";
  QDir().mkpath(musicFolder() + "/Recent Artists List");
  const QString output = home() + "/drive.kvprg";
  ASSERT_TRUE(build(0, true, output));
  EXPECT_TRUE(log().contains("*****The build stopped on an error in the library load: "));
  EXPECT_TRUE(errorLog().contains("*****The build stopped on an error in the library load: "));
  EXPECT_TRUE(
      lastLine().startsWith("----------- Programming Segment Drive stopped by an error at "))
      << lastLine();
  EXPECT_EQ(engine::LastBuildOutcome().end, BuildEnd::Aborted);
  EXPECT_TRUE(markers().isEmpty());
  EXPECT_TRUE(program.programFile.isEmpty());
  EXPECT_FALSE(QFile::exists(output));
  EXPECT_FALSE(Module1::Scheduling);

  QDir(musicFolder() + "/Recent Artists List").removeRecursively();
  ASSERT_TRUE(build(0));
  EXPECT_TRUE(lastLine().startsWith("----------- Programming Segment Drive finished at "));
  EXPECT_EQ(markers(), QStringList({"post"}));
}

TEST_F(BuildFrame, aBundleReplacesTheOldOneWithoutFollowingLinksAndGetsItsProgramFile) {
  addProgram("Drive", {spotLine()});
  const QString bundle = home() + "/Drive.KVPPB";
  ASSERT_TRUE(writeFile(bundle + "/001-old.wav", "old"));
  ASSERT_TRUE(writeFile(home() + "/outside/keep.wav", "keep"));
  ASSERT_TRUE(QFile::link(home() + "/outside", bundle + "/link"));
  ASSERT_TRUE(build(0, true, bundle));
  EXPECT_EQ(
      QDir(bundle).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
      QStringList({"program.kvprg"}));
  EXPECT_EQ(readFile(bundle + "/program.kvprg"), QByteArray("Duration::25200\r\r"));
  EXPECT_TRUE(QFile::exists(home() + "/outside/keep.wav"));
  EXPECT_EQ(engine::LastBuildOutcome().filesWritten, QStringList({bundle + "/program.kvprg"}));
  // Nothing of the build is left beside it.
  EXPECT_EQ(QDir(home()).entryList({".Drive*"}, QDir::AllEntries | QDir::Hidden), QStringList());

  // An old bundle's sub-folder is never emptied: it is left, hidden, and logged.
  ASSERT_TRUE(writeFile(bundle + "/sub/inner.wav", "old"));
  ASSERT_TRUE(build(0, true, bundle));
  EXPECT_TRUE(QFile::exists(bundle + "/program.kvprg"));
  EXPECT_FALSE(QFile::exists(bundle + "/sub"));
  const QStringList left = QDir(home()).entryList({".Drive*"}, QDir::Dirs | QDir::Hidden);
  ASSERT_EQ(left.size(), 1);
  EXPECT_TRUE(QFile::exists(home() + "/" + left[0] + "/sub/inner.wav"));
  EXPECT_TRUE(errorLog().contains("Unable to remove all of the old bundle, left as " + home() +
                                  "/" + left[0]));

  // Any other name is a program file of its own.
  ASSERT_TRUE(build(0, true, home() + "/Drive.kvprg"));
  EXPECT_TRUE(QFileInfo(home() + "/Drive.kvprg").isFile());

  // A bundle in a missing folder makes no folders on the way and ends the build, logged.
  const QString lost = home() + "/missing/Drive.kvppb";
  ASSERT_TRUE(build(0, true, lost));
  EXPECT_FALSE(QFileInfo::exists(home() + "/missing"));
  EXPECT_TRUE(log().contains("Unable to make the bundle " + lost + ": "));
  EXPECT_TRUE(errorLog().contains("Unable to make the bundle " + lost + ": "));
  EXPECT_EQ(engine::LastBuildOutcome().end, BuildEnd::Aborted);
  EXPECT_TRUE(engine::LastBuildOutcome().filesWritten.isEmpty());
}

TEST_F(BuildFrame, aProgramWithoutScriptLinesStillRunsTheWholeCompletion) {
  writeMarkerScript("post");
  FormatSegment& program = addProgram("Drive", {});
  program.PostScheduleScriptName = "post";
  program.ProgramTo = 2;
  program.ProgramFileCopy = home() + "/Drive copy.kvprg";
  ASSERT_TRUE(build(0));
  EXPECT_TRUE(log().contains("            This program has no script lines"));
  EXPECT_FALSE(log().contains("Retry "));
  // An empty list is not handed off, but the copy gets its header.
  EXPECT_FALSE(QFile::exists(handOffPath()));
  EXPECT_EQ(readFile(program.ProgramFileCopy), QByteArray("Duration::25200\r\r"));
  EXPECT_EQ(engine::LastBuildOutcome().filesWritten, QStringList({program.ProgramFileCopy}));
  EXPECT_EQ(engine::LastBuildOutcome().itemCount, 0);
  EXPECT_EQ(markers(), QStringList({"post"}));
  EXPECT_TRUE(lastLine().startsWith("----------- Programming Segment Drive finished at "));
  EXPECT_TRUE(Module1::LastScheduledText.startsWith("Last scheduled: \"Drive\" (7:00 AM) on Thu "));
  EXPECT_FALSE(databaseExists());
}

TEST_F(BuildFrame, deconstructClearsTheRunStateAndKeepsTheProgramsOwnValues) {
  FormatSegment program;
  program.Deconstruct();  // never built
  program.segs = {"pick\t"};
  program.TOTP = 1234;
  program.outprogram = "1\t\r";
  program.AlreadyQueued = {"file:///a.mp3"};
  program.totaltime = 50;
  program.retrying = "NoXML";
  program.twinArtist = "Twins";
  program.ContingentOutProgram = "kept";
  program.programFile = home() + "/x.kvprg";
  ASSERT_TRUE(writeFile(supportFolder() + "/Scheduler Database", "db"));
  program.Deconstruct();
  EXPECT_FALSE(databaseExists());
  EXPECT_TRUE(program.outprogram.isEmpty() && program.AlreadyQueued.isEmpty() &&
              program.retrying.isEmpty() && program.twinArtist.isEmpty());
  EXPECT_EQ(program.totaltime, 0);
  EXPECT_EQ(program.segs, QStringList({"pick\t"}));
  EXPECT_EQ(program.TOTP, 1234);
  EXPECT_EQ(program.ContingentOutProgram, "kept");
  EXPECT_EQ(program.programFile, home() + "/x.kvprg");
}
