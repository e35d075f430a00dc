// The application watching the profile saved as watched, with no sound server: the start
// restores it, the blind input is logged and then alarms, "cssm" answers the alarm, and a
// quit keeps it stored as watched.
#include <signal.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "support/PrivateBus.h"
#include "support/TestStation.h"

namespace {

class SilenceRun : public TestStation {
 protected:
  // A failed ASSERT leaves the test early with the application still running, so it is killed here
  // before the base class tears the station down.
  void TearDown() override {
    if (app_.state() != QProcess::NotRunning) {
      app_.kill();
      app_.waitForFinished(5000);
    }
    TestStation::TearDown();
  }
  // The application and the later "--send" process both use this, so they share one station folder
  // and one session bus.
  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLSTONE_HOME", home());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus_.address());
    env.insert("PULSE_SERVER", "unix:" + home() + "/no-sound-server");
    return env;
  }
  QString profileFile() const {
    return preferencesFolder() + "/Silence Sensor Profiles/001 - Studio";
  }
  QStringList logMessages() const {
    QStringList out;
    const QString text = QString::fromUtf8(readFile(logsFolder() + "/Silence Sensor.log"));
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) out << line.mid(20);
    return out;
  }
  QString logText() const {
    return QString::fromUtf8(readFile(logsFolder() + "/Silence Sensor.log"));
  }

  // Declared before app_, so it is destroyed after it and the bus outlasts the process using it.
  PrivateBus bus_;
  QProcess app_;
};

TEST_F(SilenceRun, theWatchedProfileRunsAgainAlarmsBlindAndStaysWatchedAfterTheQuit) {
  ASSERT_FALSE(bus_.address().isEmpty());
  ASSERT_TRUE(QDir().mkpath(QFileInfo(profileFile()).absolutePath()));
  // The alarm text below shows how these values are read: duration 0 appears as 5 seconds, and the
  // absent ThresholdDB as -30.0dB.
  ASSERT_TRUE(writeFile(profileFile(), "Enabled=True\nInput=Studio\nThresholdDuration=0\n"));
  app_.setProcessEnvironment(environment());
  app_.setProcessChannelMode(QProcess::MergedChannels);
  app_.start(QStringLiteral(QS_SCHEDULER), {});
  ASSERT_TRUE(app_.waitForStarted());
  const QString alarm = "!!! Audio low for profile Studio below -30.0dB for 5 seconds";
  // When the time runs out the loop just ends; the assertion after it then fails and prints the
  // application's output.
  QDeadlineTimer deadline(120000);
  while (!logText().contains(alarm) && !deadline.hasExpired()) QThread::msleep(100);
  ASSERT_EQ(
      logMessages().mid(0, 3),
      (QStringList{"Profile Studio On (from restore on app launch)",
                   "Input \"Studio\" gives no sound for profile Studio: not connected", alarm}))
      << QString::fromUtf8(app_.readAll()).toStdString();

  QProcess send;
  send.setProcessEnvironment(environment());
  send.start(QStringLiteral(QS_SCHEDULER), {"--send", "cssm"});
  ASSERT_TRUE(send.waitForFinished(60000));
  // The alarm is the third log line, as asserted above. The reply must be that whole line,
  // including the 20 characters that logMessages() cuts off.
  const QString alarmLine = logText().split('\n').value(2);
  EXPECT_EQ(QString::fromUtf8(send.readAllStandardOutput()), alarmLine + "\n");

  ::kill(pid_t(app_.processId()), SIGTERM);
  // The files are read only once the process has ended, since the quit itself logs the last line.
  ASSERT_TRUE(app_.waitForFinished(60000));
  EXPECT_EQ(app_.exitCode(), 0);
  // Alarm was not in the file written at the start, so the application stored it. Enabled stays
  // True although the log ends with the profile going off, which lets the next launch restore the
  // watch.
  EXPECT_TRUE(readFile(profileFile()).startsWith("Enabled=True\nAlarm=True\nInput=Studio\n"));
  EXPECT_EQ(logMessages().last(), "Profile Studio Off (from app quit)");
}

}  // namespace
