#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <cstdio>
#include <random>

#include "StationFiles.h"
#include "app/App.h"
#include "app/StartUp.h"
#include "ui/mainwindow/ProgramList.h"

// The real application object offscreen on a generated station (300 programs, 1,000
// flights, a 1,500-line saved log, preferences with the DJ watchdog on and a stand-in
// Quillstone DJ running): the time from the application object's creation to the first
// housekeeping tick that shows the window (target 1 s), with each start-up step's share;
// then 60 s idle with every timer running: the process's CPU time over them (target 0.5 %
// of one core).
namespace {

constexpr double kStartTargetMs = 1000;
constexpr double kIdleTargetPercent = 0.5;
constexpr int kIdleSeconds = 60;
constexpr int kPrograms = 300;
constexpr int kFlights = 1000;
constexpr int kLogLines = 1500;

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

// utime + stime of this process, in seconds.
double cpuSeconds() {
  QFile stat("/proc/self/stat");
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray text = stat.readAll();
  // The fields after the command name (which may hold blanks) start after the last ")".
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
  return ticks / double(sysconf(_SC_CLK_TCK));
}

// The clock builds at minutes 10 and 40 for the half hours; the idle minute stays clear.
void waitForAQuietMinute() {
  for (;;) {
    const int minute = QTime::currentTime().minute() % 30;
    if (minute < 8 || minute > 11) return;
    QThread::sleep(10);
  }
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
  double idlePercent = -1;
  double cpuAtStart = 0;
  QObject::connect(&app, &App::startUpFinished, &app, [&] {
    startUpEndMs = double(sinceCreation.nsecsElapsed()) / 1e6;
    tickWaitMs = ProgramList::instance().LogTimer->remainingTime();
    QObject::connect(&ProgramList::instance(), &ProgramList::shownAfterStartUp, &app, [&] {
      shownMs = double(sinceCreation.nsecsElapsed()) / 1e6;
      cpuAtStart = cpuSeconds();
      QTimer::singleShot(kIdleSeconds * 1000, &app, [&] {
        idlePercent = (cpuSeconds() - cpuAtStart) / kIdleSeconds * 100;
        app.quit();
      });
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
  std::printf("idle CPU over %d s: %.3f %% of one core (target %.1f %%) %s\n", kIdleSeconds,
              idlePercent, kIdleTargetPercent,
              idlePercent >= 0 && idlePercent <= kIdleTargetPercent ? "met" : "MISSED");
  djProcess.kill();
  djProcess.waitForFinished();
  return 0;
}
