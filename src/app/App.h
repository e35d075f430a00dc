#pragma once

#include <QApplication>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

#include "settings/WindowSettings.h"

class QSocketNotifier;
class QTimer;
class ProgramList;

namespace app {
class PowerAssertions;
class StartUp;
class Updates;
}  // namespace app

// The names of one instance: its display name, its data folder and its Quillstone DJ.
struct InstanceNames {
  QString displayName = QStringLiteral("Quillstone Scheduler");
  QString folder = QStringLiteral("Quillstone");
  QString djName = QStringLiteral("Quillstone DJ");
  bool operator==(const InstanceNames&) const = default;
};

// The names for the executable's file name: "quillstone-scheduler--SUFFIX" or
// "Quillstone Scheduler--SUFFIX[.app]" (any letter case) is an extra instance named after
// its suffix; "quillstone-scheduler.debug" and every other name keep the defaults.
InstanceNames InstanceNamesFor(const QString& executableName);

// farLeftScreen and totalScreensWidth of the screens' geometries, in the system's order.
Preferences::ScreenSpan ScreenSpanOf(const QList<QRect>& screens);

// The application object: the owner of what lives for the whole run. It runs the start-up
// from the event loop, quits with the stores saved (File > Quit, the end of the session,
// SIGTERM and SIGINT), refreshes on activation and logs what escapes any handler.
class App : public QApplication {
  Q_OBJECT

 public:
  App(int& argc, char** argv);
  ~App() override;

  // The one application object, or nullptr.
  static App* instance();

  // The updater; nullptr until start-up made it. Set also when updates are off or the
  // system has no updater: callers ask app::Updates::instance().available() before use.
  app::Updates* supdater = nullptr;
  int farLeftScreen = 0;
  int totalScreensWidth = 0;
  // Set as start-up's last step; the window's first housekeeping tick clears it and shows
  // the window.
  bool opening = false;

  // The build's and the run-long power assertions.
  app::PowerAssertions& assertions();
  // The name the executable was started by (argv[0]'s file name; symlinks not resolved).
  const QString& startedAs() const { return startedAs_; }
  app::StartUp& startUp();

  // Queues the start-up sequence on the event loop.
  void Event_Open();
  // Quits: during a build it cancels the build and quits once it has ended; then the
  // window's saves, Event_Close and the end of the event loop.
  void Quit();
  // What quitting saves, once no build runs: IsQuitting, the window's saves, Event_Close.
  void SaveAtQuit();
  // The last step of quitting: saves programs, podcasts and traffic, each on its own.
  void Event_Close();
  // The application became active: asks for the refreshes of the shown page.
  void Event_Activate();
  // Logs the first four routines of the stack joined by TAB; true: the run goes on.
  bool Event_UnhandledException(const QStringList& stack);
  // Takes the build's power assertion (manual or automatic).
  void WakeForActivity(bool manual);
  // Opens the help page at the anchor (empty: its top).
  void OpenHelp(const QString& anchor = {});

  bool notify(QObject* receiver, QEvent* event) override;

 signals:
  // The start-up sequence has run to its end (or was ended by a step).
  void startUpFinished();

 private:
  void installSignalPipe();
  void signalArrived();
  void finishQuit();

  QString startedAs_;
  std::unique_ptr<app::PowerAssertions> power_;
  std::unique_ptr<app::StartUp> startUp_;
  QSocketNotifier* signalNotifier_ = nullptr;
  QTimer* quitWait_ = nullptr;
  bool quitting_ = false;
};
