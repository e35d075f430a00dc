// The silence sensor watching in real time inside the main window: a sox-made tone played
// by a file input with 10 ms pacing, the 75 ms level timer of the window, the page its
// display. The process's CPU time (user + system) over 30 s with the window hidden (target
// at most 1 % of one core), then 30 s with the Silence Sensor page shown offscreen.
// QS_SILENCE_SECONDS shortens both for trial runs. The window's other timers are stopped,
// so the figures are the sensor's.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "platform/AudioInput.h"
#include "silence/SilenceProfileClass.h"
#include "silence/SilenceSense.h"
#include "silence/ui/SilenceSensorPage.h"
#include "store/Module1.h"
#include "window/ProgramList.h"

namespace {

constexpr double kHiddenTargetPercent = 1.0;

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Serves the event loop for `seconds`; the CPU share of one core it took.
double percentOver(int seconds) {
  const double cpu = cpuSeconds();
  QElapsedTimer wall;
  wall.start();
  QEventLoop loop;
  QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
  loop.exec();
  return (cpuSeconds() - cpu) / (double(wall.nsecsElapsed()) / 1e9) * 100.0;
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
  QApplication app(argc, argv);
  Module1::KVFolder = QStringLiteral("Quillstone");

  const QString tone = root.filePath("tone.wav");
  QProcess sox;
  sox.start("sox", {"-n", "-r", "48000", "-c", "2", tone, "synth",
                    QString::number(2 * seconds + 10), "sine", "1000", "vol", "-20dB"});
  if (!sox.waitForFinished(120000) || sox.exitCode() != 0) return 1;
  auto input =
      std::make_unique<platform::FileAudioInput>(platform::FileAudioInput::Pacing::RealTime);
  if (!input->addDevice("studio", "Studio", tone)) return 1;
  SilenceSense::SetAudioInput(std::move(input));

  ProgramList& window = ProgramList::instance();
  window.LogTimer->stop();
  window.Timer1W->stop();
  SilenceSensorPage* page = window.silenceSensorPage();
  page->Init(window.audioLevelTimer);
  auto profile = std::make_shared<SilenceProfileClass>();
  profile->Name = QStringLiteral("Studio");
  profile->InputName = QStringLiteral("Studio");
  profile->InputDevice = "studio";
  SilenceSense::Profiles.push_back(profile);
  page->ShowProfiles();
  page->SelectProfileRow(0);
  SilenceSense::Start(profile, QStringLiteral("bench"));

  const double hidden = percentOver(seconds);
  std::printf(
      "silence_running: %d s watching with the window hidden: %.2f %% of a core (target "
      "<= %.1f %%) %s\n",
      seconds, hidden, kHiddenTargetPercent, hidden <= kHiddenTargetPercent ? "ok" : "MISSED");
  window.show();
  window.viewPage(ui::Page::SilenceSensor);
  const double shown = percentOver(seconds);
  std::printf("  %d s with the Silence Sensor page shown offscreen: %.2f %% of a core; meter %d\n",
              seconds, shown, page->audioLevelMeter->value());
  SilenceSense::Stop(QString());
  ProgramList::destroyInstance();
  return 0;
}
