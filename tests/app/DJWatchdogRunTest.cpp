#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "RunLikeRun.h"
#include "ShellStation.h"
#include "support/PrivateBus.h"

// The application's DJ watchdog on a station whose DJ is the demo's stand-in, started as
// ./run starts it (by the shell that then becomes the application), while another
// station's stand-in of the same name runs beside it.
namespace {

class DJWatchdogRun : public ShellStation {
 protected:
  void TearDown() override {
    if (app_.state() != QProcess::NotRunning) {
      ::kill(pid_t(app_.processId()), SIGTERM);
      if (!app_.waitForFinished(30000)) app_.kill();
      app_.waitForFinished(5000);
    }
    // The stand-ins the application launched outlive it for a while.
    for (const auto& [pid, station] : standIns({home(), other_.path()}))
      ::kill(pid_t(pid), SIGKILL);
    if (otherDJ_.state() != QProcess::NotRunning) {
      otherDJ_.kill();
      otherDJ_.waitForFinished(5000);
    }
    ShellStation::TearDown();
  }

  static bool waitFor(const std::function<bool()>& done, int seconds) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < seconds * 1000) QThread::msleep(50);
    return done();
  }

  QProcessEnvironment appEnvironment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLSTONE_HOME", home());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus_.address());
    return env;
  }

  // The other station's stand-in, started by the test.
  void startOtherDJ() {
    ASSERT_TRUE(QDir().mkpath(other_.path() + "/Preferences/Quillstone"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLSTONE_HOME", other_.path());
    otherDJ_.setProcessEnvironment(env);
    otherDJ_.setStandardOutputFile(QProcess::nullDevice());
    otherDJ_.start(DemoDJPath(), {"--follow", QString::number(::getpid())});
    ASSERT_TRUE(otherDJ_.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return standIns({other_.path()}).size() == 1; }, 60));
  }

  // Start-up has run its own watchdog check once the events are answered.
  bool answersEvents() const {
    QProcess send;
    send.setProcessEnvironment(appEnvironment());
    send.start(QStringLiteral(QS_SCHEDULER), {"--send", "rapp"});
    return send.waitForFinished(30000) && send.exitCode() == 0;
  }

  // Our station's stand-ins, by pid.
  QList<qint64> ourDJs() const {
    QList<qint64> pids;
    for (const auto& [pid, station] : standIns({home()})) pids.append(pid);
    return pids;
  }

  // Children of the application that have ended and were never waited for.
  QList<qint64> zombieChildren() const {
    QList<qint64> zombies;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      const ProcessState process = stateOf(entry.toLongLong());
      if (process.state == 'Z' && process.parent == app_.processId())
        zombies.append(entry.toLongLong());
    }
    return zombies;
  }

  QTemporaryDir other_;
  QProcess otherDJ_;
  QProcess app_;
  PrivateBus bus_;
};

}  // namespace

TEST_F(DJWatchdogRun, aKilledDJIsLaunchedAgainForItsOwnStationOnlyAndLeavesNoZombie) {
  ASSERT_FALSE(bus_.address().isEmpty());
  ASSERT_TRUE(
      writeFile(preferencesFile(), ("MonitorDJ=True\nDJCommand=" + DemoDJPath() + "\n").toUtf8()));
  startOtherDJ();
  const qint64 otherPid = otherDJ_.processId();
  ASSERT_TRUE(StartLikeRun(app_, appEnvironment()));
  ASSERT_TRUE(waitFor([&] { return ourDJs().size() == 1; }, 60)) << app_.readAll().constData();
  ASSERT_TRUE(waitFor([&] { return answersEvents(); }, 120)) << app_.readAll().constData();
  const qint64 first = ourDJs().value(0);
  EXPECT_EQ(stateOf(first).parent, app_.processId());

  // Killed twice: the first DJ was the application's child, the second one it launched.
  qint64 killed = first;
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(::kill(pid_t(killed), SIGKILL), 0);
    ASSERT_TRUE(waitFor(
        [&] {
          const QList<qint64> ours = ourDJs();
          return ours.size() == 1 && ours[0] != killed;
        },
        60))
        << "this station's DJ was not launched again";
    const qint64 launched = ourDJs().value(0);
    EXPECT_TRUE(waitFor([&] { return zombieChildren().isEmpty(); }, 30))
        << zombieChildren().size() << " zombies";
    // The application's own child is gone; the one it launched has init for its parent.
    if (round == 1) EXPECT_EQ(stateOf(killed).state, 0) << "the killed DJ was not reaped";
    // The other station's DJ runs on alone, and each station has one DJ.
    EXPECT_EQ(standIns({other_.path()}), QList<StandIn>({{otherPid, other_.path()}}));
    EXPECT_EQ(ourDJs(), QList<qint64>({launched}));
    killed = launched;
  }
  EXPECT_TRUE(logText().contains("found not running, Launching")) << logText().toStdString();
}
