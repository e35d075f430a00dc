#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <cstdio>
#include <random>
#include <vector>

#include "StationFiles.h"
#include "app/App.h"
#include "app/StartUp.h"
#include "window/ProgramList.h"

// Start-up: the real application object offscreen on a generated station (300 programs,
// 1,000 flights, a 1,500-line saved log, 50 timed tasks (none due), preferences with the DJ
// watchdog on and a stand-in Quillstone DJ running): the time from the application object's
// creation to the first housekeeping tick that shows the window (target 1 s), with each start-up
// step's share. Idle: the application binary as a whole process, offscreen, on a session bus of its
// own, on the demo station (scripts/demo-station) once its start-up build is written: its CPU time
// over 120 s (QS_IDLE_SECONDS shortens it for trial runs) on a quiet machine (target 0.2 % of one
// core) and again with eight CPU spinners beside it (target 0.3 %), with its wake-ups per second
// and its resident memory. QS_IDLE_STATION names a demo station made before, to skip making one.
namespace {

constexpr double kStartTargetMs = 1000;
constexpr double kQuietTargetPercent = 0.2;
constexpr double kBusyTargetPercent = 0.3;
constexpr int kIdleSeconds = 120;
constexpr int kSpinners = 8;
constexpr int kPrograms = 300;
constexpr int kFlights = 1000;
constexpr int kLogLines = 1500;
constexpr int kTasks = 50;

void writeFlights(const QString& data, const QString& spot, std::mt19937& random) {
  const QDate today = QDate::currentDate();
  for (int n = 0; n < kFlights; ++n) {
    QStringList keys;
    for (int k = 0; k < 14; ++k)
      keys << QString("%1%2").arg(random() % 7).arg(int(random() % 48), 2, 10, QChar('0'));
    const QString serial = QString("3,911,443,200.%1").arg(1000001 + n);
    const QString text =
        "Serial=" + serial + "\nStart=" + today.addDays(-int(random() % 60)).toString(Qt::ISODate) +
        "\nstarttimeIndex=0\nStop=" + today.addDays(int(random() % 365)).toString(Qt::ISODate) +
        "\nstoptimeIndex=0\nFlightTimes=" + keys.join(':') + "\nAudioFile=file://" + spot +
        "\nCategory=0\nInfo=Flight " + QString::number(n) +
        "\nfolderRotation=0\nMultiplePerSegment=0\n";
    bench::writeFile(data + QString("/Traffic/Account %1/").arg(n % 50) + serial, text.toUtf8());
  }
}

// 50 task files as the Tasks page writes them, none due while the benchmark runs (no
// weekday flag set), their minute and hour lists parsed at every minute's scan.
void writeTasks(const QString& preferences) {
  for (int n = 1; n <= kTasks; ++n) {
    const QByteArray text = QStringLiteral(
                                "Enabled=True\nHour=%1,%2\nMinute=%3\nMinutes=%4,%5\n"
                                "DOTW=0000000\nASName=\nASName1=\nUpload=False\n"
                                "URLPath=\nUsername=\nPassword=\n"
                                "ShellText=true\n")
                                .arg(n % 24 + 1)
                                .arg((n + 7) % 24 + 1)
                                .arg(n % 60)
                                .arg(n % 60 + 1)
                                .arg((n + 30) % 60 + 1)
                                .toUtf8();
    bench::writeFile(preferences + QStringLiteral("/Tasks/%1 - Task %1").arg(n, 3, 10, QChar(u'0')),
                     text);
  }
}

void writeSavedLog(const QString& preferences) {
  QByteArray log;
  for (int n = 0; n < kLogLines; ++n)
    log += QString("  10:%1:%2 AM Line %3 of an earlier run's log\r")
               .arg(n / 60 % 60, 2, 10, QChar('0'))
               .arg(n % 60, 2, 10, QChar('0'))
               .arg(n)
               .toUtf8();
  bench::writeFile(preferences + "/Last Scheduler Log", log);
}

// The clock builds at minutes 10 and 40 for the half hours; the idle minute stays clear.
void waitForAQuietMinute() {
  for (;;) {
    const int minute = QTime::currentTime().minute() % 30;
    if (minute < 8 || minute > 11) return;
    QThread::sleep(10);
  }
}

// What /proc tells of a process: CPU time (utime + stime of all its threads, ended ones
// included), the wake-ups of each live thread (voluntary context switches: each is a
// sleep that something ended) and its resident memory.
struct ProcessSample {
  double cpuSeconds = 0;
  QHash<qint64, qint64> wakeUps;  // by thread id
  qint64 rssKb = 0;
};

// Wake-ups between two samples, of the threads alive at both.
qint64 wakeUpsBetween(const ProcessSample& before, const ProcessSample& after) {
  qint64 total = 0;
  for (auto it = after.wakeUps.cbegin(); it != after.wakeUps.cend(); ++it)
    if (before.wakeUps.contains(it.key())) total += it.value() - before.wakeUps.value(it.key());
  return total;
}

QByteArray readProc(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 statusField(const QByteArray& status, const QByteArray& name) {
  for (const QByteArray& line : status.split('\n'))
    if (line.startsWith(name + ':'))
      return line.mid(name.size() + 1).trimmed().split(' ')[0].toLongLong();
  return 0;
}

ProcessSample sample(pid_t pid) {
  ProcessSample s;
  const QString base = QStringLiteral("/proc/%1").arg(pid);
  const QByteArray stat = readProc(base + "/stat");
  // The fields after the command name (which may hold blanks) start after the last ")".
  const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
  s.cpuSeconds =
      (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
  for (const QString& task : QDir(base + "/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    s.wakeUps.insert(task.toLongLong(), statusField(readProc(base + "/task/" + task + "/status"),
                                                    "voluntary_ctxt_switches"));
  }
  s.rssKb = statusField(readProc(base + "/status"), "VmRSS");
  return s;
}

// The demo's programs start every half hour; with the default lead of 20 minutes the
// clock builds at minutes 10 and 40. A window of `seconds` (and a margin) is kept clear
// of those minutes.
void waitUntilClearOfBuilds(int seconds) {
  for (;;) {
    const QDateTime now = QDateTime::currentDateTime();
    bool clear = true;
    for (int s = 0; s <= seconds + 15 && clear; s += 5)
      clear = now.addSecs(s).time().minute() % 30 != 10;
    if (clear) return;
    QThread::sleep(5);
  }
}

qint64 modifiedMs(const QString& path) {
  const QFileInfo info(path);
  return info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1;
}

// Plain CPU spinners, as busy processes beside the application.
std::vector<pid_t> startSpinners(int count) {
  std::vector<pid_t> spinners;
  for (int n = 0; n < count; ++n) {
    const pid_t pid = fork();
    if (pid == 0) {
      for (;;) asm volatile("");
    }
    if (pid > 0) spinners.push_back(pid);
  }
  return spinners;
}

void stopProcesses(const std::vector<pid_t>& pids, int signal) {
  for (const pid_t pid : pids) kill(pid, signal);
  for (const pid_t pid : pids) waitpid(pid, nullptr, 0);
}

struct IdleFigures {
  bool measured = false;
  double percent = 0;
  double wakeUpsPerSecond = 0;
  double mainWakeUpsPerSecond = 0;
  double rssMb = 0;
};

// One idle window of the running application; a window in which a build wrote the
// program (the clock's own, or one late from start-up) is measured again.
IdleFigures measureIdle(pid_t app, const QString& program, int seconds) {
  IdleFigures figures;
  for (int attempt = 0; attempt < 3 && !figures.measured; ++attempt) {
    waitUntilClearOfBuilds(seconds);
    const qint64 builtBefore = modifiedMs(program);
    const ProcessSample before = sample(app);
    QElapsedTimer wall;
    wall.start();
    QThread::sleep(static_cast<unsigned long>(seconds));
    const ProcessSample after = sample(app);
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    if (modifiedMs(program) != builtBefore || kill(app, 0) != 0) continue;
    figures.measured = true;
    figures.percent = (after.cpuSeconds - before.cpuSeconds) / elapsed * 100;
    figures.wakeUpsPerSecond = double(wakeUpsBetween(before, after)) / elapsed;
    figures.mainWakeUpsPerSecond =
        double(after.wakeUps.value(app) - before.wakeUps.value(app)) / elapsed;
    figures.rssMb = double(after.rssKb) / 1024;
  }
  return figures;
}

void printIdle(const char* label, const IdleFigures& figures, double target, int seconds) {
  if (!figures.measured) {
    std::printf("  %-28s not measured (the application ended, or builds kept coming)\n", label);
    return;
  }
  std::printf(
      "  %-28s %.3f %% of one core over %d s (target %.1f %%) %s; %.1f wake-ups/s "
      "(main thread %.1f); RSS %.0f MB\n",
      label, figures.percent, seconds, target, figures.percent <= target ? "met" : "MISSED",
      figures.wakeUpsPerSecond, figures.mainWakeUpsPerSecond, figures.rssMb);
}

// The idle figures of the application binary on the demo station, quiet and busy.
void idleFigures() {
  const int seconds = qEnvironmentVariableIsSet("QS_IDLE_SECONDS")
                          ? qMax(5, qEnvironmentVariableIntValue("QS_IDLE_SECONDS"))
                          : kIdleSeconds;
  QTemporaryDir scratch;
  QString station = qEnvironmentVariable("QS_IDLE_STATION");
  if (station.isEmpty()) {
    station = scratch.path() + "/station";
    if (QProcess::execute(QStringLiteral(QS_SOURCE_DIR "/scripts/demo-station"), {station}) != 0) {
      std::printf("app_idle: the demo station could not be made\n");
      return;
    }
  }
  const QString program = station + "/Music/Quillstone/Schedule Playlist";
  const QString bus = scratch.path() + "/bus";

  QProcess daemon;
  daemon.setProgram(QStringLiteral("dbus-daemon"));
  daemon.setArguments({"--session", "--nofork", "--address=unix:path=" + bus});
  daemon.setStandardOutputFile(QProcess::nullDevice());
  daemon.setStandardErrorFile(QProcess::nullDevice());
  qint64 daemonPid = 0;
  if (!daemon.startDetached(&daemonPid)) {
    std::printf("app_idle: no dbus-daemon\n");
    return;
  }
  for (int n = 0; n < 100 && !QFileInfo::exists(bus); ++n) QThread::msleep(50);

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QUILLSTONE_HOME", station);
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + bus);
  QProcess application;
  application.setProgram(qEnvironmentVariable("QS_BIN", QStringLiteral(QS_APP_BINARY)));
  application.setProcessEnvironment(environment);
  application.setStandardOutputFile(scratch.path() + "/application.out");
  application.setStandardErrorFile(scratch.path() + "/application.out");
  const qint64 builtBefore = modifiedMs(program);
  QElapsedTimer sinceLaunch;
  sinceLaunch.start();
  qint64 appPid = 0;
  if (!application.startDetached(&appPid)) {
    std::printf("app_idle: the application did not start\n");
    kill(pid_t(daemonPid), SIGTERM);
    return;
  }
  while (modifiedMs(program) == builtBefore && sinceLaunch.elapsed() < 180000 &&
         kill(pid_t(appPid), 0) == 0)
    QThread::msleep(50);
  const double builtAfter = double(sinceLaunch.elapsed()) / 1000;
  const bool built = modifiedMs(program) != builtBefore;
  // The window, the DJ's launch and the first program checks settle.
  QThread::sleep(20);

  std::printf(
      "app_idle: the application binary on the demo station, offscreen, own session "
      "bus\n");
  if (built)
    std::printf("  start-up build written %.1f s after the launch\n", builtAfter);
  else
    std::printf("  no start-up build within %.0f s\n", builtAfter);
  const IdleFigures quiet = measureIdle(pid_t(appPid), program, seconds);
  printIdle("idle, quiet machine:", quiet, kQuietTargetPercent, seconds);
  const std::vector<pid_t> spinners = startSpinners(kSpinners);
  QThread::sleep(2);
  const IdleFigures busy = measureIdle(pid_t(appPid), program, seconds);
  stopProcesses(spinners, SIGKILL);
  printIdle("idle, 8 spinners beside it:", busy, kBusyTargetPercent, seconds);

  kill(pid_t(appPid), SIGTERM);
  for (int n = 0; n < 200 && kill(pid_t(appPid), 0) == 0; ++n) QThread::msleep(50);
  if (kill(pid_t(appPid), 0) == 0) kill(pid_t(appPid), SIGKILL);
  kill(pid_t(daemonPid), SIGTERM);
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir root;
  if (!root.isValid()) return 1;
  qputenv("QUILLSTONE_HOME", root.path().toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  std::mt19937 random(12);
  const QString data = root.path() + "/Music/Quillstone";
  const QString preferences = root.path() + "/Preferences/Quillstone";
  bench::writePrograms(
      data, kPrograms,
      {"SMTWTFS", "_MTWTF_", "S_____S", "SMTWTFSE", "SMTWTFSO", "SMTWTFS1", "SMTWTFS24"},
      {bench::scriptLine("pick", "", "", "Station IDs"),
       bench::scriptLine("fill", "12:00", "16:00", "Current Hits"),
       bench::scriptLine("spot", "", "", "0-Default"),
       bench::scriptLine("fill", "27:00", "31:00", "Gold")},
      "Program %1", random);
  const QString spot = root.path() + "/Spot.wav";
  QProcess::execute("sox", {"-n", "-r", "8000", "-c", "1", spot, "synth", "30", "sine", "440"});
  writeFlights(data, spot, random);
  writeSavedLog(preferences);
  writeTasks(preferences);
  // A stand-in Quillstone DJ: the watchdog finds it running.
  const QString dj = root.path() + "/bin/quillstone-dj";
  QDir().mkpath(root.path() + "/bin");
  QFile::copy("/bin/sleep", dj);
  QProcess djProcess;
  djProcess.start(dj, {"600"});
  djProcess.waitForStarted();
  bench::writeFile(
      preferences + "/Quillstone Scheduler Preferences",
      QByteArray("MonitorDJ=True\nCheckForUnscheduled=False\nDJCommand=") + dj.toUtf8() + "\n");
  waitForAQuietMinute();

  QElapsedTimer sinceCreation;
  sinceCreation.start();
  char name[] = "quillstone-scheduler";
  char* arguments[] = {name, nullptr};
  int count = 1;
  (void)argc;
  (void)argv;
  App app(count, arguments);
  const double constructedMs = double(sinceCreation.nsecsElapsed()) / 1e6;
  double startUpEndMs = -1;
  double tickWaitMs = 0;
  double shownMs = -1;
  QObject::connect(&app, &App::startUpFinished, &app, [&] {
    startUpEndMs = double(sinceCreation.nsecsElapsed()) / 1e6;
    tickWaitMs = ProgramList::instance().LogTimer->remainingTime();
    QObject::connect(&ProgramList::instance(), &ProgramList::shownAfterStartUp, &app, [&] {
      shownMs = double(sinceCreation.nsecsElapsed()) / 1e6;
      // The window shows; let the tick that showed it end before quitting.
      QTimer::singleShot(0, &app, [&] { app.quit(); });
    });
  });
  app.Event_Open();
  app.exec();

  std::printf("app_idle: %d programs, %d flights, %d saved log lines, DJ watchdog on\n", kPrograms,
              kFlights, kLogLines);
  std::printf("creation to the window shown: %.1f ms (target %.0f ms) %s\n", shownMs,
              kStartTargetMs, shownMs >= 0 && shownMs <= kStartTargetMs ? "met" : "MISSED");
  double stepsMs = 0;
  for (const auto& step : app.startUp().times()) stepsMs += double(step.nanoseconds) / 1e6;
  const auto share = [shownMs](double ms) { return shownMs > 0 ? ms / shownMs * 100 : 0; };
  std::printf("  %-28s %8.2f ms %5.1f %%\n", "the application object", constructedMs,
              share(constructedMs));
  for (const auto& step : app.startUp().times()) {
    const double ms = double(step.nanoseconds) / 1e6;
    std::printf("  %-28s %8.2f ms %5.1f %%%s\n", qPrintable(step.name), ms,
                shownMs > 0 ? ms / shownMs * 100 : 0, step.failed ? "  (failed)" : "");
  }
  const double beforeSteps = startUpEndMs - stepsMs - constructedMs;
  std::printf("  %-28s %8.2f ms %5.1f %%\n", "event loop before the steps", beforeSteps,
              share(beforeSteps));
  // The housekeeping timer ticks every 500 ms from the window's creation; its first tick
  // after the last step shows the window.
  std::printf("  %-28s %8.2f ms %5.1f %%\n", "waiting for that tick", tickWaitMs,
              share(tickWaitMs));
  const double showing = shownMs - startUpEndMs - tickWaitMs;
  std::printf("  %-28s %8.2f ms %5.1f %%\n", "showing and drawing", showing, share(showing));
  djProcess.kill();
  djProcess.waitForFinished();
  std::fflush(stdout);
  idleFigures();
  return 0;
}
