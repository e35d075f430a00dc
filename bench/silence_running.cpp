// The silence sensor watching in real time inside the main window, on the system's own
// capture: a PulseAudio daemon of the benchmark's own with a 440 Hz sine source and a
// null sink for the playthrough, the window's 75 ms level timer, the page its display.
// The process's CPU time (user + system, all threads: Qt's sound threads included) over
// 30 s without playthrough, then 30 s with playthrough at volume 50 (goal for each: at
// most 1 % of one core), then the same with the page shown, each split by thread; then
// the longest the window went without an event loop turn while watching with playthrough.
// QS_SILENCE_SECONDS shortens the phases. The window's other timers are stopped, so the
// figures are the sensor's.
#include <dirent.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "BenchTiming.h"
#include "silence/SilenceProfileClass.h"
#include "silence/SilenceSense.h"
#include "silence/ui/SilenceSensorPage.h"
#include "store/Module1.h"
#include "support/PulseServer.h"
#include "window/ProgramList.h"

namespace {

constexpr double kGoalPercent = 1.0;

// CPU milliseconds of each thread of the process, by thread name (threads of one name
// summed).
QMap<QString, double> threadCpuMs() {
  QMap<QString, double> byName;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return byName;
  const double msPerTick = 1000.0 / double(sysconf(_SC_CLK_TCK));
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(entry->d_name));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QString line = QString::fromLatin1(stat.readAll());
    // "tid (name) state …": the fields after the name's closing parenthesis.
    const qsizetype open = line.indexOf(u'('), close = line.lastIndexOf(u')');
    if (open < 0 || close < open) continue;
    const QStringList fields = line.mid(close + 2).split(u' ');
    if (fields.size() < 13) continue;
    byName[line.mid(open + 1, close - open - 1)] +=
        (fields[11].toDouble() + fields[12].toDouble()) * msPerTick;
  }
  closedir(tasks);
  return byName;
}

void serveFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Serves the event loop for `seconds`: the CPU share of one core, printed beside the goal
// with each thread's share.
double measure(const char* what, int seconds) {
  const QMap<QString, double> before = threadCpuMs();
  const double cpu = bench::cpuMs();
  QElapsedTimer wall;
  wall.start();
  serveFor(seconds * 1000);
  const double wallMs = bench::msSince(wall);
  const double percent = (bench::cpuMs() - cpu) / wallMs * 100.0;
  std::printf("  %s: %.2f %% of a core (goal <= %.1f %%) %s\n", what, percent, kGoalPercent,
              bench::verdict(percent, kGoalPercent));
  const QMap<QString, double> after = threadCpuMs();
  for (auto it = after.begin(); it != after.end(); ++it) {
    const double share = (it.value() - before.value(it.key())) / wallMs * 100.0;
    if (share >= 0.01) std::printf("    thread %-16s %.2f %%\n", qPrintable(it.key()), share);
  }
  return percent;
}

bool waitUntilListed(const QByteArray& id) {
  QDeadlineTimer deadline(30000);
  while (!deadline.hasExpired()) {
    for (const auto& device : SilenceSense::input()->devices())
      if (device.id == id) return true;
    serveFor(50);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir root;
  if (!root.isValid()) return 1;
  qputenv("QUILLSTONE_HOME", root.path().toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const int seconds = qEnvironmentVariableIsSet("QS_SILENCE_SECONDS")
                          ? qEnvironmentVariableIntValue("QS_SILENCE_SECONDS")
                          : 30;
  // The server before the application: Qt reaches it once per process.
  const PulseServer pulse({"module-sine-source source_name=sine rate=48000 frequency=440",
                           "module-null-sink sink_name=out"});
  if (!pulse.started()) {
    std::fprintf(stderr, "silence_running: pulseaudio did not start\n");
    return 1;
  }
  qputenv("PULSE_SERVER", pulse.address());
  QApplication app(argc, argv);
  Module1::KVFolder = QStringLiteral("Quillstone");

  ProgramList& window = ProgramList::instance();
  window.LogTimer->stop();
  window.Timer1W->stop();
  SilenceSensorPage* page = window.silenceSensorPage();
  page->Init(window.audioLevelTimer);
  if (!waitUntilListed("sine")) {
    std::fprintf(stderr, "silence_running: the sine source was never listed\n");
    return 1;
  }
  SilenceSense::UpdateAudioInDevices();
  auto profile = std::make_shared<SilenceProfileClass>();
  profile->Name = QStringLiteral("Studio");
  profile->InputName = QStringLiteral("Sine");
  profile->InputDevice = "sine";
  SilenceSense::Profiles.push_back(profile);
  page->ShowProfiles();
  page->SelectProfileRow(0);

  std::printf("silence_running: %d s per phase, a real 440 Hz sine source\n", seconds);
  SilenceSense::Start(profile, QStringLiteral("bench"));
  serveFor(2000);
  const double plain = measure("watching, no playthrough", seconds);

  profile->PlaythroughVolume = 50;
  SilenceSense::Start(profile, QStringLiteral("bench"));
  serveFor(2000);
  const double through = measure("watching, playthrough at volume 50", seconds);
  std::printf("  playthrough adds %.2f %% of a core\n", through - plain);
  window.show();
  window.viewPage(ui::Page::SilenceSensor);
  serveFor(1000);
  measure("the same with the Silence Sensor page shown offscreen", seconds);

  // The loop-gap timer fires every millisecond and would swamp the CPU figures: its own
  // phase.
  const bench::LoopGap gap;
  serveFor(5000);
  std::printf(
      "  longest the window went without an event loop turn (5 s with playthrough): "
      "%.1f ms\n",
      gap.longestMs());
  std::printf("  meter %d, input failure \"%s\"\n", page->audioLevelMeter->value(),
              qPrintable(SilenceSense::input()->failure()));
  SilenceSense::Stop(QString());
  ProgramList::destroyInstance();
  return 0;
}
