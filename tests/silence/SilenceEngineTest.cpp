/*
 * Drives the silence sensor over generated sound files that play the part of inputs, and checks
 * the silence log, the profile's alarm state and the calls to the display. A test adds a device,
 * makes a profile for it and calls Init and then Start, after which run and step move a simulated
 * clock on. The sensor's state is static, so tests that loop over cases restart it and remove the
 * log between them. Scripts run as processes of their own, outside the simulated clock, so their
 * results are awaited in ordinary time. The last two tests need no station and check text
 * formatting and level arithmetic alone.
 */
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

#include "platform/Calendar.h"
#include "silence/SilenceStation.h"
#include "store/SystemServices.h"

namespace {

class SilenceEngine : public SilenceStation {
 protected:
  // An executable script in the Scripts folder that writes `marker`.
  void writeMarkerScript(const QString& name, const QString& marker) {
    const QString folder = Module1::ScriptsFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/" + name;
    // The marker's path is quoted for the shell, so blanks in it do not split it.
    ASSERT_TRUE(writeFile(path, ("#!/bin/sh\necho ran > '" + marker + "'\n").toUtf8()));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // Waits up to 60 seconds of ordinary time. Events are processed in between, so work queued in
  // this thread goes on while the script runs, and the last look catches a file that appeared just
  // as the time ran out.
  static bool waitForFile(const QString& path) {
    QDeadlineTimer deadline(60000);
    while (!QFileInfo::exists(path) && !deadline.hasExpired()) {
      QCoreApplication::processEvents();
      QThread::msleep(20);
    }
    return QFileInfo::exists(path);
  }
  // Init has to come before Start. The text "test" is the source that shows up in the log as
  // "(from test)".
  void startWatching(const std::shared_ptr<SilenceProfileClass>& p) {
    SilenceSense::Init();
    SilenceSense::Start(p, "test");
  }
};

TEST_F(SilenceEngine, oneAlarmAfterTheDurationAndOneRestoreWhenTheToneReturns) {
  // Ten seconds of tone, 25 of silence and ten of tone: quiet begins at 10 s, the tone is back at
  // 35 s and the file ends at 45 s.
  addDevice("in1", "Studio", soxFile("pattern.wav", toneSilenceTone(10, 25, 10)));
  const QString errorMarker = home() + "/error-ran";
  const QString restoreMarker = home() + "/restore-ran";
  writeMarkerScript("alarm.sh", errorMarker);
  writeMarkerScript("back.sh", restoreMarker);
  auto p = profile("Studio", "in1", "Studio");
  p->OnError = "alarm";
  p->OnRestore = "back.sh";
  startWatching(p);

  // 10 s of tone, then quiet: the alarm comes on the first tick past 1,200 ticks.
  run(10000);
  EXPECT_EQ(logMessages(), QStringList{"Profile Studio On (from test)"});
  // The moment, in ticks, from which the quiet time is counted. It is copied now, for comparison
  // with the alarm's time.
  const qint64 quietFrom = p->ThresholdTicks;
  int ticksUntilAlarm = 0;
  // The step limit turns an alarm that does not come into a failed assertion and not an endless
  // loop.
  while (!p->Alarm && ticksUntilAlarm < 1000) {
    step();
    ++ticksUntilAlarm;
  }
  ASSERT_TRUE(p->Alarm);
  // Sixty ticks make a second, so 20 seconds are 20,000 ms × 60 / 1000 = 1,200 ticks.
  const qint64 alarmAt = ticksMs * 60 / 1000;
  // Strictly more than 1,200: at exactly 1,200 ticks the alarm is not yet due.
  EXPECT_GT(alarmAt - quietFrom, 1200);
  EXPECT_LE(alarmAt - quietFrom - 1200, 5) << "the first tick past the duration";
  const QString alarmLine = "!!! Audio low for profile Studio below -30.0dB for 20 seconds";
  EXPECT_EQ(logMessages(), (QStringList{"Profile Studio On (from test)", alarmLine,
                                        "Running On Error script: alarm"}));
  EXPECT_EQ(SilenceSense::LastSilenceMsg, platform::sqlDateTimeText(now) + " " + alarmLine);
  EXPECT_EQ(p->LastSilence, now);
  EXPECT_TRUE(waitForFile(errorMarker));

  // Alarmed: further quiet ticks repeat nothing.
  run(3000);
  EXPECT_EQ(logMessages().size(), 3);
  // The tone returns after 35 s: one restore.
  while (p->Alarm && ticksMs < 1000000 + 40000) step();
  EXPECT_FALSE(p->Alarm);
  const QString restoreLine = "!!! Audio restored for profile Studio above -30.0dB";
  EXPECT_EQ(logMessages().mid(3), (QStringList{restoreLine, "Running On Restore script: back.sh"}));
  EXPECT_EQ(SilenceSense::LastSilenceMsg, platform::sqlDateTimeText(now) + " " + restoreLine);
  EXPECT_TRUE(waitForFile(restoreMarker));
  run(5000);
  // The five lines are the start, the alarm, its script, the restore and its script; five more
  // seconds of tone add none.
  EXPECT_EQ(logMessages().size(), 5);
  // The file's end: the capture stalls, the sensor is blind: one line, then the alarm.
  run(30000);
  const QStringList after = logMessages().mid(5);
  ASSERT_GE(after.size(), 3);
  EXPECT_EQ(after[0], "Input \"Studio\" gives no sound for profile Studio: stalled");
  EXPECT_EQ(after[1], alarmLine);
  EXPECT_TRUE(errorLog().contains("Input \"Studio\" gives no sound for profile Studio: stalled"));
}

TEST_F(SilenceEngine, aScriptThatIsMissingOrFailsIsLoggedAndTheSensorGoesOn) {
  // With duration index 0, which is 5 seconds, the 7 seconds of quiet raise the alarm about 6 s
  // in, and the tone at 8 s restores it. The run of 8.5 seconds covers both.
  addDevice("in1", "Studio", soxFile("pattern.wav", toneSilenceTone(1, 7, 2)));
  const QString folder = Module1::ScriptsFolder();
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(writeFile(folder + "/fail.sh", "exit 3\n"));
  auto p = profile("P", "in1", "Studio");
  p->ThresholdDuration = 0;
  p->OnError = "gone";
  p->OnRestore = "fail.sh";
  startWatching(p);
  run(8500);
  QDeadlineTimer deadline(60000);
  // The exit code arrives when the script's process ends, in ordinary time, so events are
  // processed until its line is there or a minute has passed.
  while (!logMessages().join("\n").contains("exit code") && !deadline.hasExpired()) {
    QCoreApplication::processEvents();
    QThread::msleep(20);
  }
  // The restore lines after the failed error script show that the sensor kept running.
  EXPECT_EQ(
      logMessages(),
      (QStringList{
          "Profile P On (from test)", "!!! Audio low for profile P below -30.0dB for 5 seconds",
          "Running On Error script: gone",
          "On Error script gone could not be run: there is no such script in the "
          "Scripts folder",
          "!!! Audio restored for profile P above -30.0dB", "Running On Restore script: fail.sh",
          "On Restore script fail.sh ended with exit code 3"}));
  EXPECT_TRUE(errorLog().contains("On Error script gone could not be run"));
}

TEST_F(SilenceEngine, levelsMeterAndLabelsWhileTheButtonIsDown) {
  addDevice("in1", "Studio", soxFile("tone.wav", tone(5)));
  // The remix keeps the tone in the first channel and makes the second one silent.
  addDevice("in2", "Left only", soxFile("left.wav", tone(5) + QStringList{"remix", "1", "0"}));
  auto p = profile("Studio", "in1", "Studio");
  // The profile must be the selected one before Start; otherwise the button does not go down and
  // the meter is not shown.
  SilenceSense::SelectedSilenceProfile = p;
  startWatching(p);
  EXPECT_TRUE(display.buttonDown);
  run(750);
  // A sine of peak 0.1 reads -23.0 dB: meter 369.
  EXPECT_EQ(display.levelText, "-23.0dB");
  EXPECT_EQ(display.meter, 369);
  EXPECT_EQ(display.quietText, "0.0s");
  // Written only on change.
  display.calls.clear();
  step();
  // The quiet time is still 0.0s, so it is not written again.
  EXPECT_EQ(display.calls, (QStringList{"level -23.0dB", "bar"}));

  // One silent channel: the loudest one counts.
  p->InputDevice = "in2";
  // Changing the profile's field is not enough; this call makes the sensor take up the new input.
  SilenceSense::setAudioDevice();
  run(750);
  // The same 369 as with tone in both channels. Averaging the power of both would halve it and
  // give about 339.
  EXPECT_EQ(display.meter, 369);

  // The button up (another profile shown): the meter greys, nothing else is written.
  SilenceSense::SilenceButton = false;
  display.calls.clear();
  run(150);
  EXPECT_EQ(display.calls, QStringList{"meter disabled"});
}

TEST_F(SilenceEngine, thresholdsAndDurations) {
  const QString quiet = soxFile("quiet.wav", tone(120, "0"));
  const QString loud = soxFile("loud.wav", tone(120));
  struct Case {
    const char* what;
    QString file;
    int threshold;
    int duration;
    int runMs;
    QString alarmLine;  // empty: no alarm
  };
  // Thresholds use the meter's scale, so 300 is (300 - 600) / 10 = -30.0 dB, and the durations fit
  // 5 × (index + 1) seconds, 90 for index 17. Quiet means strictly below the threshold: the tone
  // reads 369, which is sound at 369 and quiet at 370. Nothing lies below 0, so threshold 0 raises
  // no alarm. The runs last a little longer than the duration.
  const Case cases[] = {
      {"index 0", quiet, 300, 0, 6000, "!!! Audio low for profile P below -30.0dB for 5 seconds"},
      {"index 17", quiet, 300, 17, 91000,
       "!!! Audio low for profile P below -30.0dB for 90 seconds"},
      {"threshold 0 never alarms", quiet, 0, 0, 30000, ""},
      {"threshold 600 is always quiet", loud, 600, 0, 6000,
       "!!! Audio low for profile P below 0.0dB for 5 seconds"},
      {"exactly at the threshold is sound", loud, 369, 0, 30000, ""},
      {"just above the level is quiet", loud, 370, 0, 6000,
       "!!! Audio low for profile P below -23.0dB for 5 seconds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Profiles and devices of the previous case must be gone before "P" and "in" are made again,
    // and the log is removed so that its lines belong to this case alone.
    restartSensor();
    QFile::remove(Logging::SilenceLogPath());
    addDevice("in", "In", c.file);
    auto p = profile("P", "in", "In");
    p->ThresholdDB = c.threshold;
    p->ThresholdDuration = c.duration;
    startWatching(p);
    run(c.runMs);
    const QStringList lines = logMessages();
    if (c.alarmLine.isEmpty()) {
      EXPECT_EQ(lines, QStringList{"Profile P On (from test)"});
    } else {
      EXPECT_EQ(lines, (QStringList{"Profile P On (from test)", c.alarmLine}));
    }
  }
}

TEST_F(SilenceEngine, changesWhileCountingAndStoppingWhileAlarmed) {
  addDevice("in", "In", soxFile("quiet.wav", tone(60, "0")));
  auto p = profile("P", "in", "In");
  SilenceSense::SelectedSilenceProfile = p;
  startWatching(p);
  // 12 s of quiet under a 20 s duration: no alarm; the duration lowered to 10 s (row 1)
  // alarms at the next tick.
  run(12000);
  EXPECT_FALSE(p->Alarm);
  // Acts on the selected profile, which is why it was set before Start. The 12 seconds already
  // counted are kept and exceed the new limit of 10.
  SilenceSense::DurationChanged(1);
  step();
  EXPECT_TRUE(p->Alarm);
  // The display stops at the duration, 10.0s, though more than 12 seconds were quiet.
  EXPECT_EQ(display.quietText, "10.0s");
  EXPECT_TRUE(display.errorIcon);
  EXPECT_EQ(display.lastError, "Last Error: " + platform::sqlDateTimeText(now));
  // Stop while alarmed: no restore, the alarm flag and the icon stay.
  SilenceSense::Stop("button press");
  EXPECT_EQ(logMessages().last(), "Profile P Off (from button press)");
  EXPECT_FALSE(logMessages().join("\n").contains("restored"));
  EXPECT_TRUE(p->Alarm);
  EXPECT_TRUE(display.errorIcon);
  // Stopping puts the display at rest: meter 0 and its equivalent of -60.0 dB, even though the
  // alarm itself is kept.
  EXPECT_EQ(display.meter, 0);
  EXPECT_EQ(display.levelText, "-60.0dB");
  EXPECT_EQ(display.quietText, "0.0s");
  EXPECT_FALSE(display.buttonDown);
  // Starting again clears the alarm and counts anew.
  SilenceSense::Start(p, "test");
  EXPECT_FALSE(p->Alarm);
}

TEST_F(SilenceEngine, anInputThatCannotBeWatchedIsLoggedOnceThenAlarms) {
  struct Case {
    const char* what;
    QByteArray device;
    QString inputName;
    QString reason;
  };
  const Case cases[] = {
      {"not connected", "gone", "Desk", "not connected"},
      {"none chosen", "", "", "no input chosen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restartSensor();
    QFile::remove(Logging::SilenceLogPath());
    auto p = profile("P", c.device, c.inputName);
    p->ThresholdDuration = 0;
    startWatching(p);
    // An input that gives nothing counts as quiet, so the alarm follows after the usual 5 seconds,
    // behind the one failure line.
    run(6000);
    const QString failure =
        QString("Input \"%1\" gives no sound for profile P: %2").arg(c.inputName, c.reason);
    EXPECT_EQ(logMessages(),
              (QStringList{"Profile P On (from test)", failure,
                           "!!! Audio low for profile P below -30.0dB for 5 seconds"}));
    // Lines that begin with "!!! Audio" replace LastSilenceMsg. A failure line must not look like
    // one, or it would displace the last alarm or restore.
    EXPECT_FALSE(failure.startsWith("!!! Audio"));
    // A sensor whose input never opened stops all the same.
    SilenceSense::Stop("button press");
    EXPECT_EQ(logMessages().last(), "Profile P Off (from button press)");
    EXPECT_FALSE(SilenceSense::IsRunning());
    EXPECT_FALSE(p->Enabled);
  }
}

TEST_F(SilenceEngine, anUnpluggedInputIsNotConnectedAndBindsAgainWhenItReturns) {
  const QString path = soxFile("tone.wav", tone(60));
  addDevice("in1", "Studio", path);
  auto p = profile("P", "in1", "Studio");
  startWatching(p);
  run(750);
  // Removes the device while it is being captured, so the sensor has to notice the loss on its own
  // ticks.
  files->removeDevice("in1");
  run(750);
  EXPECT_EQ(logMessages().last(), "Input \"Studio\" gives no sound for profile P: not connected");
  // Back under a new id: the sensor's own ticks bind the profile to it by name, and the
  // input menu lists it.
  addDevice("in1b", "studio", path);
  run(1500);
  // The name is matched without regard to letter case, "studio" for "Studio". The profile takes
  // the new id and keeps its own spelling of the name.
  EXPECT_EQ(p->InputDevice, "in1b");
  EXPECT_EQ(p->InputName, "Studio");
  EXPECT_EQ(SilenceSense::input()->failure(), "");
  EXPECT_TRUE(SilenceSense::input()->running());
  EXPECT_EQ(display.deviceRows.value(0).id, "in1b");
  // Gone and back under its own id: captured again, the failure logged once in all.
  files->removeDevice("in1b");
  run(1500);
  addDevice("in1b", "Studio", path);
  run(1500);
  EXPECT_TRUE(SilenceSense::input()->running());
  // The input was lost twice, under two ids, and still there is just one line.
  EXPECT_EQ(logMessages().count("Input \"Studio\" gives no sound for profile P: not connected"), 1);
}

// No input listed: the day's log says why, in the words of the input's source.
TEST_F(SilenceEngine, noInputsIsLoggedWithTheSourcesReason) {
  SilenceSense::Init();
  // The reason goes to the daily log and not to the silence log; the path is taken from the
  // simulated date.
  const QString day = QString::fromUtf8(readFile(Logging::DailyLogPath(now.date())));
  EXPECT_TRUE(day.contains("The silence sensor has no inputs: no input is listed"))
      << day.toStdString();
  EXPECT_FALSE(day.contains("No sound server"));
}

TEST_F(SilenceEngine, startAndStopEdgeCases) {
  addDevice("a", "Mic", soxFile("tone.wav", tone(20)));
  addDevice("b", "Mic", soxFile("tone2.wav", tone(20)));
  auto p = profile("P", "a", "Mic");
  auto q = profile("Q", "b", "Mic");
  // A percentage: 100 becomes a playthrough volume of 1.0, but not before Start.
  p->PlaythroughVolume = 100;
  SilenceSense::Init();
  EXPECT_EQ(files->playthroughVolume(), 0.0) << "Init leaves the playthrough at 0";

  // No row selected: Start leaves the button alone.
  display.calls.clear();
  SilenceSense::Start(p, "test");
  EXPECT_FALSE(display.calls.contains("button On"));
  EXPECT_EQ(files->playthroughVolume(), 1.0);
  EXPECT_TRUE(p->Enabled);
  EXPECT_FALSE(q->Enabled);
  // Another profile selected: the button shows "Off" though monitoring runs.
  SilenceSense::SelectedSilenceProfile = q;
  SilenceSense::Start(p, "test");
  // The button follows the selected profile, Q, and not the one being watched, P.
  EXPECT_EQ(display.calls.last(2), (QStringList{"button Off", "list"}));
  // Start of the running profile: its Off line with "profile change", then On again.
  EXPECT_EQ(logMessages(),
            (QStringList{"Profile P On (from test)", "Profile P Off (from profile change)",
                         "Profile P On (from test)"}));
  // Stop with no source: every step but the line.
  SilenceSense::Stop("");
  // Still the three lines from above: an empty source stops the sensor without a log line.
  EXPECT_EQ(logMessages().size(), 3);
  EXPECT_FALSE(p->Enabled);
  EXPECT_FALSE(SilenceSense::IsRunning());
  // Off to Off changes nothing.
  display.calls.clear();
  SilenceSense::Stop("x");
  EXPECT_TRUE(display.calls.isEmpty());

  // Two devices of one name stay apart: the refresh keeps the selected one by its id.
  display.deviceRows = SilenceSense::audioDevices;
  // Row 1 is device "b". A refresh that matched by the name "Mic" could land on row 0, which the
  // check below would catch.
  display.deviceRow = 1;
  SilenceSense::UpdateAudioInDevices();
  EXPECT_EQ(display.deviceRow, 1);
  // A refresh that no longer finds it leaves no row selected.
  files->removeDevice("b");
  SilenceSense::UpdateAudioInDevices();
  EXPECT_EQ(display.deviceRow, -1);
}

TEST_F(SilenceEngine, theProgramOnAirSwitchesTheFirstProfileOfItsName) {
  addDevice("in", "In", soxFile("tone.wav", tone(5)));
  auto a = profile("Night", "in", "In");
  auto b = profile("night", "in", "In");
  SilenceSense::Init();
  // "NIGHT" fits both profiles when letter case is ignored, and the first one added is taken.
  SilenceSense::SwitchForProgram("NIGHT", "Late Show");
  SilenceSense::SwitchForProgram("Night", "Late Show");
  EXPECT_EQ(SilenceSense::ActiveSilenceProfile, a);
  EXPECT_EQ(logMessages(), QStringList{"Profile Night On (from program \"Late Show\")"})
      << "the watched one is not started again, the second of that name never";
  // A name with no profile and an empty name both leave the running profile as it is.
  SilenceSense::SwitchForProgram("Unknown", "Late Show");
  SilenceSense::SwitchForProgram("", "Late Show");
  EXPECT_EQ(SilenceSense::ActiveSilenceProfile, a);
  // This name between bullets is no profile: it stops the sensor. Asked for again with nothing
  // running, it adds no line.
  SilenceSense::SwitchForProgram("\u2022Off\u2022", "News");
  EXPECT_EQ(logMessages().last(), "Profile Night Off (from program \"News\")");
  EXPECT_FALSE(SilenceSense::IsRunning());
  SilenceSense::SwitchForProgram("\u2022Off\u2022", "News");
  EXPECT_EQ(logMessages().size(), 2);
}

TEST_F(SilenceEngine, theSilenceLog) {
  SilenceSense::LogSilence("Profile X On (from test)", false);
  // The text is written as it stands: the time stamp comes once per call, so the part after the
  // line break has none.
  SilenceSense::LogSilence("two\nlines", false);
  SilenceSense::LogSilence("", false);
  EXPECT_EQ(readFile(Logging::SilenceLogPath()),
            "2026-03-02 09:00:00 Profile X On (from test)\n2026-03-02 09:00:00 two\nlines\n"
            "2026-03-02 09:00:00 \n");
  EXPECT_EQ(SilenceSense::LastSilenceMsg, "") << "only alarm and restore lines count";
  SilenceSense::LogSilence("!!! Audio restored for profile X above -30.0dB", false);
  SilenceSense::LogSilence("Running On Restore script: s", false);
  EXPECT_EQ(SilenceSense::LastSilenceMsg,
            "2026-03-02 09:00:00 !!! Audio restored for profile X above -30.0dB");
  // With true the log is emptied and the text given is not written. The file itself stays, and so
  // does the last message.
  SilenceSense::LogSilence("ignored", true);
  EXPECT_EQ(readFile(Logging::SilenceLogPath()), "");
  EXPECT_TRUE(QFileInfo::exists(Logging::SilenceLogPath()));
  EXPECT_EQ(SilenceSense::LastSilenceMsg,
            "2026-03-02 09:00:00 !!! Audio restored for profile X above -30.0dB");

  // An unwritable log (a folder in its place) loses the lines, reported once.
  QFile::remove(Logging::SilenceLogPath());
  ASSERT_TRUE(QDir().mkpath(Logging::SilenceLogPath()));
  SilenceSense::LogSilence("!!! Audio low for profile X below -30.0dB for 20 seconds", false);
  // The second failure is not reported again, and as an ordinary line it leaves LastSilenceMsg
  // alone. The alarm before it was remembered although it could not be written.
  SilenceSense::LogSilence("lost too", false);
  EXPECT_EQ(errorLog().count("cannot be written"), 1);
  EXPECT_EQ(SilenceSense::LastSilenceMsg,
            "2026-03-02 09:00:00 !!! Audio low for profile X below -30.0dB for 20 seconds");
  ASSERT_TRUE(QDir().rmdir(Logging::SilenceLogPath()));
  // Writing is tried anew on each call, so logging resumes once the path is free.
  SilenceSense::LogSilence("back", false);
  EXPECT_EQ(readFile(Logging::SilenceLogPath()), "2026-03-02 09:00:00 back\n");
}

TEST(SilenceTexts, decibelsAndSeconds) {
  EXPECT_EQ(SilenceSense::DbText(-300), "-30.0dB");
  EXPECT_EQ(SilenceSense::DbText(-600), "-60.0dB");
  EXPECT_EQ(SilenceSense::DbText(0), "0.0dB");
  // The argument is in tenths of a decibel. Dividing -5 by ten as integers would lose the sign, so
  // this case checks that it is kept.
  EXPECT_EQ(SilenceSense::DbText(-5), "-0.5dB");
  EXPECT_EQ(SilenceSense::SecondsText(0), "0.0s");
  EXPECT_EQ(SilenceSense::SecondsText(1200), "20.0s");
  // Ticks are sixtieths of a second: 93 / 60 = 1.55, rounded up to 1.6.
  EXPECT_EQ(SilenceSense::SecondsText(93), "1.6s");
}

TEST(ChannelLevels, meanPowerPerChannel) {
  platform::ChannelLevels levels;
  levels.reset(2);
  std::vector<float> frames;
  const int n = 48000;
  for (int i = 0; i < n; ++i) {
    // Samples of the two channels alternate in one list. The square changes sign every 24 frames
    // and the sine has a period of 48, so 48,000 frames hold whole periods of both.
    frames.push_back((i / 24) % 2 ? 1.0f : -1.0f);                       // full-scale square
    frames.push_back(float(std::sin(2 * M_PI * 1000.0 * i / 48000.0)));  // full-scale sine
  }
  levels.add(frames);
  const platform::AudioReading reading = levels.take();
  ASSERT_EQ(reading.channelDb.size(), 2u);
  EXPECT_EQ(reading.frames, n);
  EXPECT_NEAR(reading.channelDb[0], 0.0, 1e-6);
  // A full-scale sine has half the power of the square: 10 × log10(0.5) = -3.0103.
  EXPECT_NEAR(reading.channelDb[1], -3.0103, 1e-3);
  // No frames since: the last levels again, zero frames.
  const platform::AudioReading again = levels.take();
  EXPECT_EQ(again.frames, 0);
  EXPECT_EQ(again.channelDb, reading.channelDb);
  // Digital zero is the floor.
  levels.add(std::vector<float>(200, 0.0f));
  // Zero power has no finite logarithm, so a fixed floor stands in for it.
  EXPECT_EQ(levels.take().channelDb[0], platform::kSilenceFloorDb);
}

}  // namespace
