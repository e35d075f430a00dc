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

#include "ShellStation.h"
#include "support/PrivateBus.h"

// The application's DJ watchdog on a station whose DJ is the demo's stand-in, started as
// ./run starts it (by the shell that then becomes the application), while another
// station's stand-in of the same name runs beside it.
namespace {

struct ProcessState {
  char state = 0;  // 0: gone
  qint64 parent = 0;
};

ProcessState stateOf(qint64 pid) {
  QFile file(QString("/proc/%1/stat").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray stat = file.readAll();
  const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 2 || fields[0].isEmpty()) return {};
  return {fields[0][0], fields[1].toLongLong()};
}

QString environmentValue(qint64 pid, const QByteArray& name) {
  QFile file(QString("/proc/%1/environ").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return {};
  for (const QByteArray& entry : file.readAll().split('\0'))
    if (entry.startsWith(name + '=')) return QString::fromUtf8(entry.mid(name.size() + 1));
  return {};
}

// A live stand-in DJ: its pid and its station.
using StandIn = std::pair<qint64, QString>;

// The stand-in DJs of this test's stations, by /proc.
QList<StandIn> standIns(const QStringList& stations) {
  QList<StandIn> found;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    if (!number || stateOf(pid).state == 'Z') continue;
    QFile cmdline("/proc/" + entry + "/cmdline");
    if (!cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().contains("/demo-dj")) continue;
    const QString station = environmentValue(pid, "QUILLSTONE_HOME");
    if (stations.contains(station)) found.append({pid, station});
  }
  return found;
}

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

  static QString demoDJ() { return qEnvironmentVariable("QS_SCRIPTS_DIR") + "/demo-dj"; }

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
    otherDJ_.start(demoDJ(), {"--follow", QString::number(::getpid())});
    ASSERT_TRUE(otherDJ_.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return standIns({other_.path()}).size() == 1; }, 60));
  }

  // As ./run does: the shell starts the stand-in, then becomes the application.
  void startApplicationWithItsDJ() {
    app_.setProcessEnvironment(appEnvironment());
    app_.setProcessChannelMode(QProcess::MergedChannels);
    app_.start("/bin/sh", {"-c", "\"$0\" --follow $$ >/dev/null 2>&1 </dev/null & exec \"$1\"",
                           demoDJ(), QStringLiteral(QS_SCHEDULER)});
    ASSERT_TRUE(app_.waitForStarted());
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
      writeFile(preferencesFile(), ("MonitorDJ=True\nDJCommand=" + demoDJ() + "\n").toUtf8()));
  startOtherDJ();
  const qint64 otherPid = otherDJ_.processId();
  startApplicationWithItsDJ();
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
