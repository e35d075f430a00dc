#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class App;

namespace app {

class AppEvents;
class InstanceLock;

// The start-up sequence: a table of named steps run once, in order, from the event loop.
// Each step is guarded: a failure is logged with the step's name and the next step runs,
// so an error in one store never leaves the application without its clocks. A step
// ends the sequence (and the application) only where the sequence says the application
// ends: an unsupported system, or a second copy of a running instance.
class StartUp {
 public:
  struct StepTime {
    QString name;
    qint64 nanoseconds = 0;
    bool failed = false;
  };

  explicit StartUp(App& app);
  ~StartUp();

  // Runs the steps in order. An observer, when set, hears each step's name before it runs,
  // inside the step's guard.
  void run();
  void setObserver(std::function<void(const QString& step)> observer);
  // How long each step that ran took.
  const QList<StepTime>& times() const { return times_; }
  // The moment the sequence began.
  const QDateTime& startMoment() const { return startMoment_; }
  // Lets go of what the run holds: the events service and the instance lock (at quit).
  void stop();

 private:
  // A step returns false when the application is to end (the sequence stops there).
  struct Step {
    QString name;
    std::function<bool()> run;
  };
  QList<Step> steps();

  bool installHooks();
  bool keepDJWindowsClosed();
  bool readSystemVersion();
  bool checkSupportedSystem();
  bool applyInstanceNames();
  bool takeInstanceLock();
  bool computeScreens();
  bool createUpdater();
  bool takeStartMoment();
  bool setUpVoicework();
  bool hidePreflightItem();
  bool setAlreadyRunning();
  bool clearBusyMarker();
  bool readPrograms();
  bool buildTimeTables();
  bool makeWindow();
  bool createClockTimers();
  bool readPreferences();
  bool startPlaylistList();
  bool readOtherStores();
  bool organizeLogs();
  bool buildDJWatchdog();
  bool backgroundUpdateCheck();
  bool startPodcastTimer();
  bool loadPresets();
  bool showTrafficSettings();
  bool startClocks();
  bool createDataFolders();
  bool firstClockChecks();
  bool runDJWatchdog();
  bool takePowerAssertions();
  bool startEvents();
  bool setOpening();

  App& app_;
  std::function<void(const QString&)> observer_;
  QList<StepTime> times_;
  QDateTime startMoment_;
  std::unique_ptr<InstanceLock> lock_;
  std::unique_ptr<AppEvents> events_;
};

}  // namespace app
