// The silence sensor from the test driver on the demo station: the profile listed, then
// watched on a sox-made file in real time.
#include <QProcess>
#include <QProcessEnvironment>

#include "support/AudioFixtures.h"
#include "support/TestStation.h"

namespace {

// Each drive() call is a new process, so only the station's files carry over from one call to the
// next.
class SilenceDrive : public TestStation {
 protected:
  struct Run {
    // -1 also stands for a crash, so a crashed driver can't match an expected exit code.
    int code = -1;
    QString out;
    QString err;
  };
  Run drive(const QStringList& arguments) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No sound server here: none is autospawned.
    env.insert("PULSE_SERVER", "unix:" + home() + "/no-sound-server");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QS_DRIVE), arguments);
    // The watch plays its file in real time, about 14 seconds here, so the limit has to stay well
    // above the length of the audio.
    EXPECT_TRUE(p.waitForFinished(180000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
  }
  // Cuts the 20 characters ahead of each message, so that the texts can be compared exactly.
  static QStringList messages(const QString& out) {
    QStringList lines;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) lines << line.mid(20);
    return lines;
  }
};

TEST_F(SilenceDrive, theDemoProfileIsListedAndWatchedOnAFile) {
  const QString demoError = makeDemoStation();
  ASSERT_TRUE(demoError.isEmpty()) << demoError.toStdString();
  const Run list = drive({"--silence-profiles"});
  EXPECT_EQ(list.code, 0);
  EXPECT_TRUE(list.out.startsWith("001\tStudio\tStudio (not connected)\t-30.0dB\t5\t0\t"))
      << list.out.toStdString();

  const QString audio = home() + "/t.wav";
  // Three stretches: 3 s of tone at -20dB, 8 s of silence (vol 0), 3 s of tone again. The tone
  // lies above the -30dB threshold and the silence outlasts the 5 s duration, so exactly one alarm
  // and one restore are due. A silence under 5 s would give neither.
  ASSERT_TRUE(
      testaudio::run("sox", {"-n",   "-r",  "48000", "-c", "2",     audio,  "synth", "3",    "sine",
                             "1000", "vol", "-20dB", ":",  "synth", "8",    "sine",  "1000", "vol",
                             "0",    ":",   "synth", "3",  "sine",  "1000", "vol",   "-20dB"}));
  // The profile is named in lower case here, yet the messages carry its stored name.
  const Run watch = drive({"--silence-watch", "studio", "--from-file", audio});
  EXPECT_EQ(watch.code, 0) << watch.err.toStdString();
  EXPECT_EQ(messages(watch.out),
            (QStringList{"Profile Studio On (from command line)",
                         "!!! Audio low for profile Studio below -30.0dB for 5 seconds",
                         "!!! Audio restored for profile Studio above -30.0dB",
                         "Profile Studio Off (from command line)"}));
  // Nothing saved: the profile file is as the demo wrote it.
  EXPECT_TRUE(readFile(preferencesFolder() + "/Silence Sensor Profiles/001 - Studio")
                  .startsWith("Enabled=False\nAlarm=False\n"));

  // An unknown name must end the driver with code 1 and a message on standard error, not start a
  // watch.
  const Run unknown = drive({"--silence-watch", "Nope"});
  EXPECT_EQ(unknown.code, 1);
  EXPECT_TRUE(unknown.err.contains("No silence profile is named \"Nope\"."));
}

}  // namespace
